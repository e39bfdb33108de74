// Opening a file the way the shell would: a document of an associated extension through
// the shell's open service, a program (or any file in the Program Manager window) by
// starting it; anything else does nothing.
#pragma once

#include <string>

namespace fileops {

// Show command of the shell-execute call: restore.
inline constexpr int kShowRestore = 9;

// name: in the name relative to the directory, out the full path (directory + "\" +
// name, no second "\" when the directory ends with one). The shell's answer for a
// document is not examined; a program that cannot be started shows the platform's
// text for the error.
void OpenFileByType(std::string& name, const std::string& directory);

}  // namespace fileops
