/* Linked into the archive-library tests of the sanitized build only. These programs load
 * LHA.DLL, whose thread-local data LeakSanitizer's exit-time tracer cannot walk on this
 * C library: the tracer crashes ("Tracer caught signal 11") after every test has passed.
 * Address and undefined-behaviour checking stay on; only the leak check at exit is off. */
int __lsan_is_turned_off(void) { return 1; }
