// The installer's run: the start steps, the windows in their order, the script run and
// its routines (CopyFile, the conversation, CreateShellGroup, AddShellItem).
#pragma once

#include <string>

namespace setupapp {

// Kinds of target directory: the destination ([AppDir]), the Windows directory
// ([WinDir]) and the system directory ([SysDir]), processed in this order.
enum : int { kDestination = 0, kWindows = 1, kSystem = 2 };

// Steps 1 to 3 of the start on the medium's DOS directory: the script path, the Windows
// and system directories, AppName and DefPath (a missing one shows the read-failure
// message and ends the program). Returns false when the program ended.
bool StartSetup(const std::string& sourceDir);

// The whole run after StartSetup: the background window, the destination dialog, the
// script and the completion message; every window is closed at the end. Returns the
// exit code.
int RunSetup();

// Runs the script into the confirmed destination, with the progress window shown
// (background window: the owner of the conversation). Ends with the completion message.
void RunScript();

// Copies one file of the script into the target directory of a kind.
void CopyFile(const std::string& fileName, int kind);

// The conversation with the Program Manager service (on the background window's
// endpoint), and the two commands sent in it.
int OpenShellLink();
void CloseShellLink();
int CreateShellGroup(const std::string& title, const std::string& groupFile);
int AddShellItem(const std::string& group, const std::string& command, const std::string& itemTitle);

}  // namespace setupapp
