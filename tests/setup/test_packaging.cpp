// The installation into a prefix (cmake --install): the programs, the files of a new
// machine, the desktop entry, the icon and the AppStream description; the installed
// program creates its machine from the installed files and starts.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/TestMachine.h"

namespace {

namespace fs = std::filesystem;

struct Result {
  int status = -1;
  std::string out;
};

// Runs a program with its standard output (and error) caught, and optionally a machine
// directory and home of its own.
Result Exec(const std::string& dir, std::vector<std::string> argv, const std::string& machineDir = "") {
  const std::string out = dir + "/output";
  pid_t pid = fork();
  if (pid == 0) {
    if (!machineDir.empty()) {
      setenv("FOLVANE_MACHINE", machineDir.c_str(), 1);
      setenv("HOME", (dir + "/home").c_str(), 1);
      setenv("XDG_DATA_HOME", (dir + "/home/.local/share").c_str(), 1);
    }
    if (!freopen(out.c_str(), "w", stdout) || !freopen(out.c_str(), "a", stderr)) _exit(126);
    std::vector<char*> args;
    for (std::string& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  Result r;
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream in(out, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  r.out = s.str();
  return r;
}

TEST(Packaging, InstalledProgramRunsFromItsPrefix) {
  testsupport::TestMachine scratch;  // only for its temporary directory
  const std::string root = scratch.Root();
  const std::string prefix = root + "/prefix";
  fs::create_directories(root + "/home");
  Result install = Exec(root, {CMAKE_COMMAND, "--install", BUILD_DIR, "--prefix", prefix});
  ASSERT_EQ(install.status, 0) << install.out;

  for (const char* file : {"bin/folvane", "bin/folvane-setup", "share/applications/folvane.desktop",
                           "share/icons/hicolor/scalable/apps/folvane.svg",
                           "share/metainfo/io.github.folvane.folvane.metainfo.xml",
                           "share/folvane/resources/machine/drive_c/FOLVANE/FOLVANE.HLP",
                           "share/folvane/resources/machine/drive_c/FOLVANE/FORM/TEXT.TXT",
                           "share/folvane/resources/machine/drive_c/WINDOWS/WIN.INI"})
    EXPECT_TRUE(fs::exists(prefix + "/" + file)) << file;

  Result desktop = Exec(root, {"desktop-file-validate", prefix + "/share/applications/folvane.desktop"});
  EXPECT_EQ(desktop.status, 0) << desktop.out << " (desktop-file-utils is in scripts/install-deps)";
  EXPECT_TRUE(desktop.out.empty()) << desktop.out;
  Result metainfo = Exec(root, {"appstreamcli", "validate", "--no-net",
                               prefix + "/share/metainfo/io.github.folvane.folvane.metainfo.xml"});
  EXPECT_EQ(metainfo.status, 0) << metainfo.out << " (appstream is in scripts/install-deps)";

  // A new machine is made from the installed files (a mark put there shows it).
  std::ofstream(prefix + "/share/folvane/resources/machine/drive_c/MARK.TXT") << "installed";
  const std::string machineDir = root + "/fresh";
  Result report = Exec(root, {prefix + "/bin/folvane", "--report"}, machineDir);
  ASSERT_EQ(report.status, 0) << report.out;
  EXPECT_NE(report.out.find("machine directory: " + machineDir + "\n"), std::string::npos) << report.out;
  EXPECT_NE(report.out.find("program directory: C:\\FOLVANE\\\n"), std::string::npos) << report.out;
  EXPECT_TRUE(fs::exists(machineDir + "/drive_c/MARK.TXT"));
  EXPECT_TRUE(fs::exists(machineDir + "/drive_c/FOLVANE/FOLVANE.HLP"));

  Result version = Exec(root, {prefix + "/bin/folvane-setup", "--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("setup (Folvane) ", 0), 0u) << version.out;
}

}  // namespace
