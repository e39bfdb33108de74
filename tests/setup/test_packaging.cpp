// The installation into a prefix (cmake --install): the programs, the files of a new
// machine, the desktop entry, the icon and the AppStream description; the installed
// program creates its machine from the installed files and starts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/setup/RunProgram.h"
#include "tests/support/TestMachine.h"

namespace {

namespace fs = std::filesystem;

using setuptest::ProgramResult;

// Runs a program with its standard error joined to its output, and optionally with a
// machine directory and home of its own.
ProgramResult Exec(const std::string& dir, std::vector<std::string> argv, const std::string& machineDir = "") {
  ProgramResult r = setuptest::RunProgram(dir, std::move(argv), [&] {
    if (machineDir.empty()) return;
    setenv("FOLVANE_MACHINE", machineDir.c_str(), 1);
    setenv("HOME", (dir + "/home").c_str(), 1);
    setenv("XDG_DATA_HOME", (dir + "/home/.local/share").c_str(), 1);
  });
  r.out += r.err;
  return r;
}

TEST(Packaging, InstalledProgramRunsFromItsPrefix) {
  testsupport::TestMachine scratch;  // only for its temporary directory
  const std::string root = scratch.Root();
  const std::string prefix = root + "/prefix";
  fs::create_directories(root + "/home");
  ProgramResult install = Exec(root, {CMAKE_COMMAND, "--install", BUILD_DIR, "--prefix", prefix});
  ASSERT_EQ(install.status, 0) << install.out;

  for (const char* file : {"bin/folvane", "bin/folvane-setup", "share/applications/folvane.desktop",
                           "share/icons/hicolor/scalable/apps/folvane.svg",
                           "share/metainfo/io.github.folvane.folvane.metainfo.xml",
                           "share/folvane/resources/machine/drive_c/FOLVANE/FOLVANE.HLP",
                           "share/folvane/resources/machine/drive_c/FOLVANE/FORM/TEXT.TXT",
                           "share/folvane/resources/machine/drive_c/WINDOWS/WIN.INI"})
    EXPECT_TRUE(fs::exists(prefix + "/" + file)) << file;

  ProgramResult desktop = Exec(root, {"desktop-file-validate", prefix + "/share/applications/folvane.desktop"});
  EXPECT_EQ(desktop.status, 0) << desktop.out << " (desktop-file-utils is in scripts/install-deps)";
  EXPECT_TRUE(desktop.out.empty()) << desktop.out;
  ProgramResult metainfo = Exec(root, {"appstreamcli", "validate", "--no-net",
                               prefix + "/share/metainfo/io.github.folvane.folvane.metainfo.xml"});
  EXPECT_EQ(metainfo.status, 0) << metainfo.out << " (appstream is in scripts/install-deps)";

  // A new machine is made from the installed files (a mark put there shows it).
  std::ofstream(prefix + "/share/folvane/resources/machine/drive_c/MARK.TXT") << "installed";
  const std::string machineDir = root + "/fresh";
  ProgramResult report = Exec(root, {prefix + "/bin/folvane", "--report"}, machineDir);
  ASSERT_EQ(report.status, 0) << report.out;
  EXPECT_NE(report.out.find("machine directory: " + machineDir + "\n"), std::string::npos) << report.out;
  EXPECT_NE(report.out.find("program directory: C:\\FOLVANE\\\n"), std::string::npos) << report.out;
  EXPECT_TRUE(fs::exists(machineDir + "/drive_c/MARK.TXT"));
  EXPECT_TRUE(fs::exists(machineDir + "/drive_c/FOLVANE/FOLVANE.HLP"));

  ProgramResult version = Exec(root, {prefix + "/bin/folvane-setup", "--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("setup (Folvane) ", 0), 0u) << version.out;
}

}  // namespace
