// Starts the built program on a temporary machine directory.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/cp932.h"
#include "platform/machine.h"

namespace {

namespace fs = std::filesystem;

struct Result {
  // Stays -1 for a run that did not exit normally, such as one ended by a signal, so a check for
  // status 0 also catches a crash.
  int status = -1;
  std::string out, err;
};

// Reads in binary, so CR LF pairs reach the comparisons unchanged. A file that can't be opened
// gives an empty string, not an error.
std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A writable array, because mkdtemp replaces the X's in place.
    char tmpl[] = "/tmp/folvane-main-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    // Only the path is set here; the directory itself is left for the program's first start to
    // create.
    machineDir_ = root_ / "machine";
    fs::create_directories(root_ / "home");
  }
  void TearDown() override { fs::remove_all(root_); }

  // Runs the program with the machine directory and a home of its own; with `report`
  // it runs only the window-less start and prints what it found.
  Result Run(bool report = true) {
    Result r;
    const fs::path out = root_ / "stdout", err = root_ / "stderr";
    pid_t pid = fork();
    if (pid == 0) {
      // Set after the fork, so the test process keeps its own environment.
      setenv("FOLVANE_MACHINE", machineDir_.c_str(), 1);
      setenv("HOME", (root_ / "home").c_str(), 1);
      setenv("XDG_DATA_HOME", (root_ / "home" / ".local" / "share").c_str(), 1);
      // 126 marks a failed redirection and 127 below a failed exec, which keeps both apart from
      // the -1 of an abnormal end. _exit leaves without running the test process's exit handlers
      // in the child.
      if (!freopen(out.c_str(), "w", stdout) || !freopen(err.c_str(), "w", stderr)) _exit(126);
      // With `report` false the first null already ends the argument list, so the program starts
      // with no arguments. The casts matter because a variadic call needs a real pointer there.
      execl(FOLVANE_EXE, FOLVANE_EXE, report ? "--report" : static_cast<char*>(nullptr), static_cast<char*>(nullptr));
      _exit(127);
    }
    int status = 0;
    // Waiting first means both output files are complete when they are read.
    waitpid(pid, &status, 0);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = Slurp(out);
    r.err = Slurp(err);
    return r;
  }

  fs::path SettingsHost() const { return machineDir_ / "drive_c" / "FOLVANE" / "FOLVANE.INI"; }

  // Every file under the machine directory with its size and modification time.
  std::map<std::string, std::pair<uintmax_t, long long>> Snapshot() const {
    std::map<std::string, std::pair<uintmax_t, long long>> files;
    // Throws when the machine directory does not exist, so a Run must come before the first
    // Snapshot. Directories are listed too, so their times are compared as well.
    for (const auto& e : fs::recursive_directory_iterator(machineDir_)) {
      struct stat st;
      if (lstat(e.path().c_str(), &st) != 0) continue;
      // Seconds and nanoseconds become one number: 2 s and 5 ns give 2000000005. A rewrite with
      // the same size still shows through its time.
      files[e.path().string()] = {static_cast<uintmax_t>(st.st_size),
                                  st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec};
    }
    return files;
  }

  fs::path root_, machineDir_;
};

TEST_F(ProgramTest, ReportsWhatTheStartFound) {
  Result r = Run();
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("machine directory: " + machineDir_.string() + "\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("program directory: C:\\FOLVANE\\\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("help file: C:\\FOLVANE\\FOLVANE.HLP\n"), std::string::npos);
  EXPECT_NE(r.out.find("settings file: C:\\FOLVANE\\FOLVANE.INI\n"), std::string::npos);
  EXPECT_NE(r.out.find("font: FixedSys 0\n"), std::string::npos);
  EXPECT_NE(r.out.find("display flags: 1,1,1,1,1,1 (mnuAllInfo)\n"), std::string::npos);
  EXPECT_NE(r.out.find("save at exit: 0\n"), std::string::npos);
  EXPECT_NE(r.out.find("window flags: 1,0,0,0\n"), std::string::npos);
  EXPECT_NE(r.out.find("archive library: "), std::string::npos);

  fs::create_directories(SettingsHost().parent_path());
  std::string ini;
  // The settings file is stored in code page 932, while the report is compared as UTF-8, so the
  // Japanese font name tests the conversion.
  ASSERT_TRUE(cp932::FromUtf8(
      "[Folvane]\r\nFontName=ＭＳ ゴシック\r\nFontSize=9\r\nDspType=0,0,0,0,0,1\r\nSave=0\r\n"
      "MDI=1200,900,9600,7200\r\nWindow=0,0,0,0\r\n",
      ini));
  // The temporary stream closes at the end of this statement, so the bytes are on disk before the
  // program starts.
  std::ofstream(SettingsHost(), std::ios::binary) << ini;
  r = Run();
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("font: ＭＳ ゴシック 9\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("display flags: 0,0,0,0,0,1 (mnuName)\n"), std::string::npos);
  // The file holds Save=0 and the report must say 1; without a file it said 0 above.
  EXPECT_NE(r.out.find("save at exit: 1\n"), std::string::npos);
  EXPECT_NE(r.out.find("main window: 1200,900,9600,7200\n"), std::string::npos);
  EXPECT_NE(r.out.find("window flags: 0,0,0,0\n"), std::string::npos);
  EXPECT_EQ(Slurp(SettingsHost()), ini) << "the start writes nothing";
}

TEST_F(ProgramTest, SecondCopyEndsAtOnceWithNothingWritten) {
  ASSERT_EQ(Run().status, 0);  // creates the machine

  // A first copy: a process holding the machine's instance lock until told to end.
  int ready[2], done[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(done), 0);
  pid_t holder = fork();
  if (holder == 0) {
    close(ready[0]);
    // The holder must drop its own copy of the write end, or its read below would never see end of
    // file.
    close(done[1]);
    char c = machine::AnotherInstanceRunning(machineDir_.string()) ? 'n' : 'y';
    if (write(ready[1], &c, 1) != 1) _exit(1);
    [[maybe_unused]] ssize_t n = read(done[0], &c, 1);  // until the test closes the pipe
    _exit(0);
  }
  // With this copy closed, a holder that dies before answering makes the read return 0 instead of
  // blocking.
  close(ready[1]);
  close(done[0]);
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, 'y') << "the holder did not get the lock";

  // Taken once the lock is held, so anything the holder wrote is already in the picture.
  const auto before = Snapshot();
  Result second = Run(false);
  EXPECT_EQ(second.status, 0);
  EXPECT_EQ(second.out, "");
  EXPECT_EQ(second.err, "");
  EXPECT_EQ(Snapshot(), before);

  // Run has waited for its own child, so this is the last write end: the holder's read returns 0
  // and it exits. The waitpid makes sure it is gone before the next start.
  close(done[1]);
  waitpid(holder, nullptr, 0);
  close(ready[0]);
  Result again = Run();
  EXPECT_EQ(again.status, 0);
  EXPECT_NE(again.out.find("program directory: "), std::string::npos) << "runs once the first copy has ended";
}

}  // namespace
