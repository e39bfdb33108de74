// The outside archive library LHA.DLL, looked for only in the system directory and
// loaded at run time.
#pragma once

namespace app {

// 0 usable (LhaGetVersion answers 110), 1 present but of another version or not
// loadable as the library, 2 missing.
int CheckArchiveLibrary();

// 0 when the library is usable; otherwise tells the user why and returns 1.
int ConfirmArchiveLibrary();

// The functions of the library in the system directory (their meanings in
// lha/lhaapi.h), for the extraction.
struct ArchiveLibrary {
  int (*LhaGetRunning)() = nullptr;
  int (*LhaGetBackGroundMode)() = nullptr;
  int (*LhaSetBackGroundMode)(int) = nullptr;
  int (*LhaGetCursorMode)() = nullptr;
  int (*LhaSetCursorMode)(int) = nullptr;
  int (*LhaGetCursorInterval)() = nullptr;
  int (*LhaSetCursorInterval)(int) = nullptr;
  int (*LHA)(const char* command, char* output, int size) = nullptr;
};

// Loads the library of the system directory, which then stays loaded for the rest of
// the process (a library replaced meanwhile is seen at the next start). False when it
// is missing, cannot be loaded or lacks one of the functions (lib is then left empty).
bool LoadArchiveLibrary(ArchiveLibrary& lib);

}  // namespace app
