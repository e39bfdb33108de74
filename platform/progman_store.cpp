// The Program Manager service's store: the group files, PROGMAN.INI and the small text
// and file routines the other parts of the service share.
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
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string_view>

#include "platform/cp932.h"
#include "platform/dosfs.h"
#include "platform/machine.h"
#include "platform/profile.h"
#include "platform/progman_internal.h"
#include "platform/tempfile.h"

namespace progman::internal {
namespace {

constexpr const char* kMagic = "FOLVANE-GROUP 1";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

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

}  // namespace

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
// permission, or one the caller may not write, is not replaced. On failure nothing is left behind. durable: the new file
// and the rename reach the disk before the call returns (the store's files; the mirror,
// which is written anew at every change, need not wait for that).
bool ReplaceHostFile(const std::string& path, std::string_view bytes, bool durable) {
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
  // The caller must be allowed to write the file and its directory with the effective
  // ids: a writable directory alone would let the rename replace another user's file.
  if (existed && faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) return false;
  if (faccessat(AT_FDCWD, DirOf(target).c_str(), W_OK | X_OK, AT_EACCESS) != 0) return false;
  const mode_t mode = existed ? (st.st_mode & 07777) : 0644;
  return tempfile::Replace(target, bytes, 0600, [mode](int fd) { return fchmod(fd, mode) == 0; }, durable);
}

bool InWindowsDirectory(const std::string& host, const std::string& winHost) {
  auto real = [](const std::string& path) {
    char* r = realpath(path.c_str(), nullptr);
    std::string out = r ? r : "";
    free(r);
    return out;
  };
  std::string target = real(host);
  if (target.empty()) target = real(DirOf(host)) + "/";  // not there yet: its directory decides
  const std::string dir = real(winHost);
  return !dir.empty() && DirOf(target) == dir;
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
    // A line ends at CR, LF or CR LF alike.
    size_t end = bytes.find_first_of("\r\n", pos);
    std::string_view line = bytes.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
    pos = end == std::string_view::npos ? bytes.size()
          : (bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n') ? end + 2
                                                                                    : end + 1;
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
// directory has (but an unlisted group file without items); otherwise the first free
// PMGnnnnn.GRP.
std::string ChooseFile(const std::string& wanted, const Store& st) {
  auto unused = [&](const std::string& name) {
    for (const std::string& f : st.listedFiles) {
      size_t cut = f.find_last_of(":\\");
      if (cp932::EqualNoCaseUtf8(cut == std::string::npos ? f : f.substr(cut + 1), name)) return false;
    }
    const std::string dos = machine::GetWindowsDirectory() + "\\" + name;
    std::string host;
    bool exists = false;
    struct stat s;
    if (dosfs::ToHost(dos, host, exists, s) != 0) return false;
    if (!exists) return true;
    // A group file that no Group<n>= lists and that holds no item is what a creation
    // cut short between its two writes leaves behind: it is taken again.
    std::string bytes;
    Group g;
    return S_ISREG(s.st_mode) && dosfs::ReadFileBytes(dos, bytes) == 0 && ParseGroup(bytes, g) && g.items.empty();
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

}  // namespace progman::internal
