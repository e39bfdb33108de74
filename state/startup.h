// The start-up steps that need no window.
#pragma once

#include <string>

namespace app {

// Program directory := the directory of the program file (made the current directory,
// with a trailing "\"); help file := program directory + "FOLVANE.HLP"; settings file
// := program directory + "FOLVANE.INI", which becomes the current profile file.
void FixProgramFiles(const std::string& executableHostPath);

// The start values of the session: save-at-exit flag 0, no drag in progress.
void ResetSessionState();

}  // namespace app
