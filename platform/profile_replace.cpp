// Replacing profile files: where a write may go, the atomic replace keeping the old
// file's metadata, and the lock on the file's directory.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/profile_replace.h"

namespace profile::detail {

std::string DirOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// The file a write goes to (a symbolic link is followed), when the platform would
// allow writing it: its directory exists and is writable, and the file, if there, is
// a regular file with the owner's write permission (read-only otherwise). The calling
// user must also be allowed to write both with the effective ids: a writable
// directory alone would let the write replace another user's file.
bool WritableTarget(const std::string& path, std::string& target) {
  if (path.empty()) return false;
  struct stat st;
  target = path;
  if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    char* real = realpath(path.c_str(), nullptr);
    if (!real) return false;
    target = real;
    free(real);
  }
  if (stat(target.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode) || !(st.st_mode & S_IWUSR)) return false;
    if (faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) return false;
  } else if (errno != ENOENT) {
    return false;
  }
  std::string dir = DirOf(target);
  return stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & S_IWUSR) &&
         faccessat(AT_FDCWD, dir.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

namespace {

// Gives the new file the old one's owner, permissions and user extended attributes
// (the DOS attributes live there).
bool CopyMetadata(int fd, const std::string& from, const struct stat& old) {
  // The old owner when we may give the file away; otherwise it stays ours, like a file we create.
  struct stat mine;
  if (fstat(fd, &mine) == 0 && (mine.st_uid != old.st_uid || mine.st_gid != old.st_gid)) {
    int ignored = fchown(fd, old.st_uid, old.st_gid);
    (void)ignored;
  }
  if (fchmod(fd, old.st_mode & 07777) != 0) return false;
  ssize_t len = listxattr(from.c_str(), nullptr, 0);
  if (len <= 0) return true;
  std::string names(static_cast<size_t>(len), '\0');
  len = listxattr(from.c_str(), names.data(), names.size());
  for (size_t i = 0; len > 0 && i < static_cast<size_t>(len);) {
    const char* name = names.c_str() + i;
    i += std::strlen(name) + 1;
    if (std::strncmp(name, "user.", 5) != 0) continue;
    ssize_t vlen = getxattr(from.c_str(), name, nullptr, 0);
    if (vlen < 0) continue;
    std::string v(static_cast<size_t>(vlen), '\0');
    vlen = getxattr(from.c_str(), name, v.data(), v.size());
    if (vlen >= 0 && fsetxattr(fd, name, v.data(), static_cast<size_t>(vlen), 0) != 0) return false;
  }
  return true;
}

}  // namespace

// Replaces target by bytes through a temporary file in the same directory (a new file is
// made with the umask's permissions, a replacement keeps the old one's metadata), with a
// settled stamp. written receives the new file's status, writtenAt the moment its stamp
// was taken from; renaming (when given) is called right before and right after the
// rename (see tempfile::Replace). On failure the old file is untouched and no temporary
// file remains.
bool ReplaceFile(const std::string& target, std::string_view bytes, struct stat& written, Nanos& writtenAt,
                 const std::function<void(tempfile::Rename)>& renaming) {
  struct stat old;
  bool existed = stat(target.c_str(), &old) == 0;
  return tempfile::Replace(
      target, bytes, 0666,
      [&](int fd) {
        if (existed && !CopyMetadata(fd, target, old)) return false;
        writtenAt = RealNow();
        const timespec times[2] = {{0, UTIME_OMIT}, SettledStamp(writtenAt)};
        (void)futimens(fd, times);  // without it the new file is only young a while longer
        return true;
      },
      true, &written, renaming);
}

DirLock::DirLock(const std::string& file) {
  fd_ = open(DirOf(file).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ >= 0)
    while (flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
    }
}

DirLock::~DirLock() {
  if (fd_ >= 0) close(fd_);
}

}  // namespace profile::detail
