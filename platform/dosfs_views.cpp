// The change-notified 8.3 views of host directories (see platform/dosfs_views.h).
#include "platform/dosfs_views.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <pthread.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include "platform/dosfs.h"
#include "platform/dosfs_resolve.h"
#include "platform/tempfile.h"
#include "platform/vberror.h"

namespace dosfs::detail {
namespace {

int64_t Nanos(const timespec& t) { return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec; }

constexpr size_t kMaxTables = 512;
// The names that come and go, the changes of an entry's data and status (for what the
// listings keep of them), and the end of the directory itself.
constexpr uint32_t kNameChanges = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;
constexpr uint32_t kWatchMask =
    kNameChanges | IN_ATTRIB | IN_MODIFY | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

// What the listings keep of the entries of one directory (see KeptStatus): changed is
// the tick of the last report about any of its entries.
struct Kept {
  uint64_t changed = 0;
  std::shared_ptr<KeptEntries> entries;
};

struct Cache {
  std::mutex mutex;
  std::unordered_map<std::string, std::shared_ptr<View>> tables;
  bool notify = true;    // change notifications wanted
  int fd = -1;           // the notification instance, -1 when there is none
  bool forked = false;   // fd is shared with the process this one was forked from
  std::unordered_map<int, std::vector<std::string>> watched;  // watch -> the directories it keeps current
  // The reports still to come of changes this layer made and applied itself (see
  // Changed): watch -> host name -> whether each change made it present, in order.
  std::unordered_map<int, std::unordered_map<std::string, std::vector<bool>>> expected;
  std::vector<char> events;
  std::unordered_map<std::string, Kept> kept;  // directory -> what the listings keep of its entries
  uint64_t tick = 0;                           // counts the reports about entries
  uint64_t epoch = 0;                          // the tick of the last time every view was forgotten
  std::function<void()> listener;              // told when reports about entries were taken in
  bool reported = false;                       // a drain took reports about entries
};

Cache& TheCache() {
  static Cache cache;
  return cache;
}

// The cache of a process forked from this one, at its first use: the notification
// instance it inherited still serves the parent (whose reports it must not take, nor end
// its watches), so the child lets go of it and of the views it kept current.
void LeaveParent(Cache& c) {
  if (!c.forked) return;
  c.forked = false;
  if (c.fd >= 0) close(c.fd);
  c.fd = -1;
  c.watched.clear();
  c.tables.clear();
  c.kept.clear();
}

// Reads what the watches reported into c.events; false when there is nothing more.
bool ReadEvents(Cache& c, ssize_t& n) {
  if (c.fd < 0) return false;
  c.events.resize(65536);
  do n = read(c.fd, c.events.data(), c.events.size());
  while (n < 0 && errno == EINTR);
  return n > 0;
}

// Forgets every view and ends every watch, with what the watches reported so far. (The
// notification instance stays: closing it waits for the kernel to let go of the watches.)
void Reset(Cache& c) {
  c.tables.clear();
  c.kept.clear();
  c.epoch = ++c.tick;  // every directory counts as reported: reports may have been lost
  for (const auto& [w, dirs] : c.watched) inotify_rm_watch(c.fd, w);
  c.watched.clear();
  c.expected.clear();
  for (ssize_t n; ReadEvents(c, n);) {
  }
}

// A directory whose view is forgotten: nothing of its entries is kept, and its report
// stamp moves, as after a report (the directory must be read to be known again).
void Forgotten(Cache& c, const std::string& dir) {
  Kept& k = c.kept[dir];
  k.changed = ++c.tick;
  k.entries.reset();
}

// Forgets one view (and its watch, when no other view needs it).
void Drop(Cache& c, const std::string& dir) {
  auto it = c.tables.find(dir);
  if (it == c.tables.end()) return;
  int w = it->second->watch;
  c.tables.erase(it);
  Forgotten(c, dir);
  auto p = c.watched.find(w);
  if (p == c.watched.end()) return;
  std::erase(p->second, dir);
  if (!p->second.empty()) return;
  c.watched.erase(p);
  c.expected.erase(w);
  inotify_rm_watch(c.fd, w);
}

// A view that may be changed: a reader that still holds it keeps its own copy.
View& Writable(std::shared_ptr<View>& t) {
  if (t.use_count() > 1) t = std::make_shared<View>(*t);
  return *t;
}

// An entry of a directory may have changed: a listing asks the host for it again, and
// a listing under way keeps nothing of what it took.
void Forget(Cache& c, const std::string& dir, const std::string& host) {
  Kept& k = c.kept[dir];
  k.changed = ++c.tick;
  if (!k.entries || !k.entries->count(host)) return;
  if (k.entries.use_count() > 1) k.entries = std::make_shared<KeptEntries>(*k.entries);
  k.entries->erase(host);
}

// File systems that report every change of a directory to a watch on it, whoever makes
// it. On network and user-space file systems others change directories unreported.
bool ReportsEveryChange(int dirFd) {
  struct statfs fs{};
  if (fstatfs(dirFd, &fs) != 0) return false;
  switch (static_cast<unsigned long>(fs.f_type)) {
    case EXT4_SUPER_MAGIC:  // also ext2 and ext3
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case F2FS_SUPER_MAGIC:
    case TMPFS_MAGIC:
    case RAMFS_MAGIC:
      return true;
    default:
      return false;
  }
}

// Makes the notification instance (c.fd stays -1 when the host has none to give).
void OpenNotifications(Cache& c) {
  static const bool once = pthread_atfork(nullptr, nullptr, [] { TheCache().forked = true; }) == 0;
  (void)once;
  c.fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
}

// Starts watching an open directory; the watch, or -1 when it cannot be watched.
int Watch(Cache& c, int dirFd) {
  if (!c.notify || !ReportsEveryChange(dirFd)) return -1;
  if (c.fd < 0) OpenNotifications(c);
  if (c.fd < 0) return -1;
  char self[40];
  std::snprintf(self, sizeof self, "/proc/self/fd/%d", dirFd);  // this very directory, wherever it is now
  return inotify_add_watch(c.fd, self, kWatchMask);
}

// True when a report is the one of a change this layer made and applied itself, which
// is then passed over. The reports of one name come in the order of its changes; one
// that is not the next expected has the name looked up, and no more passed over.
bool Expected(Cache& c, int wd, const std::string& name, uint32_t mask) {
  auto w = c.expected.find(wd);
  if (w == c.expected.end()) return false;
  auto n = w->second.find(name);
  if (n == w->second.end()) return false;
  const bool arrived = (mask & (IN_CREATE | IN_MOVED_TO)) != 0;
  if (n->second.front() == arrived && (mask & (IN_CREATE | IN_MOVED_TO | IN_DELETE | IN_MOVED_FROM))) {
    n->second.erase(n->second.begin());
    if (n->second.empty()) w->second.erase(n);
    return true;
  }
  w->second.erase(n);
  return false;
}

// Brings the watched views up to date with what their watches reported since the last
// time. A report only names an entry that came or went: whether it is there now is
// looked up, since the reports of one change can say otherwise in the order they come
// (two names exchanged report each name leaving after it arrived).
void Drain(Cache& c) {
  std::unordered_map<int, std::unordered_set<std::string>> named;  // watch -> the names reported
  // A read gives every report that fits: one that left room for the longest report
  // took all there were.
  constexpr ssize_t kRoom = static_cast<ssize_t>(sizeof(inotify_event) + NAME_MAX + 1);
  for (bool more = true; more;) {
    ssize_t n = 0;
    if (!ReadEvents(c, n)) break;
    more = n > static_cast<ssize_t>(c.events.size()) - kRoom;
    for (ssize_t i = 0; i < n;) {
      inotify_event ev;
      std::memcpy(&ev, c.events.data() + i, sizeof ev);
      const char* name = c.events.data() + i + sizeof ev;
      i += static_cast<ssize_t>(sizeof ev + ev.len);
      if (ev.mask & IN_Q_OVERFLOW) {  // reports were lost
        Reset(c);
        return;
      }
      auto w = c.watched.find(ev.wd);
      if (w == c.watched.end()) continue;
      if (ev.mask & (IN_IGNORED | IN_UNMOUNT)) {  // the watch has ended
        for (const std::string& dir : w->second) {
          c.tables.erase(dir);
          Forgotten(c, dir);
        }
        c.watched.erase(w);
        named.erase(ev.wd);
      } else if (ev.mask & (IN_DELETE_SELF | IN_MOVE_SELF)) {
        const std::vector<std::string> dirs = w->second;
        for (const std::string& dir : dirs) Drop(c, dir);
        named.erase(ev.wd);
      } else if (ev.len > 0) {
        std::string host(name, strnlen(name, ev.len));
        for (const std::string& dir : w->second) Forget(c, dir, host);
        c.reported = true;
        if (!(ev.mask & kNameChanges)) continue;  // the entry's data or status: its name stays
        if (!Expected(c, ev.wd, host, ev.mask)) named[ev.wd].insert(std::move(host));
      }
    }
  }
  if (c.reported && c.listener) c.listener();
  c.reported = false;
  // A change reports itself before the call that makes it returns, so every report
  // expected is in by now: what is left was taken by a drain that came first.
  c.expected.clear();
  for (const auto& [wd, names] : named) {
    auto w = c.watched.find(wd);
    if (w == c.watched.end()) continue;
    const std::vector<std::string> dirs = w->second;  // one directory under each of its paths
    const dev_t dev = c.tables.at(dirs.front())->dev;
    const ino_t ino = c.tables.at(dirs.front())->ino;
    // The names are looked up in the watched directory itself, through a path that still
    // leads to it.
    int dirFd = -1;
    for (const std::string& dir : dirs) {
      dirFd = open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
      struct stat st;
      if (dirFd >= 0 && fstat(dirFd, &st) == 0 && st.st_dev == dev && st.st_ino == ino) break;
      if (dirFd >= 0) close(dirFd);
      dirFd = -1;
    }
    bool current = dirFd >= 0;
    for (auto host = names.begin(); current && host != names.end(); ++host) {
      struct stat st;
      const bool there = fstatat(dirFd, host->c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
      current = there || errno == ENOENT;  // else it cannot be told: the directory is read again
      for (auto dir = dirs.begin(); current && dir != dirs.end(); ++dir) {
        View& t = Writable(c.tables.at(*dir));
        if (tempfile::IsTempName(*host)) {
          if (there) t.temps.insert(*host);
          else t.temps.erase(*host);
          continue;
        }
        current = there ? Insert(t, *host) : Remove(t, *host);
        if (there && (S_ISDIR(st.st_mode) || S_ISLNK(st.st_mode)))
          t.maybeDirs[*host] = S_ISDIR(st.st_mode);
        else
          t.maybeDirs.erase(*host);
      }
    }
    if (dirFd >= 0) close(dirFd);
    if (!current)
      for (const std::string& dir : dirs) Drop(c, dir);
  }
}

// One reading of a directory.
struct Reading {
  dev_t dev = 0;
  ino_t ino = 0;
  int64_t mtime = 0;
  bool racy = false;
  int watch = -1;
  std::vector<std::string> names;
  std::vector<std::string> temps;  // the program's temporary files, apart from the names
  std::unordered_map<std::string, bool> maybeDirs;
};

bool ReadDirectory(Cache& c, const std::string& dir, Reading& out, int& err) {
  timespec start{};
  clock_gettime(CLOCK_REALTIME, &start);
  DIR* d = opendir(dir.c_str());
  if (!d) {
    err = vberror::FromErrno(errno, true);
    return false;
  }
  struct stat st{};
  if (fstat(dirfd(d), &st) == 0) {
    out.dev = st.st_dev;
    out.ino = st.st_ino;
    out.mtime = Nanos(st.st_mtim);
  }
  // A change within the file system's time stamp granularity of this read could leave
  // the modification time unchanged. Fine time stamps come from a clock that ticks every
  // few milliseconds; a stamp without nanoseconds comes from a file system that keeps
  // whole seconds (two of them cover FAT).
  const int64_t granularity = st.st_mtim.tv_nsec != 0 ? 50000000 : 2000000000;
  out.racy = out.mtime >= Nanos(start) - granularity;
  out.watch = Watch(c, dirfd(d));  // before the names are read, so that no change goes unseen
  ++TheCounters().directories;
  while (dirent* e = readdir(d)) {
    const char* n = e->d_name;
    if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0))) continue;
    const bool temp = tempfile::IsTempName(n);
    (temp ? out.temps : out.names).emplace_back(n);
    // The kind the directory gives: only what may be a directory is remembered.
    if (!temp && (e->d_type == DT_DIR || e->d_type == DT_LNK || e->d_type == DT_UNKNOWN))
      out.maybeDirs.emplace(n, e->d_type == DT_DIR);
  }
  closedir(d);
  return true;
}

}  // namespace

