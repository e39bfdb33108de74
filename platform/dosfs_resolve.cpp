// Resolution of DOS paths to host paths (see platform/dosfs_resolve.h).
#include "platform/dosfs_resolve.h"

#include <sys/stat.h>

#include <cstdlib>

#include "platform/cp932.h"
#include "platform/dosfs_alias.h"
#include "platform/dosfs_views.h"
#include "platform/vberror.h"

namespace dosfs::detail {
namespace {

using machine::Drive;

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Upper-cased CP932 form of a UTF-8 name: the key under which it is looked up.
bool KeyOf(std::string_view utf8, std::string& key) {
  if (!cp932::FromUtf8(utf8, key)) return false;
  key = cp932::ToUpper(key);
  return true;
}

}  // namespace

std::string ShownOf(const std::string& host, const std::string& name) {
  if (!machine::Current().hostNames) return name;
  std::string text = HostText(host);
  return cp932::EqualNoCaseUtf8(text, name) ? name : text;
}

bool KeepsHostName(const Resolved& s, const Resolved& t, Resolved& kept) {
  if (!machine::Current().hostNames || IsRoot(s) || IsRoot(t) || s.names.empty()) return false;
  if (!cp932::EqualNoCaseUtf8(t.path.parts.back(), s.names.back()) || t.name == s.name) return false;
  kept = t;
  kept.name = s.name;
  kept.host = Join(t.dir, s.name);
  struct stat st{};
  if (lstat(kept.host.c_str(), &st) == 0) return false;  // another entry has that host name
  kept.exists = false;
  kept.st = {};
  if (!kept.hosts.empty()) kept.hosts.back() = s.name;
  return true;
}

bool HasAskedName(std::string_view to, const Resolved& kept) {
  Resolved now;
  return Resolve(to, now) == 0 && now.exists && now.name == kept.name;
}

std::string Join(const std::string& dir, std::string_view name) {
  std::string p = dir;
  if (p.empty() || p.back() != '/') p += '/';
  p += name;
  return p;
}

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

namespace {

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
      r.hosts.push_back(parts[i]);
      r.exists = false;
      r.st = {};
      return 0;
    }
    const Item& item = it->second;
    r.name = item.host;
    r.host = Join(cur, item.host);
    r.names.push_back(item.name);
    r.hosts.push_back(item.host);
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

}  // namespace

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
        r.hosts = keys;
        return 0;
      }
    }
    struct stat st{};
    if (stat(parent.c_str(), &st) == 0) {
      if (!S_ISDIR(st.st_mode)) return parts.size() == 1 ? vberror::kDeviceUnavailable : vberror::kPathNotFound;
      r.names.assign(keys.begin(), keys.end() - 1);
      r.hosts.assign(keys.begin(), keys.end() - 1);
      return Walk(r, keys, parts.size() - 1, parent, st);
    }
    if (parts.size() == 1) return vberror::kDeviceUnavailable;
  }
  struct stat st{};
  if (stat(root.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return vberror::kDeviceUnavailable;
  r.names.clear();
  r.hosts.clear();
  return Walk(r, keys, 0, root, st);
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

}  // namespace dosfs::detail

namespace dosfs {

using namespace detail;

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

bool HostNamesShown() { return machine::Current().hostNames; }

std::string ShownName(const Entry& e) { return ShownOf(e.hostName, e.name); }

int ShownName(std::string_view dosPath, std::string& shown) {
  Resolved r;
  if (int e = Resolve(dosPath, r)) return e;
  if (!r.exists) return vberror::kFileNotFound;
  shown = IsRoot(r) ? DosOf(r) : ShownOf(r.name, r.names.back());
  return 0;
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

}  // namespace dosfs
