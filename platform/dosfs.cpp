#include "platform/dosfs.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <pthread.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include "platform/cp932.h"
#include "platform/machine.h"
#include "platform/vberror.h"

namespace dosfs {
namespace {

using machine::Drive;

// Characters DOS refuses in a file name (besides control characters and DEL).
constexpr std::string_view kForbidden = "\"*+,/:;<=>?[\\]| ";
constexpr const char* kAttrXattr = "user.DOSATTRIB";

// Every name is checked character by character on every resolution: one table lookup each.
struct ForbiddenTable {
  bool bad[256] = {};
  constexpr ForbiddenTable() {
    for (int c = 0; c < 0x20; ++c) bad[c] = true;
    bad[0x7F] = true;
    for (char c : kForbidden) bad[static_cast<unsigned char>(c)] = true;
  }
};
constexpr ForbiddenTable kForbiddenTable;

bool IsForbidden(unsigned char c) { return kForbiddenTable.bad[c]; }

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsAscii(std::string_view s) {
  for (unsigned char c : s)
    if (c >= 0x80) return false;
  return true;
}

bool IsValidUtf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    size_t n;
    uint32_t cp;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      n = 2;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      n = 3;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      n = 4;
      cp = c & 0x07;
    } else {
      return false;
    }
    if (i + n > s.size()) return false;
    for (size_t k = 1; k < n; ++k) {
      unsigned char t = static_cast<unsigned char>(s[i + k]);
      if ((t & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (t & 0x3F);
    }
    if ((n == 2 && cp < 0x80) || (n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += n;
  }
  return true;
}

// Width in bytes of the CP932 character at s[i] (0 when it is not a valid character).
size_t Cp932CharWidth(std::string_view s, size_t i) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  if (cp932::IsLeadByte(c)) {
    if (i + 1 >= s.size()) return 0;
    unsigned char t = static_cast<unsigned char>(s[i + 1]);
    return (t >= 0x40 && t <= 0xFC && t != 0x7F) ? 2 : 0;
  }
  if (c >= 0x80 && !(c >= 0xA1 && c <= 0xDF)) return 0;  // only half-width katakana stand alone
  return 1;
}

// The 8.3 test on CP932 bytes.
bool Valid83Cp(std::string_view s) {
  size_t base = 0, ext = 0;
  bool dot = false;
  size_t i = 0;
  while (i < s.size()) {
    if (s[i] == '.') {
      if (dot || i == 0) return false;
      dot = true;
      ++i;
      continue;
    }
    size_t w = Cp932CharWidth(s, i);
    if (w == 0 || (w == 1 && IsForbidden(static_cast<unsigned char>(s[i])))) return false;
    (dot ? ext : base) += w;
    i += w;
  }
  return base >= 1 && base <= 8 && ext <= 3 && !(dot && ext == 0);
}

// Upper-cased CP932 form of a UTF-8 name: the key under which it is looked up.
bool KeyOf(std::string_view utf8, std::string& key) {
  if (!cp932::FromUtf8(utf8, key)) return false;
  key = cp932::ToUpper(key);
  return true;
}

std::string Join(const std::string& dir, std::string_view name) {
  std::string p = dir;
  if (p.empty() || p.back() != '/') p += '/';
  p += name;
  return p;
}

int64_t Nanos(const timespec& t) { return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec; }

// ---------------------------------------------------------------------------------------
// The 8.3 view of one host directory.
//
// Every host name gets an 8.3 name: its own name upper-cased when it already is a valid
// 8.3 name (of two names that differ only in letter case, the one that sorts first by
// bytes keeps it), otherwise an alias made of up to four characters of the name, "~"
// and base-36 digits of a hash of the host name, with up to three characters of its
// extension. The alias depends on the host name alone, so it stays the same whatever
// else the directory holds; only when two names want the same 8.3 name does the later
// one (by host name) probe for the next free one.
//
// A view is kept current in one of two ways. Where the file system reports every change
// of a directory (local disks, memory), the directory is watched from before its names
// are read, and each name that arrives or leaves, whoever moves it, is applied to the
// view in place; a change that could move the 8.3 names of others has the view read
// anew. Elsewhere a view is checked against the directory's identity and modification
// time at each use; one that changed within the time stamp's granularity has its names
// read again at each use, and is kept when they are still the same names.

struct Item {
  std::string host;    // host name
  std::string name;    // 8.3 name in UTF-8, upper case
  uint32_t probe = 0;  // for an alias: how many taken aliases it passed over
  bool alias = false;
};

struct Table {
  dev_t dev = 0;
  ino_t ino = 0;
  int64_t mtime = 0;
  bool racy = false;                                       // changed too recently to trust the modification time
  int watch = -1;                                          // the change notification watch keeping it current, or -1
  std::map<std::string, Item> byKey;                       // 8.3 name in CP932, upper case -> entry
  std::unordered_map<std::string, std::string> keyOfHost;  // host name -> its key
  std::unordered_set<std::string> contested;               // own names that another host name wanted too
  std::unordered_set<std::string> probed;                  // host names whose alias is not their first
};

// The CP932 characters of a host name from which an alias is made; a character that
// CP932 cannot represent stands as "?", which no alias takes.
std::vector<std::string> AliasChars(const std::string& host, const std::string* cp) {
  std::vector<std::string> chars;
  if (cp) {
    for (size_t i = 0; i < cp->size();) {
      size_t w = Cp932CharWidth(*cp, i);
      if (w == 0) w = 1;
      chars.emplace_back(cp->substr(i, w));
      i += w;
    }
  } else if (IsValidUtf8(host)) {
    std::string piece;
    for (size_t i = 0; i < host.size();) {
      unsigned char c = static_cast<unsigned char>(host[i]);
      size_t n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : 4;
      if (n == 1)
        chars.emplace_back(1, host[i]);
      else if (cp932::FromUtf8(std::string_view(host).substr(i, n), piece))
        chars.push_back(piece);
      else
        chars.emplace_back("?");
      i += n;
    }
  } else {
    for (char c : host) chars.emplace_back(1, static_cast<unsigned char>(c) < 0x80 ? c : '?');
  }
  return chars;
}

bool UsableInAlias(const std::string& ch) {
  if (ch.size() == 2) return true;
  unsigned char c = static_cast<unsigned char>(ch[0]);
  return c != '.' && c != '~' && !IsForbidden(c) && Cp932CharWidth(ch, 0) == 1;
}

// Takes usable characters of chars[from, to) up to max bytes, upper-cased.
std::string TakeChars(const std::vector<std::string>& chars, size_t from, size_t to, size_t max) {
  std::string out;
  for (size_t i = from; i < to; ++i) {
    if (!UsableInAlias(chars[i])) continue;
    if (out.size() + chars[i].size() > max) break;
    out += chars[i];
  }
  return cp932::ToUpper(out);
}

uint64_t Fnv1a(std::string_view s) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : s) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

// The alias of a host name at probe number k (0 first).
std::string MakeAlias(const std::string& prefix, const std::string& ext, uint64_t hash, uint64_t k) {
  static const char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  size_t digits = 7 - prefix.size();
  uint64_t range = 1;
  for (size_t i = 0; i < digits; ++i) range *= 36;
  uint64_t v = (hash + k) % range;
  std::string d(digits, '0');
  for (size_t i = digits; i-- > 0;) {
    d[i] = kDigits[v % 36];
    v /= 36;
  }
  std::string alias = prefix + "~" + d;
  if (!ext.empty()) alias += "." + ext;
  return alias;
}

std::string Cp932ToDisplay(const std::string& cp) {
  if (IsAscii(cp)) return cp;
  return cp932::ToUtf8Lossy(cp);
}

// What the view needs to know of one host name.
struct HostName {
  std::string host;
  std::string cp;  // CP932 form when the name has one
  bool hasCp = false;
  std::string display;
};

HostName Describe(std::string host) {
  HostName h;
  h.host = std::move(host);
  if (IsAscii(h.host)) {
    h.cp = h.host;
    h.hasCp = true;
    h.display = h.host;
  } else if (IsValidUtf8(h.host)) {
    h.hasCp = cp932::FromUtf8(h.host, h.cp);
    h.display = h.host;
  } else if (cp932::ToUtf8(h.host, h.display)) {
    h.cp = h.host;  // a name written in CP932
    h.hasCp = true;
  }
  return h;
}

// The key of a host name shown as itself, empty when it is no valid 8.3 name.
std::string OwnKey(const HostName& h) { return h.hasCp && Valid83Cp(h.cp) ? cp932::ToUpper(h.cp) : std::string(); }

// The aliases a host name can take, in the order it tries them.
struct AliasSeed {
  std::string prefix, ext;
  uint64_t hash = 0;
  std::string At(uint64_t k) const { return MakeAlias(prefix, ext, hash, k); }
};

AliasSeed SeedOf(const HostName& h) {
  std::vector<std::string> chars = AliasChars(h.host, h.hasCp ? &h.cp : nullptr);
  size_t first = 0;
  while (first < chars.size() && chars[first] == ".") ++first;  // a leading dot is no extension
  size_t dot = chars.size();
  for (size_t k = chars.size(); k-- > first;)
    if (chars[k] == ".") {
      dot = k;
      break;
    }
  AliasSeed s;
  s.prefix = TakeChars(chars, first, dot, 4);
  s.ext = dot < chars.size() ? TakeChars(chars, dot + 1, chars.size(), 3) : std::string();
  s.hash = Fnv1a(h.host);
  return s;
}

Item MakeItem(const HostName& h, const std::string& key, uint32_t probe, bool alias) {
  return Item{h.host, alias ? Cp932ToDisplay(key) : cp932::ToUpperUtf8(h.display), probe, alias};
}

void Add(Table& t, const HostName& h, std::string key, uint32_t probe, bool alias) {
  if (probe) t.probed.insert(h.host);
  t.keyOfHost.emplace(h.host, key);
  Item item = MakeItem(h, key, probe, alias);
  t.byKey.emplace(std::move(key), std::move(item));
}

// The view of a directory's host names: the own names first, given in host-name order,
// then the aliases in host-name order, each the first free one of its probes.
std::shared_ptr<Table> MakeTable(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  auto t = std::make_shared<Table>();
  std::vector<std::pair<std::string, Item>> items;
  items.reserve(names.size());
  std::unordered_set<std::string> taken;
  taken.reserve(names.size() * 2);
  std::vector<HostName> needAlias;
  for (std::string& n : names) {
    HostName h = Describe(std::move(n));
    std::string key = OwnKey(h);
    if (!key.empty()) {
      if (taken.insert(key).second) {
        items.emplace_back(key, MakeItem(h, key, 0, false));
        continue;
      }
      t->contested.insert(std::move(key));
    }
    needAlias.push_back(std::move(h));
  }
  for (const HostName& h : needAlias) {
    AliasSeed seed = SeedOf(h);
    for (uint32_t k = 0;; ++k) {
      std::string alias = seed.At(k);
      if (taken.insert(alias).second) {
        if (k) t->probed.insert(h.host);
        items.emplace_back(alias, MakeItem(h, alias, k, true));
        break;
      }
    }
  }
  std::sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  t->keyOfHost.reserve(items.size());
  for (auto& [key, item] : items) {
    t->keyOfHost.emplace(item.host, key);
    t->byKey.emplace_hint(t->byKey.end(), std::move(key), std::move(item));
  }
  return t;
}

// The changes of one name, applied to a view so that it stays what MakeTable would make
// of the directory's names. Each returns false, leaving the view half changed, when the
// change could give other host names other 8.3 names: the view must then be made anew.

// A host name arrives (nothing happens when the view has it already).
bool Insert(Table& t, std::string host) {
  if (t.keyOfHost.count(host)) return true;
  HostName h = Describe(std::move(host));
  std::string key = OwnKey(h);
  if (!key.empty()) {
    auto it = t.byKey.find(key);
    if (it == t.byKey.end()) {
      Add(t, h, std::move(key), 0, false);
      return true;
    }
    // An alias that has this name would give it up; of two own names the first by bytes keeps it.
    if (it->second.alias || h.host < it->second.host) return false;
    t.contested.insert(key);
  }
  // The first alias held neither by an own name nor by an earlier host name: one held by
  // a later host name would have to move.
  AliasSeed seed = SeedOf(h);
  for (uint32_t k = 0;; ++k) {
    std::string alias = seed.At(k);
    auto it = t.byKey.find(alias);
    if (it == t.byKey.end()) {
      Add(t, h, std::move(alias), k, true);
      return true;
    }
    if (it->second.alias && it->second.host > h.host) return false;
  }
}

// Whether an alias passed over key on its way: it would take key once key is free.
bool PassedOver(const Table& t, const std::string& key) {
  if (t.probed.empty() || key.find('~') == std::string::npos) return false;  // every alias has "~"
  for (const std::string& host : t.probed) {
    AliasSeed seed = SeedOf(Describe(host));
    uint32_t probe = t.byKey.at(t.keyOfHost.at(host)).probe;
    for (uint32_t k = 0; k < probe; ++k)
      if (seed.At(k) == key) return true;
  }
  return false;
}

// A host name leaves (nothing happens when the view does not have it).
bool Remove(Table& t, const std::string& host) {
  auto h = t.keyOfHost.find(host);
  if (h == t.keyOfHost.end()) return true;
  auto it = t.byKey.find(h->second);
  if (!it->second.alias && t.contested.count(it->first)) return false;  // a case twin takes the name
  if (PassedOver(t, it->first)) return false;
  t.probed.erase(host);
  t.byKey.erase(it);
  t.keyOfHost.erase(h);
  return true;
}

bool SameNames(const Table& t, const std::vector<std::string>& names) {
  if (names.size() != t.keyOfHost.size()) return false;  // names in a directory are distinct
  for (const std::string& n : names)
    if (!t.keyOfHost.count(n)) return false;
  return true;
}

// ---- the cache ----

constexpr size_t kMaxTables = 512;
constexpr uint32_t kWatchMask =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

struct Cache {
  std::mutex mutex;
  std::unordered_map<std::string, std::shared_ptr<Table>> tables;
  bool notify = true;    // change notifications wanted
  int fd = -1;           // the notification instance, -1 when there is none
  bool forked = false;   // fd is shared with the process this one was forked from
  std::unordered_map<int, std::vector<std::string>> watched;  // watch -> the directories it keeps current
  std::vector<char> events;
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
  for (const auto& [w, dirs] : c.watched) inotify_rm_watch(c.fd, w);
  c.watched.clear();
  for (ssize_t n; ReadEvents(c, n);) {
  }
}

// Forgets one view (and its watch, when no other view needs it).
void Drop(Cache& c, const std::string& dir) {
  auto it = c.tables.find(dir);
  if (it == c.tables.end()) return;
  int w = it->second->watch;
  c.tables.erase(it);
  auto p = c.watched.find(w);
  if (p == c.watched.end()) return;
  std::erase(p->second, dir);
  if (!p->second.empty()) return;
  c.watched.erase(p);
  inotify_rm_watch(c.fd, w);
}

// A view that may be changed: a reader that still holds it keeps its own copy.
Table& Writable(std::shared_ptr<Table>& t) {
  if (t.use_count() > 1) t = std::make_shared<Table>(*t);
  return *t;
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

// Starts watching an open directory; the watch, or -1 when it cannot be watched.
int Watch(Cache& c, int dirFd) {
  if (!c.notify || !ReportsEveryChange(dirFd)) return -1;
  if (c.fd < 0) {
    static const bool once = pthread_atfork(nullptr, nullptr, [] { TheCache().forked = true; }) == 0;
    (void)once;
    c.fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  }
  if (c.fd < 0) return -1;
  char self[40];
  std::snprintf(self, sizeof self, "/proc/self/fd/%d", dirFd);  // this very directory, wherever it is now
  return inotify_add_watch(c.fd, self, kWatchMask);
}

// Brings the watched views up to date with what their watches reported since the last
// time. A report only names an entry that came or went: whether it is there now is
// looked up, since the reports of one change can say otherwise in the order they come
// (two names exchanged report each name leaving after it arrived).
void Drain(Cache& c) {
  std::unordered_map<int, std::unordered_set<std::string>> named;  // watch -> the names reported
  for (ssize_t n; ReadEvents(c, n);) {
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
        for (const std::string& dir : w->second) c.tables.erase(dir);
        c.watched.erase(w);
        named.erase(ev.wd);
      } else if (ev.mask & (IN_DELETE_SELF | IN_MOVE_SELF)) {
        const std::vector<std::string> dirs = w->second;
        for (const std::string& dir : dirs) Drop(c, dir);
        named.erase(ev.wd);
      } else if (ev.len > 0) {
        named[ev.wd].emplace(name, strnlen(name, ev.len));
      }
    }
  }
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
        Table& t = Writable(c.tables.at(*dir));
        current = there ? Insert(t, *host) : Remove(t, *host);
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
  while (dirent* e = readdir(d)) {
    const char* n = e->d_name;
    if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0))) continue;
    out.names.emplace_back(n);
  }
  closedir(d);
  return true;
}

