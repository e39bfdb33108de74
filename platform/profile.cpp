// Profile files on host paths: reading and writing with the platform's semantics, over
// the parsed files of the cache.
//
// The parts: the parsed document and its edits (profile_doc.h), time stamps
// (profile_stamp.h), the cache (profile_cache.h), replacing a file under its
// directory's lock (profile_replace.h), and write batches with their writer thread
// (profile_batch.h).
#include "platform/profile.h"

#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/cp932.h"
#include "platform/profile_batch.h"
#include "platform/profile_cache.h"
#include "platform/profile_doc.h"
#include "platform/profile_replace.h"
#include "platform/profile_through.h"

namespace profile {
using namespace detail;
namespace {

// ---- reading ----

// A section or key name given by the caller, in CP932 with blanks trimmed.
bool ToName(const char* utf8, std::string& out) {
  if (!cp932::FromUtf8(utf8, out)) return false;
  std::string_view t = Trim(out);
  out = std::string(t);
  return true;
}


// The default text without its trailing blanks (leading blanks stay).
int CopyDefault(const char* def, int size, std::string& out) {
  std::string_view d = def ? def : "";
  while (!d.empty() && IsBlank(d.back())) d.remove_suffix(1);
  out = cp932::CutUtf8(d, static_cast<size_t>(size - 1));
  return static_cast<int>(cp932::ByteLength(out));
}

int CopyValue(std::string_view value, int size, std::string& out) {
  value = ReadBack(value);
  value = value.substr(0, value.find('\0'));  // the platform's strings end at NUL
  size_t n = cp932::CutLength(value, static_cast<size_t>(size - 1));
  out = cp932::ToUtf8Lossy(value.substr(0, n));
  return static_cast<int>(n);
}

// Names, each ended by NUL. A list that does not fit (with the final NUL) is cut to
// size - 2 bytes, as the platform does.
class NameList {
 public:
  void Add(std::string_view name) {
    list_.append(name.substr(0, name.find('\0')));
    list_.push_back('\0');
  }
  int CopyTo(int size, std::string& out) const {
    size_t n = list_.size();
    if (n + 1 > static_cast<size_t>(size)) n = cp932::CutLength(list_, size >= 2 ? static_cast<size_t>(size - 2) : 0);
    out = cp932::ToUtf8Lossy(std::string_view(list_).substr(0, n));
    return static_cast<int>(n);
  }

