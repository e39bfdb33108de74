// The program on the command line: --help and --version answer like any command-line
// program, and a start without a graphical display says what is missing instead of
// letting the windowing system abort.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "tests/setup/RunProgram.h"

namespace {

namespace fs = std::filesystem;

using setuptest::ProgramResult;

class CommandLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/folvane-cmdline-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    fs::create_directories(root_ / "home");
    fs::create_directories(root_ / "run");
  }
  void TearDown() override { fs::remove_all(root_); }

  // Runs the program with `args` in an environment without any display, with the
  // variables in `env` ("NAME=value") added.
  ProgramResult Run(std::vector<std::string> args, const std::vector<std::string>& env = {}) {
    args.insert(args.begin(), FOLVANE_EXE);
    return RunWithArgv(args, env);
  }
  ProgramResult RunWithArgv(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
    return setuptest::RunProgram(root_.string(), argv, [&] {
      for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) unsetenv(v);
      setenv("FOLVANE_MACHINE", Machine().c_str(), 1);
      setenv("HOME", (root_ / "home").c_str(), 1);
      setenv("XDG_DATA_HOME", (root_ / "home" / ".local" / "share").c_str(), 1);
      setenv("XDG_RUNTIME_DIR", (root_ / "run").c_str(), 1);
      for (const std::string& v : env) putenv(const_cast<char*>(v.c_str()));
    });
  }

  fs::path Machine() const { return root_ / "machine"; }

  fs::path root_;
};

TEST_F(CommandLineTest, WithoutADisplaySaysSoInBothLanguagesAndFails) {
  // No display variable at all; an X11 or Wayland plug-in asked for by name without
  // its display; empty display variables.
  const std::vector<std::vector<std::string>> envs = {
      {}, {"QT_QPA_PLATFORM=xcb"}, {"QT_QPA_PLATFORM=wayland"}, {"DISPLAY=", "WAYLAND_DISPLAY="}};
  for (const auto& env : envs) {
    SCOPED_TRACE(env.empty() ? "nothing set" : env.front());
    ProgramResult r = Run({}, env);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    const std::string expected =
        "folvane: グラフィック画面が必要ですが (X11 または Wayland のディスプレイが見つかりません)、"
        "表示なしでは \"" FOLVANE_EXE " --report\" を実行できます。\n"
        "folvane: a graphical display is needed (no X11 or Wayland display was found); "
        "without one, run \"" FOLVANE_EXE " --report\" instead.\n";
    EXPECT_EQ(r.err, expected);
    EXPECT_FALSE(fs::exists(Machine())) << "nothing is created for a start that cannot open its window";
  }
}

TEST_F(CommandLineTest, TheReportNeedsNoDisplay) {
  ProgramResult r = Run({"--report"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("machine directory: " + Machine().string() + "\n"), std::string::npos) << r.out;
}

TEST_F(CommandLineTest, HelpAndVersionAnswerOnStandardOutput) {
  for (const char* option : {"--help", "--version"}) {
    SCOPED_TRACE(option);
    ProgramResult r = Run({option});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_FALSE(fs::exists(Machine())) << "an informational option touches no machine";
    if (std::string(option) == "--help") {
      EXPECT_EQ(r.out.rfind("使い方: folvane [--report | --help | --version]\n"
                            "Usage: folvane [--report | --help | --version]\n", 0), 0u) << r.out;
      EXPECT_NE(r.out.find("--report"), std::string::npos);
    } else {
      EXPECT_EQ(r.out, "フォルベイン (folvane) V1.1A\n");
    }
  }
  // Among other arguments, and when a display would be there.
  ProgramResult r = Run({"-platform", "offscreen", "--version"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "フォルベイン (folvane) V1.1A\n");
}

TEST_F(CommandLineTest, HelpThatCannotBeWrittenFails) {
  ProgramResult r = RunWithArgv({"/bin/sh", "-c", "exec \"$0\" --help >/dev/full", FOLVANE_EXE}, {});
  EXPECT_EQ(r.status, 1);
}

}  // namespace
