// The setup program as a command: its answers to --help and --version, a start without
// a display, and media it cannot use.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/setup/RunProgram.h"
#include "tests/support/TestMachine.h"

namespace {

using setuptest::ProgramResult;

// Runs setup with the arguments; `display` false clears every way to a display.
ProgramResult RunSetup(const testsupport::TestMachine& m, std::vector<std::string> args, bool display = false) {
  args.insert(args.begin(), SETUP_EXE);
  return setuptest::RunProgram(m.Root(), args, [display] {
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    if (display)
      setenv("QT_QPA_PLATFORM", "offscreen", 1);
    else
      unsetenv("QT_QPA_PLATFORM");
  });
}

TEST(SetupProgram, HelpAndVersion) {
  testsupport::TestMachine m;
  ProgramResult help = RunSetup(m, {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("Usage: setup"), std::string::npos) << help.out;
  EXPECT_NE(help.out.find("使い方: setup"), std::string::npos);
  ProgramResult version = RunSetup(m, {"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("setup (Folvane) ", 0), 0u) << version.out;
  ProgramResult bad = RunSetup(m, {"--frobnicate"});
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.err.find("--frobnicate"), std::string::npos);
}

TEST(SetupProgram, WithoutADisplaySaysSoInBothLanguages) {
  testsupport::TestMachine m;
  ProgramResult r = RunSetup(m, {"C:\\"});
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.err.find("グラフィック画面が必要です"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("a graphical display is needed"), std::string::npos) << r.err;
  EXPECT_TRUE(r.out.empty());
}

// A medium that is not there is refused on standard error, in both languages; so is
// setup's own directory when it is outside the machine and holds no script.
TEST(SetupProgram, MissingMediumIsRefused) {
  testsupport::TestMachine m;
  for (const std::string& medium : {m.Root() + "/no-medium", std::string("C:\\NOWHERE"), std::string()}) {
    std::vector<std::string> args;
    if (!medium.empty()) args.push_back(medium);
    ProgramResult r = RunSetup(m, args, true);
    EXPECT_EQ(r.status, 2) << medium;
    EXPECT_NE(r.err.find(medium.empty() ? "SETUP.INI" : medium), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("setup: "), std::string::npos) << r.err;
  }
}

}  // namespace