// The 8.3 view of a host directory whose status the caller has just taken. A view
// handed out stays as it is; a later change makes a new one.
std::shared_ptr<const View> GetTable(const std::string& dir, const struct stat& st, int& err) {
  err = 0;
  Cache& c = TheCache();
  std::lock_guard<std::mutex> lock(c.mutex);
  LeaveParent(c);
  Drain(c);
  std::shared_ptr<View> kept;  // a view whose names may still be the directory's
  auto it = c.tables.find(dir);
  if (it != c.tables.end()) {
    const View& t = *it->second;
    if (t.dev == st.st_dev && t.ino == st.st_ino) {
      if (t.watch >= 0 || (!t.racy && t.mtime == Nanos(st.st_mtim))) return it->second;
      kept = it->second;
    }
    Drop(c, dir);
  }
  if (c.tables.size() >= kMaxTables) Reset(c);
  Reading r;
  if (!ReadDirectory(c, dir, r, err)) return nullptr;
  std::shared_ptr<View> t;
  if (kept && SameNames(*kept, r.names)) {
    t = std::move(kept);
    Writable(t);  // it gets the new reading's status
  } else {
    t = std::make_shared<View>();
    static_cast<AliasTable&>(*t) = MakeTable(std::move(r.names));
  }
  t->dev = r.dev;
  t->ino = r.ino;
  t->mtime = r.mtime;
  t->racy = r.racy;
  t->watch = r.watch;
  t->temps = std::set<std::string>(r.temps.begin(), r.temps.end());
  t->maybeDirs = std::move(r.maybeDirs);
  c.tables[dir] = t;
  if (r.watch >= 0) c.watched[r.watch].push_back(dir);
  return t;
}

