#include "filewin/listing.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <unordered_map>
#include <utility>

#include "fileops/extensions.h"
#include "names/longname.h"
#include "platform/cp932.h"
#include "platform/shell.h"
#include "platform/winapi.h"

namespace filewin {
namespace {

const char kReadingDirectories[] = "ディレクトリを読込んでいます";
const char kReadingFiles[] = "ファイルを読込んでいます";

// Lets pending window messages run during a long read without paying for it on every
// line: a pump runs the message loop at most once per kInterval. Reading one line
// costs a few microseconds, a pass through the message loop can cost far more, so
// pumping per line would make the pumping dearer than the reading itself; every
// 10 ms keeps the program just as responsive. The clock is looked at every
// kCheckEvery calls only.
class EventPump {
 public:
  void operator()() {
    if (++calls_ % kCheckEvery != 0) return;
    auto now = std::chrono::steady_clock::now();
    if (now - last_ < kInterval) return;
    winapi::DoEvents();
    last_ = std::chrono::steady_clock::now();
  }

 private:
  static constexpr unsigned kCheckEvery = 16;
  static constexpr std::chrono::milliseconds kInterval{10};
  unsigned calls_ = 0;
  std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
};

// Status text and enabling around one read.
class ReadScope {
 public:
  ReadScope(const ReadHooks& hooks, const char* text) : hooks_(hooks) {
    Status(text);
    if (hooks_.setEnabled) hooks_.setEnabled(false);
  }
  ~ReadScope() {
    if (hooks_.setEnabled) hooks_.setEnabled(true);
    Status("");
  }
  ReadScope(const ReadScope&) = delete;
  ReadScope& operator=(const ReadScope&) = delete;

