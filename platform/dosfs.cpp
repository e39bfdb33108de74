// The DOS file services and listings over the host file system (platform/dosfs.h);
// paths are resolved by platform/dosfs_resolve.h.
#include "platform/dosfs.h"

#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/cp932.h"
#include "platform/dosfs_resolve.h"
#include "platform/dosfs_views.h"
#include "platform/machine.h"
#include "platform/tempfile.h"
#include "platform/vberror.h"

namespace dosfs {

using namespace detail;
using machine::Drive;

namespace {


constexpr const char* kAttrXattr = "user.DOSATTRIB";

// The attribute bits of a host entry.
int AttrOf(const std::string& host, const std::string& hostName, const struct stat& st) {
  int attr = 0;
  bool dir = S_ISDIR(st.st_mode);
  if (dir) attr |= ATTR_DIRECTORY;
  if (!(st.st_mode & S_IWUSR)) attr |= ATTR_READONLY;
  char buf[64];
  ++TheCounters().attributes;
  ssize_t n = getxattr(host.c_str(), kAttrXattr, buf, sizeof buf - 1);
  if (n > 0) {
    buf[n] = 0;
    attr |= static_cast<int>(std::strtoul(buf, nullptr, 16)) & (ATTR_HIDDEN | ATTR_SYSTEM | ATTR_ARCHIVE);
  } else {
    if (!dir) attr |= ATTR_ARCHIVE;
    if (!hostName.empty() && hostName[0] == '.') attr |= ATTR_HIDDEN;
  }
  return attr;
}

bool ReadOnly(const struct stat& st) { return !(st.st_mode & S_IWUSR); }

// False when the entry has gone since the directory was read. dirFd is the directory
// opened (the entry's status is taken relative to it, sparing the walk along the whole
// path), or AT_FDCWD. st receives the status.
bool FillEntry(const std::string& dir, int dirFd, const Item& item, Entry& e, struct stat& st) {
  std::string host = Join(dir, item.host);
  const char* at = dirFd == AT_FDCWD ? host.c_str() : item.host.c_str();
  st = {};
  ++TheCounters().status;
  if (fstatat(dirFd, at, &st, 0) != 0 && fstatat(dirFd, at, &st, AT_SYMLINK_NOFOLLOW) != 0)
    return false;  // a dangling link is a file
  e.name = item.name;
  e.hostName = item.host;
  e.attr = AttrOf(host, item.host, st);
  e.size = S_ISDIR(st.st_mode) ? 0 : static_cast<int64_t>(st.st_size);
  e.mtime = st.st_mtime;
  return true;
}

// Copies the open file in to out; 0 or an error number. The kernel copies where it can
// (copy_file_range within a file system, which may share the blocks; sendfile between
// two), else the data passes through a buffer. size is the length the source had when it
// was opened: once that much is copied the copy ends without asking for more, since a
// source that grew meanwhile is refused by the check that follows the copy (0: unknown,
// as for /proc, whose files report no length). With progress it goes in parts of 1 MiB.
int CopyData(int in, int out, off_t size, const CopyProgress* progress) {
  const size_t part = progress ? size_t{1} << 20 : size_t{1} << 30;
  auto goOn = [&](off_t copied) { return !progress || (*progress)(copied, size); };
  bool any = false;
  off_t copied = 0;
  for (;;) {
    ssize_t n = copy_file_range(in, nullptr, out, nullptr, part, 0);
    if (n > 0) {
      any = true;
      copied += n;
      if (size > 0 && copied == size) return 0;
      if (!goOn(copied)) return vberror::kUserInterrupt;
      continue;
    }
    if (n == 0 && any) return 0;
    if (n == 0) break;  // some file systems report no data where there is some (/proc)
    if (!any && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP || errno == EBADF)) break;
    return vberror::FromErrno(errno);
  }
  for (;;) {
    ssize_t n = sendfile(out, in, nullptr, part);
    if (n > 0) {
      any = true;
      if (!goOn(copied += n)) return vberror::kUserInterrupt;
      continue;
    }
    if (n == 0 && any) return 0;
    if (n == 0) break;
    if (errno == EINTR) continue;
    if (!any && (errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)) break;  // a pipe, for one
    return vberror::FromErrno(errno);
  }
  std::vector<char> buf(1 << 20);
  for (;;) {
    ssize_t n = read(in, buf.data(), buf.size());
    if (n == 0) return 0;
    if (n < 0) {
      if (errno == EINTR) continue;
      return vberror::FromErrno(errno);
    }
    for (ssize_t done = 0; done < n;) {
      ssize_t w = write(out, buf.data() + done, static_cast<size_t>(n - done));
      if (w < 0) {
        if (errno == EINTR) continue;
        return vberror::FromErrno(errno);
      }
      done += w;
    }
    if (!goOn(copied += n)) return vberror::kUserInterrupt;
  }
}

// Whether a regular file open as fd is no longer what its status said before it was read
// (a program wrote to it meanwhile, so what was read may be torn). A stream (a pipe) has no
// such status. 0 when it is unchanged, else an error number.
int SourceChanged(int fd, const struct stat& before) {
  if (!S_ISREG(before.st_mode)) return 0;
  struct stat after{};
  if (fstat(fd, &after) != 0) return vberror::FromErrno(errno);
  const bool same = after.st_size == before.st_size && after.st_mtim.tv_sec == before.st_mtim.tv_sec &&
                    after.st_mtim.tv_nsec == before.st_mtim.tv_nsec;
  // The platform refuses to copy a file that another program has open for writing.
  return same ? 0 : vberror::kPermissionDenied;
}

bool SyncDirectory(const std::string& dir) {
  int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = fsync(fd) == 0;
  close(fd);
  return ok;
}

// Puts the complete copy out (unnamed when tmp is empty, else the named temporary tmp) in
// place of the target t, and closes it; 0 or an error number. A new target is the unnamed
// file linked under its name; an existing one is replaced by a rename, so that it stays
// whole until the copy takes its place. On failure no temporary file remains.
int PlaceCopy(int out, std::string& tmp, const Resolved& t) {
  int e = 0;
  if (tmp.empty()) {
    bool placed = false;
    if (!t.exists) {
      placed = tempfile::Link(out, t.host);
      if (!placed && errno != EEXIST) e = vberror::FromErrno(errno);  // EEXIST: made meanwhile, so replaced
    }
    if (e == 0 && !placed && !tempfile::LinkAsTemp(out, t.dir, tmp)) e = vberror::FromErrno(errno);
    close(out);
  } else if (close(out) != 0) {
    e = vberror::FromErrno(errno);
  }
  if (e == 0 && !tmp.empty() && rename(tmp.c_str(), t.host.c_str()) != 0) e = vberror::FromErrno(errno);
  if (e != 0 && !tmp.empty()) unlink(tmp.c_str());
  return e;
}

// A copy that replaces a file keeps its owner and group where this user may give the
// file away (root); otherwise the copy is this user's, like a file it creates.
void KeepOwner(int fd, const struct stat& old) {
  struct stat mine{};
  if (fstat(fd, &mine) == 0 && (mine.st_uid != old.st_uid || mine.st_gid != old.st_gid)) {
    const int ignored = fchown(fd, old.st_uid, old.st_gid);
    (void)ignored;
  }
}

// After an entry was placed under the host name it keeps (KeepsHostName): the entry that
// had the asked 8.3 name goes, replaced by it (a copy asked before replacing it). Where
// the kept name did not get the asked 8.3 name after all, the entry takes the host name it
// would have had without keeping (t's), as it would without. 0 or an error number; on
// failure the placed entry is gone again when the old one could not go.
int SettleKept(std::string_view to, const Resolved& t, const Resolved& kept, EntryKind kind) {
  Changed(kept.dir, kept.name, true, kind);
  if (t.exists) {
    if (unlink(t.host.c_str()) != 0) {
      const int e = vberror::FromErrno(errno);
      if (unlink(kept.host.c_str()) == 0) Changed(kept.dir, kept.name, false);
      return e;
    }
    Changed(t.dir, t.name, false);
  }
  if (HasAskedName(to, kept)) return 0;
  if (renameat2(AT_FDCWD, kept.host.c_str(), AT_FDCWD, t.host.c_str(), RENAME_NOREPLACE) != 0) return 0;
  Changed(kept.dir, kept.name, false);
  Changed(t.dir, t.name, true, kind);
  return 0;
}

// The directory a DOS path names, resolved, and its 8.3 view; 0 or an error number.
int ViewOf(std::string_view dosDir, Resolved& r, std::shared_ptr<const View>& table) {
  if (int e = ResolveDirectory(dosDir, r)) return e;
  int err = 0;
  table = GetTable(r.host, r.st, err);
  return table ? 0 : err;
}

}  // namespace

