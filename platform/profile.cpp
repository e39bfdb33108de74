// Profile files on host paths: parsing, the cache, reading and byte-level editing.
//
// A file is kept as its bytes plus an index of its lines. A write splices the new
// text into the bytes (only the line it must change), writes the result to a
// temporary file beside the old one and renames it over, so that the old file stays
// whole until the new one is complete. Parsed files are cached and checked on every
// call against the file's device, inode, size and modification time (nanoseconds);
// a file whose time stamp is younger than the clock's resolution could be rewritten
// without a visible change of the stamp, so until it has aged its bytes are compared
// as well. A file this program writes whole gets a stamp that has aged already, so
// that whoever changes it next gives it another one.
//
// Inside a write batch a write changes the cached file at once and is recorded as an
// edit; the recorded edits are replayed onto the file as it is on disk then, at the
// end of the batch and, by the batch's writer thread, whenever the oldest of them is
// 250 ms old or 256 are pending.
// Every replace (batched or single) reads, edits and renames under an exclusive lock
// on the file's directory, so two processes writing one file lose no update.
#include "platform/profile.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/cp932.h"
#include "platform/tempfile.h"

namespace profile {
namespace {

constexpr size_t npos = std::string_view::npos;

// Time stamps in nanoseconds of the real-time clock.
using Nanos = long long;

// At most this many files stay cached; beyond it the cache starts over.
constexpr size_t kMaxCachedFiles = 64;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;  // blanks are never second bytes (those are >= 0x40)
  return s.substr(b, e - b);
}

// Position of the first "]" in s at or after from, stepping over double-byte
// characters (0x5D can be the second byte of one). npos when there is none.
size_t FindClose(std::string_view s, size_t from) {
  for (size_t i = from; i < s.size(); ++i) {
    unsigned char b = static_cast<unsigned char>(s[i]);
    if (b == ']') return i;
    if (cp932::IsLeadByte(b)) ++i;
  }
  return npos;
}

// One line of a file: [start, contentEnd) is its text, [contentEnd, end) its line
// break (CR LF, LF, or nothing for a last line without one).
struct Line {
  enum Kind : unsigned char { kOther, kBlank, kComment, kSection, kKey };
  size_t start = 0, contentEnd = 0, end = 0;
  Kind kind = kOther;
  size_t nameBegin = 0, nameEnd = 0;    // section or key name, blanks trimmed
  size_t valueBegin = 0, valueEnd = 0;  // key value, blanks trimmed
  bool HasBreak() const { return end > contentEnd; }
};

struct Section {
  size_t header = 0;         // line of "[name]"
  size_t end = 0;            // line of the next section header, or the number of lines
  std::vector<size_t> keys;  // key lines in file order
  std::unordered_map<std::string, size_t> index;  // upper-cased name -> first key line
  bool indexed = false;                            // index is built at the second lookup
  bool searched = false;                           // one lookup done by scanning
  std::unordered_set<std::string> repeated;        // upper-cased names of more than one key (with index)
};

// Keys a batch added to a section since the bytes were last indexed: they follow the
// section's key line anchor (the last key when the first of them was added), in order.
struct Added {
  std::string name, value;  // CP932, the value as stored
};
struct Group {
  size_t anchor = 0;
  std::vector<Added> keys;
  std::unordered_map<std::string, size_t> index;  // upper-cased name -> position in keys
};

// A batch's edits of the indexed bytes, kept aside so that a write costs no rewrite
// and no new index of the whole file: replaced and removed key lines, and added keys.
// The bytes they stand for are made at once when the file is written (or when an edit
// of another kind comes: a new or removed section, a removal among repeated keys).
struct Overlay {
  std::unordered_map<size_t, std::string> replaced;  // key line -> new value as stored
  std::unordered_set<size_t> removed;                // key lines
  std::unordered_map<size_t, Group> groups;          // section -> keys added to it
  bool Empty() const { return replaced.empty() && removed.empty() && groups.empty(); }
};

struct Doc {
  std::string bytes;
  std::vector<Line> lines;
  std::vector<Section> sections;
  std::unordered_map<std::string, size_t> sectionIndex;  // upper-cased name -> first section
  Overlay edits;

