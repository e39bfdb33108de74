// Profile files on host paths: parsing, the cache, reading and byte-level editing.
//
// A file is kept as its bytes plus an index of its lines. A write splices the new
// text into the bytes (only the line it must change), writes the result to a
// temporary file beside the old one and renames it over, so that the old file stays
// whole until the new one is complete. Parsed files are cached and checked on every
// call against the file's device, inode, size and modification time (nanoseconds);
// a file whose time stamp is younger than the clock's resolution could be rewritten
// without a visible change of the stamp, so until it has aged its bytes are compared
// as well.
#include "platform/profile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/cp932.h"

namespace profile {
namespace {

constexpr size_t npos = std::string_view::npos;

// A file modified less than this long before it was read may change again without a
// new time stamp. File systems with fine time stamps take them from the kernel's
// coarse clock, which ticks every few milliseconds; a stamp without nanoseconds comes
// from a file system that keeps whole seconds (two of them cover FAT).
constexpr long long kRacyNanosFine = 50'000'000LL;
constexpr long long kRacyNanosCoarse = 2'000'000'000LL;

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
};

struct Doc {
  std::string bytes;
  std::vector<Line> lines;
  std::vector<Section> sections;
  std::unordered_map<std::string, size_t> sectionIndex;  // upper-cased name -> first section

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

// Indexes d.bytes anew (in the memory of the previous index).
void Parse(Doc& d) {
  d.lines.clear();
  d.sections.clear();
  d.sectionIndex.clear();
  const std::string_view all(d.bytes);
  for (size_t pos = 0; pos < all.size();) {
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
  for (size_t i = 0; i < d.lines.size(); ++i) {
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
    for (size_t k : s.keys) s.index.emplace(cp932::ToUpper(d.Name(d.lines[k])), k);  // first one wins
    s.indexed = true;
  }
  auto it = s.index.find(cp932::ToUpper(name));
  return it == s.index.end() ? nullptr : &d.lines[it->second];
}

// ---- the cache ----

struct Entry {
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = 0;
  timespec mtime{};
  bool racy = false;  // stamp too young to prove the bytes unchanged
  Doc doc;
};

std::mutex gMutex;
std::unordered_map<std::string, Entry> gCache;

bool SameStamp(const struct stat& st, const Entry& e) {
  return st.st_dev == e.dev && st.st_ino == e.ino && st.st_size == e.size && st.st_mtim.tv_sec == e.mtime.tv_sec &&
         st.st_mtim.tv_nsec == e.mtime.tv_nsec;
}

bool Recent(const timespec& mtime) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  long long age = (static_cast<long long>(now.tv_sec) - mtime.tv_sec) * 1'000'000'000LL + (now.tv_nsec - mtime.tv_nsec);
  return age < (mtime.tv_nsec != 0 ? kRacyNanosFine : kRacyNanosCoarse);  // also a stamp in the future
}

// Reads a whole regular file. st receives its status as of the read.
bool ReadAll(const std::string& path, std::string& bytes, struct stat& st) {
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

Doc& Store(const std::string& key, std::string bytes, const struct stat& st) {
  if (gCache.size() >= kMaxCachedFiles && !gCache.count(key)) gCache.clear();
  Entry& e = gCache[key];
  e.dev = st.st_dev;
  e.ino = st.st_ino;
  e.size = st.st_size;
  e.mtime = st.st_mtim;
  e.racy = Recent(st.st_mtim);
  e.doc.bytes = std::move(bytes);
  Parse(e.doc);
  return e.doc;
}

// What a caller already knows of a file: its status, or nullptr when it is not there.
struct Known {
  const struct stat* st;
};

// The parsed file, read again when it changed since it was cached. nullptr when it
// cannot be read; *missing then tells whether it does not exist at all. known, when
// given, is the file's status taken a moment ago (a symbolic link's own status is no
// use for the check: the file is looked at then).
Doc* Load(const std::string& path, bool* missing = nullptr, const Known* known = nullptr) {
  if (missing) *missing = false;
  struct stat st;
  if (known && known->st && S_ISLNK(known->st->st_mode)) known = nullptr;
  bool there = known ? known->st != nullptr : !path.empty() && stat(path.c_str(), &st) == 0;
  if (path.empty() || !there) {
    if (missing) *missing = path.empty() || known || errno == ENOENT;
    gCache.erase(path);
    return nullptr;
  }
  if (known) st = *known->st;
  auto it = gCache.find(path);
  if (it != gCache.end() && SameStamp(st, it->second)) {
    if (!it->second.racy) return &it->second.doc;
    std::string bytes;
    struct stat now;
    if (!ReadAll(path, bytes, now)) {
      gCache.erase(it);
      return nullptr;
    }
    if (SameStamp(now, it->second) && bytes == it->second.doc.bytes) {
      it->second.racy = Recent(now.st_mtim);
      return &it->second.doc;
    }
    return &Store(path, std::move(bytes), now);
  }
  std::string bytes;
  if (!ReadAll(path, bytes, st)) {
    gCache.erase(path);
    return nullptr;
  }
  return &Store(path, std::move(bytes), st);
}

// ---- reading ----

// A section or key name given by the caller, in CP932 with blanks trimmed.
bool ToName(const char* utf8, std::string& out) {
  if (!cp932::FromUtf8(utf8, out)) return false;
  std::string_view t = Trim(out);
  out = std::string(t);
  return true;
}

int CopyDefault(const char* def, int size, std::string& out) {
  out = cp932::CutUtf8(def ? def : "", static_cast<size_t>(size - 1));
  return static_cast<int>(cp932::ByteLength(out));
}

int CopyValue(std::string_view value, int size, std::string& out) {
  value = value.substr(0, value.find('\0'));  // the platform's strings end at NUL
  size_t n = cp932::CutLength(value, static_cast<size_t>(size - 1));
  out = cp932::ToUtf8Lossy(value.substr(0, n));
  return static_cast<int>(n);
}

// The key names, each ended by NUL. A list that does not fit (with the final NUL)
// is cut to size - 2 bytes, as the platform does.
int CopyKeyList(const Doc& d, const Section& s, int size, std::string& out) {
  std::string list;
  for (size_t k : s.keys) {
    std::string_view name = d.Name(d.lines[k]);
    list.append(name.substr(0, name.find('\0')));
    list.push_back('\0');
  }
  size_t n = list.size();
  if (n + 1 > static_cast<size_t>(size)) n = cp932::CutLength(list, size >= 2 ? static_cast<size_t>(size - 2) : 0);
  out = cp932::ToUtf8Lossy(std::string_view(list).substr(0, n));
  return static_cast<int>(n);
}

// ---- writing ----

bool HasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != npos; }

// A name that reads back as the same section from a header line.
bool ValidSection(std::string_view s) { return !HasLineBreak(s) && FindClose(s, 0) == npos; }

// A name that reads back as the same key from a "key=value" line.
bool ValidKey(std::string_view k) {
  return !k.empty() && k[0] != ';' && k[0] != '[' && k.find('=') == npos && !HasLineBreak(k);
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
  std::string line = *key + "=" + *value;
  if (k) {  // replace the line's text, keep its line break
    if (d.Text(k->start, k->contentEnd) == line) return false;
    splice(k->start, k->contentEnd, line);
    return true;
  }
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

// The file a write goes to (a symbolic link is followed), when the platform would
// allow writing it: its directory exists and is writable, and the file, if there,
// is a regular file with the owner's write permission (read-only otherwise).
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
  } else if (errno != ENOENT) {
    return false;
  }
  size_t slash = target.rfind('/');
  std::string dir = slash == npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
  return stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & S_IWUSR);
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

// Replaces target by bytes through a temporary file in the same directory. On
// failure the old file is untouched and no temporary file remains.
bool ReplaceFile(const std::string& target, std::string_view bytes, struct stat& written) {
  size_t slash = target.rfind('/');
  std::string dir = slash == npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
  std::string base = slash == npos ? target : target.substr(slash + 1);
  struct stat old;
  bool existed = stat(target.c_str(), &old) == 0;

  static unsigned counter = 0;
  std::string tmp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    char suffix[40];
    snprintf(suffix, sizeof suffix, ".%x%x%lx", static_cast<unsigned>(getpid()), ++counter,
             static_cast<unsigned long>(now.tv_nsec));
    tmp = dir + "/." + base + suffix;
    fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);  // umask applies to a new file
    if (fd < 0 && errno != EEXIST) return false;
  }
  if (fd < 0) return false;
  bool ok = WriteAll(fd, bytes) && (!existed || CopyMetadata(fd, target, old)) && fsync(fd) == 0 &&
            fstat(fd, &written) == 0;
  if (close(fd) != 0) ok = false;
  if (ok && rename(tmp.c_str(), target.c_str()) != 0) ok = false;
  if (!ok) {
    unlink(tmp.c_str());
    return false;
  }
  int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    fsync(dfd);  // make the rename itself durable
    close(dfd);
  }
  return true;
}

