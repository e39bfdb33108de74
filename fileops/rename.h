// Renaming one file: the typed text either renames the real file or becomes its long
// name, decided by whether the text has the form of a short real file name.
#pragma once

#include <string>

namespace fileops {

// The number of "." in the text.
int CountDots(const std::string& text);

// The n-th (1-based) piece of the text split at "."; "" past the end.
std::string DotPiece(const std::string& text, int n);

// True when the text has the form of a short real file name: at most one ".", at most
// 8 before it (the whole text without a dot) and at most 3 after it. Only lengths are
// tested, in bytes of the platform's multi-byte text (CP932), where a double-byte
// character counts twice: 見積書 (6 bytes) is a short name, 見積書資料 (10) is not.
// Characters the file system does not allow in a name are left to the rename itself,
// which also refuses a path ("SUB\X.TXT"): the file never leaves its directory.
bool IsShortNameForm(const std::string& text);

// Renames the file `oldName` of the directory `dir` (ending with "\"): a text of
// short-name form renames the real file in the same directory, any other text becomes
// the file's long name (the real file keeps its name). Then the file windows showing
// the active window's directory are re-read. A refusal of the file system is reported
// (errors 53, 75, 76 as the file-name message, others with the platform's text) and
// changes nothing; a long name is only stored for a file that exists.
//
// A real rename removes the old name's entry from the long-name map (it would label a
// later file of the old name): the new real name is what the user typed over the shown
// name, and it is what the file is shown as afterwards.
void RenameFile(const std::string& oldName, const std::string& newName, const std::string& dir);

}  // namespace fileops