  std::string_view Text(size_t b, size_t e) const { return std::string_view(bytes).substr(b, e - b); }
  std::string_view Name(const Line& l) const { return Text(l.nameBegin, l.nameEnd); }
  std::string_view Value(const Line& l) const { return Text(l.valueBegin, l.valueEnd); }
};

void Classify(std::string_view all, Line& ln) {
  size_t b = ln.start, e = ln.contentEnd;
  while (b < e && IsBlank(all[b])) ++b;
  while (e > b && IsBlank(all[e - 1])) --e;
  if (b == e) {
    ln.kind = Line::kBlank;
  } else if (all[b] == ';') {
    ln.kind = Line::kComment;
  } else if (all[b] == '[') {
    size_t close = FindClose(all.substr(0, ln.contentEnd), b + 1);
    if (close == npos) return;  // "[" without "]": a line the reader skips
    std::string_view name = Trim(all.substr(b + 1, close - b - 1));
    ln.kind = Line::kSection;
    ln.nameBegin = static_cast<size_t>(name.data() - all.data());
    ln.nameEnd = ln.nameBegin + name.size();
  } else {
    // "=" (0x3D) is never a second byte, so a plain search is safe.
    const void* eq = std::memchr(all.data() + b, '=', e - b);
    if (!eq) return;
    size_t at = static_cast<size_t>(static_cast<const char*>(eq) - all.data());
    std::string_view name = Trim(all.substr(b, at - b));
    if (name.empty()) return;
    std::string_view value = Trim(all.substr(at + 1, e - at - 1));
    ln.kind = Line::kKey;
    ln.nameBegin = static_cast<size_t>(name.data() - all.data());
    ln.nameEnd = ln.nameBegin + name.size();
    ln.valueBegin = static_cast<size_t>(value.data() - all.data());
    ln.valueEnd = ln.valueBegin + value.size();
  }
}

// Indexes the lines of d.bytes from byte pos on (the start of a line), after the lines
// indexed already.
void IndexFrom(Doc& d, size_t pos) {
  const size_t first = d.lines.size();
  const std::string_view all(d.bytes);
  for (; pos < all.size();) {
    Line ln;
    ln.start = pos;
    size_t nl = all.find('\n', pos);
    if (nl == npos) {
      ln.contentEnd = ln.end = all.size();
    } else {
      ln.end = nl + 1;
      ln.contentEnd = (nl > pos && all[nl - 1] == '\r') ? nl - 1 : nl;
    }
    Classify(all, ln);
    d.lines.push_back(ln);
    pos = ln.end;
  }
  if (!d.sections.empty()) d.sections.back().end = d.lines.size();
  for (size_t i = first; i < d.lines.size(); ++i) {
    const Line& ln = d.lines[i];
    if (ln.kind == Line::kSection) {
      if (!d.sections.empty()) d.sections.back().end = i;
      Section s;
      s.header = i;
      s.end = d.lines.size();
      d.sections.push_back(std::move(s));
      d.sectionIndex.emplace(cp932::ToUpper(d.Name(ln)), d.sections.size() - 1);  // first one wins
    } else if (ln.kind == Line::kKey && !d.sections.empty()) {
      d.sections.back().keys.push_back(i);
    }
  }
}

// Indexes d.bytes anew (in the memory of the previous index).
void Parse(Doc& d) {
  d.edits = Overlay{};
  d.lines.clear();
  d.sections.clear();
  d.sectionIndex.clear();
  IndexFrom(d, 0);
}

Section* FindSection(Doc& d, std::string_view name) {
  auto it = d.sectionIndex.find(cp932::ToUpper(name));
  return it == d.sectionIndex.end() ? nullptr : &d.sections[it->second];
}

// The line of the section's first key of that name, or nullptr.
const Line* FindKey(Doc& d, Section& s, std::string_view name) {
  if (!s.indexed && !s.searched) {  // a single lookup in a file just read: a scan costs less than an index
    s.searched = true;
    for (size_t k : s.keys)
      if (cp932::EqualNoCase(d.Name(d.lines[k]), name)) return &d.lines[k];
    return nullptr;
  }
  if (!s.indexed) {
    s.index.reserve(s.keys.size());
    for (size_t k : s.keys) {
      std::string upper = cp932::ToUpper(d.Name(d.lines[k]));
      if (!s.index.emplace(upper, k).second) s.repeated.insert(std::move(upper));  // first one wins
    }
    s.indexed = true;
  }
  auto it = s.index.find(cp932::ToUpper(name));
  return it == s.index.end() ? nullptr : &d.lines[it->second];
}

// ---- the edits of a batch, kept aside ----

bool Removed(const Doc& d, size_t line) { return d.edits.removed.count(line) != 0; }

size_t LineOf(const Doc& d, const Line* l) { return static_cast<size_t>(l - d.lines.data()); }

// The value of the section's first key of that name, with the batch's edits.
std::optional<std::string_view> FindValue(Doc& d, Section& s, std::string_view name) {
  const Line* k = FindKey(d, s, name);
  if (d.edits.Empty()) return k ? std::optional<std::string_view>(d.Value(*k)) : std::nullopt;
  if (k && !Removed(d, LineOf(d, k))) {  // a removed key has no second of its name (see Apply)
    auto r = d.edits.replaced.find(LineOf(d, k));
    return r != d.edits.replaced.end() ? std::string_view(r->second) : d.Value(*k);
  }
  auto g = d.edits.groups.find(static_cast<size_t>(&s - d.sections.data()));
  if (g == d.edits.groups.end()) return std::nullopt;
  auto a = g->second.index.find(cp932::ToUpper(name));
  if (a == g->second.index.end()) return std::nullopt;
  return std::string_view(g->second.keys[a->second].value);
}

// The file's bytes with the batch's edits, as the same edits made one by one give them.
std::string Materialize(const Doc& d) {
  if (d.edits.Empty()) return d.bytes;
  std::unordered_map<size_t, const Group*> at;
  for (const auto& [section, g] : d.edits.groups)
    if (!g.keys.empty()) at[g.anchor] = &g;
  std::string out;
  out.reserve(d.bytes.size() + d.bytes.size() / 8);
  for (size_t i = 0; i < d.lines.size(); ++i) {
    const Line& l = d.lines[i];
    const bool removed = Removed(d, i);
    if (!removed) {
      auto r = d.edits.replaced.find(i);
      if (r != d.edits.replaced.end()) {
        out.append(d.Name(l)).append("=").append(r->second).append(d.Text(l.contentEnd, l.end));
      } else {
        out.append(d.Text(l.start, l.end));
      }
    }
    auto g = at.find(i);
    if (g == at.end()) continue;
    if (!removed && !l.HasBreak()) out += "\r\n";
    for (const Added& a : g->second->keys) out.append(a.name).append("=").append(a.value).append("\r\n");
  }
  return out;
}

// Makes the bytes of the batch's edits and indexes them.
void Flatten(Doc& d) {
  if (d.edits.Empty()) return;
  d.bytes = Materialize(d);
  Parse(d);
}


// ---- the cache ----

// A write recorded by a batch, in CP932: replayed onto the file as it is on disk when
// the batch writes it. hasKey false removes the section, hasValue false the key.
struct Change {
  std::string section, key, value;
  bool hasKey = false, hasValue = false;
};

using Clock = std::chrono::steady_clock;

// The edits of a batch not yet on disk, for one file.
struct Pending {
  std::string target;          // the file the edits go to (a symbolic link followed)
  std::vector<Change> changes;
  Clock::time_point oldest;    // when the first of them was made
  Clock::time_point retry;     // after a failed replace: not before this
  bool flushing = false;       // a thread is writing the first `inFlight` of them
  size_t inFlight = 0;
};

// A cached file. Without pending edits doc holds the file's bytes; with them it holds
// the file with the edits applied, and disk the bytes it was made from.
struct Entry {
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = 0;
  timespec mtime{};
  bool racy = false;    // stamp too young to prove the bytes unchanged
  bool absent = false;  // the file is not there (only while edits for it are pending)
  bool edited = false;  // doc holds pending edits; disk holds the file's own bytes
  std::string disk;
  Doc doc;
};

std::mutex gMutex;
std::unordered_map<std::string, Entry> gCache;
std::map<std::string, Pending> gPending;  // by the path the writes name

constexpr auto kBatchDelay = std::chrono::milliseconds(250);
constexpr size_t kBatchEdits = 256;

// The open batches of the process (nested scopes count one each).
struct BatchState {
  int depth = 0;
  unsigned failures = 0;   // replaces that failed while a batch was open
  bool reported = false;   // a failure of the outermost batch has been reported
  bool unreported = false; // a failure has happened that nobody reported yet
  unsigned generation = 0;  // the writer of an earlier outermost batch ends when it changes
  bool flusherRunning = false;
  pthread_t flusher{};
  std::condition_variable wake;     // the writer: an edit came, or the batch ended
  std::condition_variable flushed;  // a file's flush has ended
} gBatch;

bool SameStamp(const struct stat& st, const Entry& e) {
  return !e.absent && st.st_dev == e.dev && st.st_ino == e.ino && st.st_size == e.size &&
         st.st_mtim.tv_sec == e.mtime.tv_sec && st.st_mtim.tv_nsec == e.mtime.tv_nsec;
}

Nanos NanosOf(const timespec& t) { return static_cast<Nanos>(t.tv_sec) * 1'000'000'000LL + t.tv_nsec; }

Nanos RealNow() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return NanosOf(now);
}

// The tick of the coarse clock that file systems take their time stamps from.
Nanos StampTick() {
  static const Nanos tick = [] {
    timespec r{};
    return clock_getres(CLOCK_REALTIME_COARSE, &r) == 0 && r.tv_sec == 0 && r.tv_nsec > 0 ? Nanos{r.tv_nsec}
                                                                                            : 10'000'000LL;
  }();
  return tick;
}

// How long after its stamp a file can still change without getting another. A change
// is stamped from the coarse clock, at most one tick behind the real time, cut to the
// file system's granularity: a stamp without nanoseconds comes from one that keeps
// whole seconds (two of them cover FAT), one in whole milliseconds from one that keeps
// hundredths or so. Two ticks leave a margin.
Nanos RacyWindow(const timespec& mtime) {
  if (mtime.tv_nsec == 0) return 2'000'000'000LL;
  Nanos window = 2 * StampTick();
  if (mtime.tv_nsec % 1'000'000 == 0) window += 20'000'000LL;
  return window;
}

// True when a file whose bytes were read at readAt (taken before the read) may have
// changed since without a new stamp (also a stamp in the future).
bool Recent(const timespec& mtime, Nanos readAt) { return readAt < NanosOf(mtime) + RacyWindow(mtime); }

// The stamp given to a file this program writes whole (before it takes its place): the
// moment now less the window, so that whoever changes it afterwards gives it another
// stamp, and its bytes need no second look while it is young.
timespec SettledStamp(Nanos now) {
  const Nanos at = now - 2 * StampTick() - 1;
  return timespec{static_cast<time_t>(at / 1'000'000'000LL), static_cast<long>(at % 1'000'000'000LL)};
}

// Reads a whole regular file. st receives its status as of the read, readAt (when
// given) the moment before it.
bool ReadAll(const std::string& path, std::string& bytes, struct stat& st, Nanos* readAt = nullptr) {
  if (readAt) *readAt = RealNow();
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  bytes.clear();
  if (ok) bytes.reserve(static_cast<size_t>(st.st_size));
  char buf[65536];
  while (ok) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    bytes.append(buf, static_cast<size_t>(n));
  }
  close(fd);
  return ok;
}

