// The keyboard focus's way back after a modal window (a dialog, a message box, the
// viewer) closes: the window that was active when it opened becomes active again and
// the control that had the focus gets it back. A window manager does this for windows
// it knows; without one the focus would fall to the root window, and no key would
// reach the program until the next click.
#pragma once

class QApplication;

namespace ui {

// Watches every modal window of the application from now on. Installing it again does
// nothing.
void InstallFocusReturn(QApplication& app);

}  // namespace ui
