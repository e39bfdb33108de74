#include "platform/machine.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>

#include "platform/cp932.h"
#include "platform/dosfs.h"
#include "platform/profile.h"

namespace machine {
namespace {

namespace fs = std::filesystem;

Machine& TheMachine() {
  static Machine m;
  return m;
}

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

std::string HomeDir() {
  std::string home = Env("HOME");
  if (!home.empty()) return home;
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return "/";
}

// "~" is the home directory, a relative path lies in the machine directory.
std::string HostPathOf(const std::string& value, const std::string& machineDir) {
  if (value == "~") return HomeDir();
  if (value.rfind("~/", 0) == 0) return (fs::path(HomeDir()) / value.substr(2)).lexically_normal().string();
  fs::path p(value);
  if (p.is_relative()) p = fs::path(machineDir) / p;
  std::string s = p.lexically_normal().string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

// The inverse, for writing the drive table.
std::string IniPathOf(const std::string& host, const std::string& machineDir) {
  fs::path h = fs::path(host).lexically_normal();
  if (h == fs::path(HomeDir()).lexically_normal()) return "~";
  fs::path rel = h.lexically_relative(fs::path(machineDir).lexically_normal());
  if (!rel.empty() && *rel.begin() != ".." && rel != ".") return rel.string();
  return h.string();
}

const char* TypeName(const Drive& d) {
  if (d.cdrom) return "cdrom";
  switch (d.type) {
    case DRIVE_REMOVABLE: return "removable";
    case DRIVE_REMOTE: return "remote";
    default: return "fixed";
  }
}

std::string Read(const char* section, const char* key, const char* def, const std::string& file) {
  std::string out;
  profile::GetHostProfileString(section, key, def, out, 1024, file);
  return out;
}

// A directory setting as a DOS path: backslashes, upper-case drive, no trailing
// backslash except at the root.
std::string DosDir(std::string value, const std::string& def) {
  if (value.empty()) return def;
  for (char& c : value)
    if (c == '/') c = '\\';
  if (value.size() >= 2 && value[1] == ':' && value[0] >= 'a' && value[0] <= 'z')
    value[0] = static_cast<char>(value[0] - 'a' + 'A');
  while (value.size() > 3 && value.back() == '\\') value.pop_back();
  return value;
}

bool Fail(std::string* error, const std::string& text) {
  if (error) *error = text;
  return false;
}

// Copies the resource tree into the machine directory, keeping files that are there.
// ".keep" files only hold empty folders in the source tree and are not copied.
bool CopyTree(const fs::path& from, const fs::path& to, std::string* error) {
  std::error_code ec;
  fs::create_directories(to, ec);
  if (ec) return Fail(error, "マシン ディレクトリを作成できません: " + to.string() + " (" + ec.message() + ")");
  for (auto it = fs::recursive_directory_iterator(from, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    fs::path rel = it->path().lexically_relative(from);
    fs::path target = to / rel;
    if (it->is_directory()) {
      fs::create_directories(target, ec);
    } else if (it->path().filename() != ".keep") {
      fs::copy_file(it->path(), target, fs::copy_options::skip_existing, ec);
    }
    if (ec) break;
  }
  if (ec) return Fail(error, "マシンのファイルを作成できません: " + to.string() + " (" + ec.message() + ")");
  return true;
}

// Puts the folders of a new machine's files in place where a machine lacks them. Each
// source is laid out like the machine directory (drive_c/WINDOWS/...); a directory that
// `to` lacks is made with everything the sources hold for it, a directory that is there
// keeps its files as they are and is only looked into for missing directories below it.
// Anything else in the place of a directory (a file, a link) is left alone.
bool MakeMissing(const std::vector<fs::path>& sources, const fs::path& to, std::string* error) {
  std::error_code ec;
  const fs::file_status here = fs::symlink_status(to, ec);
  if (!fs::exists(here)) {
    for (const fs::path& from : sources)
      if (!CopyTree(from, to, error)) return false;
    return true;
  }
  if (!fs::is_directory(here)) return true;
  std::map<std::string, std::vector<fs::path>> below;
  for (const fs::path& from : sources)
    for (auto it = fs::directory_iterator(from, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
      if (it->is_directory(ec)) below[it->path().filename().string()].push_back(it->path());
  for (const auto& [name, froms] : below)
    if (!MakeMissing(froms, to / name, error)) return false;
  return true;
}

// True when `path` is `dir` or lies below it (both absolute and normal).
bool Within(const fs::path& path, const fs::path& dir) {
  const fs::path rel = path.lexically_relative(dir);
  return !rel.empty() && *rel.begin() != "..";
}

fs::path Canonical(const std::string& path) {
  std::error_code ec;
  fs::path p = fs::weakly_canonical(fs::path(path), ec);
  return ec ? fs::path(path).lexically_normal() : p;
}

// Makes what a machine lacks, as a new machine has it: the folders of the sources'
// drive_<letter> trees on the host directories of those drives, and the Windows and
// system directories it names. The host directory of a drive is made only when it
// lies inside the machine directory: a drive elsewhere (the home directory, a medium)
// that is not there is not this machine's to make.
bool MakeWhole(const Machine& m, const MachineSources& sources, std::string* error) {
  std::error_code ec;
  for (const Drive& d : m.drives) {
    std::string folder = "drive_";
    folder += static_cast<char>(d.letter - 'A' + 'a');
    std::vector<fs::path> froms;
    for (const std::string& root : {sources.files, sources.code})
      if (!root.empty() && fs::is_directory(fs::path(root) / folder, ec)) froms.push_back(fs::path(root) / folder);
    const bool present = fs::is_directory(d.host, ec);
    if (!present && !Within(Canonical(d.host), Canonical(m.dir))) continue;
    if (froms.empty()) {
      if (!present && !fs::create_directories(d.host, ec) && ec)
        return Fail(error, "マシンのドライブを作成できません: " + d.host + " (" + ec.message() + ")");
      continue;
    }
    if (!MakeMissing(froms, d.host, error)) return false;
  }
  for (const std::string& dir : {m.windowsDir, m.systemDir}) {
    const Drive* d = FindDrive(dir.empty() ? '\0' : dir[0]);
    if (!d || !fs::is_directory(d->host, ec)) continue;
    if (int e = dosfs::MakeDirectoryPath(dir))
      return Fail(error, "マシンのディレクトリを作成できません: " + dir + " (" + std::to_string(e) + ")");
  }
  return true;
}

// The machine a new machine directory gets.
Machine DefaultMachine(const std::string& dir) {
  Machine m;
  m.dir = dir;
  Drive c;
  c.letter = 'C';
  c.host = (fs::path(dir) / "drive_c").string();
  c.label = "FOLVANE";
  Drive h;
  h.letter = 'H';
  h.host = HomeDir();
  h.label = "HOME";
  m.drives = {c, h};
  return m;
}

}  // namespace

std::string DefaultMachineDir() {
  std::string v = Env("FOLVANE_MACHINE");
  if (!v.empty()) return v;
  std::string data = Env("XDG_DATA_HOME");
  if (data.empty() || data[0] != '/') data = HomeDir() + "/.local/share";
  return data + "/folvane";
}

std::string MachineOfProgram(const std::string& executableHostPath) {
  if (executableHostPath.empty()) return std::string();
  const fs::path program = Canonical(executableHostPath);
  std::error_code ec;
  for (fs::path dir = program.parent_path();; dir = dir.parent_path()) {
    if (fs::is_regular_file(dir / "MACHINE.INI", ec)) {
      Machine m;
      if (ReadMachine(dir.string(), m)) {
        for (const Drive& d : m.drives)
          if (Within(program, Canonical(d.host))) return m.dir;
      }
    }
    if (dir == dir.parent_path()) break;
  }
  return std::string();
}

std::string MachineDirFor(const std::string& executableHostPath) {
  if (!Env("FOLVANE_MACHINE").empty()) return DefaultMachineDir();
  std::string own = MachineOfProgram(executableHostPath);
  return own.empty() ? DefaultMachineDir() : own;
}

bool SaveMachine(const Machine& m, std::string* error) {
  std::string text =
      "; Folvane machine: the drive table and the directories of this PC.\r\n"
      "; Path= is relative to this directory, absolute, or ~ for the home directory.\r\n"
      "; Type= removable, fixed, remote or cdrom.\r\n"
      "[Machine]\r\n";
  text += "Windows=" + m.windowsDir + "\r\n";
  text += "System=" + m.systemDir + "\r\n";
  text += "Program=" + m.programDir + "\r\n";
  text += "; HostNames=1 shows host names that are not 8.3 names as long names and keeps them\r\n"
          "; when files are copied or moved; HostNames=0 shows and copies 8.3 names only.\r\n";
  text += std::string("HostNames=") + (m.hostNames ? "1" : "0") + "\r\n";
  for (const Drive& d : m.drives) {
    text += "\r\n[Drive ";
    text += d.letter;
    text += "]\r\n";
    text += "Path=" + IniPathOf(d.host, m.dir) + "\r\n";
    text += std::string("Type=") + TypeName(d) + "\r\n";
    if (!d.label.empty()) text += "Label=" + d.label + "\r\n";
    if (!d.remoteName.empty()) text += "Remote=" + d.remoteName + "\r\n";
  }
  std::string bytes;
  if (!cp932::FromUtf8(text, bytes)) return Fail(error, "MACHINE.INI に書けない文字があります");
  std::string file = (fs::path(m.dir) / "MACHINE.INI").string();
  if (!profile::ReplaceHostFile(file, bytes)) return Fail(error, "MACHINE.INI を書き込めません: " + file);
  return true;
}

bool ReadMachine(const std::string& dir, Machine& m, std::string* error) {
  std::string file = (fs::path(dir) / "MACHINE.INI").string();
  if (access(file.c_str(), R_OK) != 0)
    return Fail(error, "MACHINE.INI を読み込めません: " + file + " (" + std::strerror(errno) + ")");
  Machine out;
  out.dir = fs::absolute(fs::path(dir)).lexically_normal().string();
  while (out.dir.size() > 1 && out.dir.back() == '/') out.dir.pop_back();
  out.windowsDir = DosDir(Read("Machine", "Windows", "", file), out.windowsDir);
  out.systemDir = DosDir(Read("Machine", "System", "", file), out.systemDir);
  out.programDir = DosDir(Read("Machine", "Program", "", file), out.programDir);
  out.hostNames = Read("Machine", "HostNames", "1", file) != "0";
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    std::string section = std::string("Drive ") + letter;
    std::string path = Read(section.c_str(), "Path", "", file);
    if (path.empty()) continue;
    Drive d;
    d.letter = letter;
    d.host = HostPathOf(path, out.dir);
    std::string type = Read(section.c_str(), "Type", "fixed", file);
    if (cp932::EqualNoCaseUtf8(type, "removable")) {
      d.type = DRIVE_REMOVABLE;
    } else if (cp932::EqualNoCaseUtf8(type, "remote")) {
      d.type = DRIVE_REMOTE;
    } else if (cp932::EqualNoCaseUtf8(type, "cdrom")) {
      d.type = DRIVE_REMOTE;
      d.cdrom = true;
    }
    d.label = Read(section.c_str(), "Label", "", file);
    d.remoteName = Read(section.c_str(), "Remote", "", file);
    out.drives.push_back(d);
  }
  if (out.drives.empty()) return Fail(error, "MACHINE.INI にドライブがありません: " + file);
  m = std::move(out);
  return true;
}

bool OpenMachine(const std::string& dir, const std::string& resourceDir, std::string* error) {
  MachineSources sources;
  sources.files = (fs::path(resourceDir) / "machine").string();
#ifdef FOLVANE_BUILT_MACHINE_DIR
  sources.code = FOLVANE_BUILT_MACHINE_DIR;
#endif
  return OpenMachine(dir, sources, error);
}

bool OpenMachine(const std::string& dir, const MachineSources& sources, std::string* error) {
  std::string file = (fs::path(dir) / "MACHINE.INI").string();
  std::error_code ec;
  if (access(file.c_str(), F_OK) != 0) {
    if (!fs::is_directory(sources.files, ec))
      return Fail(error, "マシンの元になるファイルがありません: " + sources.files);
    fs::create_directories(dir, ec);
    if (ec) return Fail(error, "マシン ディレクトリを作成できません: " + dir + " (" + ec.message() + ")");
    if (!SaveMachine(DefaultMachine(dir), error)) return false;
  }
  // A drive table that cannot be read is reported, and nothing is made.
  Machine m;
  if (!ReadMachine(dir, m, error)) return false;
  const Machine previous = TheMachine();
  SetCurrent(m);
  if (!MakeWhole(m, sources, error)) {
    SetCurrent(previous);
    return false;
  }
  return true;
}

const Machine& Current() { return TheMachine(); }

void SetCurrent(const Machine& m) { TheMachine() = m; }

const Drive* FindDrive(char letter) {
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  for (const Drive& d : TheMachine().drives)
    if (d.letter == letter) return &d;
  return nullptr;
}

std::string GetWindowsDirectory() { return TheMachine().windowsDir; }

std::string GetSystemDirectory() { return TheMachine().systemDir; }

std::string ProgramDirectory(const std::string& executableHostPath) {
  const Machine& m = TheMachine();
  std::error_code ec;
  fs::path exeDir = fs::weakly_canonical(fs::path(executableHostPath), ec).parent_path();
  fs::path machineDir = fs::weakly_canonical(fs::path(m.dir), ec);
  if (!m.dir.empty() && !exeDir.empty()) {
    fs::path rel = exeDir.lexically_relative(machineDir);
    bool inside = !rel.empty() && *rel.begin() != "..";
    std::string dos;
    if (inside && dosfs::HostToDos(exeDir.string(), dos) == 0) {
      if (dos.size() > 3 && dos.back() == '\\') dos.pop_back();
      return dos;
    }
  }
  return m.programDir;
}

MachineSources FindMachineSources(const std::string& executableHostPath, const std::string& builtIn) {
  std::error_code ec;
  const fs::path bin = fs::path(executableHostPath).parent_path();
  const fs::path installed = bin.parent_path() / "share" / "folvane" / "resources" / "machine";
  MachineSources sources;
  if (fs::is_directory(bin / "resources" / "machine", ec)) {
    sources.files = (bin / "resources" / "machine").string();
  } else if (fs::is_directory(installed, ec)) {
    // An installed program: its machine code lies apart from the shared files.
    sources.files = installed.string();
    sources.code = (bin.parent_path() / "lib" / "folvane" / "machine").string();
    return sources;
  } else {
    sources.files = (fs::path(builtIn) / "machine").string();
  }
#ifdef FOLVANE_BUILT_MACHINE_DIR
  sources.code = FOLVANE_BUILT_MACHINE_DIR;
#endif
  return sources;
}

char MapForThisRun(const std::string& hostDir) {
  Machine& m = TheMachine();
  for (char letter = 'D'; letter <= 'Z'; ++letter) {
    if (FindDrive(letter)) continue;
    Drive d;
    d.letter = letter;
    d.host = Canonical(hostDir).string();
    d.type = DRIVE_REMOTE;
    d.cdrom = true;
    auto at = m.drives.begin();
    while (at != m.drives.end() && at->letter < letter) ++at;
    m.drives.insert(at, d);
    return letter;
  }
  return 0;
}

void IgnoreFileSizeSignal() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGXFSZ, &ignore, nullptr);
}

bool AnotherInstanceRunning(const std::string& machineDir) {
  // The lock is an open file description held until the process ends: the kernel
  // releases it when the process goes, however it goes.
  static std::mutex mutex;
  static std::map<std::string, int> held;
  std::lock_guard<std::mutex> lock(mutex);
  std::error_code ec;
  std::string key = fs::weakly_canonical(fs::path(machineDir), ec).string();
  if (key.empty()) key = machineDir;
  if (held.count(key)) return false;
  std::string file = (fs::path(machineDir) / "FOLVANE.LCK").string();
  int fd = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return false;  // no lock can be taken: do not keep the user out
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    bool busy = errno == EWOULDBLOCK;
    close(fd);
    return busy;
  }
  held[key] = fd;
  return false;
}

}  // namespace machine
