// Unnamed and owner-named temporary files (see platform/tempfile.h).
#include "platform/tempfile.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/random.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>

namespace tempfile {
namespace {

std::atomic<bool> gUnnamed{true};

// The start time of a process in clock ticks after boot (field 22 of /proc/<pid>/stat);
// false when the process is not there or /proc cannot tell.
bool StartTime(const char* statPath, unsigned long long& start) {
  int fd = open(statPath, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buf[1024];
  ssize_t n = read(fd, buf, sizeof buf - 1);
  close(fd);
  if (n <= 0) return false;
  buf[n] = 0;
  errno = EINVAL;  // for a text of another form
  const char* p = std::strrchr(buf, ')');  // the command name may hold blanks and parentheses
  if (!p) return false;
  ++p;                                        // the blank before field 3
  for (int field = 3; field < 22; ++field) {  // on to the blank before field 22
    p = std::strchr(p + 1, ' ');
    if (!p) return false;
  }
  return std::sscanf(p, " %llu", &start) == 1;
}

// What names this process and this boot of the machine.
struct Self {
  pid_t pid = 0;
  unsigned long long start = 0;  // 0 when /proc cannot tell
  char boot[9] = "00000000";
  time_t bootTime = 0;           // the machine's start in seconds of the real-time clock
};

Self MakeSelf() {
  Self s;
  s.pid = getpid();
  if (!StartTime("/proc/self/stat", s.start)) s.start = 0;
  int fd = open("/proc/sys/kernel/random/boot_id", O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    char id[8];
    if (read(fd, id, sizeof id) == static_cast<ssize_t>(sizeof id)) std::memcpy(s.boot, id, sizeof id);
    close(fd);
  }
  timespec real{}, boot{};
  clock_gettime(CLOCK_REALTIME, &real);
  clock_gettime(CLOCK_BOOTTIME, &boot);
  s.bootTime = real.tv_sec - boot.tv_sec - 1;  // a second's margin for the two readings
  return s;
}

// This process's identity; a process forked from this one makes its own.
const Self& Me() {
  static std::mutex mutex;
  static Self self;
  std::lock_guard<std::mutex> lock(mutex);
  if (self.pid != getpid()) self = MakeSelf();
  return self;
}

struct Owner {
  long long pid = 0;
  unsigned long long start = 0;
  std::string_view boot;
};

bool ParseNumber(std::string_view& s, unsigned long long& v) {
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end == s.data() || end == s.data() + s.size() || *end != '-') return false;
  s.remove_prefix(static_cast<size_t>(end - s.data()) + 1);
  return true;
}

// The owner written into a temporary file's name; false for a name of another form.
bool ParseOwner(std::string_view name, Owner& o) {
  if (!IsTempName(name)) return false;
  name.remove_prefix(kPrefix.size());
  unsigned long long pid = 0;
  if (!ParseNumber(name, pid) || pid == 0 || pid > 0x7fffffff || !ParseNumber(name, o.start)) return false;
  o.pid = static_cast<long long>(pid);
  if (name.size() < 9 || name[8] != '-') return false;
  o.boot = name.substr(0, 8);
  return true;
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

std::string DirOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

std::string Join(const std::string& dir, const std::string& name) {
  return dir.empty() || dir.back() != '/' ? dir + "/" + name : dir + name;
}

}  // namespace

bool IsTempName(std::string_view name) { return name.substr(0, kPrefix.size()) == kPrefix; }

std::string NewName() {
  static std::atomic<unsigned> counter{0};
  const Self& me = Me();
  unsigned random = 0;
  if (getrandom(&random, sizeof random, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof random)) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    random = static_cast<unsigned>(now.tv_nsec);
  }
  char name[96];
  std::snprintf(name, sizeof name, "%.*s%d-%llu-%s-%08x%x", static_cast<int>(kPrefix.size()), kPrefix.data(),
                static_cast<int>(me.pid), me.start, me.boot, random, ++counter);
  return name;
}

bool Orphaned(int dirFd, const std::string& name) {
  Owner o;
  if (!ParseOwner(name, o)) return false;
  const Self& me = Me();
  if (o.boot != std::string_view(me.boot, 8)) {
    struct stat st{};
    return fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && st.st_mtime < me.bootTime;
  }
  if (o.pid == me.pid) return o.start != me.start;  // an earlier process that had this one's number
  if (me.start != 0) {  // /proc tells the processes apart
    char path[40];
    std::snprintf(path, sizeof path, "/proc/%lld/stat", o.pid);
    unsigned long long start = 0;
    if (!StartTime(path, start)) return errno == ENOENT || errno == ESRCH;
    return start != o.start;
  }
  return kill(static_cast<pid_t>(o.pid), 0) != 0 && errno == ESRCH;
}

void RemoveOrphans(const std::string& dir, const std::vector<std::string>& names) {
  if (names.empty()) return;
  int dirFd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) return;
  for (const std::string& name : names)
    if (Orphaned(dirFd, name)) unlinkat(dirFd, name.c_str(), 0);
  close(dirFd);
}