// A watched directory's listing shows what an earlier one took of an entry as long as
// no report says the entry changed (see KeptStatus), and keeps what it takes itself.
int ListDirectory(std::string_view dosDir, std::vector<Entry>& out) {
  out.clear();
  Resolved r;
  std::shared_ptr<const View> table;
  if (int e = ViewOf(dosDir, r, table)) return e;
  std::shared_ptr<const KeptEntries> kept;
  uint64_t generation = 0;
  const bool keep = KeptStatus(r.host, *table, kept, generation);
  std::vector<std::pair<std::string, KeptEntry>> taken;
  out.resize(table->byKey.size());
  int dirFd = -1;
  size_t n = 0;
  for (const auto& [key, item] : table->byKey) {
    Entry& e = out[n];
    if (kept) {
      auto k = kept->find(item.host);
      if (k != kept->end()) {
        e.name = item.name;
        e.hostName = item.host;
        e.attr = k->second.attr;
        e.size = k->second.size;
        e.mtime = k->second.mtime;
        ++n;
        continue;
      }
    }
    if (dirFd == -1) {
      dirFd = open(r.host.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
      if (dirFd < 0) dirFd = AT_FDCWD;
    }
    struct stat st;
    if (!FillEntry(r.host, dirFd, item, e, st)) continue;
    ++n;
    if (keep && S_ISREG(st.st_mode) && st.st_nlink == 1 && !table->maybeDirs.count(item.host))
      taken.emplace_back(item.host, KeptEntry{e.attr, e.size, e.mtime});
  }
  if (dirFd >= 0) close(dirFd);
  out.resize(n);
  if (!taken.empty()) KeepStatus(r.host, *table, generation, std::move(taken));
  return 0;
}

namespace {

// Whether a directory the directory read gave as one is hidden or system; false when it
// has gone since (its attributes cannot be read).
bool HiddenDirectory(const std::string& host, const std::string& hostName, bool& gone) {
  char buf[64];
  ++TheCounters().attributes;
  ssize_t n = getxattr(host.c_str(), kAttrXattr, buf, sizeof buf - 1);
  gone = n < 0 && errno == ENOENT;
  if (n > 0) {
    buf[n] = 0;
    return (std::strtoul(buf, nullptr, 16) & (ATTR_HIDDEN | ATTR_SYSTEM)) != 0;
  }
  return !hostName.empty() && hostName[0] == '.';
}

// The 8.3 names of a directory's subdirectories that are neither hidden nor system, in
// ascending order. Only the entries that may be directories are looked at: one the
// directory read gave as a directory has its attributes read, one of unknown kind (a
// symbolic link, or a name that came since) its status too.
int ListSubdirectories(std::string_view dosDir, std::vector<std::string>& out, std::vector<std::string>& shown) {
  out.clear();
  shown.clear();
  Resolved r;
  std::shared_ptr<const View> table;
  if (int e = ViewOf(dosDir, r, table)) return e;
  std::vector<std::pair<const std::string*, bool>> keys;  // the 8.3 key, known to be a directory
  keys.reserve(table->maybeDirs.size());
  for (const auto& [host, known] : table->maybeDirs) {
    auto k = table->keyOfHost.find(host);
    if (k != table->keyOfHost.end()) keys.emplace_back(&k->second, known);
  }
  std::sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return *a.first < *b.first; });
  int dirFd = -1;
  for (const auto& [key, known] : keys) {
    const Item& item = table->byKey.at(*key);
    if (known) {
      bool gone = false;
      if (!HiddenDirectory(Join(r.host, item.host), item.host, gone) && !gone) {
        out.push_back(item.name);
        shown.push_back(ShownOf(item.host, item.name));
      }
      continue;
    }
    if (dirFd < 0) dirFd = open(r.host.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    Entry e;
    struct stat st;
    if (FillEntry(r.host, dirFd < 0 ? AT_FDCWD : dirFd, item, e, st) && (e.attr & ATTR_DIRECTORY) &&
        !(e.attr & (ATTR_HIDDEN | ATTR_SYSTEM))) {
      out.push_back(item.name);
      shown.push_back(ShownOf(item.host, item.name));
    }
  }
  if (dirFd >= 0) close(dirFd);
  return 0;
}

}  // namespace

