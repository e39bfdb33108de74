#include "state/startup.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>

#include "state/state.h"
#include "names/longname.h"
#include "platform/dosfs.h"
#include "platform/dospath.h"
#include "platform/machine.h"

namespace app {

void FixProgramFiles(const std::string& executableHostPath) {
  State& s = Global();
  s.programDir = machine::ProgramDirectory(executableHostPath);
  // The current directory follows the program directory when it is there, on the host
  // and as the current directory of its drive (where a new file window opens); every
  // path the program itself uses is absolute.
  std::string host;
  bool exists = false;
  struct stat st{};
  if (dosfs::ToHost(s.programDir, host, exists, st) == 0 && exists && S_ISDIR(st.st_mode)) {
    [[maybe_unused]] int rc = chdir(host.c_str());
    std::string dir = s.programDir;
    if (dir.size() > 3 && dir.back() == '\\') dir.pop_back();
    if (dir.size() == 2) dir += '\\';
    const char drive = static_cast<char>(std::toupper(static_cast<unsigned char>(dir[0])));
    dospath::SetCurrentDirectory(drive, dir);
  }
  names::EnsureTrailingBackslash(s.programDir);
  s.helpFile = s.programDir + "FOLVANE.HLP";
  names::SetSettingsFile(s.programDir + "FOLVANE.INI");
}

void ResetSessionState() {
  State& s = Global();
  s.saveAtExit = 0;
}

}  // namespace app
