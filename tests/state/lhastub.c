/* A stand-in archive library that only tells its version, or (without STUB_VERSION)
   one that has no LhaGetVersion at all. */
#ifdef STUB_VERSION
int LhaGetVersion(void) { return STUB_VERSION; }
#else
int LhaGetRunning(void) { return 0; }
#endif
