// The Program Manager service: command parsing, the store, the desktop mirror and the
// conversation's lock.
//
// A group file is CP932 text with CR LF line ends:
//
//   FOLVANE-GROUP 1
//   TITLE<TAB>title
//   ITEM<TAB>name<TAB>command<TAB>directory<TAB>icon path<TAB>x<TAB>y<TAB>icon index<TAB>hot key<TAB>minimise
//
// one ITEM line per item, in order. No field can hold a tab or any other control
// character (the service refuses them), so a title or name with commas, parentheses,
// quotes or Japanese text is kept exactly. Lines starting with ";" and lines the reader
// does not know are skipped, and kept: an item is added by appending its line to the
// file's bytes as they are.
#include "platform/progman.h"

#include <fcntl.h>
#include <pthread.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <map>
#include <mutex>
#include <set>
#include <string_view>
#include <thread>

#include "platform/cp932.h"
#include "platform/dosfs.h"
#include "platform/machine.h"
#include "platform/profile.h"
#include "platform/tempfile.h"

namespace progman {
namespace {

constexpr const char* kIni = "PROGMAN.INI";
constexpr const char* kMagic = "FOLVANE-GROUP 1";
constexpr const char* kLockName = ".progman.lock";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string Trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  return std::string(s.substr(b, e - b));
}

bool EndsWithNoCase(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && cp932::EqualNoCaseUtf8(s.substr(s.size() - suffix.size()), suffix);
}

// Text the store can hold: representable in CP932, no control characters.
bool ValidText(std::string_view s) {
  for (unsigned char c : s)
    if (c < 0x20 || c == 0x7F) return false;
  std::string cp;
  return cp932::FromUtf8(s, cp);
}

// A decimal integer (optional sign); an empty text gives def.
bool ParseInt(std::string_view text, int def, int& out) {
  std::string s = Trim(text);
  if (s.empty()) {
    out = def;
    return true;
  }
  size_t i = (s[0] == '-' || s[0] == '+') ? 1 : 0;
  if (i == s.size()) return false;
  long long v = 0;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    v = v * 10 + (s[i] - '0');
    if (v > INT_MAX) return false;
  }
  out = static_cast<int>(s[0] == '-' ? -v : v);
  return true;
}

bool ValidUtf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return false;
    for (size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += n;
  }
  return true;
}

// ---- files ----

std::string DirOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// Replaces (or creates) a file through a temporary file in the same directory, synced
// before it is renamed over the old one: a reader sees the old file or the new one,
// never a part. A symbolic link is followed; a file without the owner's write
// permission is not replaced. On failure nothing is left behind. durable: the new file
// and the rename reach the disk before the call returns (the store's files; the mirror,
// which is written anew at every change, need not wait for that).
bool ReplaceHostFile(const std::string& path, std::string_view bytes, bool durable = true) {
  std::string target = path;
  struct stat st;
  if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    char* real = realpath(path.c_str(), nullptr);
    if (!real) return false;
    target = real;
    free(real);
  }
  bool existed = stat(target.c_str(), &st) == 0;
  if (existed && (!S_ISREG(st.st_mode) || !(st.st_mode & S_IWUSR))) return false;
  const mode_t mode = existed ? (st.st_mode & 07777) : 0644;
  return tempfile::Replace(target, bytes, 0600, [mode](int fd) { return fchmod(fd, mode) == 0; }, durable);
}

bool MakeDirs(const std::string& path) {
  if (path.empty()) return false;
  for (size_t pos = 1; pos <= path.size(); ++pos) {
    if (pos < path.size() && path[pos] != '/') continue;
    std::string part = path.substr(0, pos);
    if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
  }
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The host directory of the machine's Windows directory, "" when there is none.
std::string WindowsHost() {
  std::string host;
  bool exists = false;
  struct stat st;
  if (dosfs::ToHost(machine::GetWindowsDirectory(), host, exists, st) != 0 || !exists || !S_ISDIR(st.st_mode))
    return "";
  return host;
}

// ---- group files ----

std::vector<std::string> SplitTabs(std::string_view line) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    size_t tab = line.find('\t', start);
    out.emplace_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
    if (tab == std::string_view::npos) break;
    start = tab + 1;
  }
  return out;
}

