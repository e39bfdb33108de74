// DOS file services over the host file system.
//
// Paths are DOS paths (C:\WORK\REPORT.TXT), matched without regard to letter case and
// resolved through the machine's drive table. Every entry is seen under an 8.3 name:
// a host name that already is a valid 8.3 name is shown upper-cased, any other host
// name gets a generated alias that stays the same for that host name. Failures are
// the platform's run-time error numbers (platform/vberror.h).
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct stat;

namespace dosfs {

// File attribute bits.
enum : int { ATTR_READONLY = 1, ATTR_HIDDEN = 2, ATTR_SYSTEM = 4, ATTR_VOLUME = 8, ATTR_DIRECTORY = 16, ATTR_ARCHIVE = 32 };

// A parsed DOS path: drive letter (upper case) and components (no empty ones,
// "." removed). Returns 0 or an error number (52 bad name, 76 path not found for ".."
// above the root, 68 for a drive that is not mapped).
struct DosPath {
  char drive = 0;
  std::vector<std::string> parts;
  std::string ToString() const;  // "C:\WORK\DOCS", the root as "C:\"
};
[[nodiscard]] int ParsePath(std::string_view dos, DosPath& out);

// Normalised DOS path text (upper-case drive, backslashes, no trailing "\" except the
// root). Returns the input unchanged when it cannot be parsed.
std::string Normalize(std::string_view dos);

// True when the name (UTF-8) is a valid 8.3 name: in CP932, 1..8 bytes, an optional dot
// and 1..3 bytes, no forbidden characters (" * + , / : ; < = > ? [ \ ] | blank, control
// characters), no second dot. Letter case does not matter.
bool IsValid83(std::string_view name);

// Resolves a DOS path to the host path. Every component but the last must exist;
// the last one is resolved when it exists and otherwise appended as given (for
// creating). Returns 0 or an error number.
[[nodiscard]] int ToHost(std::string_view dos, std::string& host);

// ToHost that also passes on what the resolution saw of the entry, so that the caller
// need not look at it again: exists, and then its status in st (that of stat, or of
// lstat for a symbolic link that leads nowhere).
[[nodiscard]] int ToHost(std::string_view dos, std::string& host, bool& exists, struct stat& st);

// The path with every existing component spelt as the platform lists it (drive letter
// and 8.3 names in upper case): c:\work\readme.txt -> C:\WORK\README.TXT. Components
// that do not exist are kept as given. Returns 0 or an error number.
[[nodiscard]] int CanonicalPath(std::string_view dos, std::string& out);

// The DOS path of an existing host file or directory that lies inside a mapped drive
// (the drive with the longest matching host directory wins). Returns 0, or 76 when the
// host path is outside every drive or does not exist.
[[nodiscard]] int HostToDos(const std::string& hostPath, std::string& dos);

// Drops the cached 8.3 views of directories (tests, benchmarks). Every use of a cached
// view first brings it up to date with the directory, so this is never needed for
// correctness.
void ClearCache();

// Whether cached views are kept current by the host's change notifications where the
// file system gives them (the default); off, each view is checked against its
// directory's identity and modification time alone (tests, benchmarks). Drops the
// cached views.
void UseChangeNotifications(bool on);

// Changes that the host reports in the directories it watches (the views of
// directories on local disks are watched from their first listing), whichever program
// makes them. A window notes the stamp of its directory before it lists it; when the
// stamp has moved, something of the directory's entries has changed since (a name that
// came or went, a file's data or status), or the layer has stopped trusting what it
// knew of them. The stamp of a directory that is not watched is always 0: only a read
// shows its changes. Not a directory: 0 as well.
uint64_t ReportStamp(std::string_view dosDir);
// The descriptor that becomes readable when reports wait (-1 when the host gives none),
// and the call that takes them in. Any use of the views takes them in too.
int ReportDescriptor();
void TakeReports();
// Told whenever reports about entries have been taken in, from the thread that took
// them and with this layer's lock held: it may only note that the windows are to look
// at their stamps (it must not call this layer). An empty function removes it.
void SetReportListener(std::function<void()> listener);

// How often the listings have asked the host so far (tests, benchmarks): readings of a
// directory's names, and status and attribute reads of single entries.
struct HostReads {
  uint64_t directories = 0, status = 0, attributes = 0;
};
HostReads CountedReads();

// One directory entry as the platform lists it.
struct Entry {
  std::string name;       // 8.3 name (or alias), upper case
  std::string hostName;   // name on the host
  int attr = 0;           // ATTR_* bits
  int64_t size = 0;
  time_t mtime = 0;       // modification time (local time as the platform shows it)
};

// Host names as long names. While the machine's switch is on (MACHINE.INI [Machine]
// HostNames=, on when missing), an entry whose host name is not its 8.3 name (letter
// case aside) shows its host name wherever a long name would show: ShownName gives that
// host name as UTF-8, else the 8.3 name. With the switch off it is always the 8.3 name.
bool HostNamesShown();
std::string ShownName(const Entry& e);
// The shown name of an existing file or directory: 0, or an error number (53 when it
// is missing). The root of a drive shows as itself ("C:\").
[[nodiscard]] int ShownName(std::string_view dosPath, std::string& shown);

// Lists every entry of a directory (files and subdirectories, without "." and ".."), in
// ascending order of 8.3 name (CP932 bytes).
[[nodiscard]] int ListDirectory(std::string_view dosDir, std::vector<Entry>& out);

// Existence test of OpenFile (flag OF_EXIST 0x4000): returns a handle > 0 when the
// file exists, -1 otherwise. Nothing stays open.
enum : int { OF_EXIST = 0x4000 };
[[nodiscard]] int OpenFile(std::string_view dosPath, int mode);

bool FileExists(std::string_view dosPath);     // a file (not a directory)
bool DirectoryExists(std::string_view dosPath);

// Copies a file, replacing the target; the copy keeps the source's date and mode (made
// writable; the umask applies). A target that is the source itself, a directory or
// read-only fails with 75. A source that changes while it is copied fails with 70, as
// the platform refuses a file another program writes. Whatever fails, no target is made
// where there was none and an existing one stays as it was. durable: the copy and its
// directory entry are on the disk before it returns (a move deletes its source only then;
// a flush of the directory that fails gives 57 with the copy in place).
//
// progress, when given, is told while the data is copied in parts of 1 MiB, after each
// part that may not be the last: the bytes copied and the file's length (0: unknown).
// When it answers false the copy stops there and fails with 18 (the user's interrupt),
// leaving nothing of it. A file of one part costs no system call more than without it.
using CopyProgress = std::function<bool(int64_t copied, int64_t size)>;
[[nodiscard]] int CopyFile(std::string_view from, std::string_view to, bool durable = false,
                           const CopyProgress* progress = nullptr);
// CopyFile, except where the target is a file already: then 58 before the source is
// looked at, and nothing changes (the caller asks, then replaces it with CopyFile).
[[nodiscard]] int CopyFileIfNew(std::string_view from, std::string_view to, bool durable = false,
                                const CopyProgress* progress = nullptr);
[[nodiscard]] int DeleteFile(std::string_view path);
[[nodiscard]] int RenameFile(std::string_view from, std::string_view to);  // within one drive
[[nodiscard]] int MakeDirectory(std::string_view path);
// Makes a directory and every level above it that is missing; 0 also when it is there
// already. A file in the way gives 75; the levels made before a failure stay.
[[nodiscard]] int MakeDirectoryPath(std::string_view path);
[[nodiscard]] int RemoveDirectory(std::string_view path);
[[nodiscard]] int GetAttr(std::string_view path, int& attr);
[[nodiscard]] int SetAttr(std::string_view path, int attr);
[[nodiscard]] int FileLength(std::string_view path, int64_t& size);
[[nodiscard]] int FileDateTime(std::string_view path, time_t& mtime);

// Reads at most maxBytes of a file (all when maxBytes < 0); size receives the whole
// file's length once the file is open, and is left alone when it cannot be opened. A
// failure while reading returns its error number and leaves in bytes what was read
// before it.
[[nodiscard]] int ReadFileBytes(std::string_view path, std::string& bytes, int64_t maxBytes = -1, int64_t* size = nullptr);

// Sequential text reading: the file's lines (CR LF or LF), CP932 decoded to UTF-8.
class TextReader {
 public:
  [[nodiscard]] int Open(std::string_view path);
  bool Eof() const;
  bool ReadLine(std::string& line);  // false at end of file
 private:
  std::string data_;
  size_t pos_ = 0;
};

// The directory listing: index -1 is the directory itself, -2 its parent and so on up
// to the root (further up: empty); indexes 0.. the subdirectories in name order (neither
// hidden nor system). Full DOS paths. The subdirectories are found by the kinds the
// directory read gives: only an entry that may be a directory is looked at, so the
// files of a large directory cost nothing here.
class DirListing {
 public:
  [[nodiscard]] int SetPath(std::string_view dos);  // reads at once; returns 0 or an error number
  [[nodiscard]] int Refresh();
  const std::string& Path() const { return path_; }
  int ListCount() const { return static_cast<int>(subdirs_.size()); }
  std::string List(int index) const;
  // The shown name (ShownName) of the last component of List(index): the root as its
  // path, "" where List gives "".
  std::string Shown(int index) const;
 private:
  std::string path_;
  std::vector<std::string> ancestors_;  // [0] the directory itself, [1] its parent...
  std::vector<std::string> subdirs_;
  std::vector<std::string> ancestorsShown_, subdirsShown_;
};

// The file listing: the files of a directory in ascending order of 8.3 name; hidden
// and system files only when asked.
class FileListing {
 public:
  [[nodiscard]] int SetPath(std::string_view dos);
  [[nodiscard]] int Refresh();
  void SetShowHidden(bool on) { hidden_ = on; }
  void SetShowSystem(bool on) { system_ = on; }
  const std::string& Path() const { return path_; }
  // The listing's pattern: every file name.
  static const std::string& Pattern();
  int ListCount() const { return static_cast<int>(files_.size()); }
  const std::string& List(int index) const { return files_[index].name; }
  const Entry& Item(int index) const { return files_[index]; }
 private:
  std::string path_;
  bool hidden_ = false, system_ = false;
  std::vector<Entry> files_;
};

// The drive listing: one entry per mapped drive, in drive-letter order:
// "c: [LABEL]", "c:" or "x: \\SERVER\SHARE". A CD-ROM, and a drive whose host
// directory is missing, is listed as the letter and colon alone (a remote drive keeps
// its network name). The current drive starts as the drive of the configured program
// directory (else the first drive).
class DriveListing {
 public:
  DriveListing() { Refresh(); }
  void Refresh();
  int ListCount() const { return static_cast<int>(entries_.size()); }
  const std::string& List(int index) const { return entries_[index]; }
  // Makes a drive current: 0, or 68 when it is not mapped or not ready (nothing changes).
  [[nodiscard]] int SetDrive(char letter);
  char Drive() const { return drive_; }                 // upper case, 0 without drives
  int ListIndex() const;                                // entry of the current drive, -1 if none
 private:
  std::vector<std::string> entries_;
  std::vector<char> letters_;
  char drive_ = 0;
};

// GetDriveType(drive number 0 = A:): 0 none, 2 removable, 3 fixed, 4 remote (CD-ROM too).
int GetDriveType(int drive);

// 0 when the drive's host directory is there, 68 when it is gone, 68 when unmapped.
[[nodiscard]] int DriveReady(char letter);

}  // namespace dosfs
