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
                           "share/folvane/resources/machine/drive_c/WINDOWS/WIN.INI",
                           "lib/folvane/machine/drive_c/WINDOWS/SYSTEM/LHA.DLL", "share/man/man1/folvane.1.gz",
                           "share/man/man1/folvane-setup.1.gz", "share/man/ja/man1/folvane.1.gz",
                           "share/man/ja/man1/folvane-setup.1.gz", "share/doc/folvane/copyright",
                           "share/doc/folvane/changelog.gz"})
    EXPECT_TRUE(fs::exists(prefix + "/" + file)) << file;
  // Machine code is not among the shared files.
  EXPECT_FALSE(fs::exists(prefix + "/share/folvane/resources/machine/drive_c/WINDOWS/SYSTEM/LHA.DLL"));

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
  // The archive library came from the installed machine code, and it loads.
  EXPECT_EQ(setuptest::ReadWhole(machineDir + "/drive_c/WINDOWS/SYSTEM/LHA.DLL"),
            setuptest::ReadWhole(prefix + "/lib/folvane/machine/drive_c/WINDOWS/SYSTEM/LHA.DLL"));
  EXPECT_NE(report.out.find("archive library: 0 (usable)\n"), std::string::npos) << report.out;

  ProgramResult version = Exec(root, {prefix + "/bin/folvane-setup", "--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("setup (Folvane) ", 0), 0u) << version.out;
}

// The Debian package as cpack makes it passes lintian without an error or a warning
// (and ships no override that would hide one), with the files where Debian wants them.
TEST(Packaging, DebianPackageIsLintianClean) {
  testsupport::TestMachine scratch;
  const std::string root = scratch.Root();
  ProgramResult pack = Exec(root, {CPACK_COMMAND, "--config", std::string(BUILD_DIR) + "/CPackConfig.cmake", "-G", "DEB",
                                   "-B", root + "/package"});
  ASSERT_EQ(pack.status, 0) << pack.out;
  std::string deb;
  for (const auto& e : fs::directory_iterator(root + "/package"))
    if (e.path().extension() == ".deb") deb = e.path().string();
  ASSERT_FALSE(deb.empty()) << pack.out;

  ProgramResult contents = Exec(root, {"dpkg-deb", "--contents", deb});
  ASSERT_EQ(contents.status, 0) << contents.out;
  for (const char* file : {"./usr/bin/folvane\n", "./usr/bin/folvane-setup\n",
                           "./usr/lib/folvane/machine/drive_c/WINDOWS/SYSTEM/LHA.DLL\n",
                           "./usr/share/doc/folvane/copyright\n", "./usr/share/doc/folvane/changelog.gz\n",
                           "./usr/share/man/man1/folvane.1.gz\n", "./usr/share/man/ja/man1/folvane-setup.1.gz\n"})
    EXPECT_NE(contents.out.find(file), std::string::npos) << file << "\n" << contents.out;
  EXPECT_EQ(contents.out.find("lintian"), std::string::npos) << "an override is shipped:\n" << contents.out;

  ProgramResult lint = Exec(root, {"lintian", "--fail-on", "error,warning", "--no-tag-display-limit", deb});
  EXPECT_EQ(lint.status, 0) << lint.out << " (lintian is in scripts/install-deps)";
  EXPECT_EQ(lint.out.find("E: "), std::string::npos) << lint.out;
  EXPECT_EQ(lint.out.find("W: "), std::string::npos) << lint.out;
}

}  // namespace
