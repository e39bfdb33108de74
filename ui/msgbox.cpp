/*
 * Supplies the message box and the event pump that InstallHandlers hands to winapi. The style
 * number is split into button kind, icon and default button, and the button clicked is turned back
 * into an ID. The main window is held weakly and serves as the box's parent.
 */
#include "ui/msgbox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <cstdio>

#include "platform/winapi.h"
#include "ui/look.h"

namespace ui {
namespace {

QPointer<QWidget>& Main() {
  static QPointer<QWidget> window;
  return window;
}

QMessageBox::Icon IconOf(int style) {
  // The icon sits in the second hex digit: style 308 is 0x134, which leaves 0x30 = 48, the
  // exclamation icon.
  switch (style & 0xF0) {
    case winapi::MB_ICONSTOP: return QMessageBox::Critical;
    case winapi::MB_ICONQUESTION: return QMessageBox::Question;
    case winapi::MB_ICONEXCLAMATION: return QMessageBox::Warning;
    case winapi::MB_ICONINFORMATION: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
  }
}

}  // namespace

void SetMainWindow(QWidget* window) { Main() = window; }
QWidget* MainWindow() { return Main().data(); }

int ShowMessageBox(const std::string& text, int style, const std::string& title) {
  const bool question = (style & 0x0F) == winapi::MB_YESNO;
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
    // No windows yet: the text goes to standard error, a question is answered No.
    std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
    return question ? winapi::IDNO : winapi::IDOK;
  }
  QMessageBox box(IconOf(style), QString::fromStdString(title), QString::fromStdString(text), QMessageBox::NoButton,
                  MainWindow());
  box.setWindowFlags(kDialogFlags);
  box.setTextFormat(Qt::PlainText);
  box.setWindowModality(Qt::ApplicationModal);
  QPushButton* first = nullptr;
  QPushButton* second = nullptr;
  if (question) {
    first = box.addButton(QString::fromUtf8("はい"), QMessageBox::YesRole);
    second = box.addButton(QString::fromUtf8("いいえ"), QMessageBox::NoRole);
    // Escape or the caption's close button then counts as a click on this button, which yields
    // IDNO below.
    box.setEscapeButton(second);
  } else {
    first = box.addButton("OK", QMessageBox::AcceptRole);
    box.setEscapeButton(first);
  }
  // An OK box has no second button, so MB_DEFBUTTON2 has no effect on it.
  box.setDefaultButton((style & winapi::MB_DEFBUTTON2) && second ? second : first);
  box.exec();
  if (!question) return winapi::IDOK;
  return box.clickedButton() == first ? winapi::IDYES : winapi::IDNO;
}

void ProcessPendingEvents() {
  // Does nothing before the application object exists.
  if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void InstallHandlers() {
  winapi::SetMsgBoxHandler(ShowMessageBox);
  winapi::SetPumpHandler(ProcessPendingEvents);
}

}  // namespace ui