// GetHostProfileString, with what the caller knows of the file when it knows something.
int GetString(const char* section, const char* key, const char* def, std::string& out, int size,
              const std::string& hostFile, const Known* known) {
  out.clear();
  if (size <= 0) return 0;
  std::string sec, name;
  if (!section || !ToName(section, sec) || (key && !ToName(key, name))) return CopyDefault(def, size, out);
  std::lock_guard<std::mutex> lock(gMutex);
  Doc* d = Load(hostFile, nullptr, known);
  Section* s = d ? FindSection(*d, sec) : nullptr;
  if (s && key) {
    if (const Line* k = FindKey(*d, *s, name)) return CopyValue(d->Value(*k), size, out);
  } else if (s && !s->keys.empty()) {
    return CopyKeyList(*d, *s, size, out);
  }
  return CopyDefault(def, size, out);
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

int WriteHostProfileString(const char* section, const char* key, const char* value, const std::string& hostFile) {
  std::lock_guard<std::mutex> lock(gMutex);
  if (!section && !key && !value) {  // the platform's request to flush the cache
    gCache.erase(hostFile);
    return 1;
  }
  std::string sec, name, val;
  if (!section || !ToName(section, sec) || !ValidSection(sec)) return 0;
  if (key && (!ToName(key, name) || !ValidKey(name))) return 0;
  if (key && value && (!cp932::FromUtf8(value, val) || HasLineBreak(val))) return 0;

  std::string target;
  if (!WritableTarget(hostFile, target)) return 0;
  bool missing = false;
  Doc* d = Load(hostFile, &missing);
  Doc empty;
  if (!d && !missing) return 0;  // there but unreadable: never overwrite what we cannot keep
  if (!d) d = &empty;

  std::string bytes;
  if (!Edit(*d, sec, key ? &name : nullptr, key && value ? &val : nullptr, bytes)) return 1;
  struct stat written;
  if (!ReplaceFile(target, bytes, written)) {
    gCache.erase(hostFile);
    return 0;
  }
  Store(hostFile, std::move(bytes), written);
  return 1;
}

void ClearCache() {
  std::lock_guard<std::mutex> lock(gMutex);
  gCache.clear();
}

}  // namespace profile
