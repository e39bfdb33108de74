// Resolution of DOS paths while other programs change the directories on the way: every
// resolution must answer from the directories as they are now, whichever spelling of
// an entry came and went since the last one.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "platform/dosfs.h"
#include "tests/support/TestMachine.h"

namespace {

namespace fs = std::filesystem;
using testsupport::TestMachine;

class DosFsResolve : public ::testing::Test {
 protected:
  // Dates a host directory back to a time of its own, as if changed long before: the
  // cached view of it is then trusted as long as its time stays, so a later change must
  // be noticed by the changed time alone.
  void Settle(const std::string& dos) {
    static time_t next = 1000000000;
    next += 10;
    timespec times[2] = {{next, 0}, {next, 0}};
    utimensat(AT_FDCWD, tm.HostPath(dos).c_str(), times, 0);
  }
  std::string Host(const std::string& dos) {
    std::string host;
    EXPECT_EQ(dosfs::ToHost(dos, host), 0) << dos;
    return host;
  }

  TestMachine tm;
};

TEST_F(DosFsResolve, EverySpellingThatComesOrGoesIsSeenAtTheNextCall) {
  const std::string c = tm.DriveHost('C');
  struct Step {
    const char* what;
    std::function<void()> change;  // what another program does
    const char* dir;               // the directory it changes, dated back afterwards
    const char* host;              // where C:\T\README.TXT must lead now ("" when nowhere)
  };
  const Step steps[] = {
      {"lower case only", [&] { TestMachine::WriteHostFile(c + "/T/readme.txt", "lower"); }, "C:\\T", "T/readme.txt"},
      {"upper case arrives", [&] { TestMachine::WriteHostFile(c + "/T/README.TXT", "upper"); }, "C:\\T",
       "T/README.TXT"},
      {"upper case goes", [&] { fs::remove(c + "/T/README.TXT"); }, "C:\\T", "T/readme.txt"},
      {"lower case goes", [&] { fs::remove(c + "/T/readme.txt"); }, "C:\\T", ""},
      {"mixed case arrives", [&] { TestMachine::WriteHostFile(c + "/T/Readme.txt", "mixed"); }, "C:\\T",
       "T/Readme.txt"},
      {"renamed to upper case", [&] { fs::rename(c + "/T/Readme.txt", c + "/T/README.TXT"); }, "C:\\T",
       "T/README.TXT"},
      {"directory renamed", [&] { fs::rename(c + "/T", c + "/t"); }, "C:\\", "t/README.TXT"},
      {"upper case directory arrives",
       [&] {
         fs::create_directory(c + "/T");
         TestMachine::WriteHostFile(c + "/T/readme.txt", "other");
       },
       "C:\\", "T/readme.txt"},
      {"upper case directory goes", [&] { fs::remove_all(c + "/T"); }, "C:\\", "t/README.TXT"},
  };
  tm.MakeDir("C:\\T");
  for (const Step& s : steps) {
    s.change();
    Settle(s.dir);
    if (fs::exists(c + "/T")) Settle("C:\\T");
    if (fs::exists(c + "/t")) Settle("C:\\t");
    for (const char* spelling : {"C:\\T\\README.TXT", "c:\\t\\readme.txt"}) {
      bool there = *s.host != 0;
      EXPECT_EQ(dosfs::FileExists(spelling), there) << s.what << ": " << spelling;
      int64_t size = -1;
      EXPECT_EQ(dosfs::FileLength(spelling, size), there ? 0 : 53) << s.what << ": " << spelling;
      if (there) {
        EXPECT_EQ(Host(spelling), c + "/" + s.host) << s.what << ": " << spelling;
      }
    }
    // A missing last component is kept as given.
    std::string canonical;
    EXPECT_EQ(dosfs::CanonicalPath("c:\\t\\readme.txt", canonical), 0) << s.what;
    EXPECT_EQ(canonical, *s.host ? "C:\\T\\README.TXT" : "C:\\T\\readme.txt") << s.what;
  }
}

TEST_F(DosFsResolve, MissingEntriesKeepTheirErrors) {
  tm.WriteFile("C:\\Work\\Report.Txt", "x");
  Settle("C:\\Work");
  Settle("C:\\");
  struct {
    const char* dos;
    int error;
  } cases[] = {
      {"C:\\WORK\\REPORT.TXT\\X", 76},  // a file on the way
      {"C:\\NOPE\\NEW.TXT", 76},
      {"C:\\WORK\\NOPE\\NEW.TXT", 76},
      {"C:\\WORK\\REPORT.TXT\\..\\REPORT.TXT", 0},
  };
  for (int round = 0; round < 2; ++round)  // the second time with the views cached
    for (const auto& k : cases) {
      std::string host;
      EXPECT_EQ(dosfs::ToHost(k.dos, host), k.error) << k.dos;
    }
  // A drive whose directory is gone is not ready, whatever the path.
  fs::remove_all(tm.DriveHost('C'));
  for (const char* dos : {"C:\\", "C:\\WORK", "C:\\WORK\\REPORT.TXT", "C:\\A\\B\\C.TXT"}) {
    std::string host;
    EXPECT_EQ(dosfs::ToHost(dos, host), 68) << dos;
  }
}

}  // namespace
