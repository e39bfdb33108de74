/*
 * Finds LHA.DLL in the system directory, checks its version and hands out its functions. The path
 * goes from DOS form to host form before dlopen, which knows only host paths. The check opens the
 * library just long enough to ask for the version, while the loading keeps it open and does not
 * look at the version, so ConfirmArchiveLibrary has to come first where the version matters.
 */
#include "state/archivelib.h"

#include <dlfcn.h>

#include <string>

#include "state/messages.h"
#include "state/state.h"
#include "names/longname.h"
#include "platform/dosfs.h"
#include "platform/machine.h"
#include "platform/winapi.h"

namespace app {
namespace {

constexpr int kRequiredVersion = 110;

// Asks a library file for its version; -1 when it cannot be loaded or has no
// LhaGetVersion (a file that is there but is not the library of version 1.10).
int LibraryVersion(const std::string& dosPath) {
  std::string host;
  if (dosfs::ToHost(dosPath, host) != 0) return -1;
  void* lib = dlopen(host.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!lib) return -1;
  int version = -1;
  if (auto get = reinterpret_cast<int (*)()>(dlsym(lib, "LhaGetVersion"))) version = get();
  dlclose(lib);
  return version;
}

std::string LibraryPath() { return machine::GetSystemDirectory() + "\\" + "LHA.DLL"; }

// The type of f decides the signature the symbol is cast to; nothing compares it with the function
// in the library.
template <typename F>
bool Find(void* so, const char* name, F& f) {
  f = reinterpret_cast<F>(dlsym(so, name));
  return f != nullptr;
}

}  // namespace

bool LoadArchiveLibrary(ArchiveLibrary& lib) {
  lib = ArchiveLibrary{};
  std::string host;
  if (names::FileExists(LibraryPath()) != 0 || dosfs::ToHost(LibraryPath(), host) != 0) return false;
  void* so = dlopen(host.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!so) return false;
  // Filled on the side, so that lib stays empty unless every function is found; the chain below
  // stops at the first one missing.
  ArchiveLibrary found;
  const bool complete =
      Find(so, "LhaGetRunning", found.LhaGetRunning) && Find(so, "LhaGetBackGroundMode", found.LhaGetBackGroundMode) &&
      Find(so, "LhaSetBackGroundMode", found.LhaSetBackGroundMode) && Find(so, "LhaGetCursorMode", found.LhaGetCursorMode) &&
      Find(so, "LhaSetCursorMode", found.LhaSetCursorMode) &&
      Find(so, "LhaGetCursorInterval", found.LhaGetCursorInterval) &&
      Find(so, "LhaSetCursorInterval", found.LhaSetCursorInterval) && Find(so, "LHA", found.LHA);
  if (!complete) {
    dlclose(so);
    return false;
  }
  lib = found;  // the handle stays open: the functions are used after this returns
  return true;
}

int CheckArchiveLibrary() {
  const std::string path = LibraryPath();
  if (names::FileExists(path) != 0) return kArchiveMissing;
  // Equality, not a minimum: 111 is refused just as 109 and the -1 of a failed load are.
  return LibraryVersion(path) == kRequiredVersion ? kArchiveUsable : kArchiveWrongVersion;
}

int ConfirmArchiveLibrary() {
  constexpr int style = winapi::MB_OK | winapi::MB_ICONEXCLAMATION;
  switch (CheckArchiveLibrary()) {
    case kArchiveUsable:
      return 0;
    case kArchiveWrongVersion:
      winapi::MsgBox("LHA.DLLはVer.1.10を使用して下さい。", style, kTitle);
      return 1;
    default:
      winapi::MsgBox("LHA.DLLがありません。", style, kTitle);
      return 1;
  }
}

}  // namespace app
