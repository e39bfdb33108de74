// The two windowing services every layer may call without knowing the windows:
// the message box and the pump that lets pending window messages run. The windowing
// layer (ui/) installs the real handlers; tests install scripted ones.
#pragma once

#include <functional>
#include <string>

namespace winapi {

// Message-box styles, as the platform numbers them.
enum : int {
  MB_OK = 0,
  MB_YESNO = 4,
  MB_ICONSTOP = 16,
  MB_ICONQUESTION = 32,
  MB_ICONEXCLAMATION = 48,
  MB_ICONINFORMATION = 64,
  MB_DEFBUTTON2 = 256,
};
// Results.
enum : int { IDOK = 1, IDYES = 6, IDNO = 7 };

using MsgBoxHandler = std::function<int(const std::string& text, int style, const std::string& title)>;
using PumpHandler = std::function<void()>;

// Shows a message box and returns the button pressed. Without a handler the text
// goes to standard error and the answer is OK / Yes... never silently "Yes" for a
// question: without a handler a question is answered No.
int MsgBox(const std::string& text, int style, const std::string& title);

// Lets pending window messages run (does nothing without a handler).
void DoEvents();

// Installs a handler; returns the previous one.
MsgBoxHandler SetMsgBoxHandler(MsgBoxHandler handler);
PumpHandler SetPumpHandler(PumpHandler handler);

}  // namespace winapi