bool Edit(Doc& d, const std::string& sec, const std::string* key, const std::string* value, std::string& out);

// Applies one edit by rewriting the bytes. False when it changes nothing.
bool EditBytes(Doc& d, const Change& c) {
  Flatten(d);
  std::string bytes;
  if (!Edit(d, c.section, c.hasKey ? &c.key : nullptr, c.hasKey && c.hasValue ? &c.value : nullptr, bytes))
    return false;
  d.bytes.swap(bytes);
  Parse(d);
  return true;
}

// Applies a new section with its first key as Edit writes it, at the end of the file,
// without indexing the file anew: the lines before it keep their places, so the edits
// kept aside hold as they are. Where those edits change the last line (which decides
// the line breaks before the section), the bytes are rewritten instead.
bool AppendSection(Doc& d, const Change& c) {
  if (!d.lines.empty()) {
    const size_t last = d.lines.size() - 1;
    bool lastChanged = Removed(d, last);
    for (const auto& [section, g] : d.edits.groups) lastChanged = lastChanged || (g.anchor == last && !g.keys.empty());
    if (lastChanged) return EditBytes(d, c);
  }
  size_t from = d.bytes.size();
  std::string text;
  if (!d.lines.empty()) {
    Line& last = d.lines.back();
    if (!last.HasBreak()) {  // the last line gets its break
      text += "\r\n";
      last.end += 2;
      from += 2;
    }
    if (last.kind != Line::kBlank) text += "\r\n";
  }
  text += "[" + c.section + "]\r\n" + c.key + "=" + c.value + "\r\n";
  d.bytes += text;
  IndexFrom(d, from);
  return true;
}

