// The program on the command line: --help and --version answer like any command-line
// program, and a start without a graphical display says what is missing instead of
// letting the windowing system abort.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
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
      EXPECT_EQ(r.out.rfind("使い方: folvane [--report | --list パス | --help | --version]\n"
                            "Usage: folvane [--report | --list PATH | --help | --version]\n", 0), 0u) << r.out;
      EXPECT_NE(r.out.find("--report"), std::string::npos);
      EXPECT_NE(r.out.find("  --list PATH"), std::string::npos);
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

// "--list" reaches the machine as the start does (a new one is made), opens no window
// and prints what a file window shows: subdirectories, then files, with host names.
TEST_F(CommandLineTest, TheListingOfTheHomeDriveShowsHostNamesWithoutADisplay) {
  const fs::path home = root_ / "home";
  fs::create_directories(home / "写真フォルダ");
  { std::ofstream(home / "Quarterly report 2026.pdf") << "12345"; }
  { std::ofstream(home / "README.TXT") << "ab"; }
  ProgramResult r = Run({"--list", "H:\\"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  std::vector<std::string> lines;
  for (size_t at = 0; at < r.out.size();) {
    size_t nl = r.out.find('\n', at);
    lines.push_back(r.out.substr(at, nl - at));
    at = nl + 1;
  }
  // The home directory also holds what the machine's start wrote (.local): hidden.
  auto fields = [](const std::string& line) {
    std::vector<std::string> f;
    for (size_t at = 0;;) {
      size_t tab = line.find('\t', at);
      f.push_back(line.substr(at, tab == std::string::npos ? std::string::npos : tab - at));
      if (tab == std::string::npos) break;
      at = tab + 1;
    }
    return f;
  };
  std::vector<std::vector<std::string>> rows;
  for (const std::string& l : lines) rows.push_back(fields(l));
  auto find = [&](const std::string& shown) -> const std::vector<std::string>* {
    for (const auto& row : rows)
      if (row.size() == 4 && row[1] == shown) return &row;
    return nullptr;
  };
  const auto* photos = find("写真フォルダ");
  const auto* report = find("Quarterly report 2026.pdf");
  const auto* readme = find("README.TXT");
  ASSERT_TRUE(photos && report && readme) << r.out;
  EXPECT_EQ((*photos)[2], "<DIR>");
  EXPECT_EQ((*report)[2], "5");
  EXPECT_EQ((*readme)[0], "README.TXT");
  EXPECT_NE((*report)[0], "Quarterly report 2026.pdf");
  EXPECT_EQ((*report)[3].size(), 14u);  // yy/mm/dd hh:nn
  EXPECT_LT(photos - rows.data(), report - rows.data()) << "directories come first";
  // A new machine writes the switch, with a comment.
  std::ifstream ini(Machine() / "MACHINE.INI");
  const std::string text((std::istreambuf_iterator<char>(ini)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("\r\nHostNames=1\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("; HostNames=1 "), std::string::npos) << text;
  // A host path inside the drive lists the same.
  ProgramResult host = Run({"--list", home.string()});
  EXPECT_EQ(host.status, 0) << host.err;
  EXPECT_EQ(host.out, r.out);
}

TEST_F(CommandLineTest, TheListingWithTheSwitchOffShows83Names) {
  const fs::path home = root_ / "home";
  { std::ofstream(home / "Quarterly report 2026.pdf") << "12345"; }
  ASSERT_EQ(Run({"--list", "H:\\"}).status, 0);
  std::ifstream in(Machine() / "MACHINE.INI");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t at = text.find("\r\nHostNames=1");
  ASSERT_NE(at, std::string::npos);
  text[at + 12] = '0';
  { std::ofstream(Machine() / "MACHINE.INI", std::ios::binary | std::ios::trunc) << text; }
  ProgramResult r = Run({"--list", "H:\\"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.find("Quarterly report 2026.pdf"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("QUAR"), std::string::npos) << r.out;
}

TEST_F(CommandLineTest, AListingThatFailsPrintsThePlatformsTextAndExits1) {
  ProgramResult r = Run({"--list", "H:\\NOWHERE"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "パスが見つかりません。\n");
  ProgramResult outside = Run({"--list", "/"});
  EXPECT_EQ(outside.status, 1);
  EXPECT_EQ(outside.err, "パスが見つかりません。\n");
}

}  // namespace
