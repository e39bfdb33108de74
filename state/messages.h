// The program's message boxes: the title every one of them carries, and the two reports
// the windows and the file operations share. Every box goes through winapi::MsgBox.
#pragma once

#include <string>

#include "platform/vberror.h"
#include "platform/winapi.h"

namespace app {

// The title of every message box of the program (and the main window's caption).
inline constexpr const char* kTitle = "フォルベイン";

// A plain message: OK button, exclamation icon, the program's title.
inline void ShowMessage(const std::string& text) {
  winapi::MsgBox(text, winapi::MB_OK | winapi::MB_ICONEXCLAMATION, kTitle);
}

// The platform's text for a run-time error number, as a plain message.
inline void ShowError(int err) { ShowMessage(vberror::Text(err)); }

// The message of a failed write of the long-name map or a template name, under the
// title the long-name store has always given it.
inline void ShowWriteFailure() {
  winapi::MsgBox("データの書き込みに失敗しました", winapi::MB_OK | winapi::MB_ICONEXCLAMATION, "ﾌｫﾙﾍﾞｲﾝLite");
}

}  // namespace app
