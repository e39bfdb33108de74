#include "state/startup.h"

#include <unistd.h>

#include "state/state.h"
#include "names/longname.h"
#include "platform/dosfs.h"
#include "platform/machine.h"

namespace app {

void FixProgramFiles(const std::string& executableHostPath) {
  State& s = Global();
  s.programDir = machine::ProgramDirectory(executableHostPath);
  // The current directory follows the program directory when it is there; every path
  // the program itself uses is absolute.
  std::string host;
  if (dosfs::ToHost(s.programDir, host) == 0) {
    [[maybe_unused]] int rc = chdir(host.c_str());
  }
  names::EnsureTrailingBackslash(s.programDir);
  s.helpFile = s.programDir + "FOLVANE.HLP";
  names::SetSettingsFile(s.programDir + "FOLVANE.INI");
}

void ResetSessionState() {
  State& s = Global();
  s.saveAtExit = 0;
  s.dragSourceDir.clear();
  s.dragButton = 0;
}

}  // namespace app
