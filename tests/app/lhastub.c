/* A stand-in archive library that only tells its version. */
int LhaGetVersion(void) { return STUB_VERSION; }