void RemoveOrphans(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d))
      if (IsTempName(e->d_name)) names.emplace_back(e->d_name);
    closedir(d);
  }
  RemoveOrphans(dir, names);
}

int OpenUnnamed(const std::string& dir, mode_t mode) {
  if (!gUnnamed) {
    errno = EOPNOTSUPP;
    return -1;
  }
  return open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
}

// Kernels without unnamed files take O_TMPFILE for O_DIRECTORY (EISDIR); file systems
// without them refuse it (EOPNOTSUPP).
bool Unsupported(int err) { return err == EOPNOTSUPP || err == EISDIR || err == EINVAL || err == ENOSYS; }

bool Link(int fd, const std::string& path) {
  // The descriptor itself is linked where the kernel lets this process do it (the right
  // to search any directory, or, on newer kernels, having opened the file itself):
  // that costs no look-up of a path to it. Elsewhere it is refused as if the file were
  // not there, and the file is linked through its path in /proc.
  if (linkat(fd, "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH) == 0) return true;
  if (errno != ENOENT && errno != EPERM) return false;
  char self[40];
  std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
  if (linkat(AT_FDCWD, self, AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
  if (errno == ENOENT && access("/proc/self/fd", X_OK) != 0) errno = EOPNOTSUPP;  // no way to link it here
  return false;
}

bool LinkAsTemp(int fd, const std::string& dir, std::string& path) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    path = Join(dir, NewName());
    if (Link(fd, path)) return true;
    if (errno != EEXIST) break;
  }
  path.clear();
  return false;
}

int CreateNamed(const std::string& dir, mode_t mode, std::string& path) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    path = Join(dir, NewName());
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0) return fd;
    if (errno != EEXIST) break;
  }
  path.clear();
  return -1;
}

bool Replace(const std::string& path, std::string_view bytes, mode_t mode, const std::function<bool(int fd)>& prepare,
             bool durable, struct stat* written, const std::function<void(Rename)>& renaming) {
  const std::string dir = DirOf(path);
  RemoveOrphans(dir);
  std::string tmp;
  int fd = CreateNamed(dir, mode, tmp);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, bytes) && (!prepare || prepare(fd)) && (!durable || fsync(fd) == 0) &&
            (!written || fstat(fd, written) == 0);
  if (close(fd) != 0) ok = false;
  if (ok) {
    if (renaming) renaming(Rename::kBefore);
    ok = rename(tmp.c_str(), path.c_str()) == 0;
    if (renaming) renaming(ok ? Rename::kDone : Rename::kFailed);
  }
  if (!ok) {
    unlink(tmp.c_str());
    return false;
  }
  int dfd = durable ? open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
  if (dfd >= 0) {
    fsync(dfd);  // the rename itself
    close(dfd);
  }
  return true;
}

void UseUnnamed(bool on) { gUnnamed = on; }

}  // namespace tempfile
