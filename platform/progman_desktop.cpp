// The Program Manager service's desktop mirror: each group as a submenu of the
// desktop's application menu, one desktop entry per item.
#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string_view>
#include <vector>

#include "platform/cp932.h"
#include "platform/dosfs.h"
#include "platform/machine.h"
#include "platform/profile.h"
#include "platform/progman_internal.h"

namespace progman {

using namespace internal;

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

// The desktop entry of an item, "" when its program cannot be named on the host. The
// item starts as the Program Manager window starts it: the command line's words
// (CommandWords), the program found in its own directory or, without one, in the
// Windows directory, which is also the working directory; and in its own machine.
std::string DesktopEntry(const Item& it) {
  std::vector<std::string> words = CommandWords(it.command);
  if (words.empty()) return "";
  const std::string& program = words[0];
  const std::string file = FilePart(program);
  const size_t cut = program.rfind('\\');
  const std::string dir = cut == std::string::npos ? machine::GetWindowsDirectory() : program.substr(0, cut);
  const std::string dos = (dir.empty() || dir.back() != '\\' ? dir + "\\" : dir) + file;
  std::string host;
  if (file.empty() || dosfs::ToHost(dos, host) != 0 || !ValidUtf8(host)) return "";
  std::vector<std::string> argv;
  const std::string& machineDir = machine::Current().dir;
  if (!machineDir.empty()) {
    argv.push_back("env");
    argv.push_back("FOLVANE_MACHINE=" + machineDir);
  }
  // A program runs itself; so does an executable host file without an extension (the
  // way programs are named on the host); anything else goes to the opener.
  struct stat st;
  bool runs = IsProgramExtension(file) || (file.find('.') == std::string::npos && stat(host.c_str(), &st) == 0 &&
                                           S_ISREG(st.st_mode) && (st.st_mode & 0111));
  if (runs) {
    argv.push_back(host);
    argv.insert(argv.end(), words.begin() + 1, words.end());
  } else {
    const char* opener = std::getenv("FOLVANE_OPENER");
    argv.push_back(opener && *opener ? opener : "xdg-open");
    argv.push_back(host);
  }
  std::string exec;
  for (const std::string& a : argv) exec += (exec.empty() ? "" : " ") + ExecArg(a);
  std::string workDir;
  // A working directory that cannot be resolved leaves workDir empty: the program's own
  // directory serves then, as when the window starts it.
  (void)dosfs::ToHost(dir, workDir);
  if (workDir.empty()) workDir = DirOf(host);
  std::string text = "[Desktop Entry]\nType=Application\nVersion=1.0\n";
  text += "Name=" + EntryValue(it.name) + "\n";
  text += "Exec=" + EntryValue(exec) + "\n";
  if (ValidUtf8(workDir)) text += "Path=" + EntryValue(workDir) + "\n";
  text += std::string("Icon=") + (runs ? "application-x-executable" : "text-x-generic") + "\n";
  text += "Terminal=false\n";
  return text;
}

uint64_t Fnv1a(std::string_view text) {
  uint64_t h = 1469598103934665603ULL;
  for (unsigned char c : text) {
    h ^= c;
    h *= 1099511628211ULL;
  }
  return h;
}

// The part of every slug that names the machine: "folvane-" + 8 hex digits + "-".
std::string MachinePrefix() {
  char hex[16];
  std::snprintf(hex, sizeof hex, "%08llx",
                static_cast<unsigned long long>(Fnv1a(machine::Current().dir) & 0xFFFFFFFFULL));
  return std::string("folvane-") + hex + "-";
}

void RemoveFolder(const std::string& folder) {
  if (DIR* d = opendir(folder.c_str())) {
    std::vector<std::string> names;
    while (dirent* e = readdir(d))
      if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.push_back(e->d_name);
    closedir(d);
    for (const std::string& name : names) unlink((folder + "/" + name).c_str());
  }
  rmdir(folder.c_str());
}

}  // namespace

std::string DataHome() { return XdgDir("XDG_DATA_HOME", "/.local/share"); }

std::string ConfigHome() { return XdgDir("XDG_CONFIG_HOME", "/.config"); }

std::string MirrorSlug(const std::string& title) {
  std::string readable;
  for (char c : title) {
    if (readable.size() >= 24) break;
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) readable += c;
    else if (c >= 'A' && c <= 'Z') readable += static_cast<char>(c - 'A' + 'a');
    else if (!readable.empty() && readable.back() != '-') readable += '-';
  }
  while (!readable.empty() && readable.back() == '-') readable.pop_back();
  char hex[20];
  std::snprintf(hex, sizeof hex, "%012llx", static_cast<unsigned long long>(Fnv1a(title) & 0xFFFFFFFFFFFFULL));
  return MachinePrefix() + (readable.empty() ? "" : readable + "-") + hex;
}

bool WriteMirror(const std::vector<Group>& groups) {
  const std::string apps = DataHome() + "/applications";
  const std::string dirs = DataHome() + "/desktop-directories";
  const std::string menus = ConfigHome() + "/menus/applications-merged";
  if (!MakeDirs(apps) || !MakeDirs(dirs) || !MakeDirs(menus)) return false;
  bool ok = true;
  std::set<std::string> slugs;
  for (const Group& g : groups) {
    const std::string slug = MirrorSlug(g.title);
    slugs.insert(slug);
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
  // The menus of this machine's groups that the store no longer has.
  const std::string prefix = MachinePrefix();
  std::vector<std::string> gone;
  if (DIR* d = opendir(apps.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string name = e->d_name;
      if (name.compare(0, prefix.size(), prefix) == 0 && !slugs.count(name)) gone.push_back(name);
    }
    closedir(d);
  }
  for (const std::string& slug : gone) {
    unlink((menus + "/" + slug + ".menu").c_str());
    unlink((dirs + "/" + slug + ".directory").c_str());
    RemoveFolder(apps + "/" + slug);
  }
  return ok;
}

}  // namespace progman