// The 8.3 view of a host directory whose status the caller has just taken. A view
// handed out stays as it is; a later change makes a new one.
std::shared_ptr<const Table> GetTable(const std::string& dir, const struct stat& st, int& err) {
  err = 0;
  Cache& c = TheCache();
  std::lock_guard<std::mutex> lock(c.mutex);
  LeaveParent(c);
  Drain(c);
  std::shared_ptr<Table> kept;  // a view whose names may still be the directory's
  auto it = c.tables.find(dir);
  if (it != c.tables.end()) {
    const Table& t = *it->second;
    if (t.dev == st.st_dev && t.ino == st.st_ino) {
      if (t.watch >= 0 || (!t.racy && t.mtime == Nanos(st.st_mtim))) return it->second;
      kept = it->second;
    }
    Drop(c, dir);
  }
  if (c.tables.size() >= kMaxTables) Reset(c);
  Reading r;
  if (!ReadDirectory(c, dir, r, err)) return nullptr;
  std::shared_ptr<Table> t;
  if (kept && SameNames(*kept, r.names)) {
    t = std::move(kept);
    Writable(t);  // it gets the new reading's status
  } else {
    t = MakeTable(std::move(r.names));
  }
  t->dev = r.dev;
  t->ino = r.ino;
  t->mtime = r.mtime;
  t->racy = r.racy;
  t->watch = r.watch;
  c.tables[dir] = t;
  if (r.watch >= 0) c.watched[r.watch].push_back(dir);
  return t;
}