// The CP932 line of an item (with its CR LF).
std::string ItemLine(const Item& it) {
  std::string line = "ITEM\t" + it.name + "\t" + it.command + "\t" + it.directory + "\t" + it.iconPath + "\t" +
                     std::to_string(it.x) + "\t" + std::to_string(it.y) + "\t" + std::to_string(it.iconIndex) + "\t" +
                     std::to_string(it.hotKey) + "\t" + std::to_string(it.minimise);
  return cp932::FromUtf8Lossy(line) + "\r\n";  // every field was checked to be CP932
}

std::string NewGroupFile(const std::string& title) {
  return std::string(kMagic) + "\r\n" + cp932::FromUtf8Lossy("TITLE\t" + title) + "\r\n";
}

// Reads a group file's bytes; false when it is not a group file or has no readable title.
bool ParseGroup(std::string_view bytes, Group& g) {
  bool first = true, titled = false;
  for (size_t pos = 0; pos < bytes.size();) {
    size_t nl = bytes.find('\n', pos);
    std::string_view line = bytes.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
    pos = nl == std::string_view::npos ? bytes.size() : nl + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (first) {
      if (Trim(line) != kMagic) return false;
      first = false;
      continue;
    }
    std::string text;
    if (line.empty() || line[0] == ';' || !cp932::ToUtf8(line, text)) continue;
    std::vector<std::string> f = SplitTabs(text);
    bool clean = true;
    for (const std::string& s : f)
      for (unsigned char c : s)
        if (c < 0x20 || c == 0x7F) clean = false;
    if (!clean) continue;
    if (f[0] == "TITLE" && f.size() >= 2 && !titled && !Trim(f[1]).empty()) {
      g.title = f[1];
      titled = true;
    } else if (f[0] == "ITEM" && f.size() >= 3 && !f[1].empty() && !f[2].empty()) {
      Item it;
      it.name = f[1];
      it.command = f[2];
      if (f.size() > 3) it.directory = f[3];
      if (f.size() > 4) it.iconPath = f[4];
      int* numbers[] = {&it.x, &it.y, &it.iconIndex, &it.hotKey, &it.minimise};
      for (size_t k = 0; k < 5 && k + 5 < f.size(); ++k)
        if (!ParseInt(f[k + 5], 0, *numbers[k])) *numbers[k] = 0;
      g.items.push_back(std::move(it));
    }
  }
  return !first && titled;
}

// ---- the store ----

struct StoredGroup {
  Group g;
  std::string host;   // host path of the group file
  std::string bytes;  // its bytes as read
};

struct Store {
  std::string winHost;
  std::vector<StoredGroup> groups;
  std::vector<std::string> listedFiles;  // every file PROGMAN.INI names, readable or not
  long maxKey = 0;
};

// The group of a title (letter case does not matter), or nullptr.
template <typename G>
G* FindGroup(std::vector<G>& groups, const std::string& title) {
  for (G& g : groups)
    if (cp932::EqualNoCaseUtf8(g.g.title, title)) return &g;
  return nullptr;
}

std::string DosFileOf(const std::string& file) {
  if (file.find_first_of(":\\") != std::string::npos) return file;
  return machine::GetWindowsDirectory() + "\\" + file;
}

Store LoadStore() {
  Store st;
  st.winHost = WindowsHost();
  if (st.winHost.empty()) return st;
  std::string keys;
  profile::GetPrivateProfileString("Groups", nullptr, "", keys, 1 << 20, kIni);
  std::vector<std::pair<long, std::string>> order;
  for (size_t pos = 0; pos < keys.size();) {
    size_t end = keys.find('\0', pos);
    if (end == std::string::npos) end = keys.size();
    std::string key = keys.substr(pos, end - pos);
    pos = end + 1;
    if (key.size() < 6 || !cp932::EqualNoCaseUtf8(key.substr(0, 5), "Group")) continue;
    std::string digits = key.substr(5);
    if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) continue;
    long number = std::strtol(digits.c_str(), nullptr, 10);
    std::string value;
    profile::GetPrivateProfileString("Groups", key.c_str(), "", value, 1024, kIni);
    value = Trim(value);
    if (value.empty()) continue;
    st.maxKey = std::max(st.maxKey, number);
    order.emplace_back(number, value);
  }
  std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::set<std::string> seenHosts;
  for (const auto& [number, file] : order) {
    st.listedFiles.push_back(file);
    StoredGroup sg;
    if (dosfs::ToHost(DosFileOf(file), sg.host) != 0) continue;
    if (!seenHosts.insert(sg.host).second) continue;  // the same file listed twice
    if (dosfs::ReadFileBytes(DosFileOf(file), sg.bytes) != 0 || !ParseGroup(sg.bytes, sg.g)) continue;
    if (FindGroup(st.groups, sg.g.title)) continue;  // a second group of the same title
    sg.g.file = file;
    st.groups.push_back(std::move(sg));
  }
  return st;
}

