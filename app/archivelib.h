// The outside archive library LHA.DLL, looked for only in the system directory and
// loaded at run time.
#pragma once

namespace app {

// 0 usable (LhaGetVersion answers 110), 1 present but of another version or not
// loadable as the library, 2 missing.
int CheckArchiveLibrary();

// 0 when the library is usable; otherwise tells the user why and returns 1.
int ConfirmArchiveLibrary();

}  // namespace app
