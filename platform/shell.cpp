#include "platform/shell.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/cp932.h"
#include "platform/dosfs.h"
#include "platform/dospath.h"
#include "platform/machine.h"
#include "platform/profile.h"
#include "platform/vberror.h"

extern char** environ;

namespace shell {
namespace {

// The extension of a DOS file name (up to three characters after the last "."),
// lower case, or "" when the name has none.
std::string ExtensionOf(const std::string& path) {
  size_t slash = path.find_last_of("\\:");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  size_t dot = name.rfind('.');
  if (dot == std::string::npos) return "";
  std::string ext = name.substr(dot + 1, 3);
  for (char& c : ext)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return ext;
}

std::string FullPath(const std::string& file, const std::string& directory) {
  bool absolute = file.size() >= 2 && file[1] == ':';
  if (absolute || directory.empty()) return file;
  return dospath::WithBackslash(directory) + file;
}

// WIN.INI as one call of the shell reads it: found and looked at once, however many
// of its entries the call reads (the profile layer checks its cached copy against that
// look, so a change made before the call is seen).
class WinIni {
 public:
  std::string Get(const char* section, const char* key, const char* def) {
    if (!resolved_) {
      resolved_ = true;
      if (dosfs::ToHost(machine::GetWindowsDirectory() + "\\WIN.INI", host_, exists_, st_) != 0) host_.clear();
    }
    std::string value;
    profile::GetHostProfileString(section, key, def, value, 256, host_, exists_ ? &st_ : nullptr);
    return value;
  }

