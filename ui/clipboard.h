// The clipboard, text format (format 1).
#pragma once

#include <string>

namespace ui {

enum : int { CF_TEXT = 1 };

// Replaces the clipboard's contents by a text (UTF-8).
void SetClipboardText(const std::string& utf8);
// The clipboard's text, empty when it holds none.
std::string ClipboardText();
// Empties the clipboard.
void ClearClipboard();

}  // namespace ui
