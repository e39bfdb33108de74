// The setup program as a command: its answers to --help and --version, a start without
// a display, and media it cannot use.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/TestMachine.h"

namespace {

struct Result {
  int status = -1;
  std::string out, err;
};

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs setup with the arguments; `display` false clears every way to a display.
Result RunSetup(const testsupport::TestMachine& m, std::vector<std::string> args, bool display = false) {
  const std::string out = m.Root() + "/stdout", err = m.Root() + "/stderr";
  pid_t pid = fork();
  if (pid == 0) {
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    if (display)
      setenv("QT_QPA_PLATFORM", "offscreen", 1);
    else
      unsetenv("QT_QPA_PLATFORM");
    if (!freopen(out.c_str(), "w", stdout) || !freopen(err.c_str(), "w", stderr)) _exit(126);
    std::vector<char*> argv{const_cast<char*>(SETUP_EXE)};
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(SETUP_EXE, argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  Result r;
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = Slurp(out);
  r.err = Slurp(err);
  return r;
}

TEST(SetupProgram, HelpAndVersion) {
  testsupport::TestMachine m;
  Result help = RunSetup(m, {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("Usage: setup"), std::string::npos) << help.out;
  EXPECT_NE(help.out.find("使い方: setup"), std::string::npos);
  Result version = RunSetup(m, {"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("setup (Folvane) ", 0), 0u) << version.out;
  Result bad = RunSetup(m, {"--frobnicate"});
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.err.find("--frobnicate"), std::string::npos);
}

TEST(SetupProgram, WithoutADisplaySaysSoInBothLanguages) {
  testsupport::TestMachine m;
  Result r = RunSetup(m, {"C:\\"});
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.err.find("グラフィック画面が必要です"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("a graphical display is needed"), std::string::npos) << r.err;
  EXPECT_TRUE(r.out.empty());
}

TEST(SetupProgram, MediumOutsideTheMachineOrMissingIsRefused) {
  testsupport::TestMachine m;
  for (const std::string& medium : {std::string("/"), m.Root(), std::string("C:\\NOWHERE")}) {
    Result r = RunSetup(m, {medium}, true);
    EXPECT_EQ(r.status, 2) << medium;
    EXPECT_NE(r.err.find(medium), std::string::npos) << r.err;
  }
}

}  // namespace
