// The main window's commands delete, rename, attributes and create directory. Each acts
// on the active child window; the main window runs them only while their menu item is
// enabled.
#pragma once

#include <string>

namespace app {
class ChildForm;
class frmMDI;
}

namespace fileops {

inline constexpr const char* kAskRemoveDirectory = " を削除してもよろしいですか？";

// Kind FILE or TEMP: the delete dialog with the selected names and the window's
// directory. Kind DIR: removes the current tree directory (RemoveTreeDirectory).
void mnuDelete();
// The rename dialog for the current entry: its real file name, the name it is shown
// under ("" for a stored "*") and the window's directory as it is.
void mnuChange();
// The attributes dialog for the current entry.
void mnuAttr();
// Kind DIR: the new-directory dialog under the current tree directory. Kind PM: the
// same dialog for a new program group. Any other kind: nothing.
void mnuDirectory();

// Asks, with Yes as the default answer, whether the window's current tree directory is
// to be removed, and removes it (it must be empty); then every child window is re-read.
// A directory that is not found is reported with the file-name message, any other
// refusal (such as a directory that still holds files) with the platform's text; the
// windows are then left as they were.
void RemoveTreeDirectory(const app::ChildForm* window);

// Gives these commands of the main window their work.
void InstallEditCommands(app::frmMDI& main);

}  // namespace fileops
