// The help engine: a viewer window that shows a help file. Our help files are HTML in
// UTF-8 (links between the parts of a file are anchors).
#pragma once

#include <QWidget>
#include <string>

namespace ui {

// Help commands, as the platform numbers them.
enum : int { HELP_CONTEXT = 1, HELP_QUIT = 2, HELP_CONTENTS = 3, HELP_INDEX = 3, HELP_HELPONHELP = 4 };

// HELP_CONTENTS (and HELP_CONTEXT) show the help file from its beginning in the viewer
// window, opening it when needed and bringing it to the front; HELP_HELPONHELP shows the
// page that explains the viewer; HELP_QUIT closes the viewer. The help file is a DOS path
// (C:\FOLVANE\FOLVANE.HLP) or a host path. A file that cannot be read is reported in a
// message box and the call returns false.
bool WinHelp(QWidget* owner, const std::string& helpFile, int command, unsigned long data = 0);

// The open help viewer window, nullptr when none is open.
QWidget* HelpViewer();

}  // namespace ui