// The group file name for a new group: the name asked for when it is a valid 8.3 name
// (a path keeps only its last part) that no group uses and no file in the Windows
// directory has; otherwise the first free PMGnnnnn.GRP.
std::string ChooseFile(const std::string& wanted, const Store& st) {
  auto unused = [&](const std::string& name) {
    for (const std::string& f : st.listedFiles) {
      size_t cut = f.find_last_of(":\\");
      if (cp932::EqualNoCaseUtf8(cut == std::string::npos ? f : f.substr(cut + 1), name)) return false;
    }
    std::string host;
    bool exists = false;
    struct stat s;
    return dosfs::ToHost(machine::GetWindowsDirectory() + "\\" + name, host, exists, s) == 0 && !exists;
  };
  size_t cut = wanted.find_last_of(":\\");
  std::string name = Trim(cut == std::string::npos ? wanted : wanted.substr(cut + 1));
  if (dosfs::IsValid83(name) && name != "." && name != ".." && unused(cp932::ToUpperUtf8(name)))
    return cp932::ToUpperUtf8(name);
  for (int n = 1; n < 100000; ++n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "PMG%05d.GRP", n);
    if (unused(buf)) return buf;
  }
  return "";
}

std::vector<Group> GroupsOf(const Store& st) {
  std::vector<Group> out;
  for (const StoredGroup& sg : st.groups) out.push_back(sg.g);
  return out;
}

// ---- commands ----

struct Field {
  std::string value;  // unquoted: the raw text; quoted: the text inside the quotes
  bool quoted = false;
  size_t begin = 0, end = 0;  // raw extent in the execute string (before the separator)
};

void SkipSpace(const std::string& s, size_t& i) {
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r' || s[i] == '\n')) ++i;
}

// True when the ")" at i closes the argument list: blanks, "]", blanks, then the end
// of the string or the next command's "[". next receives the position after "]".
bool ClosesCommand(const std::string& s, size_t i, size_t& next) {
  size_t k = i + 1;
  while (k < s.size() && s[k] == ' ') ++k;
  if (k >= s.size() || s[k] != ']') return false;
  next = k + 1;
  size_t m = next;
  SkipSpace(s, m);
  return m >= s.size() || s[m] == '[';
}

// Reads the fields of an argument list starting at i (after "("). A field is quoted
// when it starts with a double quote that closes before a separator; any other field
// runs to the next comma or to the ")" that closes the command, whatever it holds.
bool ReadFields(const std::string& s, size_t& i, std::vector<Field>& fields) {
  for (;;) {
    size_t start = i, p = i;
    while (p < s.size() && s[p] == ' ') ++p;
    if (p < s.size() && s[p] == '"') {
      std::string value;
      size_t q = p + 1;
      for (; q < s.size(); ++q) {
        if (s[q] == '"') {
          if (q + 1 < s.size() && s[q + 1] == '"') {
            value += '"';
            ++q;
            continue;
          }
          break;
        }
        value += s[q];
      }
      if (q < s.size()) {
        size_t r = q + 1, next = 0;
        while (r < s.size() && s[r] == ' ') ++r;
        if (r < s.size() && (s[r] == ',' || (s[r] == ')' && ClosesCommand(s, r, next)))) {
          fields.push_back({value, true, start, r});
          if (s[r] == ',') {
            i = r + 1;
            continue;
          }
          i = next;
          return true;
        }
      }
    }
    for (size_t q = start; q < s.size(); ++q) {
      size_t next = 0;
      if (s[q] == ',') {
        fields.push_back({s.substr(start, q - start), false, start, q});
        i = q + 1;
        break;
      }
      if (s[q] == ')' && ClosesCommand(s, q, next)) {
        fields.push_back({s.substr(start, q - start), false, start, q});
        i = next;
        return true;
      }
      if (q + 1 == s.size()) return false;
    }
    if (start >= s.size() || i == start) return false;
  }
}