 private:
  void Status(const std::string& text) {
    if (hooks_.statusText)
      hooks_.statusText(text);
    else
      winapi::DoEvents();
  }
  const ReadHooks& hooks_;
};

// The CP932 form of every key, for the list-box comparison. One conversion of all keys
// at once (NUL separated: NUL is no part of any key) instead of one per key; keys that
// CP932 cannot represent make the whole text fail and are then converted one by one.
std::vector<std::string> ToCp932(const std::vector<SortKey>& keys) {
  std::string joined;
  for (const SortKey& k : keys) {
    joined += k.key;
    joined += '\0';
  }
  std::vector<std::string> out;
  out.reserve(keys.size());
  std::string sjis;
  if (cp932::FromUtf8(joined, sjis)) {
    size_t pos = 0;
    for (size_t i = 0; i < keys.size(); ++i) {
      size_t nul = sjis.find('\0', pos);
      out.emplace_back(sjis, pos, nul - pos);
      pos = nul + 1;
    }
  } else {
    for (const SortKey& k : keys) out.push_back(cp932::FromUtf8Lossy(k.key));
  }
  return out;
}

// Sorts the keys as the sorted list box does: CP932 bytes, ASCII letters folded;
// equal keys keep their order (the real-file-name order of the listing).
void SortKeys(std::vector<SortKey>& keys) {
  std::vector<std::string> sjis = ToCp932(keys);
  std::vector<int> order(keys.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  std::stable_sort(order.begin(), order.end(),
                   [&](int a, int b) { return cp932::CompareNoCase(sjis[a], sjis[b]) < 0; });
  std::vector<SortKey> sorted;
  sorted.reserve(keys.size());
  for (int i : order) sorted.push_back(std::move(keys[i]));
  keys = std::move(sorted);
}

void AppendPadded(std::string& line, const std::string& text, size_t width) {
  std::string cut = cp932::CutUtf8(text, width);
  line += cut;
  line.append(width - cp932::ByteLength(cut), ' ');
}

bool EndsWithExe(const std::string& answer) {
  return answer.size() >= 4 && cp932::EqualNoCaseUtf8(std::string_view(answer).substr(answer.size() - 4), ".EXE");
}

// The association answers of one read, by extension. The shell answers from the
// extension of a file name alone (WIN.INI [Extensions] and [windows] Programs), and
// every file asked about has just been listed, so within one read the files of one
// extension get one answer: the shell is asked once per extension, not once per file.
// Each read starts afresh, so a change of WIN.INI is seen at the next read.
class AssociationAnswers {
 public:
  explicit AssociationAnswers(const std::string& directory) : directory_(directory) {}
  bool OpenedByExe(const std::string& realName) {
    size_t dot = realName.find('.');
    std::string ext = dot == std::string::npos ? std::string() : cp932::ToUpperUtf8(realName.substr(dot));
    auto it = answers_.find(ext);
    if (it != answers_.end()) return it->second;
    std::string answer;
    int result = shell::FindExecutable(filewin::FullPath(directory_, realName), directory_, answer);
    bool exe = EndsWithExe(answer);
    // A file gone since the listing says nothing about the others of its extension.
    if (result != shell::SE_ERR_FNF) answers_.emplace(std::move(ext), exe);
    return exe;
  }

 private:
  const std::string& directory_;
  std::unordered_map<std::string, bool> answers_;
};

// Pictures of documents by their extension text (upper case).
int DocumentPicture(const std::string& ext) {
  struct Kind {
    const char* ext;
    int picture;
  };
  static const Kind kinds[] = {{".HLP", 3}, {".AVI", 4}, {".MOV", 4}, {".MPG", 4}, {".WAV", 5},
                               {".MID", 6}, {".BMP", 7}, {".JPG", 7}};
  for (const Kind& k : kinds)
    if (ext == k.ext) return k.picture;
  return 2;
}

}  // namespace

int LineHeight(int textHeightOfA) { return std::max(textHeightOfA + 2, 16); }

std::string FullPath(const std::string& directory, const std::string& realName) {
  if (!directory.empty() && directory.back() == '\\') return directory + realName;
  return directory + "\\" + realName;
}

std::string FormatDateTime(time_t t) {
  struct tm tm {};
  localtime_r(&t, &tm);
  char text[32];
  std::snprintf(text, sizeof text, "%02d/%02d/%02d %02d:%02d", tm.tm_year % 100, tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min);
  return text;
}

std::string FormatFileLine(const FileEntry& entry, const DisplayFlags& flags) {
  std::string line;
  line.reserve(48 + entry.displayName.size());
  if (flags[kShowRealName] == 1) AppendPadded(line, entry.realName, 13);
  if (flags[kShowSize] == 1) {
    char size[32];
    std::snprintf(size, sizeof size, "%10lld ", static_cast<long long>(entry.size));
    line += size;
  }
  bool date = flags[kShowDate] == 1, time = flags[kShowTime] == 1;
  if (date || time) {
    std::string stamp = FormatDateTime(entry.modified);  // "yy/mm/dd hh:nn"
    if (date && time)
      line += stamp;
    else if (date)
      line += stamp.substr(0, 8);
    else
      line += stamp.substr(9, 5);
    line += ' ';
  }
  if (flags[kShowAttributes] == 1) {
    line += (entry.attributes & dosfs::ATTR_READONLY) ? 'r' : ' ';
    line += (entry.attributes & dosfs::ATTR_HIDDEN) ? 'h' : ' ';
    line += (entry.attributes & dosfs::ATTR_SYSTEM) ? 's' : ' ';
    line += (entry.attributes & dosfs::ATTR_ARCHIVE) ? 'a' : ' ';
    line += ' ';
  }
  line += entry.displayName;
  return line;
}

int KindPictureOf(const std::string& realName, int attributes, bool openedByExe, ProgramTest test) {
  int picture = 1;
  std::string ext = cp932::ToUpperUtf8(fileops::ExtensionText(realName));
  if (openedByExe) {
    picture = DocumentPicture(ext);
    // Only the hidden bit counts: a file that is system but not hidden keeps its picture.
    if (attributes & dosfs::ATTR_HIDDEN) picture = 8;
  }
  bool program = test == ProgramTest::Anywhere ? fileops::OccursInProgramExtensions(ext)
                                               : fileops::IsProgramExtension(ext);
  if (program) picture = 0;
  return picture;
}

bool OpenedByExe(const std::string& directory, const std::string& realName) {
  std::string answer;
  shell::FindExecutable(FullPath(directory, realName), directory, answer);
  return EndsWithExe(answer);
}

int KindPicture(const std::string& directory, const std::string& realName, int attributes, ProgramTest test) {
  return KindPictureOf(realName, attributes, OpenedByExe(directory, realName), test);
}

int LineToFileIndex(const std::vector<SortKey>& orderTable, int sortMode, int line) {
  int count = static_cast<int>(orderTable.size());
  if (line < 0 || line >= count) return -1;
  return orderTable[IsDescending(sortMode) ? count - 1 - line : line].index;
}

std::string FileNameOfLine(const FileList& list, int line) {
  int index = LineToFileIndex(list.lstTmp, list.sortMode, line);
  if (index < 0 || index >= list.filFile.ListCount()) return "";
  return list.filFile.List(index);
}

int LineOfFile(const FileList& list, const std::string& fileName) {
  for (int line = 0; line < static_cast<int>(list.lstTmp.size()); ++line)
    if (FileNameOfLine(list, line) == fileName) return line;
  return -1;
}

std::string DirectoryOfTreeLine(const DirectoryTree& tree, int line) {
  if (line < 0 || line >= static_cast<int>(tree.items.size())) return "";
  return tree.dirDir.List(line + tree.rootOffset);
}

namespace {

// The tree lines of a directory listing that has been read into tree.dirDir.
void BuildTree(DirectoryTree& tree) {
  const dosfs::DirListing& dir = tree.dirDir;

  // The root: the lowest index below -1 whose entry is not empty (-1 when D is the root).
  int r = -1;
  while (!dir.List(r - 1).empty()) --r;
  tree.rootOffset = r;

  tree.items.push_back({dir.List(r), 3, r == -1 ? 1 : 0});
  // A directory is shown as its shown name behind one blank per CP932 byte of its
  // parent's path as shown, plus one for the separator unless the parent is the root
  // (which ends in "\"), so that it starts where its parent's line ends.
  auto line = [](const std::string& name, size_t parentWidth, bool parentIsRoot) {
    return std::string(parentWidth + (parentIsRoot ? 0 : 1), ' ') + name;
  };
  size_t width = cp932::ByteLength(dir.List(r));  // of the shown path of the line's parent
  for (int i = r + 1; i <= -1; ++i) {
    const std::string name = dir.Shown(i);
    tree.items.push_back({line(name, width, i - 1 == r), (i - r) * 10 + 3, i == -1 ? 1 : 0});
    width += (i - 1 == r ? 0 : 1) + cp932::ByteLength(name);
  }
  for (int i = 0; i < dir.ListCount(); ++i) tree.items.push_back({line(dir.Shown(i), width, r == -1), -r * 10 + 3, 0});
}

}  // namespace

int ReadDirectoryTree(const std::string& directory, int textHeightOfA, DirectoryTree& out, const ReadHooks& hooks) {
  ReadScope scope(hooks, kReadingDirectories);
  DirectoryTree tree;
  tree.lineHeight = LineHeight(textHeightOfA);
  int err = tree.dirDir.SetPath(directory);
  if (err == 0) BuildTree(tree);
  out = std::move(tree);
  return err;
}

int ReadDirectoryTree(const dosfs::DirListing& listing, int textHeightOfA, DirectoryTree& out, const ReadHooks& hooks) {
  ReadScope scope(hooks, kReadingDirectories);
  DirectoryTree tree;
  tree.lineHeight = LineHeight(textHeightOfA);
  tree.dirDir = listing;
  if (!listing.List(-1).empty()) BuildTree(tree);
  out = std::move(tree);
  return 0;
}

namespace {

// The lines and the order table of a file listing that has been read into list.filFile.
void BuildFileList(FileList& list, const DisplayFlags& flags, int sortMode) {
  const dosfs::FileListing& files = list.filFile;
  const std::string& directory = files.Path();
  const int count = files.ListCount();
  EventPump pump;
  // The map is chosen and read once: every line shows the names as they are now.
  const names::DirectoryLongNames longNames(directory);

  // Key pass.
  const int key = sortMode % 3;
  list.lstTmp.reserve(count);
  for (int i = 0; i < count; ++i) {
    const dosfs::Entry& e = files.Item(i);
    SortKey k;
    k.index = i;
    if (key == kSortRealName) {
      k.key = e.name;
    } else if (key == kSortDisplayName) {
      pump();
      longNames.Lookup(e, k.key);
    } else {
      k.key = FormatDateTime(e.mtime);
    }
    list.lstTmp.push_back(std::move(k));
  }
  SortKeys(list.lstTmp);

  // Display pass. The listing already holds each file's attributes, size and time as
  // it read them, so they are not asked for again file by file. When the keys are the
  // display names, the names just looked up are the ones shown.
  std::vector<std::string> displayNames;
  if (key == kSortDisplayName) {
    displayNames.resize(count);
    for (SortKey& k : list.lstTmp) displayNames[k.index] = k.key;
  }
  AssociationAnswers associations(directory);
  list.lines.reserve(count);
  for (int p = 0; p < count; ++p) {
    const int i = LineToFileIndex(list.lstTmp, sortMode, p);
    const dosfs::Entry& e = files.Item(i);
    FileEntry entry;
    entry.realName = e.name;
    entry.size = e.size;
    entry.modified = e.mtime;
    entry.attributes = e.attr;
    if (key == kSortDisplayName) {
      entry.displayName = std::move(displayNames[i]);
    } else {
      pump();
      longNames.Lookup(e, entry.displayName);
    }
    entry.picture = KindPictureOf(e.name, e.attr, associations.OpenedByExe(e.name));
    list.lines.push_back({FormatFileLine(entry, flags), entry.picture});
    pump();
  }
}

}  // namespace

int ReadFileList(const std::string& directory, const DisplayFlags& flags, int sortMode, int textHeightOfA,
                 FileList& out, const ReadHooks& hooks) {
  ReadScope scope(hooks, kReadingFiles);
  FileList list;
  list.sortMode = sortMode;
  list.lineHeight = LineHeight(textHeightOfA);
  bool all = flags[kListHidden] == 1;
  list.filFile.SetShowHidden(all);
  list.filFile.SetShowSystem(all);
  int err = list.filFile.SetPath(directory);
  if (err == 0) BuildFileList(list, flags, sortMode);
  out = std::move(list);
  return err;
}

int ListingText(const std::string& directory, const DisplayFlags& flags, std::vector<std::string>& lines) {
  lines.clear();
  dosfs::DirListing dirs;
  if (int err = dirs.SetPath(directory)) return err;
  dosfs::FileListing files;
  const bool all = flags[kListHidden] == 1;
  files.SetShowHidden(all);
  files.SetShowSystem(all);
  if (int err = files.SetPath(dirs.Path())) return err;
  auto line = [](const std::string& name, const std::string& shown, const std::string& size, time_t modified) {
    return name + '\t' + shown + '\t' + size + '\t' + FormatDateTime(modified);
  };
  std::vector<std::string> out;
  out.reserve(dirs.ListCount() + files.ListCount());
  for (int i = 0; i < dirs.ListCount(); ++i) {
    const std::string path = dirs.List(i);
    time_t modified = 0;
    if (dosfs::FileDateTime(path, modified) != 0) continue;  // gone since the listing
    out.push_back(line(path.substr(path.rfind('\\') + 1), dirs.Shown(i), "<DIR>", modified));
  }
  const names::DirectoryLongNames longNames(files.Path());
  std::string shown;
  for (int i = 0; i < files.ListCount(); ++i) {
    const dosfs::Entry& e = files.Item(i);
    longNames.Lookup(e, shown);
    out.push_back(line(e.name, shown, std::to_string(e.size), e.mtime));
  }
  lines = std::move(out);
  return 0;
}

int ReadFileList(const dosfs::FileListing& listing, const DisplayFlags& flags, int sortMode, int textHeightOfA,
                 FileList& out, const ReadHooks& hooks) {
  ReadScope scope(hooks, kReadingFiles);
  FileList list;
  list.sortMode = sortMode;
  list.lineHeight = LineHeight(textHeightOfA);
  list.filFile = listing;
  if (!listing.Path().empty()) BuildFileList(list, flags, sortMode);
  out = std::move(list);
  return 0;
}

}  // namespace filewin