std::shared_ptr<const Table> GetTable(const std::string& dir, int& err) {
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

// This layer has added (present) or removed a name of a directory. A watched view hears
// of it from its watch. Any other view takes the change and has its names read again at
// its next use: the directory's new time stamp may hide a change made by another program
// at the same moment.
void Changed(const std::string& dir, const std::string& name, bool present) {
  Cache& c = TheCache();
  std::lock_guard<std::mutex> lock(c.mutex);
  auto it = c.tables.find(dir);
  if (it == c.tables.end() || it->second->watch >= 0) return;
  Table& t = Writable(it->second);
  if (!(present ? Insert(t, name) : Remove(t, name))) {
    c.tables.erase(it);
    return;
  }
  t.racy = true;
}

// Forgets a directory that this layer moved or removed.
void Invalidate(const std::string& dir) {
  Cache& c = TheCache();
  std::lock_guard<std::mutex> lock(c.mutex);
  LeaveParent(c);
  Drop(c, dir);
}

// ---------------------------------------------------------------------------------------
// Resolution of DOS paths.
//
// A component is looked up in the 8.3 view of its directory. One shortcut needs no view:
// a host name spelt exactly as the upper-cased ASCII key of a component always owns that
// key, because of all host names with the key it sorts first by bytes (any other differs
// by a lower-case letter or a byte above 0x7F at the first place where they differ), and
// a valid 8.3 name that sorts first keeps its own name. So a path of such components is
// first looked at as spelt in upper case, in one stat call; only when that spelling is
// not there are the views of the directories asked. Keys with "~" never take the
// shortcut: file systems that answer to second, generated short names (FAT, SMB
// servers) make those with "~", and such a name is no entry of the view. Every answer
// rests on a stat call made for it: a view is used only after its directory was found
// unchanged.

struct Resolved {
  DosPath path;
  const Drive* drive = nullptr;
  std::string dir;    // host directory that holds the last component (the drive root for the root)
  std::string name;   // host name of the last component (empty for the root)
  std::string host;   // full host path
  bool exists = false;
  struct stat st{};
  std::vector<std::string> names;  // 8.3 names of the components (as given where missing)
};

bool IsRoot(const Resolved& r) { return r.path.parts.empty(); }
bool IsDir(const Resolved& r) { return r.exists && S_ISDIR(r.st.st_mode); }

// Resolves r.path.parts[from..] in the views, starting at the host directory cur whose
// status is curSt (the components before from are resolved already).
int Walk(Resolved& r, const std::vector<std::string>& keys, size_t from, std::string cur, const struct stat& curSt) {
  r.dir = cur;
  r.host = cur;
  r.exists = true;
  r.st = curSt;
  const auto& parts = r.path.parts;
  for (size_t i = from; i < parts.size(); ++i) {
    bool last = i + 1 == parts.size();
    int err = 0;
    auto table = GetTable(cur, r.st, err);
    if (!table) return err ? err : vberror::kPathNotFound;
    auto it = table->byKey.find(keys[i]);
    r.dir = cur;
    if (it == table->byKey.end()) {
      if (!last) return vberror::kPathNotFound;
      r.name = parts[i];
      r.host = Join(cur, r.name);
      r.names.push_back(parts[i]);
      r.exists = false;
      r.st = {};
      return 0;
    }
    const Item& item = it->second;
    r.name = item.host;
    r.host = Join(cur, item.host);
    r.names.push_back(item.name);
    if (stat(r.host.c_str(), &r.st) != 0 && lstat(r.host.c_str(), &r.st) != 0) {
      // Listed a moment ago but gone now.
      if (!last) return vberror::kPathNotFound;
      r.exists = false;
      r.st = {};
      return 0;
    }
    if (!last && !S_ISDIR(r.st.st_mode)) return vberror::kPathNotFound;
    cur = r.host;
  }
  return 0;
}

int Resolve(std::string_view dos, Resolved& r) {
  if (int e = ParsePath(dos, r.path)) return e;
  r.drive = machine::FindDrive(r.path.drive);
  if (!r.drive) return vberror::kDeviceUnavailable;
  const auto& parts = r.path.parts;
  const std::string& root = r.drive->host;
  std::vector<std::string> keys(parts.size());
  size_t plain = 0;  // leading components that can be spelt as their key
  for (size_t i = 0; i < parts.size(); ++i) {
    if (!KeyOf(parts[i], keys[i])) return vberror::kBadFileName;
    if (plain == i && IsAscii(keys[i]) && keys[i].find('~') == std::string::npos) ++plain;
  }
  if (!parts.empty() && plain + 1 >= parts.size()) {
    // The directory of the last component, spelt exactly.
    std::string parent = root;
    for (size_t i = 0; i + 1 < parts.size(); ++i) parent = Join(parent, keys[i]);
    // The last view of that directory, not yet checked, only chooses the first look:
    // the exact spelling when it was there, else the directory itself (one stat call
    // that checks the view, which then tells the entry or its absence).
    const std::string& key = keys.back();
    std::string cached;
    bool known = CachedHostName(parent, key, cached);
    if (plain == parts.size() && (!known || cached == key)) {
      std::string host = Join(parent, key);
      if (stat(host.c_str(), &r.st) == 0) {
        r.dir = parent;
        r.name = key;
        r.host = std::move(host);
        r.exists = true;
        r.names = keys;
        return 0;
      }
    }
    struct stat st{};
    if (stat(parent.c_str(), &st) == 0) {
      if (!S_ISDIR(st.st_mode)) return parts.size() == 1 ? vberror::kDeviceUnavailable : vberror::kPathNotFound;
      r.names.assign(keys.begin(), keys.end() - 1);
      return Walk(r, keys, parts.size() - 1, parent, st);
    }
    if (parts.size() == 1) return vberror::kDeviceUnavailable;
  }
  struct stat st{};
  if (stat(root.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return vberror::kDeviceUnavailable;
  r.names.clear();
  return Walk(r, keys, 0, root, st);
}

// The attribute bits of a host entry.
int AttrOf(const std::string& host, const std::string& hostName, const struct stat& st) {
  int attr = 0;
  bool dir = S_ISDIR(st.st_mode);
  if (dir) attr |= ATTR_DIRECTORY;
  if (!(st.st_mode & S_IWUSR)) attr |= ATTR_READONLY;
  char buf[64];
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
// path), or AT_FDCWD.
bool FillEntry(const std::string& dir, int dirFd, const Item& item, Entry& e) {
  std::string host = Join(dir, item.host);
  const char* at = dirFd == AT_FDCWD ? host.c_str() : item.host.c_str();
  struct stat st{};
  if (fstatat(dirFd, at, &st, 0) != 0 && fstatat(dirFd, at, &st, AT_SYMLINK_NOFOLLOW) != 0)
    return false;  // a dangling link is a file
  e.name = item.name;
  e.hostName = item.host;
  e.attr = AttrOf(host, item.host, st);
  e.size = S_ISDIR(st.st_mode) ? 0 : static_cast<int64_t>(st.st_size);
  e.mtime = st.st_mtime;
  return true;
}

// A directory to list: 0, or 76 when it is missing or a file.
int ResolveDirectory(std::string_view dos, Resolved& r) {
  if (int e = Resolve(dos, r)) return e;
  if (!IsDir(r)) return vberror::kPathNotFound;
  return 0;
}

std::string DosOf(const Resolved& r) {
  std::string s(1, r.path.drive);
  s += ":\\";
  for (size_t i = 0; i < r.names.size(); ++i) {
    if (i) s += '\\';
    s += r.names[i];
  }
  return s;
}

// Copies the open file in to out; 0 or an error number.
int CopyData(int in, int out) {
  bool fallback = false;
  bool any = false;
  while (!fallback) {
    ssize_t n = copy_file_range(in, nullptr, out, nullptr, size_t{1} << 30, 0);
    if (n > 0) {
      any = true;
      continue;
    }
    if (n == 0) {
      if (any) return 0;
      fallback = true;  // some file systems report no data where there is some (/proc)
      break;
    }
    if (!any && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP || errno == EBADF)) {
      fallback = true;
      break;
    }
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
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------

std::string DosPath::ToString() const {
  std::string s(1, drive);
  s += ":\\";
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) s += '\\';
    s += parts[i];
  }
  return s;
}

int ParsePath(std::string_view dos, DosPath& out) {
  out = DosPath{};
  if (dos.size() < 2 || dos[1] != ':') return vberror::kBadFileName;
  char d = dos[0];
  if (d >= 'a' && d <= 'z') d = static_cast<char>(d - 'a' + 'A');
  if (d < 'A' || d > 'Z') return vberror::kBadFileName;
  if (!machine::FindDrive(d)) return vberror::kDeviceUnavailable;
  std::string_view rest = dos.substr(2);
  size_t i = (!rest.empty() && IsSeparator(rest[0])) ? 1 : 0;
  std::vector<std::string> parts;
  std::string cp;
  while (i < rest.size()) {
    size_t j = i;
    while (j < rest.size() && !IsSeparator(rest[j])) ++j;
    std::string_view comp = rest.substr(i, j - i);
    if (comp.empty()) return vberror::kBadFileName;  // "\\" inside a path
    if (comp == "..") {
      if (parts.empty()) return vberror::kPathNotFound;  // never above the root
      parts.pop_back();
    } else if (comp != ".") {
      if (!cp932::FromUtf8(comp, cp) || !Valid83Cp(cp)) return vberror::kBadFileName;
      parts.emplace_back(comp);
    }
    i = j + 1;  // a single trailing separator ends the path
  }
  out.drive = d;
  out.parts = std::move(parts);
  return 0;
}

std::string Normalize(std::string_view dos) {
  DosPath p;
  if (ParsePath(dos, p) != 0) return std::string(dos);
  return p.ToString();
}

bool IsValid83(std::string_view name) {
  std::string cp;
  return cp932::FromUtf8(name, cp) && Valid83Cp(cp);
}

int ToHost(std::string_view dos, std::string& host) {
  Resolved r;
  if (int e = Resolve(dos, r)) return e;
  host = r.host;
  return 0;
}

int ToHost(std::string_view dos, std::string& host, bool& exists, struct stat& st) {
  Resolved r;
  if (int e = Resolve(dos, r)) return e;
  host = r.host;
  exists = r.exists;
  st = r.st;
  return 0;
}

int CanonicalPath(std::string_view dos, std::string& out) {
  Resolved r;
  if (int e = Resolve(dos, r)) return e;
  out = DosOf(r);
  return 0;
}

int HostToDos(const std::string& hostPath, std::string& dos) {
  char* real = realpath(hostPath.c_str(), nullptr);
  if (!real) return vberror::kPathNotFound;
  std::string path = real;
  free(real);
  const Drive* best = nullptr;
  std::string bestRoot;
  for (const Drive& d : machine::Current().drives) {
    char* root = realpath(d.host.c_str(), nullptr);
    if (!root) continue;
    std::string r = root;
    free(root);
    bool inside = path == r || (path.size() > r.size() && path.compare(0, r.size(), r) == 0 &&
                                (r.back() == '/' || path[r.size()] == '/'));
    if (inside && (!best || r.size() > bestRoot.size())) {
      best = &d;
      bestRoot = r;
    }
  }
  if (!best) return vberror::kPathNotFound;
  std::string out(1, best->letter);
  out += ":\\";
  std::string cur = bestRoot;
  size_t i = bestRoot.size();
  bool first = true;
  while (i < path.size()) {
    while (i < path.size() && path[i] == '/') ++i;
    if (i >= path.size()) break;
    size_t j = path.find('/', i);
    if (j == std::string::npos) j = path.size();
    std::string comp = path.substr(i, j - i);
    int err = 0;
    auto table = GetTable(cur, err);
    if (!table) return vberror::kPathNotFound;
    auto it = table->keyOfHost.find(comp);
    if (it == table->keyOfHost.end()) return vberror::kPathNotFound;
    if (!first) out += '\\';
    out += table->byKey.at(it->second).name;
    first = false;
    cur = Join(cur, comp);
    i = j;
  }
  dos = out;
  return 0;
}

void ClearCache() {
  Cache& c = TheCache();
  std::lock_guard<std::mutex> lock(c.mutex);
  LeaveParent(c);
  Reset(c);
}

void UseChangeNotifications(bool on) {
  Cache& c = TheCache();
  std::lock_guard<std::mutex> lock(c.mutex);
  LeaveParent(c);
  Reset(c);
  c.notify = on;
}

int ListDirectory(std::string_view dosDir, std::vector<Entry>& out) {
  out.clear();
  Resolved r;
  if (int e = ResolveDirectory(dosDir, r)) return e;
  int err = 0;
  auto table = GetTable(r.host, r.st, err);
  if (!table) return err;
  out.resize(table->byKey.size());
  int dirFd = open(r.host.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) dirFd = AT_FDCWD;
  size_t n = 0;
  for (const auto& [key, item] : table->byKey)
    if (FillEntry(r.host, dirFd, item, out[n])) ++n;
  if (dirFd != AT_FDCWD) close(dirFd);
  out.resize(n);
  return 0;
}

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

int CopyFile(std::string_view from, std::string_view to) {
  Resolved s;
  if (int e = Resolve(from, s)) return e;
  if (!s.exists) return vberror::kFileNotFound;
  if (S_ISDIR(s.st.st_mode)) return vberror::kPathFileAccess;
  Resolved t;
  if (int e = Resolve(to, t)) return e;
  if (IsRoot(t)) return vberror::kPathFileAccess;
  if (t.exists) {
    if (S_ISDIR(t.st.st_mode)) return vberror::kPathFileAccess;
    if (t.st.st_dev == s.st.st_dev && t.st.st_ino == s.st.st_ino) return vberror::kPathFileAccess;  // onto itself
    if (ReadOnly(t.st)) return vberror::kPathFileAccess;
  }
  int in = open(s.host.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return vberror::FromErrno(errno);
  posix_fadvise(in, 0, 0, POSIX_FADV_SEQUENTIAL);
  struct stat st{};
  if (fstat(in, &st) != 0) {
    int e = vberror::FromErrno(errno);
    close(in);
    return e;
  }
  // The copy goes to a new file beside the target and replaces it only when complete.
  std::string tmp = Join(t.dir, ".folvane-copy-XXXXXX");
  int out = mkostemp(tmp.data(), O_CLOEXEC);
  if (out < 0) {
    int e = vberror::FromErrno(errno);
    close(in);
    return e;
  }
  int e = CopyData(in, out);
  close(in);
  if (e == 0) {
    fchmod(out, (st.st_mode & 0777) | S_IWUSR);
    timespec times[2] = {st.st_atim, st.st_mtim};  // the copy keeps the source's date
    futimens(out, times);
  }
  if (close(out) != 0 && e == 0) e = vberror::FromErrno(errno);
  if (e == 0 && rename(tmp.c_str(), t.host.c_str()) != 0) e = vberror::FromErrno(errno);
  if (e != 0) {
    unlink(tmp.c_str());
    return e;
  }
  Changed(t.dir, t.name, true);
  return 0;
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
  if (renameat2(AT_FDCWD, s.host.c_str(), AT_FDCWD, t.host.c_str(), RENAME_NOREPLACE) != 0) {
    int err = errno;
    if (err != EINVAL && err != ENOSYS && err != ENOTSUP) return vberror::FromErrno(err);
    if (access(t.host.c_str(), F_OK) == 0) return vberror::kFileExists;
    if (rename(s.host.c_str(), t.host.c_str()) != 0) return vberror::FromErrno(errno);
  }
  Changed(s.dir, s.name, false);
  Changed(t.dir, t.name, true);
  if (S_ISDIR(s.st.st_mode)) Invalidate(s.host);
  return 0;
}

int MakeDirectory(std::string_view path) {
  Resolved r;
  if (int e = Resolve(path, r)) return e;
  if (IsRoot(r) || r.exists) return vberror::kPathFileAccess;
  if (mkdir(r.host.c_str(), 0777) != 0) return vberror::FromErrno(errno, true);
  Changed(r.dir, r.name, true);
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
  Resolved r;
  if (int e = ResolveDirectory(path_, r)) return e;
  path_ = DosOf(r);
  std::string p = path_;
  for (;;) {
    ancestors_.push_back(p);
    if (p.size() <= 3) break;  // "C:\"
    size_t cut = p.rfind('\\');
    p = cut == 2 ? p.substr(0, 3) : p.substr(0, cut);
  }
  std::vector<Entry> entries;
  if (int e = ListDirectory(path_, entries)) return e;
  std::string prefix = path_.size() == 3 ? path_ : path_ + "\\";
  for (const Entry& e : entries)
    if ((e.attr & ATTR_DIRECTORY) && !(e.attr & (ATTR_HIDDEN | ATTR_SYSTEM))) subdirs_.push_back(prefix + e.name);
  return 0;
}

std::string DirListing::List(int index) const {
  if (index < 0) {
    size_t k = static_cast<size_t>(-(index + 1));
    return k < ancestors_.size() ? ancestors_[k] : std::string();
  }
  return static_cast<size_t>(index) < subdirs_.size() ? subdirs_[index] : std::string();
}

const std::string& FileListing::Pattern() {
  static const std::string pattern = "*.*";
  return pattern;
}

int FileListing::SetPath(std::string_view dos) {
  Resolved r;
  if (int e = ResolveDirectory(dos, r)) return e;
  path_ = DosOf(r);
  return Refresh();
}

int FileListing::Refresh() {
  files_.clear();
  std::vector<Entry> entries;
  if (int e = ListDirectory(path_, entries)) return e;
  for (Entry& e : entries) {
    if (e.attr & ATTR_DIRECTORY) continue;
    if ((e.attr & ATTR_HIDDEN) && !hidden_) continue;
    if ((e.attr & ATTR_SYSTEM) && !system_) continue;
    files_.push_back(std::move(e));
  }
  return 0;
}

void DriveListing::Refresh() {
  entries_.clear();
  letters_.clear();
  for (const machine::Drive& d : machine::Current().drives) {
    std::string s(1, static_cast<char>(d.letter - 'A' + 'a'));
    s += ':';
    if (!d.cdrom) {
      if (d.type == machine::DRIVE_REMOTE && !d.remoteName.empty())
        s += " " + d.remoteName;
      else if (!d.label.empty() && DriveReady(d.letter) == 0)
        s += " [" + d.label + "]";
    }
    entries_.push_back(s);
    letters_.push_back(d.letter);
  }
  if (std::find(letters_.begin(), letters_.end(), drive_) == letters_.end()) {
    const std::string& prog = machine::Current().programDir;
    char want = prog.empty() ? 0 : prog[0];
    if (want >= 'a' && want <= 'z') want = static_cast<char>(want - 'a' + 'A');
    drive_ = std::find(letters_.begin(), letters_.end(), want) != letters_.end() ? want
             : letters_.empty()                                                  ? 0
                                                                                 : letters_[0];
  }
}

int DriveListing::SetDrive(char letter) {
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  if (int e = DriveReady(letter)) return e;
  drive_ = letter;
  Refresh();
  return 0;
}

int DriveListing::ListIndex() const {
  auto it = std::find(letters_.begin(), letters_.end(), drive_);
  return it == letters_.end() ? -1 : static_cast<int>(it - letters_.begin());
}

int GetDriveType(int drive) {
  if (drive < 0 || drive > 25) return machine::DRIVE_NONE;
  const machine::Drive* d = machine::FindDrive(static_cast<char>('A' + drive));
  if (!d) return machine::DRIVE_NONE;
  return d->cdrom ? machine::DRIVE_REMOTE : d->type;
}

int DriveReady(char letter) {
  const Drive* d = machine::FindDrive(letter);
  if (!d) return vberror::kDeviceUnavailable;
  struct stat st{};
  if (stat(d->host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return vberror::kDeviceUnavailable;
  return 0;
}

}  // namespace dosfs