// The arguments of a command whose fields are all unquoted, where its commas are
// ambiguous. raw(a, b) is the text from field a's start to field b's end.
std::vector<std::string> Resolve(const std::string& name, const std::string& s, const std::vector<Field>& f) {
  auto raw = [&](size_t a, size_t b) { return Trim(std::string_view(s).substr(f[a].begin, f[b].end - f[a].begin)); };
  const size_t n = f.size();
  if (cp932::EqualNoCaseUtf8(name, "CreateGroup") && n > 2) {
    // The split whose file part names the end of the title ("x,y" + "," + "x,y.GRP"),
    // the longest such; without one the file is what follows the last comma.
    for (size_t k = 1; k < n; ++k) {
      std::string left = raw(0, k - 1), right = raw(k, n - 1);
      if (!EndsWithNoCase(right, ".GRP")) continue;
      std::string stem = right.substr(0, right.size() - 4);
      if (!stem.empty() && left.size() >= stem.size() && left.compare(left.size() - stem.size(), stem.size(), stem) == 0)
        return {left, right};
    }
    return {raw(0, n - 2), raw(n - 1, n - 1)};
  }
  if (cp932::EqualNoCaseUtf8(name, "ShowGroup") && n > 2) return {raw(0, n - 2), raw(n - 1, n - 1)};
  if (cp932::EqualNoCaseUtf8(name, "AddItem") && n > 2) return {raw(0, 0), raw(1, n - 1)};
  std::vector<std::string> out;
  for (const Field& x : f) out.push_back(Trim(x.value));
  return out;
}

}  // namespace

bool ParseCommands(const std::string& text, std::vector<Command>& out) {
  out.clear();
  size_t i = 0;
  SkipSpace(text, i);
  if (i >= text.size()) return false;
  while (i < text.size()) {
    if (text[i] != '[') return false;
    ++i;
    while (i < text.size() && text[i] == ' ') ++i;
    size_t nameStart = i;
    while (i < text.size() && ((text[i] >= 'A' && text[i] <= 'Z') || (text[i] >= 'a' && text[i] <= 'z'))) ++i;
    Command c;
    c.name = text.substr(nameStart, i - nameStart);
    if (c.name.empty()) return false;
    while (i < text.size() && text[i] == ' ') ++i;
    if (i < text.size() && text[i] == ']') {  // a command without arguments
      ++i;
    } else {
      if (i >= text.size() || text[i] != '(') return false;
      ++i;
      std::vector<Field> fields;
      if (!ReadFields(text, i, fields)) return false;
      // Program Manager's own split: any quoted argument, for AddItem a quoted command or name.
      bool quoted = cp932::EqualNoCaseUtf8(c.name, "AddItem")
                        ? fields[0].quoted || (fields.size() > 1 && fields[1].quoted)
                        : std::any_of(fields.begin(), fields.end(), [](const Field& f) { return f.quoted; });
      if (quoted) {
        for (const Field& f : fields) c.args.push_back(f.quoted ? f.value : Trim(f.value));
      } else {
        c.args = Resolve(c.name, text, fields);
      }
    }
    out.push_back(std::move(c));
    SkipSpace(text, i);
  }
  return true;
}