// Applies one edit of a batch, kept aside where it is a change of a key in a section
// that is there or a new section at the end; otherwise by rewriting the bytes. The
// result is the one Edit gives. False when it changes nothing.
bool Apply(Doc& d, const Change& c) {
  Section* s = c.hasKey ? FindSection(d, c.section) : nullptr;
  if (!s && c.hasKey && c.hasValue) return AppendSection(d, c);
  if (!s) return c.hasKey && !c.hasValue ? false : EditBytes(d, c);
  FindKey(d, *s, c.key);
  const Line* k = FindKey(d, *s, c.key);  // the second lookup builds the index (and the repeated names)
  const std::string upper = cp932::ToUpper(c.key);
  Overlay& ov = d.edits;
  if (k && !Removed(d, LineOf(d, k))) {
    const size_t line = LineOf(d, k);
    if (!c.hasValue) {
      if (s->repeated.count(upper)) return EditBytes(d, c);  // the next key of the name would show
      ov.replaced.erase(line);
      ov.removed.insert(line);
      return true;
    }
    auto r = ov.replaced.find(line);
    if (r != ov.replaced.end() ? r->second == c.value
                               : d.Text(k->start, k->contentEnd) == std::string(d.Name(*k)) + "=" + c.value)
      return false;
    ov.replaced[line] = c.value;
    return true;
  }
  const size_t section = static_cast<size_t>(s - d.sections.data());
  Group& g = ov.groups[section];
  auto a = g.index.find(upper);
  if (a != g.index.end()) {
    if (c.hasValue) {
      if (g.keys[a->second].value == c.value) return false;
      g.keys[a->second].value = c.value;
      return true;
    }
    g.keys.erase(g.keys.begin() + static_cast<std::ptrdiff_t>(a->second));
    g.index.clear();
    for (size_t i = 0; i < g.keys.size(); ++i) g.index.emplace(cp932::ToUpper(g.keys[i].name), i);
    return true;
  }
  if (!c.hasValue) return false;
  if (g.keys.empty()) {  // new keys follow the section's last key, or its header
    g.anchor = s->header;
    for (auto it = s->keys.rbegin(); it != s->keys.rend(); ++it)
      if (!Removed(d, *it)) {
        g.anchor = *it;
        break;
      }
  }
  g.index.emplace(upper, g.keys.size());
  g.keys.push_back(Added{c.key, c.value});
  return true;
}

