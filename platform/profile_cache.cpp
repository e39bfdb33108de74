// The cache of parsed profile files, checked against the file on every call.
#include <sys/stat.h>

#include <cerrno>

#include "platform/profile_cache.h"

namespace profile::detail {

std::mutex gMutex;
std::unordered_map<std::string, Entry> gCache;
std::map<std::string, Pending> gPending;

bool SameStamp(const struct stat& st, const Entry& e) {
  return !e.absent && st.st_dev == e.dev && st.st_ino == e.ino && st.st_size == e.size &&
         st.st_mtim.tv_sec == e.mtime.tv_sec && st.st_mtim.tv_nsec == e.mtime.tv_nsec;
}

const Pending* PendingFor(const std::string& path) {
  auto it = gPending.find(path);
  return it == gPending.end() || it->second.changes.empty() ? nullptr : &it->second;
}

namespace {

// At most this many files stay cached; beyond it the cache starts over.
constexpr size_t kMaxCachedFiles = 64;

Entry& Slot(const std::string& key) {
  if (gCache.size() >= kMaxCachedFiles && !gCache.count(key)) gCache.clear();  // pending edits stay in gPending
  return gCache[key];
}

}  // namespace

// Caches the file's bytes as read at readAt with status st (st == nullptr: the file is
// not there), with the pending edits for it applied.
Doc& Store(const std::string& key, std::string bytes, const struct stat* st, Nanos readAt) {
  Entry& e = Slot(key);
  e.absent = st == nullptr;
  if (st) {
    e.dev = st->st_dev;
    e.ino = st->st_ino;
    e.size = st->st_size;
    e.mtime = st->st_mtim;
    e.racy = Recent(st->st_mtim, readAt);
  }
  e.disk.clear();
  e.edited = false;
  e.doc.bytes = std::move(bytes);
  Parse(e.doc);
  if (const Pending* p = PendingFor(key)) {
    e.disk = e.doc.bytes;
    e.edited = true;
    Replay(e.doc, p->changes);
  }
  return e.doc;
}

// The parsed file, read again when it changed since it was cached, with the pending
// edits of a batch applied. nullptr when it cannot be read (or is not there and no
// edit for it is pending); *missing then tells whether it does not exist at all.
// known, when given, is the file's status taken a moment ago (a symbolic link's own
// status is no use for the check: the file is looked at then). trustStamp takes an
// unchanged stamp as proof even while it is young: for a batch's writes, which are
// replayed onto the bytes on disk when the file is written, so they need no check of
// the bytes (reads still make it).
Doc* Load(const std::string& path, bool* missing, const Known* known, bool trustStamp) {
  if (missing) *missing = false;
  struct stat st;
  if (known && known->st && S_ISLNK(known->st->st_mode)) known = nullptr;
  bool there = known ? known->st != nullptr : !path.empty() && stat(path.c_str(), &st) == 0;
  if (path.empty() || !there) {
    bool gone = path.empty() || known || errno == ENOENT;
    if (gone && !path.empty() && PendingFor(path)) {  // a file the batch creates
      auto it = gCache.find(path);
      if (it != gCache.end() && it->second.absent) return &it->second.doc;
      return &Store(path, {}, nullptr, 0);
    }
    if (missing) *missing = gone;
    gCache.erase(path);
    return nullptr;
  }
  if (known) st = *known->st;
  auto it = gCache.find(path);
  // A status taken before the caller came to the lock may be older than the cache (the
  // batch's writer replaced the file meanwhile): the file is looked at once more.
  if (known && it != gCache.end() && !SameStamp(st, it->second) && stat(path.c_str(), &st) != 0) {
    gCache.erase(it);
    return Load(path, missing, nullptr, trustStamp);
  }
  if (it != gCache.end() && SameStamp(st, it->second)) {
    Entry& e = it->second;
    if (!e.racy || trustStamp) return &e.doc;
    std::string bytes;
    struct stat now;
    Nanos readAt = 0;
    if (!ReadAll(path, bytes, now, &readAt)) {
      gCache.erase(it);
      return nullptr;
    }
    if (SameStamp(now, e) && bytes == (e.edited ? e.disk : e.doc.bytes)) {
      e.racy = Recent(now.st_mtim, readAt);
      return &e.doc;
    }
    return &Store(path, std::move(bytes), &now, readAt);
  }
  std::string bytes;
  Nanos readAt = 0;
  if (!ReadAll(path, bytes, st, &readAt)) {
    gCache.erase(path);
    return nullptr;
  }
  return &Store(path, std::move(bytes), &st, readAt);
}

}  // namespace profile::detail
