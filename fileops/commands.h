// The main window's file commands move, copy, open, view and copy-path-to-clipboard.
// Each acts on the active child window; the main window runs them only while their menu
// item is enabled.
#pragma once

namespace app {
class frmMDI;
}

namespace fileops {

// The move and copy dialogs, filled with the selected names, an empty destination and
// the window's directory (with "\").
void mnuMove();
void mnuCopy();
// Opens the current entry by its type (OpenFileByType).
void mnuOpen();
// Views the first selected name.
void mnuView();
// Puts the current entry's full real path on the clipboard as text.
void mnuClip();

// Gives these commands of the main window their work.
void InstallFileCommands(app::frmMDI& main);

}  // namespace fileops