// Applies recorded edits to a parsed file.
void Replay(Doc& d, const std::vector<Change>& changes) {
  for (const Change& c : changes) Apply(d, c);
}

const Pending* PendingFor(const std::string& path) {
  auto it = gPending.find(path);
  return it == gPending.end() || it->second.changes.empty() ? nullptr : &it->second;
}

Entry& Slot(const std::string& key) {
  if (gCache.size() >= kMaxCachedFiles && !gCache.count(key)) gCache.clear();  // pending edits stay in gPending
  return gCache[key];
}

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

// What a caller already knows of a file: its status, or nullptr when it is not there.
struct Known {
  const struct stat* st;
};

// The parsed file, read again when it changed since it was cached, with the pending
// edits of a batch applied. nullptr when it cannot be read (or is not there and no
// edit for it is pending); *missing then tells whether it does not exist at all.
// known, when given, is the file's status taken a moment ago (a symbolic link's own
// status is no use for the check: the file is looked at then). trustStamp takes an
// unchanged stamp as proof even while it is young: for a batch's writes, which are
// replayed onto the bytes on disk when the file is written, so they need no check of
// the bytes (reads still make it).
Doc* Load(const std::string& path, bool* missing = nullptr, const Known* known = nullptr, bool trustStamp = false) {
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

// ---- reading ----

// A section or key name given by the caller, in CP932 with blanks trimmed.
bool ToName(const char* utf8, std::string& out) {
  if (!cp932::FromUtf8(utf8, out)) return false;
  std::string_view t = Trim(out);
  out = std::string(t);
  return true;
}

// A value as the platform reads it: blanks trimmed, then one pair of matching quotes
// (single or double) that encloses the whole value taken off. A quote can never be
// the second byte of a double-byte character (those are 0x40 and above).
std::string_view ReadBack(std::string_view value) {
  value = Trim(value);
  if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0])
    value = value.substr(1, value.size() - 2);
  return value;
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

// The section's keys (with the batch's edits); -1 when it has none.
int CopyKeyList(const Doc& d, const Section& s, int size, std::string& out) {
  NameList list;
  bool any = false;
  auto g = d.edits.groups.find(static_cast<size_t>(&s - d.sections.data()));
  const Group* added = g != d.edits.groups.end() && !g->second.keys.empty() ? &g->second : nullptr;
  auto addedAfter = [&](size_t line) {
    if (!added || added->anchor != line) return;
    for (const Added& a : added->keys) list.Add(a.name);
    any = true;
  };
  addedAfter(s.header);
  for (size_t k : s.keys) {
    if (!Removed(d, k)) {
      list.Add(d.Name(d.lines[k]));
      any = true;
    }
    addedAfter(k);
  }
  return any ? list.CopyTo(size, out) : -1;
}

// The section names in file order (a name that heads two sections is listed twice).
int CopySectionList(const Doc& d, int size, std::string& out) {
  NameList list;
  for (const Section& s : d.sections) list.Add(d.Name(d.lines[s.header]));
  return list.CopyTo(size, out);
}

// ---- writing ----

bool HasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != npos; }

// A name that reads back as the same section from a header line.
bool ValidSection(std::string_view s) { return !HasLineBreak(s) && FindClose(s, 0) == npos; }