std::shared_ptr<const View> GetTable(const std::string& dir, int& err) {
  struct stat st{};
  if (stat(dir.c_str(), &st) != 0) {
    err = vberror::FromErrno(errno, true);
    return nullptr;
  }
  return GetTable(dir, st, err);
}

// What the cached view of a directory, checked or not, says about a key: the host name
// that has it ("" when the view has no such key); false when there is no cached view.
bool CachedHostName(const std::string& dir, const std::string& key, std::string& host) {
  Cache& c = TheCache();
  std::lock_guard<std::mutex> lock(c.mutex);
  auto it = c.tables.find(dir);
  if (it == c.tables.end()) return false;
  auto k = it->second->byKey.find(key);
  host = k == it->second->byKey.end() ? std::string() : k->second.host;
  return true;
}

// The reports are not read here: a copy asks right after it resolved its target, which
// read them, and a name missed or gone meanwhile only puts off or spares one removal.
std::vector<std::string> TempNames(const std::string& dir) {
  {
    Cache& c = TheCache();
    std::lock_guard<std::mutex> lock(c.mutex);
    LeaveParent(c);
    auto it = c.tables.find(dir);
    if (it != c.tables.end()) return {it->second->temps.begin(), it->second->temps.end()};
  }
  int err = 0;
  auto t = GetTable(dir, err);
  return t ? std::vector<std::string>(t->temps.begin(), t->temps.end()) : std::vector<std::string>();
}