int OpenFile(std::string_view dosPath, int mode) {
  if (!(mode & OF_EXIST)) return -1;
  return FileExists(dosPath) ? 1 : -1;
}

bool FileExists(std::string_view dosPath) {
  Resolved r;
  return Resolve(dosPath, r) == 0 && r.exists && !S_ISDIR(r.st.st_mode);
}

bool DirectoryExists(std::string_view dosPath) {
  Resolved r;
  return Resolve(dosPath, r) == 0 && IsDir(r);
}

namespace {

int Copy(std::string_view from, std::string_view to, bool durable, bool replace, const CopyProgress* progress) {
  Resolved t;
  const int targetError = Resolve(to, t);
  if (!replace && targetError == 0 && t.exists && !S_ISDIR(t.st.st_mode)) return vberror::kFileExists;
  Resolved s;
  if (int e = Resolve(from, s)) return e;
  if (!s.exists) return vberror::kFileNotFound;
  if (S_ISDIR(s.st.st_mode)) return vberror::kPathFileAccess;
  if (targetError) return targetError;
  if (IsRoot(t)) return vberror::kPathFileAccess;
  if (t.exists) {
    if (S_ISDIR(t.st.st_mode)) return vberror::kPathFileAccess;
    if (t.st.st_dev == s.st.st_dev && t.st.st_ino == s.st.st_ino) return vberror::kPathFileAccess;  // onto itself
    if (ReadOnly(t.st)) return vberror::kPathFileAccess;
    // The owner's write bit is not enough: the calling user (its effective ids) must be
    // allowed to write the file it replaces, as for every write of this layer.
    if (faccessat(AT_FDCWD, t.host.c_str(), W_OK, AT_EACCESS) != 0) return vberror::FromErrno(errno);
  }
  int in = open(s.host.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return vberror::FromErrno(errno);
  struct stat st{};
  if (fstat(in, &st) != 0) {
    int e = vberror::FromErrno(errno);
    close(in);
    return e;
  }
  tempfile::RemoveOrphans(t.dir, TempNames(t.dir));
  // The copy is written into an unnamed file in the target's directory (a named temporary
  // file where the file system has none), which takes the target's place only when it is
  // complete: a copy that fails or is killed leaves nothing behind. The copy is writable
  // whatever the source is.
  const mode_t mode = (st.st_mode & 0777) | S_IWUSR;
  std::string tmp;
  int out = tempfile::OpenUnnamed(t.dir, mode);
  if (out < 0 && tempfile::Unsupported(errno)) out = tempfile::CreateNamed(t.dir, mode, tmp);
  if (out < 0) {
    int e = vberror::FromErrno(errno);
    close(in);
    return e;
  }
  if (t.exists) KeepOwner(out, t.st);
  int e = CopyData(in, out, S_ISREG(st.st_mode) ? st.st_size : 0, progress);
  if (e == 0) e = SourceChanged(in, st);
  close(in);
  if (e == 0) {
    timespec times[2] = {st.st_atim, st.st_mtim};  // the copy keeps the source's date
    futimens(out, times);
  }
  if (e == 0 && durable && fsync(out) != 0) e = vberror::FromErrno(errno);
  if (e != 0) {
    close(out);
    if (!tmp.empty()) unlink(tmp.c_str());
    return e;
  }
  // A copy that keeps the source's 8.3 name keeps its host name too, so that other
  // programs see the same name there.
  Resolved kept;
  const bool keep = KeepsHostName(s, t, kept);
  if (int err = PlaceCopy(out, tmp, keep ? kept : t)) return err;
  if (keep) {
    if (int err = SettleKept(to, t, kept, EntryKind::kFile)) return err;
  } else {
    Changed(t.dir, t.name, true, EntryKind::kFile);
  }
  // The copy is complete whatever the flush of its directory says; a move keeps its source
  // when the entry may not be on the disk.
  if (durable && !SyncDirectory(t.dir)) return vberror::kDeviceIO;
  return 0;
}

}  // namespace

int CopyFile(std::string_view from, std::string_view to, bool durable, const CopyProgress* progress) {
  return Copy(from, to, durable, true, progress);
}

int CopyFileIfNew(std::string_view from, std::string_view to, bool durable, const CopyProgress* progress) {
  return Copy(from, to, durable, false, progress);
}

int DeleteFile(std::string_view path) {
  Resolved r;
  if (int e = Resolve(path, r)) return e;
  if (!r.exists) return vberror::kFileNotFound;
  if (S_ISDIR(r.st.st_mode) || ReadOnly(r.st)) return vberror::kPathFileAccess;
  if (unlink(r.host.c_str()) != 0) return vberror::FromErrno(errno);
  Changed(r.dir, r.name, false);
  return 0;
}

int RenameFile(std::string_view from, std::string_view to) {
  Resolved s;
  if (int e = Resolve(from, s)) return e;
  Resolved t;
  if (int e = Resolve(to, t)) return e;
  if (s.path.drive != t.path.drive) return vberror::kRenameAcrossDrives;
  if (!s.exists) return vberror::kFileNotFound;
  if (IsRoot(s) || IsRoot(t)) return vberror::kPathFileAccess;
  if (t.exists) return vberror::kFileExists;  // also the entry itself under another spelling
  if (S_ISDIR(s.st.st_mode)) {
    // A directory cannot move into itself.
    const auto& a = s.path.parts;
    const auto& b = t.path.parts;
    if (b.size() > a.size() &&
        std::equal(a.begin(), a.end(), b.begin(), [](const std::string& x, const std::string& y) {
          return cp932::EqualNoCaseUtf8(x, y);
        }))
      return vberror::kPathFileAccess;
  }
  // A move that keeps the 8.3 name keeps the host name too.
  Resolved kept;
  const bool keep = KeepsHostName(s, t, kept);
  const std::string& host = keep ? kept.host : t.host;
  if (renameat2(AT_FDCWD, s.host.c_str(), AT_FDCWD, host.c_str(), RENAME_NOREPLACE) != 0) {
    int err = errno;
    if (err != EINVAL && err != ENOSYS && err != ENOTSUP) return vberror::FromErrno(err);
    if (access(host.c_str(), F_OK) == 0) return vberror::kFileExists;
    if (rename(s.host.c_str(), host.c_str()) != 0) return vberror::FromErrno(errno);
  }
  Changed(s.dir, s.name, false);
  const EntryKind kind = S_ISDIR(s.st.st_mode) ? EntryKind::kDirectory : EntryKind::kFile;
  if (keep)
    (void)SettleKept(to, t, kept, kind);  // t does not exist: nothing to remove, nothing fails
  else
    Changed(t.dir, t.name, true, kind);
  if (S_ISDIR(s.st.st_mode)) Invalidate(s.host);
  return 0;
}

int MakeDirectory(std::string_view path) {
  Resolved r;
  if (int e = Resolve(path, r)) return e;
  if (IsRoot(r) || r.exists) return vberror::kPathFileAccess;
  if (mkdir(r.host.c_str(), 0777) != 0) return vberror::FromErrno(errno, true);
  Changed(r.dir, r.name, true, EntryKind::kDirectory);
  return 0;
}

int MakeDirectoryPath(std::string_view path) {
  DosPath p;
  if (int e = ParsePath(path, p)) return e;
  DosPath level;
  level.drive = p.drive;
  for (const std::string& part : p.parts) {
    level.parts.push_back(part);
    const std::string dir = level.ToString();
    int attr = 0;
    const int e = GetAttr(dir, attr);
    if (e == 0) {
      if ((attr & ATTR_DIRECTORY) == 0) return vberror::kPathFileAccess;
      continue;
    }
    if (e != vberror::kFileNotFound && e != vberror::kPathNotFound) return e;
    if (int made = MakeDirectory(dir)) return made;
  }
  if (p.parts.empty()) {
    int attr = 0;
    return GetAttr(level.ToString(), attr);  // the root: its drive must be there
  }
  return 0;
}

int RemoveDirectory(std::string_view path) {
  Resolved r;
  if (int e = Resolve(path, r)) return e;
  if (!IsDir(r)) return vberror::kPathNotFound;
  if (IsRoot(r) || ReadOnly(r.st)) return vberror::kPathFileAccess;
  if (rmdir(r.host.c_str()) != 0) return vberror::FromErrno(errno, true);
  Changed(r.dir, r.name, false);
  Invalidate(r.host);
  return 0;
}

int GetAttr(std::string_view path, int& attr) {
  Resolved r;
  if (int e = Resolve(path, r)) return e;
  if (!r.exists) return vberror::kFileNotFound;
  attr = IsRoot(r) ? ATTR_DIRECTORY : AttrOf(r.host, r.name, r.st);
  return 0;
}

int SetAttr(std::string_view path, int attr) {
  Resolved r;
  if (int e = Resolve(path, r)) return e;
  if (!r.exists) return vberror::kFileNotFound;
  if (IsRoot(r)) return vberror::kPathFileAccess;
  int keep = attr & (ATTR_HIDDEN | ATTR_SYSTEM | ATTR_ARCHIVE);
  char buf[16];
  int n = std::snprintf(buf, sizeof buf, "0x%x", keep);
  const mode_t mode = r.st.st_mode & 07777;
  const mode_t want = (attr & ATTR_READONLY) ? (mode & ~static_cast<mode_t>(0222)) : (mode | S_IWUSR);
  // The host keeps user attributes only on files its owner may write: a read-only file
  // is made writable for the moment the attribute is written.
  const bool lifted = !(mode & S_IWUSR);
  if (lifted && chmod(r.host.c_str(), mode | S_IWUSR) != 0) return vberror::FromErrno(errno);
  if (setxattr(r.host.c_str(), kAttrXattr, buf, static_cast<size_t>(n), 0) != 0) {
    int err = errno;
    // A file system without extended attributes can still keep what needs no attribute.
    int plain = AttrOf(r.host, r.name, r.st) & (ATTR_HIDDEN | ATTR_SYSTEM | ATTR_ARCHIVE);
    if (!((err == ENOTSUP || err == EOPNOTSUPP) && plain == keep)) {
      if (lifted) chmod(r.host.c_str(), mode);
      return vberror::FromErrno(err);
    }
  }
  if ((lifted || want != mode) && chmod(r.host.c_str(), want) != 0) return vberror::FromErrno(errno);
  return 0;
}

int FileLength(std::string_view path, int64_t& size) {
  Resolved r;
  if (int e = Resolve(path, r)) return e;
  if (!r.exists) return vberror::kFileNotFound;
  size = S_ISDIR(r.st.st_mode) ? 0 : static_cast<int64_t>(r.st.st_size);
  return 0;
}

int FileDateTime(std::string_view path, time_t& mtime) {
  Resolved r;
  if (int e = Resolve(path, r)) return e;
  if (!r.exists) return vberror::kFileNotFound;
  mtime = r.st.st_mtime;
  return 0;
}

int ReadFileBytes(std::string_view path, std::string& bytes, int64_t maxBytes, int64_t* size) {
  bytes.clear();
  Resolved r;
  if (int e = Resolve(path, r)) return e;
  if (!r.exists) return vberror::kFileNotFound;
  if (S_ISDIR(r.st.st_mode)) return vberror::kPathFileAccess;
  int fd = open(r.host.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return vberror::FromErrno(errno);
  struct stat st{};
  fstat(fd, &st);
  if (size) *size = st.st_size;
  std::string data;
  size_t want = maxBytes < 0 ? SIZE_MAX : static_cast<size_t>(maxBytes);
  char buf[65536];
  while (data.size() < want) {
    ssize_t n = read(fd, buf, std::min(sizeof buf, want - data.size()));
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      int e = vberror::FromErrno(errno);
      close(fd);
      bytes = std::move(data);
      return e;
    }
    data.append(buf, static_cast<size_t>(n));
  }
  close(fd);
  bytes = std::move(data);
  return 0;
}

int TextReader::Open(std::string_view path) {
  pos_ = 0;
  return ReadFileBytes(path, data_);
}

bool TextReader::Eof() const { return pos_ >= data_.size(); }

bool TextReader::ReadLine(std::string& line) {
  line.clear();
  if (Eof()) return false;
  size_t nl = data_.find('\n', pos_);
  size_t end = nl == std::string::npos ? data_.size() : nl;
  size_t stop = (end > pos_ && data_[end - 1] == '\r') ? end - 1 : end;
  line = cp932::ToUtf8Lossy(std::string_view(data_).substr(pos_, stop - pos_));
  pos_ = nl == std::string::npos ? data_.size() : nl + 1;
  return true;
}

// ---------------------------------------------------------------------------------------

int DirListing::SetPath(std::string_view dos) {
  Resolved r;
  if (int e = ResolveDirectory(dos, r)) return e;
  path_ = DosOf(r);
  return Refresh();
}

int DirListing::Refresh() {
  ancestors_.clear();
  subdirs_.clear();
  ancestorsShown_.clear();
  subdirsShown_.clear();
  Resolved r;
  if (int e = ResolveDirectory(path_, r)) return e;
  path_ = DosOf(r);
  std::string p = path_;
  for (size_t k = r.names.size();; --k) {
    ancestors_.push_back(p);
    ancestorsShown_.push_back(k == 0 ? p : ShownOf(r.hosts[k - 1], r.names[k - 1]));
    if (p.size() <= 3) break;  // "C:\"
    size_t cut = p.rfind('\\');
    p = cut == 2 ? p.substr(0, 3) : p.substr(0, cut);
  }
  std::vector<std::string> names;
  if (int e = ListSubdirectories(path_, names, subdirsShown_)) return e;
  std::string prefix = path_.size() == 3 ? path_ : path_ + "\\";
  subdirs_.reserve(names.size());
  for (const std::string& name : names) subdirs_.push_back(prefix + name);
  return 0;
}

std::string DirListing::List(int index) const {
  if (index < 0) {
    size_t k = static_cast<size_t>(-(index + 1));
    return k < ancestors_.size() ? ancestors_[k] : std::string();
  }
  return static_cast<size_t>(index) < subdirs_.size() ? subdirs_[index] : std::string();
}

std::string DirListing::Shown(int index) const {
  const std::vector<std::string>& list = index < 0 ? ancestorsShown_ : subdirsShown_;
  size_t k = index < 0 ? static_cast<size_t>(-(index + 1)) : static_cast<size_t>(index);
  return k < list.size() ? list[k] : std::string();
}

}  // namespace dosfs