// A name that reads back as the same key from a "key=value" line.
bool ValidKey(std::string_view k) {
  return !k.empty() && k[0] != ';' && k[0] != '[' && k.find('=') == npos && !HasLineBreak(k);
}

// The text stored for a value: the value itself when it reads back unchanged,
// otherwise the value inside one more pair of double quotes (which ReadBack takes off
// again, here and on the platform).
std::string Stored(std::string value) {
  if (ReadBack(value) == value) return value;
  return "\"" + value + "\"";
}

// The file's new bytes for a write; false when the write changes nothing.
bool Edit(Doc& d, const std::string& sec, const std::string* key, const std::string* value, std::string& out) {
  const std::string& b = d.bytes;
  Section* s = FindSection(d, sec);
  auto splice = [&](size_t from, size_t to, std::string_view text) {
    out.reserve(b.size() + text.size());
    out.assign(b, 0, from);
    out.append(text);
    out.append(b, to, npos);
  };
  if (!key) {  // remove the section: its header and every line up to the next header
    if (!s) return false;
    size_t from = d.lines[s->header].start;
    size_t to = s->end < d.lines.size() ? d.lines[s->end].start : b.size();
    splice(from, to, {});
    return true;
  }
  const Line* k = s ? FindKey(d, *s, *key) : nullptr;
  if (!value) {  // remove the key's line
    if (!k) return false;
    splice(k->start, k->end, {});
    return true;
  }
  if (k) {  // replace the line's text, keep the key's own spelling and the line break
    std::string line = std::string(d.Name(*k)) + "=" + *value;
    if (d.Text(k->start, k->contentEnd) == line) return false;
    splice(k->start, k->contentEnd, line);
    return true;
  }
  std::string line = *key + "=" + *value;
  if (s) {  // new key after the section's last key (or its header)
    const Line& after = d.lines[s->keys.empty() ? s->header : s->keys.back()];
    std::string text = after.HasBreak() ? "" : "\r\n";
    text += line + "\r\n";
    splice(after.end, after.end, text);
    return true;
  }
  // New section at the end of the file, after a blank line.
  std::string text;
  if (!d.lines.empty()) {
    const Line& last = d.lines.back();
    if (!last.HasBreak()) text += "\r\n";
    if (last.kind != Line::kBlank) text += "\r\n";
  }
  text += "[" + sec + "]\r\n" + line + "\r\n";
  splice(b.size(), b.size(), text);
  return true;
}

std::string DirOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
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

