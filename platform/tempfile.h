// Temporary files that a killed process never leaves behind for good.
//
// A file that is written before it takes its place (a copy, a profile file, the Program
// Manager store) is written where the file system allows it into an unnamed file in the
// target's directory (O_TMPFILE), which vanishes with its process and gets its name
// only when it is complete. Where a name is needed (file systems without unnamed files,
// and a rename that replaces a file atomically), the temporary file is named after its
// owner:
//
//   .folvane-tmp-<pid>-<start>-<boot>-<random>
//
// pid and start (the process's start time, in clock ticks after boot) name the process,
// boot the first eight hexadecimal digits of the kernel's boot id. A temporary file whose
// process is gone is an orphan, removed when its directory is next written; listings
// never show temporary files.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tempfile {

inline constexpr std::string_view kPrefix = ".folvane-tmp-";

// True for the name of a temporary file of this program (of any process).
bool IsTempName(std::string_view name);

// The name of a new temporary file of this process (unique within it, random besides).
std::string NewName();

// True when the temporary file of that name in the directory open as dirFd belongs to no
// running process: its process has ended, or it was made before this machine started
// (in another boot, or on another machine that shares the directory, and not written
// since this one started). A name of another form is never an orphan.
bool Orphaned(int dirFd, const std::string& name);

// Removes the orphans among the given names of a host directory.
void RemoveOrphans(const std::string& dir, const std::vector<std::string>& names);
// Reads the directory and removes its orphans.
void RemoveOrphans(const std::string& dir);

// A new unnamed file in a host directory, open for writing, with the mode given (the
// umask applies): the descriptor, or -1 with errno set. Unsupported(errno) tells a file
// system that has no unnamed files.
int OpenUnnamed(const std::string& dir, mode_t mode);
bool Unsupported(int err);

// Gives an unnamed file its name; false with errno set (EEXIST when the name is taken).
bool Link(int fd, const std::string& path);
// Gives an unnamed file a new temporary name in dir (path receives it).
bool LinkAsTemp(int fd, const std::string& dir, std::string& path);

// A new named temporary file in a host directory, open for writing, with the mode given
// (the umask applies): the descriptor (path receives the file's path), or -1 with errno.
int CreateNamed(const std::string& dir, mode_t mode, std::string& path);

// Replaces (or creates) the host file path by bytes through a named temporary file beside
// it, renamed over it when complete, so that a reader sees the old file or the new one and
// nothing else. The directory's orphans are removed first. The new file is created with
// mode (the umask applies); prepare, when given, then sets what else it must have (owner,
// mode, attributes) and fails the replace by returning false. durable: the file and the
// rename reach the disk before the call returns. written, when given, receives the new
// file's status; renaming, when given, is called right before the complete new file
// takes the old one's place and right after (before the rename is flushed), telling
// whether it did. On failure the old file is untouched and no temporary file remains.
enum class Rename { kBefore, kDone, kFailed };
bool Replace(const std::string& path, std::string_view bytes, mode_t mode, const std::function<bool(int fd)>& prepare,
             bool durable, struct stat* written = nullptr, const std::function<void(Rename)>& renaming = {});

// Whether unnamed files are used where the file system has them (the default); off,
// every temporary file is named (tests of the named form on any file system).
void UseUnnamed(bool on);

}  // namespace tempfile