namespace {

bool Is(const Command& c, const char* name) { return cp932::EqualNoCaseUtf8(c.name, name); }

// The program file of a command line (its first word) and the rest.
void SplitCommandLine(const std::string& command, std::string& program, std::string& rest) {
  std::string t = Trim(command);
  size_t blank = t.find(' ');
  program = t.substr(0, blank);
  rest = blank == std::string::npos ? "" : Trim(t.substr(blank + 1));
}

std::string FilePart(const std::string& path) {
  size_t cut = path.find_last_of(":\\");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

// Checks one command against the store (the conversation's active group as given) and,
// when commit is set, carries it out. Without commit only st and active change in memory.
Status Run(const Command& c, Store& st, std::string& active, bool commit, bool& changed) {
  for (const std::string& a : c.args)
    if (!ValidText(a)) return kRefused;
  if (Is(c, "CreateGroup")) {
    if (c.args.empty() || c.args.size() > 2 || c.args[0].empty()) return kRefused;
    const std::string& title = c.args[0];
    if (StoredGroup* g = FindGroup(st.groups, title)) {  // the group is there: it becomes active
      active = g->g.title;
      return kDone;
    }
    StoredGroup sg;
    sg.g.title = title;
    if (commit) {
      std::string file = ChooseFile(c.args.size() > 1 ? c.args[1] : "", st);
      if (file.empty() || dosfs::ToHost(machine::GetWindowsDirectory() + "\\" + file, sg.host) != 0) return kFailed;
      sg.bytes = NewGroupFile(title);
      if (!ReplaceHostFile(sg.host, sg.bytes)) return kFailed;
      std::string key = "Group" + std::to_string(st.maxKey + 1);
      if (!profile::WritePrivateProfileString("Groups", key.c_str(), file.c_str(), kIni)) {
        unlink(sg.host.c_str());
        return kFailed;
      }
      ++st.maxKey;
      st.listedFiles.push_back(file);
      sg.g.file = file;
      changed = true;
    }
    st.groups.push_back(std::move(sg));
    active = title;
    return kDone;
  }
  if (Is(c, "ShowGroup")) {
    int show = 0;
    if (c.args.size() != 2 || c.args[1].empty() || !ParseInt(c.args[1], 0, show) || show < 1 || show > 8)
      return kRefused;
    StoredGroup* g = FindGroup(st.groups, c.args[0]);
    if (!g) return kRefused;
    if (show == 1 || show == 2 || show == 3 || show == 5) active = g->g.title;
    return kDone;
  }
  if (Is(c, "AddItem")) {
    if (c.args.empty() || c.args.size() > 9 || c.args[0].empty()) return kRefused;
    StoredGroup* g = active.empty() ? nullptr : FindGroup(st.groups, active);
    if (!g) return kRefused;
    Item it;
    it.command = c.args[0];
    it.name = c.args.size() > 1 ? c.args[1] : "";
    if (it.name.empty()) {  // the program's file name without its extension
      std::string program, rest;
      SplitCommandLine(it.command, program, rest);
      it.name = FilePart(program);
      size_t dot = it.name.rfind('.');
      if (dot != std::string::npos && dot > 0) it.name.resize(dot);
      if (it.name.empty()) return kRefused;
    }
    if (c.args.size() > 2) it.iconPath = c.args[2];
    const int k = static_cast<int>(g->g.items.size());
    int defaults[] = {0, 16 + (k % 6) * 75, 16 + (k / 6) * 64};
    int* numbers[] = {&it.iconIndex, &it.x, &it.y};
    for (size_t n = 0; n < 3; ++n)
      if (!ParseInt(c.args.size() > 3 + n ? c.args[3 + n] : "", defaults[n], *numbers[n])) return kRefused;
    if (c.args.size() > 6) it.directory = c.args[6];
    if (!ParseInt(c.args.size() > 7 ? c.args[7] : "", 0, it.hotKey)) return kRefused;
    if (!ParseInt(c.args.size() > 8 ? c.args[8] : "", 0, it.minimise)) return kRefused;
    if (commit) {
      std::string bytes = g->bytes;
      if (!bytes.empty() && bytes.back() != '\n') bytes += "\r\n";
      bytes += ItemLine(it);
      if (!ReplaceHostFile(g->host, bytes)) return kFailed;
      g->bytes = std::move(bytes);
      changed = true;
    }
    g->g.items.push_back(std::move(it));
    return kDone;
  }
  return kRefused;
}

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

// ---- the lock ----

// The store's lock, shared by the conversations of one process: the first takes it,
// the last releases it. A child process made by fork never uses its parent's hold.
struct Held {
  int fd = -1;
  int count = 0;
  pid_t pid = 0;
};
std::mutex gLockMutex;
std::map<std::string, Held> gLocks;
std::mutex gStoreMutex;  // one operation of the store at a time within the process

void AfterForkInChild() {
  // The child's copies of the descriptors share the parent's locks: close them so that
  // the parent's release is a release, and so that the child takes locks of its own.
  for (auto& [path, h] : gLocks) {
    if (h.fd >= 0) close(h.fd);
    h.fd = -1;
    h.count = 0;
  }
}

void InstallForkHandler() {
  static std::once_flag once;
  std::call_once(once, [] { pthread_atfork(nullptr, nullptr, AfterForkInChild); });
}

}  // namespace

std::vector<Group> ReadStore() {
  std::lock_guard<std::mutex> lock(gStoreMutex);
  return GroupsOf(LoadStore());
}

Status Conversation::Open(int timeoutMs) {
  if (IsOpen()) return kDone;
  InstallForkHandler();
  std::string win = WindowsHost();
  if (win.empty()) return kUnavailable;
  std::string path = win + "/" + kLockName;
  std::lock_guard<std::mutex> lock(gLockMutex);
  Held& h = gLocks[path];
  if (h.count > 0 && h.pid == getpid()) {
    ++h.count;
    lockFd_ = h.fd;
    lockPath_ = path;
    active_.clear();
    return kDone;
  }
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return kUnavailable;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
  while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK && errno != EINTR) {
      close(fd);
      return kUnavailable;
    }
    auto now = std::chrono::steady_clock::now();
    if (timeoutMs >= 0 && now >= deadline) {
      close(fd);
      return kBusy;
    }
    auto wait = std::chrono::milliseconds(5);
    if (timeoutMs >= 0) wait = std::min(wait, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now) +
                                                  std::chrono::milliseconds(1));
    std::this_thread::sleep_for(wait);
  }
  h.fd = fd;
  h.count = 1;
  h.pid = getpid();
  lockFd_ = fd;
  lockPath_ = path;
  active_.clear();
  return kDone;
}