// Replaces target by bytes through a temporary file in the same directory (a new file is
// made with the umask's permissions, a replacement keeps the old one's metadata), with a
// settled stamp. written receives the new file's status, writtenAt the moment its stamp
// was taken from; renaming (when given) is called right before and right after the
// rename (see tempfile::Replace). On failure the old file is untouched and no temporary
// file remains.
bool ReplaceFile(const std::string& target, std::string_view bytes, struct stat& written, Nanos& writtenAt,
                 const std::function<void(tempfile::Rename)>& renaming = {}) {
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

// An exclusive lock on a directory for one read-edit-replace of a file in it, shared
// with every process of the program (a lock on an open directory, released when it
// is closed or the process ends). Without a lock (the directory cannot be opened) the
// replace goes ahead as before.
class DirLock {
 public:
  explicit DirLock(const std::string& file) {
    fd_ = open(DirOf(file).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ >= 0)
      while (flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
      }
  }
  ~DirLock() {
    if (fd_ >= 0) close(fd_);
  }
  DirLock(const DirLock&) = delete;
  DirLock& operator=(const DirLock&) = delete;

 private:
  int fd_ = -1;
};

// Writes the pending edits of one file: under the directory's lock the file is read
// as it is now, the edits are replayed onto it and the result replaces it. The disk
// work runs with the cache's lock released (lock holds it on entry and on return), so
// that reads and writes go on meanwhile; edits made in that time stay pending for the
// next write of the file. One thread writes a file at a time: another waits for it. On
// success the edits written are done with; on failure the file is left as it was and
// they stay pending (final: every edit of the file is dropped, and the cache forgets
// it). fromCache: where the disk still has the bytes the cached file was made from, the
// cached file is written as it is, made while the lock is held (for the end of a batch,
// which nobody waits for; the writer thread replays the edits instead).
bool FlushFile(std::unique_lock<std::mutex>& lock, const std::string& path, bool final, bool fromCache = false) {
  auto it = gPending.find(path);
  for (; it != gPending.end() && it->second.flushing; it = gPending.find(path)) gBatch.flushed.wait(lock);
  if (it == gPending.end()) return true;
  Pending& p = it->second;  // nobody removes it while it is flushing
  p.flushing = true;
  p.inFlight = p.changes.size();
  const Clock::time_point started = Clock::now();
  const std::string lockTarget = p.target;
  const std::vector<Change> changes = p.changes;
  Entry known;  // what the cached file was made from, and the file with the edits
  std::string cachedBytes;
  bool haveCached = false;
  if (auto c = gCache.find(path); fromCache && c != gCache.end() && c->second.edited) {
    const Entry& e = c->second;
    known.dev = e.dev;
    known.ino = e.ino;
    known.size = e.size;
    known.mtime = e.mtime;
    known.absent = e.absent;
    known.disk = e.disk;
    cachedBytes = Materialize(e.doc);
    haveCached = true;
  }
  lock.unlock();

  bool ok = false, unchanged = false, readable = false, done = false;
  std::string bytes, out;
  struct stat st{}, written{};
  Nanos readAt = 0, writtenAt = 0;
  // The edits written are done with, and the cache learns what the disk has now, in one
  // step with the rename (so that no read meanwhile has to read the new file again).
  // Called with the cache's lock held.
  auto finish = [&] {
    done = true;
    auto it = gPending.find(path);
    Pending& q = it->second;
    q.flushing = false;
    if (ok) {
      q.changes.erase(q.changes.begin(), q.changes.begin() + static_cast<std::ptrdiff_t>(q.inFlight));
      q.inFlight = 0;
      q.oldest = started;  // no edit left is older
      const bool more = !q.changes.empty();
      if (!more) gPending.erase(it);
      // The cached file is the bytes it was made from with every pending edit: where
      // those are the bytes the edits were replayed onto, it already is what the disk
      // has now with the edits made since, and only learns the new file's status.
      auto c = gCache.find(path);
      if (c != gCache.end() && c->second.edited && (readable ? SameStamp(st, c->second) : c->second.absent) &&
          c->second.disk == bytes) {
        Entry& e = c->second;
        const struct stat& now = unchanged ? st : written;
        e.dev = now.st_dev;
        e.ino = now.st_ino;
        e.size = now.st_size;
        e.mtime = now.st_mtim;
        e.racy = Recent(now.st_mtim, unchanged ? readAt : writtenAt);
        e.absent = false;
        e.edited = more;
        e.disk = more ? std::move(out) : std::string();
      } else if (unchanged) {
        Store(path, std::move(out), &st, readAt);
      } else {
        Store(path, std::move(out), &written, writtenAt);
      }
    } else {
      q.inFlight = 0;
      if (final) {
        gPending.erase(it);
        gCache.erase(path);
      } else {
        q.retry = Clock::now() + kBatchDelay;
      }
    }
    gBatch.flushed.notify_all();
  };
  {
    DirLock dirLock(lockTarget);
    std::string target;
    readable = ReadAll(path, bytes, st, &readAt);
    bool missing = !readable && errno == ENOENT && access(path.c_str(), F_OK) != 0;
    if (WritableTarget(path, target) && (readable || missing)) {  // never overwrite what we cannot keep
      if (missing) bytes.clear();
      if (haveCached && known.disk == bytes && (readable ? SameStamp(st, known) : known.absent)) {
        out = std::move(cachedBytes);
      } else {
        Doc d;
        d.bytes = bytes;
        Parse(d);
        Replay(d, changes);
        out = Materialize(d);
      }
      if (out == bytes && readable) {
        ok = unchanged = true;
      } else {
        ok = ReplaceFile(target, out, written, writtenAt, [&](tempfile::Rename step) {
          if (step == tempfile::Rename::kBefore) {
            lock.lock();
            return;
          }
          if (step == tempfile::Rename::kDone) {
            ok = true;
            finish();
          }
          lock.unlock();  // the rename is flushed without the cache's lock
        });
      }
    }
  }
  lock.lock();
  if (!done) finish();
  return ok;
}

// Notes a failed replace of batched edits.
void NoteFailure() {
  ++gBatch.failures;
  if (!gBatch.reported) gBatch.unreported = true;
}

// Takes an unreported failure for reporting: true once per outermost batch.
bool TakeFailure() {
  if (!gBatch.unreported) return false;
  gBatch.unreported = false;
  gBatch.reported = true;
  return true;
}

// When the pending edits of a file are due: 250 ms after the oldest, or at once when
// 256 are pending; after a failed replace not before its retry time.
Clock::time_point DueAt(const Pending& p, Clock::time_point now) {
  return std::max(p.changes.size() >= kBatchEdits ? now : p.oldest + kBatchDelay, p.retry);
}

// Writes the pending edits that are due (see FlushFile for the lock). The time of the
// next one due, or max when none.
Clock::time_point FlushDue(std::unique_lock<std::mutex>& lock) {
  std::vector<std::string> due;
  Clock::time_point now = Clock::now();
  for (const auto& [path, p] : gPending)
    if (!p.flushing && DueAt(p, now) <= now) due.push_back(path);
  for (const std::string& path : due)
    if (!FlushFile(lock, path, false)) NoteFailure();
  now = Clock::now();
  Clock::time_point next = Clock::time_point::max();
  for (const auto& [path, p] : gPending)
    if (!p.flushing) next = std::min(next, DueAt(p, now));
  return next;
}

// The batch's background writer: writes the edits as they become due, so that the
// program neither waits for the disk nor loses more than the last 250 ms of edits in a
// crash.
void* Flusher(void* arg) {
  const auto generation = static_cast<unsigned>(reinterpret_cast<uintptr_t>(arg));
  std::unique_lock<std::mutex> lock(gMutex);
  while (gBatch.generation == generation) {
    Clock::time_point next = FlushDue(lock);
    if (gBatch.generation != generation) break;  // the batch ended while a file was written
    if (next == Clock::time_point::max()) gBatch.wake.wait(lock);
    else gBatch.wake.wait_until(lock, next);
  }
  return nullptr;
}

// A fork while the writer holds the lock would leave the child a lock nobody
// releases: every fork waits for the lock. The child has no writer thread, and no
// thread of its own is writing a file.
void RegisterForkHandlers() {
  static std::once_flag once;
  std::call_once(once, [] {
    pthread_atfork([] { gMutex.lock(); }, [] { gMutex.unlock(); },
                   [] {
                     for (auto& [path, p] : gPending) {
                       p.flushing = false;
                       p.inFlight = 0;
                     }
                     gMutex.unlock();
                     gBatch.flusherRunning = false;
                   });
  });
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
    if (d && !d->sections.empty()) return CopySectionList(*d, size, out);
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

// A failure of a write inside a batch: reported (0) once per batch, later ones not.
int BatchFailure() {
  NoteFailure();
  return TakeFailure() ? 0 : 1;
}

}  // namespace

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
  }
  const bool batch = gBatch.depth > 0;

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
    if (p.changes.empty()) p.oldest = Clock::now();
    p.target = target;
    p.changes.push_back(std::move(change));
    if (!gBatch.flusherRunning) {
      FlushDue(lock);
    } else if (p.changes.size() == 1 || p.changes.size() == kBatchEdits) {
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
  gPending.erase(hostFile);  // the whole file is given: earlier edits are superseded
  struct stat written;
  Nanos writtenAt = 0;
  if (!ReplaceFile(target, bytes, written, writtenAt)) {
    gCache.erase(hostFile);
    return false;
  }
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

// ---- write batches ----

WriteBatch::WriteBatch() {
  RegisterForkHandlers();
  std::lock_guard<std::mutex> lock(gMutex);
  failuresAtStart_ = gBatch.failures;
  if (gBatch.depth++ == 0) {
    gBatch.reported = false;
    gBatch.unreported = false;
    void* generation = reinterpret_cast<void*>(static_cast<uintptr_t>(gBatch.generation));
    gBatch.flusherRunning = pthread_create(&gBatch.flusher, nullptr, Flusher, generation) == 0;
  }
}

WriteBatch::~WriteBatch() { End(); }

bool WriteBatch::End() {
  if (!open_) return true;
  open_ = false;
  pthread_t flusher{};
  bool join = false;
  bool reportNow = false;
  {
    std::unique_lock<std::mutex> lock(gMutex);
    const bool outermost = gBatch.depth == 1;
    // Other threads may write while a file is being written: the outermost batch ends
    // only when nothing is pending (a final flush that fails drops its edits).
    do {
      std::vector<std::string> paths;
      for (const auto& entry : gPending) paths.push_back(entry.first);
      for (const std::string& path : paths)
        if (!FlushFile(lock, path, outermost, true)) NoteFailure();
    } while (outermost && !gPending.empty());
    reportNow = TakeFailure();
    failed_ = gBatch.failures != failuresAtStart_;
    if (--gBatch.depth == 0) {
      ++gBatch.generation;
      join = gBatch.flusherRunning;
      flusher = gBatch.flusher;
      gBatch.flusherRunning = false;
      gBatch.reported = false;
      gBatch.unreported = false;
    }
  }
  if (join) {
    gBatch.wake.notify_all();
    pthread_join(flusher, nullptr);
  }
  return !reportNow;
}

bool WriteBatch::Failed() const {
  if (!open_) return failed_;
  std::lock_guard<std::mutex> lock(gMutex);
  return gBatch.failures != failuresAtStart_;
}

}  // namespace profile
