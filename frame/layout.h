// Saving and restoring the layout of the main window's child windows.
#pragma once

#include "state/settingswindow.h"

namespace app {

// The screen's size in twips.
ScreenSize Screen();

// Recording the layout at exit (save-at-exit on): the window records in the order of
// creation, then the display flags and the entries "Save", "MDI" and "Window".
void RecordLayout();
// Reopening the layout at start: file windows 1 and 2, the work-area window, the
// Program Manager window, as the window flags say; then RepaintChildWindows and
// RefreshAllWindows, in which the file windows the start has just read are not read
// from the disk again (RefreshAllWindowsAfterStart).
void ReopenLayout();

}  // namespace app