void Conversation::Close() {
  if (!IsOpen()) return;
  std::lock_guard<std::mutex> lock(gLockMutex);
  auto it = gLocks.find(lockPath_);
  if (it != gLocks.end() && it->second.fd == lockFd_ && it->second.pid == getpid() && --it->second.count <= 0) {
    flock(it->second.fd, LOCK_UN);
    close(it->second.fd);
    gLocks.erase(it);
  }
  lockFd_ = -1;
  lockPath_.clear();
  active_.clear();
}

Status Conversation::Execute(const std::string& commands) {
  if (!IsOpen()) return kRefused;
  std::vector<Command> parsed;
  if (!ParseCommands(commands, parsed)) return kRefused;
  std::lock_guard<std::mutex> lock(gStoreMutex);
  Store st = LoadStore();
  if (st.winHost.empty()) return kUnavailable;
  {  // the whole string is checked before anything is written
    Store trial = st;
    std::string active = active_;
    bool changed = false;
    for (const Command& c : parsed)
      if (Status s = Run(c, trial, active, false, changed); s != kDone) return s;
  }
  bool changed = false;
  Status result = kDone;
  for (const Command& c : parsed)
    if ((result = Run(c, st, active_, true, changed)) != kDone) break;
  if (changed) WriteMirror(GroupsOf(st));
  return result;
}

Status Conversation::Request(const std::string& item, std::string& answer) {
  if (!IsOpen() || item.empty()) return kRefused;
  std::lock_guard<std::mutex> lock(gStoreMutex);
  Store st = LoadStore();
  if (st.winHost.empty()) return kUnavailable;
  if (cp932::EqualNoCaseUtf8(item, "PROGMAN")) {
    std::string text;
    for (const StoredGroup& g : st.groups) text += g.g.title + "\r\n";
    answer = text;
    return kDone;
  }
  StoredGroup* g = FindGroup(st.groups, item);
  if (!g) return kRefused;
  std::string text = Quoted(g->g.title) + "," + DosFileOf(g->g.file) + "," + std::to_string(g->g.items.size()) + "\r\n";
  for (const Item& it : g->g.items) {
    std::string program, rest;
    SplitCommandLine(it.command, program, rest);
    text += Quoted(it.name) + "," + Quoted(it.command) + "," + it.directory + "," +
            (it.iconPath.empty() ? program : it.iconPath) + "," + std::to_string(it.x) + "," + std::to_string(it.y) +
            "," + std::to_string(it.iconIndex) + "," + std::to_string(it.hotKey) + "," + std::to_string(it.minimise) +
            "\r\n";
  }
  answer = text;
  return kDone;
}