Counters& TheCounters() {
  static Counters counters;
  return counters;
}

// This layer has added (present) or removed a name of a directory. A watched view hears
// of it from its watch. Any other view takes the change and has its names read again at
// its next use: the directory's new time stamp may hide a change made by another program
// at the same moment.
void Changed(const std::string& dir, const std::string& name, bool present, EntryKind kind) {
  Cache& c = TheCache();
  std::lock_guard<std::mutex> lock(c.mutex);
  auto it = c.tables.find(dir);
  if (it == c.tables.end()) return;
  // A watched directory has its views updated at once, in each of its paths, and the
  // report of the change is passed over when it comes; an unwatched one has the view
  // of this path updated and checked again at its next use.
  const int w = it->second->watch;
  std::vector<std::string> dirs{dir};
  if (w >= 0) {
    auto p = c.watched.find(w);
    if (p == c.watched.end()) return;
    dirs = p->second;
  }
  for (const std::string& d : dirs) {
    Forget(c, d, name);
    View& t = Writable(c.tables.at(d));
    if (!(present ? Insert(t, name) : Remove(t, name))) {
      for (const std::string& gone : dirs) Drop(c, gone);
      return;
    }
    if (!present || kind == EntryKind::kFile)
      t.maybeDirs.erase(name);
    else
      t.maybeDirs[name] = kind == EntryKind::kDirectory;
    if (w < 0) t.racy = true;
  }
  if (w >= 0) c.expected[w][name].push_back(present);
}

