#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/cp932.h"
#include "platform/dosfs.h"
#include "platform/machine.h"
#include "platform/profile.h"
#include "platform/shell.h"
#include "tests/support/TestMachine.h"

namespace {

namespace fs = std::filesystem;
using testsupport::TestMachine;

std::string Crlf(const std::string& utf8) {
  std::string text;
  for (char c : utf8) {
    if (c == '\n') text += '\r';
    text += c;
  }
  std::string sjis;
  EXPECT_TRUE(cp932::FromUtf8(text, sjis));
  return sjis;
}

// Sets an environment variable for one scope.
class EnvVar {
 public:
  EnvVar(const char* name, const char* value) : name_(name) {
    const char* old = std::getenv(name);
    had_ = old != nullptr;
    if (old) old_ = old;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~EnvVar() {
    if (had_)
      setenv(name_, old_.c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  bool had_;
  std::string old_;
};

TEST(Machine, DefaultMachineDirectory) {
  TestMachine tm;  // HOME inside the test
  struct {
    const char* machine;
    const char* xdg;
    std::string expect;
  } cases[] = {
      {"/srv/pc", "/data", "/srv/pc"},
      {nullptr, "/data", "/data/folvane"},
      {"", "/data", "/data/folvane"},
      {nullptr, nullptr, tm.Home() + "/.local/share/folvane"},
      {nullptr, "", tm.Home() + "/.local/share/folvane"},
      {nullptr, "relative", tm.Home() + "/.local/share/folvane"},  // XDG paths must be absolute
  };
  for (const auto& c : cases) {
    EnvVar m("FOLVANE_MACHINE", c.machine);
    EnvVar x("XDG_DATA_HOME", c.xdg);
    EXPECT_EQ(machine::DefaultMachineDir(), c.expect) << (c.machine ? c.machine : "-") << " " << (c.xdg ? c.xdg : "-");
  }
}

TEST(Machine, ANewMachineIsMadeFromTheResources) {
  TestMachine tm;
  std::string dir = tm.Root() + "/fresh";
  std::string error;
  ASSERT_TRUE(machine::OpenMachine(dir, FOLVANE_RESOURCE_DIR, &error)) << error;
  for (const char* f : {"MACHINE.INI", "drive_c/WINDOWS/WIN.INI", "drive_c/FOLVANE/FORM/TEXT.TXT"})
    EXPECT_TRUE(fs::is_regular_file(dir + "/" + f)) << f;
  for (const char* d : {"drive_c/WINDOWS/SYSTEM", "drive_c/FOLVANE/TEMP"})
    EXPECT_TRUE(fs::is_directory(dir + "/" + d)) << d;
  // The placeholders that keep empty folders stay behind; the system directory holds
  // the archive library that the build makes.
  EXPECT_TRUE(fs::is_empty(dir + "/drive_c/FOLVANE/TEMP"));
  std::vector<std::string> system;
  for (const auto& e : fs::directory_iterator(dir + "/drive_c/WINDOWS/SYSTEM")) system.push_back(e.path().filename());
  EXPECT_EQ(system, std::vector<std::string>{"LHA.DLL"});
  const machine::Machine& m = machine::Current();
  EXPECT_EQ(m.dir, dir);
  ASSERT_EQ(m.drives.size(), 2u);
  EXPECT_EQ(m.drives[0].letter, 'C');
  EXPECT_EQ(m.drives[0].host, dir + "/drive_c");
  EXPECT_EQ(m.drives[0].type, machine::DRIVE_FIXED);
  EXPECT_EQ(m.drives[0].label, "FOLVANE");
  EXPECT_EQ(m.drives[1].letter, 'H');
  EXPECT_EQ(m.drives[1].host, tm.Home());
  EXPECT_EQ(machine::GetWindowsDirectory(), "C:\\WINDOWS");
  EXPECT_EQ(machine::GetSystemDirectory(), "C:\\WINDOWS\\SYSTEM");
  EXPECT_EQ(m.programDir, "C:\\FOLVANE");
  // The shell's settings are there, in the platform's form.
  std::string out;
  profile::GetHostProfileString("windows", "Programs", "*", out, 128, dir + "/drive_c/WINDOWS/WIN.INI");
  EXPECT_EQ(out, "com exe bat pif");
  for (const char* ext : {"txt", "ini", "doc", "bmp", "jpg", "wav", "mid", "avi", "mov", "mpg", "hlp", "lzh", "htm",
                          "png", "gif", "pdf", "mp3", "csv", "zip"}) {
    profile::GetHostProfileString("Extensions", ext, "*", out, 128, dir + "/drive_c/WINDOWS/WIN.INI");
    EXPECT_NE(out.find(std::string(" ^.") + ext), std::string::npos) << ext << ": " << out;
  }
  EXPECT_TRUE(dosfs::FileExists("C:\\FOLVANE\\FORM\\TEXT.TXT"));
  // The kinds a desktop user opens daily are documents with a program: they open through
  // the desktop and get the document pictures.
  for (const char* name : {"PAGE.HTM", "PHOTO.PNG", "ANIM.GIF", "PAPER.PDF", "SONG.MP3", "TABLE.CSV", "PACK.ZIP"}) {
    TestMachine::WriteHostFile(dir + "/drive_c/" + name, "x");
    std::string program;
    EXPECT_EQ(shell::FindExecutable(std::string("C:\\") + name, "", program), shell::SE_SUCCESS) << name;
    EXPECT_TRUE(program.size() > 4 && program.substr(program.size() - 4) == ".exe") << name << ": " << program;
  }

  // Opening it again keeps what the machine holds.
  TestMachine::WriteHostFile(dir + "/drive_c/WINDOWS/WIN.INI", "[windows]\r\nPrograms=exe\r\n");
  fs::remove(dir + "/drive_c/FOLVANE/FORM/TEXT.TXT");
  ASSERT_TRUE(machine::OpenMachine(dir, FOLVANE_RESOURCE_DIR, &error)) << error;
  EXPECT_EQ(TestMachine::ReadHostFile(dir + "/drive_c/WINDOWS/WIN.INI"), "[windows]\r\nPrograms=exe\r\n");
  EXPECT_FALSE(fs::exists(dir + "/drive_c/FOLVANE/FORM/TEXT.TXT"));
}

// A machine that lacks parts gets them made as a new machine has them, before it is
// used; what the machine holds stays as it is, also files removed from a folder that
// is there.
TEST(Machine, AMachineLackingPartsIsMadeWhole) {
  TestMachine tm;
  const std::string dir = tm.Root() + "/partial";
  std::string error;
  ASSERT_TRUE(machine::OpenMachine(dir, FOLVANE_RESOURCE_DIR, &error)) << error;
  const std::string table = TestMachine::ReadHostFile(dir + "/MACHINE.INI");
  const bool withLha = fs::exists(dir + "/drive_c/WINDOWS/SYSTEM/LHA.DLL");

  // Without the system directory: made with the archive library; WIN.INI is kept.
  TestMachine::WriteHostFile(dir + "/drive_c/WINDOWS/WIN.INI", "[windows]\r\nPrograms=exe\r\n");
  fs::remove_all(dir + "/drive_c/WINDOWS/SYSTEM");
  fs::remove(dir + "/drive_c/FOLVANE/FORM/TEXT.TXT");
  ASSERT_TRUE(machine::OpenMachine(dir, FOLVANE_RESOURCE_DIR, &error)) << error;
  EXPECT_TRUE(fs::is_directory(dir + "/drive_c/WINDOWS/SYSTEM"));
  EXPECT_EQ(fs::exists(dir + "/drive_c/WINDOWS/SYSTEM/LHA.DLL"), withLha);
  EXPECT_FALSE(fs::exists(dir + "/drive_c/WINDOWS/SYSTEM/.keep"));
  EXPECT_EQ(TestMachine::ReadHostFile(dir + "/drive_c/WINDOWS/WIN.INI"), "[windows]\r\nPrograms=exe\r\n");
  EXPECT_FALSE(fs::exists(dir + "/drive_c/FOLVANE/FORM/TEXT.TXT"));

  // Without drive C's directory: all of it again, and the DOS layer finds it.
  fs::remove_all(dir + "/drive_c");
  ASSERT_TRUE(machine::OpenMachine(dir, FOLVANE_RESOURCE_DIR, &error)) << error;
  for (const char* f : {"drive_c/WINDOWS/WIN.INI", "drive_c/FOLVANE/FOLVANE.HLP", "drive_c/FOLVANE/FORM/TEXT.TXT"})
    EXPECT_TRUE(fs::is_regular_file(dir + "/" + f)) << f;
  EXPECT_TRUE(fs::is_directory(dir + "/drive_c/FOLVANE/TEMP"));
  EXPECT_EQ(fs::exists(dir + "/drive_c/WINDOWS/SYSTEM/LHA.DLL"), withLha);
  EXPECT_TRUE(dosfs::DirectoryExists("C:\\WINDOWS\\SYSTEM"));
  EXPECT_EQ(TestMachine::ReadHostFile(dir + "/MACHINE.INI"), table);

  // Windows and system directories configured elsewhere are made on their drive; a
  // drive outside the machine that is not there is not made.
  TestMachine::WriteHostFile(dir + "/MACHINE.INI",
                             "[Machine]\r\nWindows=C:\\WIN31\r\nSystem=C:\\WIN31\\SYS\r\n"
                             "[Drive C]\r\nPath=drive_c\r\n[Drive D]\r\nPath=" +
                                 tm.Root() + "/cdrom\r\nType=cdrom\r\n[Drive E]\r\nPath=drive_e\r\n");
  ASSERT_TRUE(machine::OpenMachine(dir, FOLVANE_RESOURCE_DIR, &error)) << error;
  EXPECT_TRUE(fs::is_directory(dir + "/drive_c/WIN31/SYS"));
  EXPECT_TRUE(fs::is_directory(dir + "/drive_e"));
  EXPECT_FALSE(fs::exists(tm.Root() + "/cdrom"));
}

// A drive table that cannot be read is reported with its path, and nothing is made.
TEST(Machine, AnUnreadableDriveTableIsReportedAndNothingIsMade) {
  TestMachine tm;
  const std::string dir = tm.Root() + "/locked";
  std::string error;
  ASSERT_TRUE(machine::OpenMachine(dir, FOLVANE_RESOURCE_DIR, &error)) << error;
  fs::remove_all(dir + "/drive_c");
  chmod(dir.c_str(), 0777);
  chmod(tm.Root().c_str(), 0777);
  chmod((dir + "/MACHINE.INI").c_str(), 0);
  // As an ordinary user, whom the file's mode keeps out (root reads any file).
  const pid_t pid = fork();
  if (pid == 0) {
    if (getuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) _exit(100);
    std::string why;
    if (machine::OpenMachine(dir, FOLVANE_RESOURCE_DIR, &why)) _exit(1);
    if (why.find(dir + "/MACHINE.INI") == std::string::npos) _exit(2);
    if (fs::exists(dir + "/drive_c")) _exit(3);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  chmod((dir + "/MACHINE.INI").c_str(), 0644);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1 opened, 2 no path in the reason, 3 something was made";
}

// The machine a program file lies in: the nearest directory above it whose drive table
// maps a drive that holds the program file.
TEST(Machine, TheMachineOfAProgramFile) {
  TestMachine tm;
  const std::string outer = tm.Root() + "/outer", inner = outer + "/drive_c/PCS/INNER";
  std::string error;
  ASSERT_TRUE(machine::OpenMachine(outer, FOLVANE_RESOURCE_DIR, &error)) << error;
  ASSERT_TRUE(machine::OpenMachine(inner, FOLVANE_RESOURCE_DIR, &error)) << error;
  // A machine whose drive D: is a folder elsewhere.
  const std::string other = tm.Root() + "/other";
  fs::create_directories(other);
  TestMachine::WriteHostFile(other + "/MACHINE.INI", "[Drive D]\r\nPath=" + tm.Root() + "/media\r\n");
  fs::create_directories(tm.Root() + "/media");
  for (const char* f : {"/outer/drive_c/FOLVANE/FOLVANE", "/outer/drive_c/PCS/INNER/drive_c/APP/FOLVANE",
                        "/outer/drive_c/PCS/INNER/loose/FOLVANE", "/outer/FOLVANE", "/other/FOLVANE", "/FOLVANE"})
    TestMachine::WriteHostFile(tm.Root() + f, "");
  fs::create_symlink(tm.Root() + "/outer/drive_c/FOLVANE/FOLVANE", tm.Root() + "/link");
  struct {
    std::string program;
    std::string machine;
  } cases[] = {
      {"/outer/drive_c/FOLVANE/FOLVANE", "/outer"},
      {"/outer/drive_c/PCS/INNER/drive_c/APP/FOLVANE", "/outer/drive_c/PCS/INNER"},
      {"/outer/drive_c/PCS/INNER/loose/FOLVANE", "/outer"},  // on no drive of the inner one
      {"/outer/FOLVANE", ""},                                  // in the machine, on no drive
      {"/other/FOLVANE", ""},                                  // its drive is elsewhere
      {"/FOLVANE", ""},
      {"/link", "/outer"},  // the program file itself, not the link to it
      {"/outer/drive_c/FOLVANE/MISSING", "/outer"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(machine::MachineOfProgram(tm.Root() + c.program), c.machine.empty() ? "" : tm.Root() + c.machine)
        << c.program;
  EXPECT_EQ(machine::MachineOfProgram(""), "");

  // FOLVANE_MACHINE wins; without it the program's own machine, else the default.
  const std::string program = tm.Root() + "/outer/drive_c/FOLVANE/FOLVANE";
  EXPECT_EQ(machine::MachineDirFor(program), tm.Dir());  // the test machine sets FOLVANE_MACHINE
  EnvVar unset("FOLVANE_MACHINE", nullptr);
  EXPECT_EQ(machine::MachineDirFor(program), tm.Root() + "/outer");
  EXPECT_EQ(machine::MachineDirFor(tm.Root() + "/FOLVANE"), machine::DefaultMachineDir());
  EXPECT_EQ(machine::DefaultMachineDir(), std::string(std::getenv("XDG_DATA_HOME")) + "/folvane");
}

// A directory mapped for one run comes under the first free letter from D:, as a
// CD-ROM drive, and the drive table on disk stays as it was.
TEST(Machine, ADirectoryMappedForThisRun) {
  TestMachine tm;
  tm.AddDrive('D');
  tm.AddDrive('F');
  const std::string table = TestMachine::ReadHostFile(tm.Dir() + "/MACHINE.INI");
  fs::create_directories(tm.Root() + "/medium");
  EXPECT_EQ(machine::MapForThisRun(tm.Root() + "/medium/"), 'E');
  const machine::Drive* e = machine::FindDrive('E');
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->host, tm.Root() + "/medium");
  EXPECT_TRUE(e->cdrom);
  EXPECT_EQ(e->type, machine::DRIVE_REMOTE);
  EXPECT_EQ(machine::MapForThisRun(tm.Root() + "/medium"), 'G');
  std::string letters;
  for (const machine::Drive& d : machine::Current().drives) letters += d.letter;
  EXPECT_EQ(letters, "CDEFGH");
  EXPECT_EQ(TestMachine::ReadHostFile(tm.Dir() + "/MACHINE.INI"), table);
  for (char l = 'I'; l <= 'Z'; ++l) EXPECT_EQ(machine::MapForThisRun(tm.Root() + "/medium"), l);
  EXPECT_EQ(machine::MapForThisRun(tm.Root() + "/medium"), 0);
}

TEST(Machine, ReadsTheDriveTable) {
  TestMachine tm;
  std::string dir = tm.Root() + "/pc";
  fs::create_directories(dir);
  TestMachine::WriteHostFile(dir + "/MACHINE.INI", Crlf(
      "; a hand-made table\n"
      "[machine]\n"
      "windows = d:\\win31\\\n"
      "System=D:\\WIN31\\SYSTEM\n"
      "Program=D:\\APPS\\FOLVANE\n"
      "[Drive A]\n"
      "Path=/media/floppy\n"
      "Type=Removable\n"
      "[drive d]\n"
      "Path=disks/d\n"
      "Label=作業\n"
      "[Drive H]\n"
      "Path=~\n"
      "[Drive M]\n"
      "Path=~/music\n"
      "Type=cdrom\n"
      "Label=MUSIC\n"
      "[Drive N]\n"
      "Path=/mnt/share/\n"
      "Type=remote\n"
      "Remote=\\\\SERVER\\SHARE\n"
      "[Drive Q]\n"
      "Type=fixed\n"
      "[Drive AA]\n"
      "Path=/nowhere\n"));
  machine::Machine m;
  std::string error;
  ASSERT_TRUE(machine::ReadMachine(dir, m, &error)) << error;
  EXPECT_EQ(m.windowsDir, "D:\\win31");
  EXPECT_EQ(m.systemDir, "D:\\WIN31\\SYSTEM");
  EXPECT_EQ(m.programDir, "D:\\APPS\\FOLVANE");
  struct {
    char letter;
    std::string host;
    int type;
    bool cdrom;
    const char* label;
    const char* remote;
  } want[] = {
      {'A', "/media/floppy", machine::DRIVE_REMOVABLE, false, "", ""},
      {'D', dir + "/disks/d", machine::DRIVE_FIXED, false, "作業", ""},
      {'H', tm.Home(), machine::DRIVE_FIXED, false, "", ""},
      {'M', tm.Home() + "/music", machine::DRIVE_REMOTE, true, "MUSIC", ""},
      {'N', "/mnt/share", machine::DRIVE_REMOTE, false, "", "\\\\SERVER\\SHARE"},
  };
  ASSERT_EQ(m.drives.size(), std::size(want));  // Q has no path; AA is no drive letter
  for (size_t i = 0; i < std::size(want); ++i) {
    const auto& d = m.drives[i];
    EXPECT_EQ(d.letter, want[i].letter);
    EXPECT_EQ(d.host, want[i].host) << d.letter;
    EXPECT_EQ(d.type, want[i].type) << d.letter;
    EXPECT_EQ(d.cdrom, want[i].cdrom) << d.letter;
    EXPECT_EQ(d.label, want[i].label) << d.letter;
    EXPECT_EQ(d.remoteName, want[i].remote) << d.letter;
  }
  // Written back and read again, the table is the same.
  m.dir = tm.Root() + "/copy";
  fs::create_directories(m.dir);
  ASSERT_TRUE(machine::SaveMachine(m, &error)) << error;
  machine::Machine again;
  ASSERT_TRUE(machine::ReadMachine(m.dir, again, &error)) << error;
  ASSERT_EQ(again.drives.size(), m.drives.size());
  for (size_t i = 0; i < m.drives.size(); ++i) {
    EXPECT_EQ(again.drives[i].host, m.drives[i].host);
    EXPECT_EQ(again.drives[i].type, m.drives[i].type);
    EXPECT_EQ(again.drives[i].cdrom, m.drives[i].cdrom);
    EXPECT_EQ(again.drives[i].label, m.drives[i].label);
    EXPECT_EQ(again.drives[i].remoteName, m.drives[i].remoteName);
  }
  EXPECT_EQ(again.windowsDir, m.windowsDir);
}

TEST(Machine, TheDriveTableIsWrittenAsEveryProfileFile) {
  TestMachine tm;
  machine::Machine m = machine::Current();
  m.dir = tm.Root() + "/save";
  fs::create_directories(m.dir);
  const std::string file = m.dir + "/MACHINE.INI";
  std::string error;
  ASSERT_TRUE(machine::SaveMachine(m, &error)) << error;
  const std::string saved = TestMachine::ReadHostFile(file);
  ASSERT_EQ(chmod(file.c_str(), 0600), 0);
  machine::Machine read;
  ASSERT_TRUE(machine::ReadMachine(m.dir, read, &error)) << error;  // cached by the profile layer

  // A write that fails (here: beyond the file-size limit) leaves the old table whole.
  m.drives[0].label = "A LABEL LONG ENOUGH TO MATTER";
  pid_t pid = fork();
  if (pid == 0) {
    machine::IgnoreFileSizeSignal();
    rlimit small{};
    getrlimit(RLIMIT_FSIZE, &small);
    small.rlim_cur = 64;
    setrlimit(RLIMIT_FSIZE, &small);
    std::string childError;
    _exit(!machine::SaveMachine(m, &childError) && !childError.empty() ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(TestMachine::ReadHostFile(file), saved);
  std::vector<std::string> names;
  for (auto& e : fs::directory_iterator(m.dir)) names.push_back(e.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{"MACHINE.INI"});  // no temporary file left

  // Written, it keeps the file's permissions and is seen by the next read.
  ASSERT_TRUE(machine::SaveMachine(m, &error)) << error;
  struct stat st;
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  ASSERT_TRUE(machine::ReadMachine(m.dir, read, &error)) << error;
  EXPECT_EQ(read.drives[0].label, "A LABEL LONG ENOUGH TO MATTER");
}

TEST(Machine, FailuresAreReported) {
  TestMachine tm;
  std::string error;
  EXPECT_FALSE(machine::OpenMachine(tm.Root() + "/new", tm.Root() + "/no-resources", &error));
  EXPECT_NE(error.find("no-resources"), std::string::npos) << error;
  std::string dir = tm.Root() + "/empty";
  fs::create_directories(dir);
  TestMachine::WriteHostFile(dir + "/MACHINE.INI", "[Machine]\r\nWindows=C:\\WINDOWS\r\n");
  error.clear();
  EXPECT_FALSE(machine::OpenMachine(dir, FOLVANE_RESOURCE_DIR, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(machine::Current().dir, tm.Dir());  // the machine in use stays
}

TEST(Machine, ProgramDirectoryOnlyInsideTheMachine) {
  TestMachine tm;
  std::string c = tm.DriveHost('C');
  std::string inLong = tm.WriteFile("C:\\Apps\\my tools\\folvane", "");
  std::string alias;
  ASSERT_EQ(dosfs::HostToDos(fs::path(inLong).parent_path().string(), alias), 0);
  struct {
    std::string exe;
    std::string expect;
  } cases[] = {
      {c + "/FOLVANE/folvane", "C:\\FOLVANE"},
      {c + "/FOLVANE/../WINDOWS/folvane", "C:\\WINDOWS"},
      {inLong, alias},
      {c + "/folvane", "C:\\"},
      {tm.Home() + "/src/build/folvane", "C:\\FOLVANE"},  // a build tree in the home drive
      {tm.Dir() + "/folvane", "C:\\FOLVANE"},             // in the machine but on no drive
      {"/usr/bin/folvane", "C:\\FOLVANE"},
  };
  fs::create_directories(tm.Home() + "/src/build");
  for (const auto& x : cases) EXPECT_EQ(machine::ProgramDirectory(x.exe), x.expect) << x.exe;
  // A configured program directory is used as configured.
  machine::Machine m = machine::Current();
  m.programDir = "H:\\APPS";
  machine::SetCurrent(m);
  EXPECT_EQ(machine::ProgramDirectory("/usr/bin/folvane"), "H:\\APPS");
}

// Runs AnotherInstanceRunning(dir) in a child process that then holds the lock until it
// is killed. Returns the child's pid once it holds the lock, or -1.
pid_t HoldLockInChild(const std::string& dir) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    char c = machine::AnotherInstanceRunning(dir) ? 'b' : 'k';
    (void)!write(fds[1], &c, 1);
    for (;;) pause();
  }
  close(fds[1]);
  char c = 0;
  bool ok = read(fds[0], &c, 1) == 1 && c == 'k';
  close(fds[0]);
  if (!ok) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
  }
  return pid;
}

TEST(Machine, OneRunningInstancePerMachine) {
  TestMachine tm;
  std::string mine = tm.Root() + "/one", other = tm.Root() + "/two";
  fs::create_directories(mine);
  fs::create_directories(other);
  pid_t child = HoldLockInChild(mine);
  ASSERT_GT(child, 0);
  EXPECT_TRUE(machine::AnotherInstanceRunning(mine));
  EXPECT_TRUE(machine::AnotherInstanceRunning(mine));  // still: asking takes nothing
  EXPECT_FALSE(machine::AnotherInstanceRunning(other));  // another machine is never blocked
  // The running one crashes: its lock goes with it.
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  EXPECT_FALSE(machine::AnotherInstanceRunning(mine));
  EXPECT_FALSE(machine::AnotherInstanceRunning(mine));  // this process holds it now
  // Programs this process starts do not inherit the lock.
  bool found = false;
  for (const auto& e : fs::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    fs::path target = fs::read_symlink(e.path(), ec);
    if (ec || target.parent_path() != fs::path(mine)) continue;
    found = true;
    int fd = std::atoi(e.path().filename().c_str());
    EXPECT_TRUE(fcntl(fd, F_GETFD) & FD_CLOEXEC);
  }
  EXPECT_TRUE(found);
}

TEST(Machine, TheLockHeldHereKeepsOtherProcessesOut) {
  TestMachine tm;
  std::string dir = tm.Root() + "/pc";
  fs::create_directories(dir);
  ASSERT_FALSE(machine::AnotherInstanceRunning(dir));
  // A child shares this process's open lock, so it opens the lock file afresh, as
  // another start of the program would.
  pid_t pid = fork();
  if (pid == 0) {
    int fd = open((dir + "/FOLVANE.LCK").c_str(), O_RDWR);
    _exit(fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) != 0 ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