// ---- the desktop mirror ----

namespace {

std::string HomeDir() {
  const char* home = std::getenv("HOME");
  if (home && *home) return home;
  if (const passwd* pw = getpwuid(getuid())) return pw->pw_dir;
  return "/";
}

std::string XdgDir(const char* variable, const char* fallback) {
  const char* v = std::getenv(variable);
  if (v && v[0] == '/') return v;  // a relative path is not to be used
  return HomeDir() + fallback;
}

// A value of a desktop entry ("string" and "localestring"): backslash and the control
// characters escaped, a leading blank kept.
std::string EntryValue(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c == '\\') out += "\\\\";
    else if (c == '\n') out += "\\n";
    else if (c == '\t') out += "\\t";
    else if (c == '\r') out += "\\r";
    else if (c == ' ' && i == 0) out += "\\s";
    else out += c;
  }
  return out;
}

// One argument of an Exec line: quoted when it holds a reserved character, with the
// characters that stay special inside quotes escaped; "%" doubled (not a field code).
std::string ExecArg(std::string_view a) {
  bool quote = a.empty();
  std::string body;
  for (char c : a) {
    if (std::strchr(" \t\n\"'\\><~|&;$*?#()`=", c)) quote = true;
    if (c == '%') body += "%%";
    else body += c;
  }
  if (!quote) return body;
  std::string out = "\"";
  for (char c : body) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

bool IsProgramExtension(const std::string& file) {
  size_t dot = file.rfind('.');
  if (dot == std::string::npos) return false;
  std::string ext = file.substr(dot + 1);
  std::string programs;
  profile::GetProfileString("windows", "Programs", "com exe bat pif", programs, 256);
  size_t pos = 0;
  while (pos < programs.size()) {
    size_t end = programs.find(' ', pos);
    if (end == std::string::npos) end = programs.size();
    if (end > pos && cp932::EqualNoCaseUtf8(programs.substr(pos, end - pos), ext)) return true;
    pos = end + 1;
  }
  return false;
}

// The desktop entry of an item, "" when its program cannot be named on the host.
std::string DesktopEntry(const Item& it) {
  std::string program, rest;
  SplitCommandLine(it.command, program, rest);
  std::string dir = it.directory.empty() ? machine::GetWindowsDirectory() : it.directory;
  std::string dos = program.size() >= 2 && program[1] == ':' ? program : dir + "\\" + program;
  std::string host;
  if (dosfs::ToHost(dos, host) != 0 || !ValidUtf8(host)) return "";
  std::vector<std::string> argv;
  // A program runs itself; so does an executable host file without an extension (the
  // way programs are named on the host); anything else goes to the opener.
  struct stat st;
  const std::string file = FilePart(program);
  bool runs = IsProgramExtension(file) || (file.find('.') == std::string::npos && stat(host.c_str(), &st) == 0 &&
                                           S_ISREG(st.st_mode) && (st.st_mode & 0111));
  if (runs) {
    argv.push_back(host);
    for (size_t pos = 0; pos < rest.size();) {
      size_t end = rest.find(' ', pos);
      if (end == std::string::npos) end = rest.size();
      if (end > pos) argv.push_back(rest.substr(pos, end - pos));
      pos = end + 1;
    }
  } else {
    const char* opener = std::getenv("FOLVANE_OPENER");
    argv.push_back(opener && *opener ? opener : "xdg-open");
    argv.push_back(host);
  }
  std::string exec;
  for (const std::string& a : argv) exec += (exec.empty() ? "" : " ") + ExecArg(a);
  std::string workDir;
  // A working directory that cannot be resolved leaves workDir empty: the program's own
  // directory serves then.
  if (!it.directory.empty()) (void)dosfs::ToHost(it.directory, workDir);
  if (workDir.empty()) workDir = DirOf(host);
  std::string text = "[Desktop Entry]\nType=Application\nVersion=1.0\n";
  text += "Name=" + EntryValue(it.name) + "\n";
  text += "Exec=" + EntryValue(exec) + "\n";
  if (ValidUtf8(workDir)) text += "Path=" + EntryValue(workDir) + "\n";
  text += std::string("Icon=") + (runs ? "application-x-executable" : "text-x-generic") + "\n";
  text += "Terminal=false\n";
  return text;
}

}  // namespace

