// Profile files read by DOS path while other programs change them: the cached copy is
// checked against what the path resolution saw, so every change must show at the next
// read, whichever spelling of the file holds it.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "platform/profile.h"
#include "platform/profile_stamp.h"
#include "platform/shell.h"
#include "tests/support/TestMachine.h"

namespace {

namespace fs = std::filesystem;
using testsupport::TestMachine;

// Runs a table of changes made on the host side, each followed by reads of one file through two
// DOS spellings, then asks the shell for a program while WIN.INI changes. The steps share one
// directory and each starts from the files the last one left, so their order matters. Stamps are
// set by hand, so that a step decides which of size, stamp and inode can give the change away. One
// step fixes the profile reader's clock through gReadMoment, and a later one gives it back.
void SetMtime(const std::string& host, const timespec& t) {
  timespec times[2] = {t, t};
  ASSERT_EQ(utimensat(AT_FDCWD, host.c_str(), times, 0), 0) << host;
}

// Rewrites a file in place (same inode), as an editor that does not rename would.
void Overwrite(const std::string& host, const std::string& bytes) {
  // Without O_CREAT the file must be there already; truncating it keeps the inode.
  int fd = open(host.c_str(), O_WRONLY | O_TRUNC);
  ASSERT_GE(fd, 0) << host;
  ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  close(fd);
}

// The moment the reads take (profile::detail::SetReadClock).
profile::detail::Nanos gReadMoment = 0;

profile::detail::Nanos NanosOf(const timespec& t) { return profile::detail::NanosOf(t); }

std::string Read(const std::string& dos) {
  std::string out;
  // The default "none" tells a missing file or key from the values the steps write.
  profile::GetPrivateProfileString("S", "k", "none", out, 256, dos);
  return out;
}

TEST(ProfileDosChanges, EveryChangeByAnotherProgramShowsAtTheNextRead) {
  TestMachine tm;
  const std::string dir = tm.DriveHost('C') + "/FOLVANE";
  const std::string upper = dir + "/FOLVANE.INI", lower = dir + "/folvane.ini", other = dir + "/OTHER.INI";
  const timespec old{time(nullptr) - 100, 100};  // only the nanoseconds tell versions apart
  struct Step {
    const char* what;
    std::function<void()> change;
    const char* value;
  } steps[] = {
      {"first read",
       [&] {
         TestMachine::WriteHostFile(upper, "[S]\r\nk=aaaa\r\n");
         SetMtime(upper, old);
       },
       "aaaa"},
      {"rewritten in place, same size",
       [&] {
         // Still 13 bytes and the same inode: of size, inode and stamp only the stamp moves, from
         // 100 to 200 nanoseconds.
         Overwrite(upper, "[S]\r\nk=bbbb\r\n");
         SetMtime(upper, {old.tv_sec, 200});
       },
       "bbbb"},
      {"replaced by rename, same size and stamp",
       [&] {
         TestMachine::WriteHostFile(other, "[S]\r\nk=cccc\r\n");
         // Size and stamp equal those of the file about to be replaced, so neither can show the
         // change; the inode does differ.
         SetMtime(other, {old.tv_sec, 200});
         fs::rename(other, upper);
       },
       "cccc"},
      {"a fresh file, read within the tick of its stamp",
       [&] {
         TestMachine::WriteHostFile(other, "[S]\r\nk=c2c2\r\n");
         fs::rename(other, upper);
         struct stat st;
         ASSERT_EQ(stat(upper.c_str(), &st), 0);
         gReadMoment = NanosOf(st.st_mtim);  // however late the read comes on a loaded machine
         // Stays in force through the next step too, until the clock is set to null.
         profile::detail::SetReadClock([] { return gReadMoment; });
       },
       "c2c2"},
      {"the fresh file rewritten within one clock tick",
       [&] {
         struct stat st;
         // Taken before the rewrite, which moves the stamp. Putting it back leaves inode, size and
         // stamp as the last read saw them, so a copy read within the tick of its stamp cannot be
         // kept on their word.
         ASSERT_EQ(stat(upper.c_str(), &st), 0);
         Overwrite(upper, "[S]\r\nk=c3c3\r\n");
         SetMtime(upper, st.st_mtim);
       },
       "c3c3"},
      {"gone, another spelling in its place",
       [&] {
         profile::detail::SetReadClock(nullptr);
         fs::remove(upper);
         TestMachine::WriteHostFile(lower, "[S]\r\nk=dddd\r\n");
       },
       "dddd"},
      {"the upper-case spelling is back", [&] { TestMachine::WriteHostFile(upper, "[S]\r\nk=eeee\r\n"); }, "eeee"},
      {"a symbolic link in its place",
       [&] {
         TestMachine::WriteHostFile(other, "[S]\r\nk=ffff\r\n");
         fs::remove(upper);
         // The target is relative, so it is looked up from the link's own directory.
         fs::create_symlink("OTHER.INI", upper);
       },
       "ffff"},
      {"the link leads nowhere", [&] { fs::remove(other); }, "none"},
      {"every spelling gone",
       [&] {
         // Removes the link itself, not a target. Until now folvane.ini still held dddd, yet the
         // dangling link gave "none": it is not passed over for the other spelling.
         fs::remove(upper);
         fs::remove(lower);
       },
       "none"},
  };
  for (const Step& s : steps) {
    // A failing ASSERT inside a step leaves only that lambda; the reads below still run.
    s.change();
    for (const char* dos : {"C:\\FOLVANE\\FOLVANE.INI", "c:\\folvane\\folvane.ini"}) {
      EXPECT_EQ(Read(dos), s.value) << s.what << ": " << dos;
      // Nothing has changed since the read before, so a cached copy may answer here and must
      // agree.
      EXPECT_EQ(Read(dos), s.value) << s.what << ": " << dos << ", again";
    }
  }
  // Also covers a failure in the step that should have given the clock back; later tests share
  // this process.
  profile::detail::SetReadClock(nullptr);
}

TEST(ProfileDosChanges, TheShellSeesWinIniAsItIsNow) {
  TestMachine tm;
  tm.WriteFile("C:\\WORK\\A.TXT", "x");
  const std::string winIni = tm.HostPath("C:\\WINDOWS\\WIN.INI");
  struct {
    const char* what;
    const char* winIni;
    const char* answer;
  } cases[] = {
      {"associated", "[windows]\r\nPrograms=com exe\r\n[Extensions]\r\ntxt=notepad.exe ^.txt\r\n", "notepad.exe"},
      {"another program", "[windows]\r\nPrograms=com exe\r\n[Extensions]\r\ntxt=write.exe ^.txt\r\n", "write.exe"},
      {"a program extension", "[windows]\r\nPrograms=com txt\r\n[Extensions]\r\ntxt=write.exe ^.txt\r\n",
       "C:\\WORK\\A.TXT"},
      {"no association", "[windows]\r\nPrograms=com exe\r\n", ""},
  };
  const timespec old{time(nullptr) - 100, 0};
  long tick = 0;
  for (const auto& c : cases) {
    TestMachine::WriteHostFile(winIni, c.winIni);
    // Stamps run 1, 2, 3, 4 nanoseconds. The second and third texts have the same length, so size
    // alone would not tell them apart.
    SetMtime(winIni, {old.tv_sec, ++tick});
    // The second call asks again with WIN.INI unchanged.
    for (int twice = 0; twice < 2; ++twice) {
      std::string answer;
      shell::FindExecutable("A.TXT", "C:\\WORK", answer);
      EXPECT_EQ(answer, c.answer) << c.what;
    }
  }
}

}  // namespace