 private:
  bool resolved_ = false;
  std::string host_;
  bool exists_ = false;
  struct stat st_{};
};

// True when ext is one of the blank-separated extensions of [windows] Programs.
bool IsProgramExtension(const std::string& ext, WinIni& winIni) {
  if (ext.empty()) return false;
  std::string programs = winIni.Get("windows", "Programs", "com exe bat pif");
  size_t pos = 0;
  while (pos < programs.size()) {
    size_t end = programs.find(' ', pos);
    if (end == std::string::npos) end = programs.size();
    if (cp932::EqualNoCaseUtf8(programs.substr(pos, end - pos), ext)) return true;
    pos = end + 1;
  }
  return false;
}

// The program named by [Extensions] for ext ("txt=notepad.exe ^.txt" gives
// "notepad.exe"), or "" when there is none.
std::string AssociatedProgram(const std::string& ext, WinIni& winIni) {
  if (ext.empty()) return "";
  std::string value = winIni.Get("Extensions", ext.c_str(), "");
  size_t start = value.find_first_not_of(' ');
  if (start == std::string::npos) return "";
  size_t end = value.find(' ', start);
  return value.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// Starts the host file `host` (its stat in st) as a program in the DOS working
// directory (the program's own directory when empty). Returns 0 or the errno of the
// failed start (EACCES for a file that is no executable file).
int StartHost(const std::string& host, const struct stat& st, const std::vector<std::string>& args,
              const std::string& workingDirectory) {
  if (!S_ISREG(st.st_mode) || (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) == 0) return EACCES;
  std::string hostDir;
  if (!workingDirectory.empty()) {
    if (dosfs::ToHost(workingDirectory, hostDir) != 0) hostDir.clear();
  } else {
    size_t slash = host.rfind('/');
    hostDir = slash == std::string::npos ? "" : host.substr(0, slash);
  }
  std::vector<std::string> argv{host};
  argv.insert(argv.end(), args.begin(), args.end());
  return SpawnDetached(argv, hostDir);
}

}  // namespace

int FindExecutable(const std::string& file, const std::string& directory, std::string& result) {
  result.clear();
  std::string full = FullPath(file, directory);
  std::string host;
  bool exists = false;
  struct stat st;
  if (dosfs::ToHost(full, host, exists, st) != 0 || !exists || !S_ISREG(st.st_mode)) return SE_ERR_FNF;
  std::string ext = ExtensionOf(full);
  WinIni winIni;
  if (IsProgramExtension(ext, winIni)) {
    result = dosfs::Normalize(full);
    return SE_SUCCESS;
  }
  std::string program = AssociatedProgram(ext, winIni);
  if (program.empty()) return SE_ERR_NOASSOC;
  result = program;
  return SE_SUCCESS;
}

int ShellExecute(const std::string& verb, const std::string& file, const std::string& parameters,
                 const std::string& directory, int /*showCommand*/) {
  if (!verb.empty() && !cp932::EqualNoCaseUtf8(verb, "open")) return SE_ERR_NOASSOC;
  std::string full = FullPath(file, directory);
  std::string host;
  bool exists = false;
  struct stat st;
  int err = dosfs::ToHost(full, host, exists, st);
  if (err == vberror::kPathNotFound) return SE_ERR_PNF;
  if (err != 0 || !exists || !S_ISREG(st.st_mode)) return SE_ERR_FNF;
  std::string ext = ExtensionOf(full);
  WinIni winIni;
  if (IsProgramExtension(ext, winIni)) {
    std::vector<std::string> args;
    if (!parameters.empty()) args.push_back(parameters);
    const int startErr = StartHost(host, st, args, directory);
    return startErr == 0 ? SE_SUCCESS : StartFailureCode(startErr);
  }
  if (AssociatedProgram(ext, winIni).empty()) return SE_ERR_NOASSOC;
  const char* opener = std::getenv("FOLVANE_OPENER");
  std::vector<std::string> argv{opener && *opener ? opener : "xdg-open", host};
  std::string hostDir;
  // A working directory that cannot be resolved leaves hostDir empty: the program then
  // starts in the current directory, as when none is given.
  if (!directory.empty()) (void)dosfs::ToHost(directory, hostDir);
  const int spawnErr = SpawnDetached(argv, hostDir);
  return spawnErr == 0 ? SE_SUCCESS : StartFailureCode(spawnErr);
}

int StartProgram(const std::string& dosPath, const std::vector<std::string>& args,
                 const std::string& workingDirectory) {
  std::string host;
  int err = dosfs::ToHost(dosPath, host);
  if (err != 0) return err;
  struct stat st;
  if (::stat(host.c_str(), &st) != 0) return vberror::FromErrno(errno);
  const int startErr = StartHost(host, st, args, workingDirectory);
  if (startErr == 0) return 0;
  if (startErr == ENOENT) return vberror::kFileNotFound;
  return vberror::kIllegalCall;
}

int StartFailureCode(int e) {
  switch (e) {
    case ENOENT: return SE_ERR_FNF;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return SE_ERR_PNF;
    case ENOMEM: return SE_ERR_NOMEM;
    case EAGAIN: return SE_ERR_OOM;
    case ENOEXEC:
    case ELIBBAD:
    case E2BIG: return SE_ERR_BADFORMAT;
    default: return SE_ERR_ACCESSDENIED;  // EACCES, EPERM, ETXTBSY, EISDIR and the like
  }
}

int SpawnDetached(const std::vector<std::string>& argv, const std::string& hostWorkingDirectory) {
  if (argv.empty()) return EINVAL;
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  // The grandchild reports a failed exec through a close-on-exec pipe; a successful
  // exec closes the pipe without a word. The intermediate child exits at once, so the
  // program never collects the started process and leaves no zombie.
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return errno;
  pid_t child = ::fork();
  if (child < 0) {
    int e = errno;
    ::close(fds[0]);
    ::close(fds[1]);
    return e;
  }
  if (child == 0) {
    ::close(fds[0]);
    ::setsid();
    pid_t grandchild = ::fork();
    if (grandchild < 0) {
      int e = errno;
      (void)!::write(fds[1], &e, sizeof e);
      ::_exit(0);
    }
    if (grandchild == 0) {
      int devnull = ::open("/dev/null", O_RDONLY);
      if (devnull >= 0) {
        ::dup2(devnull, 0);
        ::close(devnull);
      }
      if (!hostWorkingDirectory.empty() && ::chdir(hostWorkingDirectory.c_str()) != 0) {
        // A working directory that is gone is no reason not to start.
      }
      ::execvp(args[0], args.data());
      int e = errno;
      (void)!::write(fds[1], &e, sizeof e);
      ::_exit(127);
    }
    ::_exit(0);
  }
  ::close(fds[1]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  int childErr = 0;
  ssize_t n;
  while ((n = ::read(fds[0], &childErr, sizeof childErr)) < 0 && errno == EINTR) {
  }
  ::close(fds[0]);
  return n == static_cast<ssize_t>(sizeof childErr) ? childErr : 0;
}

}  // namespace shell
