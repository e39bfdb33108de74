// The look of the program's windows: the platform's plain, grey three-dimensional style
// (Qt's "Windows" style) and the Japanese system font as every window's font, so that
// dialogs, message boxes, menus and child-window captions look of one piece with the
// lists (and show "¥" for the path separator, as the Japanese system font does).
#pragma once

class QApplication;

namespace ui {

// Gives the application its style, the style's own palette and the display font of
// the design ("FixedSys" at the design size) as the default font of every widget.
// Run once, after the application object exists and before any window is made. Every
// program of the product calls it.
void ApplyPeriodLook(QApplication& app);

}  // namespace ui
