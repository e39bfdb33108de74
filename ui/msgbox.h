// The Qt handlers of the two windowing services of platform/winapi.h: the message box
// and the pump that lets pending window messages run.
#pragma once

#include <QWidget>
#include <string>

namespace ui {

// The window that message boxes (and other owned windows) are modal over; nullptr for
// none. The pointer is dropped when that window is destroyed.
void SetMainWindow(QWidget* window);
QWidget* MainWindow();

// Shows a modal message box the way the platform does: buttons "OK" (style 0) or
// "はい" / "いいえ" (style 4); icon 16 stop, 32 question, 48 exclamation, 64 information;
// style 256 makes the second button the default; title as given. Returns IDOK, IDYES or
// IDNO (closing a question without a button answers No).
int ShowMessageBox(const std::string& text, int style, const std::string& title);

// Lets pending window messages run (events posted and waiting), then returns.
void ProcessPendingEvents();

// Installs ShowMessageBox and ProcessPendingEvents as the handlers of winapi::MsgBox and
// winapi::DoEvents.
void InstallHandlers();

}  // namespace ui
