// Name lists and the small path routines the file operations share, and the report of
// a failed file operation.
//
// A name list is one text of real file names separated by single spaces, with no
// leading or trailing blank ("A.TXT B.DOC C.BMP"). Real file names cannot contain a
// space; two adjacent spaces stand for an empty name between them.
#pragma once

#include <string>

#include "state/messages.h"

namespace app {
class ChildForm;
}

namespace fileops {

using app::kTitle;
using app::ShowMessage;
// The message for a bad or missing file name (errors 53, 75, 76) and empty fields.
inline constexpr const char* kBadFileName = "ファイル名に誤りがあります。";

// The directory part of a path, everything before the last "\" without that backslash
// (C:\WORK for C:\WORK\A.TXT, C: for C:\A.TXT); `fileName` := everything after it.
// A path without "\" gives "" and the whole path as file name.
std::string SplitPath(const std::string& path, std::string& fileName);

// 1 + the number of separators in the text (an empty text gives 1), and the n-th
// (1-based) piece of the text split at each separator ("" past the end).
int CountPieces(const std::string& text, char separator);
std::string NthPiece(const std::string& text, char separator, int n);

// 1 + the number of spaces in the text (an empty text gives 1).
int CountWords(const std::string& list);

// The n-th (1-based) piece of the text split at single spaces; "" past the end.
std::string NthWord(const std::string& list, int n);

// The text without leading and trailing spaces.
std::string TrimBlanks(const std::string& text);

// The real file names of the rows selected in the active child window, in display order,
// as a name list ("" without an active child window). Always returns 0.
// The window maps its rows to entries: a file window through its sorted order, the
// work-area window by row, the Program Manager window by its current row.
int GetSelectedNames(std::string& list);
// The same for a given window (nullptr gives "").
int GetSelectedNames(const app::ChildForm* window, std::string& list);

// The real file name of the current entry of a window (the entry of its file list's
// current row, ChildForm::FileListRow). 0 and the name, or 1 and "" when there is none.
int GetCurrentName(const app::ChildForm* window, std::string& name);

// The directory a child window shows (the path of its file list filFile), with "\"
// appended when it does not end with one; "" for none.
std::string WindowDirectory(const app::ChildForm* window);

// Reports a failed file operation: errors 53, 75 and 76 as "ファイル名に誤りがあります。",
// any other as the platform's text for it; OK button, exclamation icon, "フォルベイン".
void ReportFileError(int number);

}  // namespace fileops
