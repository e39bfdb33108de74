// The program on the command line: --help and --version answer like any command-line
// program, and a start without a graphical display says what is missing instead of
// letting the windowing system abort.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Result {
  int status = -1;
  std::string out, err;
};

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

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

  // Runs the program with `args` in an environment without any display (and with the
  // variables in `env`, "NAME=value"); stdout goes to `stdoutPath` when given.
  Result Run(std::vector<std::string> args, std::vector<std::string> env = {}, const fs::path& stdoutPath = {}) {
    Result r;
    const fs::path out = stdoutPath.empty() ? root_ / "stdout" : stdoutPath, err = root_ / "stderr";
    pid_t pid = fork();
    if (pid == 0) {
      for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) unsetenv(v);
      setenv("FOLVANE_MACHINE", Machine().c_str(), 1);
      setenv("HOME", (root_ / "home").c_str(), 1);
      setenv("XDG_DATA_HOME", (root_ / "home" / ".local" / "share").c_str(), 1);
      setenv("XDG_RUNTIME_DIR", (root_ / "run").c_str(), 1);
      for (const std::string& v : env) putenv(const_cast<char*>(v.c_str()));
      if (!freopen(out.c_str(), "w", stdout) || !freopen(err.c_str(), "w", stderr)) _exit(126);
      std::vector<char*> argv{const_cast<char*>(FOLVANE_EXE)};
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(FOLVANE_EXE, argv.data());
      _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (stdoutPath.empty()) r.out = Slurp(out);
    r.err = Slurp(err);
    return r;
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
    Result r = Run({}, env);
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
  Result r = Run({"--report"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("machine directory: " + Machine().string() + "\n"), std::string::npos) << r.out;
}

TEST_F(CommandLineTest, HelpAndVersionAnswerOnStandardOutput) {
  for (const char* option : {"--help", "--version"}) {
    SCOPED_TRACE(option);
    Result r = Run({option});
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
  Result r = Run({"-platform", "offscreen", "--version"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "フォルベイン (folvane) V1.1A\n");
}

TEST_F(CommandLineTest, HelpThatCannotBeWrittenFails) {
  Result r = Run({"--help"}, {}, "/dev/full");
  EXPECT_EQ(r.status, 1);
}

}  // namespace
