// The listing model of a file window, free of any window: a directory read into the
// lines of the directory tree and of the file list, the sort orders, the kind pictures
// and the mapping from a file-list line back to its file.
//
// The file window owns its lists and copies these results into them. While a read
// runs the window and the list being rebuilt must be disabled: the reader calls
// ReadHooks::setEnabled(false) after the first status text and setEnabled(true) before
// the last one, so the window can do both in its hook. Pending window messages are let
// through during the read (see ReadHooks), so events may arrive; the results are built
// aside and stored into the output only at the end, so a nested read of the same
// window can never leave the output half-built.
//
// Texts are UTF-8. Column widths and blank counts are in CP932 bytes (the width of the
// text in the fixed-pitch font), and a column cut never splits a double-byte character.
#pragma once

#include <array>
#include <ctime>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/dosfs.h"

namespace filewin {

// Display flags (shared by all file windows): 1 = on.
enum : int {
  kShowSize = 0,
  kShowDate = 1,
  kShowTime = 2,
  kShowAttributes = 3,
  kShowRealName = 4,
  kListHidden = 5,  // list hidden and system files
};
using DisplayFlags = std::array<int, 6>;

// Sort modes 0..5: key = mode % 3 (0 real file name, 1 display name, 2 "yy/mm/dd hh:nn"),
// descending when the mode is greater than 2.
enum : int { kSortRealName = 0, kSortDisplayName = 1, kSortDate = 2 };
inline bool IsDescending(int sortMode) { return sortMode > 2; }

// Picture strips: the tree has 2 pictures (0 closed folder, 1 open folder), the file
// list 9 (0 program, 1 plain file, 2 document, 3 help, 4 film, 5 sound, 6 music,
// 7 picture, 8 hidden document). Every line is indented 3 pixels in the file list.
enum : int { kTreePictures = 2, kFilePictures = 9, kFileIndent = 3 };

// One listed file while it is read.
struct FileEntry {
  std::string realName;     // as the file listing gives it
  std::string displayName;  // long name, or the real file name when it has none
  int64_t size = 0;
  time_t modified = 0;
  int attributes = 0;       // dosfs::ATTR_* bits
  int picture = 1;          // 0..8
  std::string line;         // the text shown in the file list
};

// One line of the directory tree.
struct TreeItem {
  std::string text;
  int indent = 3;   // pixels
  int picture = 0;  // 0 closed folder, 1 the current directory
};

struct FileLine {
  std::string text;
  int picture = 1;
};

// One entry of the hidden sorted key list lstTmp: the key and the index of its file in
// the real-file-name listing. Sorted in ascending order by the list-box comparison
// (CP932 bytes, ASCII letters folded); equal keys stay in real-file-name order.
struct SortKey {
  std::string key;
  int index = 0;
};

// The result of ReadFileList.
struct FileList {
  std::vector<FileLine> lines;  // in display order
  std::vector<SortKey> lstTmp;  // the order table (see LineToFileIndex)
  int sortMode = 0;
  int lineHeight = 16;
  dosfs::FileListing filFile;   // the listing the indexes of lstTmp refer to
};

// The result of ReadDirectoryTree. Tree line q is directory listing index q + rootOffset:
// indexes below 0 are the current directory and its ancestors, from 0 its subdirectories.
struct DirectoryTree {
  std::vector<TreeItem> items;
  int rootOffset = -1;  // r: the listing index of the drive root
  int lineHeight = 16;
  dosfs::DirListing dirDir;
};

// What the reader tells the window while it works. statusText is the main window's
// SetStatusText, which also lets pending messages run; without it the reader lets them
// run itself (winapi::DoEvents) where the text would be shown.
struct ReadHooks {
  std::function<void(const std::string&)> statusText;
  std::function<void(bool enabled)> setEnabled;  // the window and the list being rebuilt
};

// Line height of both lists: the text height of "あ" in pixels + 2, at least 16.
int LineHeight(int textHeightOfA);

// Rebuilds the directory tree of a directory (DOS path). Returns 0, or the error number
// of the directory listing (the tree is then empty).
int ReadDirectoryTree(const std::string& directory, int textHeightOfA, DirectoryTree& out,
                      const ReadHooks& hooks = {});

// Rebuilds the file list of a directory with the display flags and the sort mode.
// Returns 0, or the error number of the file listing (the list is then empty).
int ReadFileList(const std::string& directory, const DisplayFlags& flags, int sortMode, int textHeightOfA,
                 FileList& out, const ReadHooks& hooks = {});

// The same two reads from listings a window already holds (its hidden directory and
// file listings, read or refreshed just before): the listing is taken as it is, and
// copied into the result. The file listing must already list hidden and system files
// exactly when flag 5 says so.
int ReadDirectoryTree(const dosfs::DirListing& listing, int textHeightOfA, DirectoryTree& out,
                      const ReadHooks& hooks = {});
int ReadFileList(const dosfs::FileListing& listing, const DisplayFlags& flags, int sortMode, int textHeightOfA,
                 FileList& out, const ReadHooks& hooks = {});

// The listing index of the file shown on a line: key position line when ascending,
// (number of keys - 1 - line) when descending; -1 for a line that does not exist.
int LineToFileIndex(const std::vector<SortKey>& orderTable, int sortMode, int line);

// Conveniences over the results: the real file name of a file-list line and the full
// path of a tree line ("" when the line does not exist).
std::string FileNameOfLine(const FileList& list, int line);
// The file-list line that shows the file of that real name, -1 when none does.
int LineOfFile(const FileList& list, const std::string& fileName);
std::string DirectoryOfTreeLine(const DirectoryTree& tree, int line);

// The text of a file's line from display flags 0 to 4: real name cut or padded to 13,
// size right-aligned in 10 and a blank, "yy/mm/dd hh:nn" (or its date or time half)
// and a blank, "rhsa" with blanks for clear bits and a blank, then the display name.
std::string FormatFileLine(const FileEntry& entry, const DisplayFlags& flags);

// "yy/mm/dd hh:nn" of a modification time (local time).
std::string FormatDateTime(time_t t);

// How the program picture is tested: the file list takes the extension text as it is
// and finds it anywhere in the program-extension list (".EX" counts); the work area
// pads it to four characters so that it matches one whole cell.
enum class ProgramTest { Anywhere, WholeCell };

// The kind picture of a file: 1, or 2..7 by extension when the program that opens it
// ends in ".EXE", 8 for such a file that is hidden; 0 for a program extension.
int KindPicture(const std::string& directory, const std::string& realName, int attributes,
                ProgramTest test = ProgramTest::Anywhere);

// The two halves of KindPicture: whether the program that opens the file (the shell's
// FindExecutable) ends in ".EXE", and the picture given that answer.
bool OpenedByExe(const std::string& directory, const std::string& realName);
int KindPictureOf(const std::string& realName, int attributes, bool openedByExe,
                  ProgramTest test = ProgramTest::Anywhere);

// What a file window shows of a directory, as text lines for scripts (folvane --list):
// first the subdirectories of its tree, then the files of its file list (hidden and
// system ones when flag 5 is on), each in the order of real file names, one line each:
// "8.3 name<TAB>shown name<TAB>size or <DIR><TAB>yy/mm/dd hh:nn". A file's shown name
// is its display name, a directory's the name its tree line shows. Returns 0, or the
// error number of the listing (lines are then empty).
int ListingText(const std::string& directory, const DisplayFlags& flags, std::vector<std::string>& lines);

// The directory path with a backslash unless it already ends with one, then the name.
std::string FullPath(const std::string& directory, const std::string& realName);

}  // namespace filewin
