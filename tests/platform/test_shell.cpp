/*
 * Checks how DOS paths are resolved, opened and started as host processes, on a temporary machine
 * whose drive C is a host directory. The tests put files there through host paths and then name
 * them by DOS paths. A document goes through the script named in FOLVANE_OPENER, a program is
 * started itself; either one writes a record file, which the test polls because the start does not
 * wait. Failures are told apart by the returned code: SE_ codes for finding and opening, plain
 * error numbers for StartProgram.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "platform/dosfs.h"
#include "platform/machine.h"
#include "platform/profile.h"
#include "platform/shell.h"
#include "tests/support/TestMachine.h"

namespace {

// A missing file gives an empty string, not an error, which lets WaitForFile poll before the
// record exists.
std::string ReadHost(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The temporary stream closes at the end of its statement, so the text is written out before chmod
// sets the mode, whatever the umask.
void WriteHost(const std::string& path, const std::string& text, mode_t mode = 0644) {
  std::ofstream(path, std::ios::binary) << text;
  ::chmod(path.c_str(), mode);
}

// Waits until the detached process has written its record (it runs on its own).
std::string WaitForFile(const std::string& path) {
  for (int i = 0; i < 500; ++i) {
    std::string s = ReadHost(path);
    // The closing newline marks a finished record; without this check a half-written one could be
    // returned. After about 5 seconds (500 times 10 ms) the loop gives up.
    if (!s.empty() && s.back() == '\n') return s;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return ReadHost(path);
}

class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    profile::WriteProfileString("windows", "Programs", "com exe bat pif");
    profile::WriteProfileString("Extensions", "txt", "notepad.exe ^.txt");
    profile::WriteProfileString("Extensions", "doc", "write.exe ^.doc");
    c_ = tm_.DriveHost('C');
    tm_.MakeDir("C:\\WORK");
    record_ = tm_.Dir() + "/opened.txt";
    // A recording opener: writes each argument on a line of its own.
    opener_ = tm_.Dir() + "/opener.sh";
    // The arguments go on one line, each closed by a bar, so a and b give a|b|. The rename at the
    // end makes the record appear whole under its final name.
    WriteHost(opener_, "#!/bin/sh\nfor a in \"$@\"; do printf '%s|' \"$a\"; done > \"" + record_ + ".tmp\"\n"
              "printf '\\n' >> \"" + record_ + ".tmp\"\nmv \"" + record_ + ".tmp\" \"" + record_ + "\"\n", 0755);
    ::setenv("FOLVANE_OPENER", opener_.c_str(), 1);
  }
  // The variable belongs to the whole process and would otherwise reach later tests.
  void TearDown() override { ::unsetenv("FOLVANE_OPENER"); }

  testsupport::TestMachine tm_;
  std::string c_, record_, opener_;
};

TEST_F(ShellTest, FindExecutableAnswersFromWinIni) {
  WriteHost(c_ + "/WORK/README.TXT", "x");
  WriteHost(c_ + "/WORK/GAME.EXE", "x");
  WriteHost(c_ + "/WORK/DATA.XYZ", "x");
  WriteHost(c_ + "/WORK/README", "x");
  struct {
    const char* name;
    int code;
    const char* answer;
  } cases[] = {
      {"README.TXT", shell::SE_SUCCESS, "notepad.exe"},
      {"readme.txt", shell::SE_SUCCESS, "notepad.exe"},
      {"GAME.EXE", shell::SE_SUCCESS, "C:\\WORK\\GAME.EXE"},
      {"DATA.XYZ", shell::SE_ERR_NOASSOC, ""},
      {"README", shell::SE_ERR_NOASSOC, ""},
      {"MISSING.TXT", shell::SE_ERR_FNF, ""},
  };
  for (const auto& c : cases) {
    std::string answer;
    int r = shell::FindExecutable(c.name, "C:\\WORK", answer);
    // Success is any result above 32, so SE_SUCCESS only marks the row and is not compared.
    if (c.code == shell::SE_SUCCESS)
      EXPECT_GT(r, 32) << c.name;
    else
      EXPECT_EQ(r, c.code) << c.name;
    EXPECT_EQ(answer, c.answer) << c.name;
  }
}

TEST_F(ShellTest, DocumentOpensThroughTheOpenerAsOneArgument) {
  // A name that a command shell would split and run: it must arrive whole and run nothing.
  std::string hostName = "a b;$(touch PWNED)'q\".txt";
  WriteHost(c_ + "/WORK/" + hostName, "x");
  std::string dosName;
  // The DOS view gives the file an alias; open it through that.
  std::vector<dosfs::Entry> entries;
  ASSERT_EQ(dosfs::ListDirectory("C:\\WORK", entries), 0);
  for (const auto& e : entries)
    if (e.hostName == hostName) dosName = e.name;
  ASSERT_FALSE(dosName.empty());
  int r = shell::ShellExecute("open", "C:\\WORK\\" + dosName, "", "C:\\WORK", 9);
  EXPECT_GT(r, 32);
  std::string rec = WaitForFile(record_);
  // A single bar at the end shows one argument; a name split at its blank would put a bar after
  // the a.
  EXPECT_EQ(rec, c_ + "/WORK/" + hostName + "|\n");
  // The touch would write to its working directory, so both C:\WORK and the test's own directory
  // are checked.
  EXPECT_NE(::access((c_ + "/WORK/PWNED").c_str(), F_OK), 0);
  EXPECT_NE(::access("PWNED", F_OK), 0);
}

// A failed start answers with the code of its cause; 0 and 8 (a lack of memory) never
// stand for anything else.
TEST_F(ShellTest, ShellExecuteResultCodes) {
  WriteHost(c_ + "/WORK/DATA.XYZ", "x");
  WriteHost(c_ + "/WORK/NOTE.TXT", "x");
  WriteHost(c_ + "/WORK/DOSPROG.EXE", "MZ\x90", 0644);
  const std::string notRunnable = tm_.Dir() + "/not-runnable.sh";
  WriteHost(notRunnable, "#!/bin/sh\n", 0644);
  EXPECT_EQ(shell::ShellExecute("open", "C:\\WORK\\MISSING.TXT", "", "C:\\WORK", 9), shell::SE_ERR_FNF);
  EXPECT_EQ(shell::ShellExecute("open", "C:\\NODIR\\NOTE.TXT", "", "C:\\WORK", 9), shell::SE_ERR_PNF);
  EXPECT_EQ(shell::ShellExecute("open", "C:\\WORK\\DATA.XYZ", "", "C:\\WORK", 9), shell::SE_ERR_NOASSOC);
  // A program that may not be run.
  EXPECT_EQ(shell::ShellExecute("open", "C:\\WORK\\DOSPROG.EXE", "", "C:\\WORK", 9), shell::SE_ERR_ACCESSDENIED);
  // A document whose opener is not there, or may not be run.
  ::setenv("FOLVANE_OPENER", (tm_.Dir() + "/no-such-opener").c_str(), 1);
  // NOTE.TXT exists, so the missing file reported here is the opener.
  EXPECT_EQ(shell::ShellExecute("open", "C:\\WORK\\NOTE.TXT", "", "C:\\WORK", 9), shell::SE_ERR_FNF);
  ::setenv("FOLVANE_OPENER", notRunnable.c_str(), 1);
  EXPECT_EQ(shell::ShellExecute("open", "C:\\WORK\\NOTE.TXT", "", "C:\\WORK", 9), shell::SE_ERR_ACCESSDENIED);
}

// Errno values go straight into the mapping. EIO shares the code of a refused access, and only
// ENOMEM and EAGAIN get the memory codes.
TEST(ShellStartFailure, EachCauseHasItsCode) {
  const std::pair<int, int> cases[] = {
      {ENOENT, shell::SE_ERR_FNF},          {ENOTDIR, shell::SE_ERR_PNF},
      {ENAMETOOLONG, shell::SE_ERR_PNF},    {ELOOP, shell::SE_ERR_PNF},
      {EACCES, shell::SE_ERR_ACCESSDENIED}, {EPERM, shell::SE_ERR_ACCESSDENIED},
      {ETXTBSY, shell::SE_ERR_ACCESSDENIED}, {EISDIR, shell::SE_ERR_ACCESSDENIED},
      {ENOEXEC, shell::SE_ERR_BADFORMAT},   {ELIBBAD, shell::SE_ERR_BADFORMAT},
      {E2BIG, shell::SE_ERR_BADFORMAT},     {ENOMEM, shell::SE_ERR_NOMEM},
      {EAGAIN, shell::SE_ERR_OOM},          {EIO, shell::SE_ERR_ACCESSDENIED},
  };
  for (const auto& [err, code] : cases) EXPECT_EQ(shell::StartFailureCode(err), code) << err;
}

TEST_F(ShellTest, ProgramsStartWhenExecutable) {
  WriteHost(c_ + "/WORK/GAME.EXE", "#!/bin/sh\necho \"$1\" > \"" + record_ + "\"\n", 0755);
  WriteHost(c_ + "/WORK/DOSPROG.EXE", "MZ\x90", 0644);
  // 0 means started here, unlike ShellExecute, whose success lies above 32.
  EXPECT_EQ(shell::StartProgram("C:\\WORK\\GAME.EXE", {"x; y"}), 0);
  EXPECT_EQ(WaitForFile(record_), "x; y\n");
  // 53 is a missing file in an existing directory, 76 a missing directory; a file without execute
  // permission gives 5.
  EXPECT_EQ(shell::StartProgram("C:\\WORK\\NOPE.EXE"), 53);
  EXPECT_EQ(shell::StartProgram("C:\\NODIR\\NOPE.EXE"), 76);
  EXPECT_EQ(shell::StartProgram("C:\\WORK\\DOSPROG.EXE"), 5);
}

}  // namespace