 private:
  std::string list_;
};

// The section's keys (with the batch's edits), comment lines left out; -1 when it has
// none.
int CopyKeyList(const Doc& d, const Section& s, int size, std::string& out) {
  NameList list;
  bool any = false;
  auto g = d.edits.groups.find(static_cast<size_t>(&s - d.sections.data()));
  const Group* added = g != d.edits.groups.end() && !g->second.keys.empty() ? &g->second : nullptr;
  auto addedAfter = [&](size_t line) {
    if (!added || added->anchor != line) return;
    for (const Added& a : added->keys) {
      if (IsCommentKey(a.name)) continue;
      list.Add(a.name);
      any = true;
    }
  };
  addedAfter(s.header);
  for (size_t k : s.keys) {
    if (!Removed(d, k) && !IsCommentKey(d.Name(d.lines[k]))) {
      list.Add(d.Name(d.lines[k]));
      any = true;
    }
    addedAfter(k);
  }
  return any ? list.CopyTo(size, out) : -1;
}

// The section names of the header lines in file order (a name that heads two sections
// is listed twice; the leading section has no header and is not listed); -1 when the
// file has no header.
int CopySectionList(const Doc& d, int size, std::string& out) {
  NameList list;
  bool any = false;
  for (const Section& s : d.sections) {
    if (s.Leading()) continue;
    list.Add(d.Name(d.lines[s.header]));
    any = true;
  }
  return any ? list.CopyTo(size, out) : -1;
}

// GetHostProfileString, with what the caller knows of the file when it knows something.
int GetString(const char* section, const char* key, const char* def, std::string& out, int size,
              const std::string& hostFile, const Known* known) {
  out.clear();
  if (size <= 0) return 0;
  std::string sec, name;
  if (!section) {  // the section names
    std::lock_guard<std::mutex> lock(gMutex);
    Doc* d = Load(hostFile, nullptr, known);
    if (int n = d ? CopySectionList(*d, size, out) : -1; n >= 0) return n;
    return CopyDefault(def, size, out);
  }
  if (!ToName(section, sec) || (key && !ToName(key, name))) return CopyDefault(def, size, out);
  std::lock_guard<std::mutex> lock(gMutex);
  Doc* d = Load(hostFile, nullptr, known);
  Section* s = d ? FindSection(*d, sec) : nullptr;
  if (s && key) {
    if (std::optional<std::string_view> v = FindValue(*d, *s, name)) return CopyValue(*v, size, out);
  } else if (s) {
    int n = CopyKeyList(*d, *s, size, out);
    if (n >= 0) return n;
  }
  return CopyDefault(def, size, out);
}

// Writes of this thread that are never part of a batch (WriteThrough).
thread_local int tWriteThrough = 0;

// Waits until no file's pending edits are being written.
void WaitForFlushes(std::unique_lock<std::mutex>& lock) {
  auto flushing = [] {
    for (const auto& [path, p] : gPending)
      if (p.flushing) return true;
    return false;
  };
  while (flushing()) gBatch.flushed.wait(lock);
}

}  // namespace

WriteThrough::WriteThrough() { ++tWriteThrough; }
WriteThrough::~WriteThrough() { --tWriteThrough; }

int GetHostProfileString(const char* section, const char* key, const char* def, std::string& out, int size,
                         const std::string& hostFile) {
  return GetString(section, key, def, out, size, hostFile, nullptr);
}

int GetHostProfileString(const char* section, const char* key, const char* def, std::string& out, int size,
                         const std::string& hostFile, const struct stat* st) {
  Known known{st};
  return GetString(section, key, def, out, size, hostFile, &known);
}

// WriteHostProfileString, with what the caller knows of the file when it knows
// something (used by a batch's writes only: a single write looks under the lock).
static int WriteString(const char* section, const char* key, const char* value, const std::string& hostFile,
                       const Known* known) {
  std::unique_lock<std::mutex> lock(gMutex);
  if (!section && !key && !value) {  // the platform's request to flush the cache
    bool ok = FlushFile(lock, hostFile, false, true);
    if (ok) gCache.erase(hostFile);
    return ok ? 1 : BatchFailure();
  }
  std::string sec, name, val;
  if (!section || !ToName(section, sec) || !ValidSection(sec)) return 0;
  if (key && (!ToName(key, name) || !ValidKey(name))) return 0;
  if (key && value) {
    if (!cp932::FromUtf8(value, val) || HasLineBreak(val)) return 0;
    val = Stored(std::move(val));
    if (!ReadsAsKey(name, val)) return 0;
  }
  const bool batch = gBatch.depth > 0 && tWriteThrough == 0;
  // A write through while a batch is open: the batch's writer may hold a directory's lock
  // and want the cache's; none of its writes is under way once this one has the lock.
  if (!batch && gBatch.depth > 0) WaitForFlushes(lock);

  std::string target;
  if (const Pending* p = batch ? PendingFor(hostFile) : nullptr) {
    target = p->target;  // checked at its first edit; every replace checks it again
  } else if (!WritableTarget(hostFile, target)) {
    return batch ? BatchFailure() : 0;
  }
  std::optional<DirLock> dirLock;  // a single write reads and replaces under the lock
  if (!batch) dirLock.emplace(target);
  bool missing = false;
  Doc* d = Load(hostFile, &missing, batch ? known : nullptr, batch);
  Doc empty;
  if (!d && !missing) return batch ? BatchFailure() : 0;  // there but unreadable: never overwrite what we cannot keep
  if (!d) d = &empty;

  Change change{sec, name, val, key != nullptr, key && value};
  if (batch) {
    Entry& e = gCache[hostFile];  // Load has just cached it (or made it for a new file)
    if (d == &empty) {
      e = Entry{};
      e.absent = true;
      d = &e.doc;
    }
    if (!e.edited) e.disk = e.doc.bytes;  // the disk's bytes: the doc has no edits yet
    if (!Apply(e.doc, change)) {
      if (!PendingFor(hostFile)) {
        e.disk.clear();
        e.edited = false;
      }
      return 1;
    }
    e.edited = true;
    Pending& p = gPending[hostFile];
    if (p.changes.empty()) p.oldest = BatchNow();
    p.target = target;
    p.changes.push_back(std::move(change));
    ++gEditCounts[hostFile].recorded;  // a step given after it waits for it (profile_after.h)
    if (!gBatch.flusherRunning) {
      FlushDue(lock);
    } else if (p.changes.size() == 1) {
      gBatch.wake.notify_all();  // a new deadline for the writer
    }
    return TakeFailure() ? 0 : 1;
  }
  Flatten(*d);
  std::string bytes;
  if (!Edit(*d, sec, key ? &name : nullptr, key && value ? &val : nullptr, bytes)) return 1;
  struct stat written;
  Nanos writtenAt = 0;
  if (!ReplaceFile(target, bytes, written, writtenAt)) {
    gCache.erase(hostFile);
    return 0;
  }
  Store(hostFile, std::move(bytes), &written, writtenAt);
  return 1;
}

int WriteHostProfileString(const char* section, const char* key, const char* value, const std::string& hostFile) {
  return WriteString(section, key, value, hostFile, nullptr);
}

int WriteHostProfileString(const char* section, const char* key, const char* value, const std::string& hostFile,
                           const struct stat* st) {
  Known known{st};
  return WriteString(section, key, value, hostFile, &known);
}

bool ReplaceHostFile(const std::string& hostFile, std::string_view bytes) {
  std::unique_lock<std::mutex> lock(gMutex);
  for (auto p = gPending.find(hostFile); p != gPending.end() && p->second.flushing; p = gPending.find(hostFile))
    gBatch.flushed.wait(lock);
  std::string target;
  if (!WritableTarget(hostFile, target)) return false;
  DirLock dirLock(target);
  struct stat written;
  Nanos writtenAt = 0;
  // The cache's lock is held throughout, so the writer cannot take up the pending edits
  // meanwhile. They stay when the replace fails (their writes were told they succeeded;
  // the next read shows them over the file as it is) and are superseded once the whole
  // file is on disk.
  if (!ReplaceFile(target, bytes, written, writtenAt)) {
    gCache.erase(hostFile);
    return false;
  }
  gPending.erase(hostFile);
  Store(hostFile, std::string(bytes), &written, writtenAt);
  return true;
}

void ClearCache() {
  std::lock_guard<std::mutex> lock(gMutex);
  gCache.clear();
}

// ---- section snapshots ----

void SectionSnapshot::ReadHost(const char* section, const std::string& hostFile, const struct stat* st) {
  values_.clear();
  std::string sec;
  if (!section || !ToName(section, sec)) return;
  std::lock_guard<std::mutex> lock(gMutex);
  Known known{st};
  Doc* d = Load(hostFile, nullptr, &known);
  Section* s = d ? FindSection(*d, sec) : nullptr;
  if (!s) return;
  values_.reserve(s->keys.size());
  if (d->edits.Empty()) {  // the first key of a name wins, as in a lookup
    for (size_t k : s->keys) {
      const Line& l = d->lines[k];
      values_.emplace(cp932::ToUpper(d->Name(l)), std::string(d->Value(l)));
    }
    return;
  }
  // With a batch's edits: every name the section has or the batch added, as a lookup
  // of it finds it.
  auto add = [&](std::string_view name) {
    std::string upper = cp932::ToUpper(name);
    if (values_.count(upper)) return;
    if (std::optional<std::string_view> v = FindValue(*d, *s, name)) values_.emplace(std::move(upper), std::string(*v));
  };
  for (size_t k : s->keys) add(d->Name(d->lines[k]));
  auto g = d->edits.groups.find(static_cast<size_t>(s - d->sections.data()));
  if (g != d->edits.groups.end())
    for (const Added& a : g->second.keys) add(a.name);
}

int SectionSnapshot::Get(const char* key, const char* def, std::string& out, int size) const {
  out.clear();
  if (size <= 0) return 0;
  std::string name;
  if (!key || !ToName(key, name)) return CopyDefault(def, size, out);
  auto it = values_.find(cp932::ToUpper(name));
  if (it == values_.end()) return CopyDefault(def, size, out);
  return CopyValue(it->second, size, out);
}

}  // namespace profile