std::string DataHome() { return XdgDir("XDG_DATA_HOME", "/.local/share"); }

std::string ConfigHome() { return XdgDir("XDG_CONFIG_HOME", "/.config"); }

std::string MirrorSlug(const std::string& title) {
  uint64_t h = 1469598103934665603ULL;  // FNV-1a
  for (unsigned char c : title) {
    h ^= c;
    h *= 1099511628211ULL;
  }
  std::string readable;
  for (char c : title) {
    if (readable.size() >= 24) break;
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) readable += c;
    else if (c >= 'A' && c <= 'Z') readable += static_cast<char>(c - 'A' + 'a');
    else if (!readable.empty() && readable.back() != '-') readable += '-';
  }
  while (!readable.empty() && readable.back() == '-') readable.pop_back();
  char hex[20];
  std::snprintf(hex, sizeof hex, "%012llx", static_cast<unsigned long long>(h & 0xFFFFFFFFFFFFULL));
  return "folvane-" + (readable.empty() ? "" : readable + "-") + hex;
}

bool WriteMirror(const std::vector<Group>& groups) {
  const std::string apps = DataHome() + "/applications";
  const std::string dirs = DataHome() + "/desktop-directories";
  const std::string menus = ConfigHome() + "/menus/applications-merged";
  if (!MakeDirs(apps) || !MakeDirs(dirs) || !MakeDirs(menus)) return false;
  bool ok = true;
  for (const Group& g : groups) {
    const std::string slug = MirrorSlug(g.title);
    const std::string folder = apps + "/" + slug;
    if (!MakeDirs(folder)) {
      ok = false;
      continue;
    }
    std::set<std::string> written;
    std::string include;
    for (size_t k = 0; k < g.items.size(); ++k) {
      std::string entry = DesktopEntry(g.items[k]);
      if (entry.empty()) continue;
      std::string file = "item" + std::to_string(k + 1) + ".desktop";
      if (!ReplaceHostFile(folder + "/" + file, entry, false)) {
        ok = false;
        continue;
      }
      written.insert(file);
      include += "      <Filename>" + slug + "-" + file + "</Filename>\n";
    }
    // Entries of items the group no longer has (the store was edited by hand).
    if (DIR* d = opendir(folder.c_str())) {
      std::vector<std::string> stale;
      while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        if (name.size() > 8 && name.compare(name.size() - 8, 8, ".desktop") == 0 && !written.count(name))
          stale.push_back(name);
      }
      closedir(d);
      for (const std::string& name : stale) unlink((folder + "/" + name).c_str());
    }
    std::string directory = "[Desktop Entry]\nType=Directory\nVersion=1.0\nName=" + EntryValue(g.title) +
                            "\nIcon=folder\n";
    std::string menu =
        "<!DOCTYPE Menu PUBLIC \"-//freedesktop//DTD Menu 1.0//EN\"\n"
        " \"http://www.freedesktop.org/standards/menu-spec/1.0/menu.dtd\">\n"
        "<Menu>\n  <Name>Applications</Name>\n  <Menu>\n    <Name>" + slug + "</Name>\n    <Directory>" + slug +
        ".directory</Directory>\n    <Include>\n" + include + "    </Include>\n  </Menu>\n</Menu>\n";
    if (!ReplaceHostFile(dirs + "/" + slug + ".directory", directory, false)) ok = false;
    if (!ReplaceHostFile(menus + "/" + slug + ".menu", menu, false)) ok = false;
  }
  return ok;
}

}  // namespace progman