bool KeptStatus(const std::string& dir, const View& view, std::shared_ptr<const KeptEntries>& kept,
                uint64_t& generation) {
  Cache& c = TheCache();
  std::lock_guard<std::mutex> lock(c.mutex);
  auto it = c.tables.find(dir);
  if (it == c.tables.end() || it->second.get() != &view || view.watch < 0) return false;
  generation = c.tick;
  auto k = c.kept.find(dir);
  kept = k == c.kept.end() ? nullptr : k->second.entries;
  return true;
}

void KeepStatus(const std::string& dir, const View& view, uint64_t generation,
                std::vector<std::pair<std::string, KeptEntry>> entries) {
  Cache& c = TheCache();
  std::lock_guard<std::mutex> lock(c.mutex);
  auto it = c.tables.find(dir);
  if (it == c.tables.end() || it->second.get() != &view || view.watch < 0) return;
  Kept& k = c.kept[dir];
  if (k.changed > generation) return;  // a report came while they were taken
  if (!k.entries)
    k.entries = std::make_shared<KeptEntries>();
  else if (k.entries.use_count() > 1)
    k.entries = std::make_shared<KeptEntries>(*k.entries);
  k.entries->reserve(k.entries->size() + entries.size());
  for (auto& [host, entry] : entries) k.entries->insert_or_assign(std::move(host), entry);
}

// Forgets a directory that this layer moved or removed.
void Invalidate(const std::string& dir) {
  Cache& c = TheCache();
  std::lock_guard<std::mutex> lock(c.mutex);
  LeaveParent(c);
  Drop(c, dir);
}

}  // namespace dosfs::detail

namespace dosfs {

using namespace detail;

void ClearCache() {
  Cache& c = TheCache();
  std::lock_guard<std::mutex> lock(c.mutex);
  LeaveParent(c);
  Reset(c);
}

HostReads CountedReads() {
  const Counters& c = TheCounters();
  return {c.directories.load(), c.status.load(), c.attributes.load()};
}

uint64_t ReportStamp(std::string_view dosDir) {
  Resolved r;
  if (ResolveDirectory(dosDir, r) != 0) return 0;
  Cache& c = TheCache();
  std::lock_guard<std::mutex> lock(c.mutex);
  LeaveParent(c);
  Drain(c);
  auto it = c.tables.find(r.host);
  if (it != c.tables.end() && it->second->watch < 0) return 0;  // only a read shows its changes
  auto k = c.kept.find(r.host);
  return std::max(k == c.kept.end() ? 0 : k->second.changed, c.epoch);
}

int ReportDescriptor() {
  Cache& c = TheCache();
  std::lock_guard<std::mutex> lock(c.mutex);
  LeaveParent(c);
  if (c.notify && c.fd < 0) OpenNotifications(c);
  return c.fd;
}

void TakeReports() {
  Cache& c = TheCache();
  std::lock_guard<std::mutex> lock(c.mutex);
  LeaveParent(c);
  Drain(c);
}

void SetReportListener(std::function<void()> listener) {
  Cache& c = TheCache();
  std::lock_guard<std::mutex> lock(c.mutex);
  c.listener = std::move(listener);
}

void UseChangeNotifications(bool on) {
  Cache& c = TheCache();
  std::lock_guard<std::mutex> lock(c.mutex);
  LeaveParent(c);
  Reset(c);
  c.notify = on;
}

}  // namespace dosfs
