// The cached 8.3 views of directories while the directories change, through the file
// services or behind their back, faster than the directories' time stamps can tell:
// every use must answer as a first reading of the directory would. Each test runs with
// the host's change notifications (where the file system gives them) and without.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <vector>

#include "platform/dosfs.h"
#include "tests/support/TestMachine.h"

namespace {

namespace fs = std::filesystem;
using testsupport::TestMachine;

std::string Lower(std::string s) {
  for (char& ch : s)
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  return s;
}

class DosFsCache : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override { dosfs::UseChangeNotifications(GetParam()); }
  void TearDown() override { dosfs::UseChangeNotifications(true); }

  // The 8.3 names of a directory, by host name.
  std::map<std::string, std::string> View(const std::string& dos) {
    std::vector<dosfs::Entry> entries;
    EXPECT_EQ(dosfs::ListDirectory(dos, entries), 0) << dos;
    std::map<std::string, std::string> out;
    for (const auto& e : entries) out[e.hostName] = e.name;
    return out;
  }
  // What a first reading of a host directory on drive C: shows: the view through a new
  // symbolic link to it, a path under which no view is cached.
  std::map<std::string, std::string> FirstView(const std::string& hostDir) {
    const std::string name = "LINK" + std::to_string(++links_);
    const std::string link = tm.DriveHost('C') + "/" + name;
    EXPECT_EQ(symlink(hostDir.c_str(), link.c_str()), 0);
    auto view = View("C:\\" + name);
    unlink(link.c_str());
    return view;
  }
  std::string Host(const std::string& dos) {
    std::string host;
    EXPECT_EQ(dosfs::ToHost(dos, host), 0) << dos;
    return host;
  }

  TestMachine tm;
  int links_ = 0;
};

INSTANTIATE_TEST_SUITE_P(Notifications, DosFsCache, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Watched" : "TimeStampsOnly"; });

// Random changes of a crowded directory, by this layer and by another program, among
// names that contend for 8.3 names: long names whose aliases collide, case twins, and
// plain names that are the aliases of others.
TEST_P(DosFsCache, EveryChangeLeavesTheViewAFirstReadingGives) {
  // The first four want the same alias; the alias after the one "memo draft 1225.txt"
  // wants first is the one "memo draft 500.txt" wants first.
  const std::vector<std::string> longNames = {"memo draft 13.txt",   "memo draft 1520.txt", "memo draft 16429.txt",
                                              "memo draft 3324.txt", "memo draft 1225.txt", "memo draft 500.txt"};
  tm.WriteFile("C:\\A1\\" + longNames[0]);
  tm.WriteFile("C:\\A2\\" + longNames[1]);
  ASSERT_EQ(View("C:\\A1")[longNames[0]], View("C:\\A2")[longNames[1]]) << "the names no longer collide";

  const std::string dir = tm.MakeDir("C:\\D");
  for (int i = 0; i < 100; ++i) TestMachine::WriteHostFile(dir + "/memo draft " + std::to_string(20000 + i) + ".txt");
  tm.WriteFile("C:\\SRC.TXT", "source");
  std::vector<std::string> pool = longNames;
  for (const char* n : {"readme.txt", "README.TXT", "Readme.txt", "N1.TXT", "n1.txt"}) pool.push_back(n);
  for (size_t i = 0; i < pool.size(); i += 2) TestMachine::WriteHostFile(dir + "/" + pool[i]);
  ASSERT_EQ(View("C:\\D"), FirstView(dir));

  std::mt19937 random(7);
  auto there = [&](const std::string& host) { return fs::exists(dir + "/" + host); };
  for (int step = 0; step < 250; ++step) {
    auto view = View("C:\\D");
    const std::string name = pool[random() % pool.size()];
    const std::string other = pool[random() % pool.size()];
    const std::string alias = view.count(name) ? view[name] : "";
    const std::string plain = "P" + std::to_string(random() % 4) + ".TXT";
    std::string what;
    switch (random() % 8) {
      case 0:
      case 1:
        what = "another program writes or removes " + name;
        if (there(name))
          fs::remove(dir + "/" + name);
        else
          TestMachine::WriteHostFile(dir + "/" + name);
        break;
      case 2:
        what = "another program renames " + name + " to " + other;
        if (there(name) && !there(other)) fs::rename(dir + "/" + name, dir + "/" + other);
        break;
      case 3:
        what = "another program writes the alias of " + name + ", " + alias;
        if (!alias.empty()) TestMachine::WriteHostFile(dir + "/" + Lower(alias));
        break;
      case 4:
        what = "deletion of " + alias;
        if (!alias.empty()) {
          EXPECT_EQ(dosfs::DeleteFile("C:\\D\\" + alias), 0) << what;
        }
        break;
      case 5:
        what = "copy to " + plain;
        EXPECT_EQ(dosfs::CopyFile("C:\\SRC.TXT", "C:\\D\\" + plain), 0) << what;
        break;
      case 6:
        what = "rename of " + alias + " to " + plain;
        if (!alias.empty() && !there(plain)) {
          EXPECT_EQ(dosfs::RenameFile("C:\\D\\" + alias, "C:\\D\\" + plain), 0) << what;
        }
        break;
      case 7:
        what = "deletion of " + plain + " and of every file named like an alias";
        if (there(plain)) {
          EXPECT_EQ(dosfs::DeleteFile("C:\\D\\" + plain), 0) << what;
        }
        for (const auto& [host, shown] : view)
          if (host == Lower(shown) && host.find('~') != std::string::npos) {
            EXPECT_EQ(dosfs::DeleteFile("C:\\D\\" + shown), 0) << what;
          }
        break;
    }
    ASSERT_EQ(View("C:\\D"), FirstView(dir)) << "step " << step << ": " << what;
  }
}

TEST_P(DosFsCache, ChangesByAnotherProgramAreSeenAtOnce) {
  const std::string c = tm.DriveHost('C');
  tm.MakeDir("C:\\T");
  tm.MakeDir("C:\\U");
  tm.WriteFile("C:\\P\\Q\\old.txt");
  struct Step {
    const char* what;
    std::function<void()> change;
    std::map<std::string, std::string> leads;  // DOS path -> host path under C: ("" when nothing is there)
  };
  const Step steps[] = {
      {"arrives", [&] { TestMachine::WriteHostFile(c + "/T/new.txt"); }, {{"C:\\T\\NEW.TXT", "T/new.txt"}}},
      {"leaves", [&] { fs::remove(c + "/T/new.txt"); }, {{"C:\\T\\NEW.TXT", ""}}},
      {"written before a rename",
       [&] { TestMachine::WriteHostFile(c + "/T/a.txt"); },
       {{"C:\\T\\A.TXT", "T/a.txt"}, {"C:\\T\\B.TXT", ""}}},
      {"renamed",
       [&] { fs::rename(c + "/T/a.txt", c + "/T/b.txt"); },
       {{"C:\\T\\A.TXT", ""}, {"C:\\T\\B.TXT", "T/b.txt"}}},
      {"written in another directory",
       [&] { TestMachine::WriteHostFile(c + "/U/c.txt"); },
       {{"C:\\U\\C.TXT", "U/c.txt"}}},
      {"moved in",
       [&] { fs::rename(c + "/U/c.txt", c + "/T/c.txt"); },
       {{"C:\\T\\C.TXT", "T/c.txt"}, {"C:\\U\\C.TXT", ""}}},
      {"moved out",
       [&] { fs::rename(c + "/T/c.txt", c + "/U/c.txt"); },
       {{"C:\\T\\C.TXT", ""}, {"C:\\U\\C.TXT", "U/c.txt"}}},
      {"a case twin that sorts first arrives",
       [&] { TestMachine::WriteHostFile(c + "/T/B.TXT"); },
       {{"C:\\T\\B.TXT", "T/B.TXT"}}},
      {"the twin leaves", [&] { fs::remove(c + "/T/B.TXT"); }, {{"C:\\T\\B.TXT", "T/b.txt"}}},
      {"arrives together with a copy",
       [&] {
         EXPECT_EQ(dosfs::CopyFile("C:\\T\\B.TXT", "C:\\T\\COPY.TXT"), 0);
         TestMachine::WriteHostFile(c + "/T/other.txt");
       },
       {{"C:\\T\\COPY.TXT", "T/COPY.TXT"}, {"C:\\T\\OTHER.TXT", "T/other.txt"}}},
      {"leaves together with a deletion",
       [&] {
         EXPECT_EQ(dosfs::DeleteFile("C:\\T\\COPY.TXT"), 0);
         fs::remove(c + "/T/other.txt");
       },
       {{"C:\\T\\COPY.TXT", ""}, {"C:\\T\\OTHER.TXT", ""}}},
      // This layer's own changes are known to it before their reports come; another
      // program's change of the same name right after must still be seen.
      {"copied, then removed by another program before any look",
       [&] {
         EXPECT_EQ(dosfs::CopyFile("C:\\T\\B.TXT", "C:\\T\\GONE.TXT"), 0);
         fs::remove(c + "/T/GONE.TXT");
       },
       {{"C:\\T\\GONE.TXT", ""}}},
      {"deleted, then written again by another program before any look",
       [&] {
         EXPECT_EQ(dosfs::CopyFile("C:\\T\\B.TXT", "C:\\T\\AGAIN.TXT"), 0);
         EXPECT_EQ(dosfs::DeleteFile("C:\\T\\AGAIN.TXT"), 0);
         TestMachine::WriteHostFile(c + "/T/AGAIN.TXT");
       },
       {{"C:\\T\\AGAIN.TXT", "T/AGAIN.TXT"}}},
      {"copied over by another program's directory of that name",
       [&] {
         EXPECT_EQ(dosfs::CopyFile("C:\\T\\B.TXT", "C:\\T\\DIR.TXT"), 0);
         fs::remove(c + "/T/DIR.TXT");
         fs::create_directory(c + "/T/DIR.TXT");
         TestMachine::WriteHostFile(c + "/T/DIR.TXT/in.txt");
       },
       {{"C:\\T\\DIR.TXT\\IN.TXT", "T/DIR.TXT/in.txt"}}},
      {"directory replaced by another",
       [&] {
         fs::rename(c + "/T", c + "/T.OLD");
         fs::create_directory(c + "/T");
         TestMachine::WriteHostFile(c + "/T/z.txt");
       },
       {{"C:\\T\\B.TXT", ""}, {"C:\\T\\Z.TXT", "T/z.txt"}, {"C:\\T.OLD\\B.TXT", "T.OLD/b.txt"}}},
      {"directory moved away and back",
       [&] {
         fs::rename(c + "/T", c + "/V");
         TestMachine::WriteHostFile(c + "/V/y.txt");
         fs::rename(c + "/V", c + "/T");
       },
       {{"C:\\T\\Y.TXT", "T/y.txt"}, {"C:\\V\\Y.TXT", ""}}},
      {"directory removed and made again",
       [&] {
         fs::remove_all(c + "/T");
         fs::create_directory(c + "/T");
       },
       {{"C:\\T\\Z.TXT", ""}, {"C:\\T\\Y.TXT", ""}}},
      {"written before an exchange",
       [&] {
         TestMachine::WriteHostFile(c + "/T/e1.txt", "1");
         TestMachine::WriteHostFile(c + "/T/e2.txt", "2");
       },
       {{"C:\\T\\E1.TXT", "T/e1.txt"}, {"C:\\T\\E2.TXT", "T/e2.txt"}}},
      {"two names exchanged",
       [&] {
         ASSERT_EQ(renameat2(AT_FDCWD, (c + "/T/e1.txt").c_str(), AT_FDCWD, (c + "/T/e2.txt").c_str(), RENAME_EXCHANGE),
                   0);
       },
       {{"C:\\T\\E1.TXT", "T/e1.txt"}, {"C:\\T\\E2.TXT", "T/e2.txt"}}},
      {"a parent directory moved away, changed and moved back",
       [&] {
         fs::rename(c + "/P", c + "/P2");
         TestMachine::WriteHostFile(c + "/P2/Q/new.txt");
         fs::remove(c + "/P2/Q/old.txt");
         EXPECT_TRUE(dosfs::FileExists("C:\\P2\\Q\\NEW.TXT"));  // looked at while the old path leads nowhere
         fs::rename(c + "/P2", c + "/P");
       },
       {{"C:\\P\\Q\\NEW.TXT", "P/Q/new.txt"}, {"C:\\P\\Q\\OLD.TXT", ""}}},
  };
  for (const Step& s : steps) {
    for (const auto& [dos, host] : s.leads) dosfs::FileExists(dos);  // the views of the directories are cached
    View("C:\\T");
    s.change();
    for (const auto& [dos, host] : s.leads) {
      EXPECT_EQ(dosfs::FileExists(dos), !host.empty()) << s.what << ": " << dos;
      if (!host.empty()) {
        EXPECT_EQ(Host(dos), c + "/" + host) << s.what << ": " << dos;
      }
    }
    EXPECT_EQ(View("C:\\T"), FirstView(c + "/T")) << s.what;
  }
}

// More changes than the host keeps reports of while the program is not looking: what the
// reports no longer tell must still be seen.
TEST_P(DosFsCache, ChangesBeyondTheLostReportsAreSeen) {
  int queued = 16384;
  if (FILE* f = std::fopen("/proc/sys/fs/inotify/max_queued_events", "r")) {
    if (std::fscanf(f, "%d", &queued) != 1) queued = 16384;
    std::fclose(f);
  }
  if (queued > 200000) GTEST_SKIP() << "the host keeps " << queued << " reports";
  const std::string dir = tm.MakeDir("C:\\Q");
  TestMachine::WriteHostFile(dir + "/a.txt");
  EXPECT_TRUE(dosfs::FileExists("C:\\Q\\A.TXT"));
  for (int i = 0; i < queued / 2 + 1; ++i) {  // two reports each
    fs::rename(dir + "/a.txt", dir + "/b.txt");
    fs::rename(dir + "/b.txt", dir + "/a.txt");
  }
  fs::rename(dir + "/a.txt", dir + "/c.txt");
  TestMachine::WriteHostFile(dir + "/d.txt");
  EXPECT_FALSE(dosfs::FileExists("C:\\Q\\A.TXT"));
  EXPECT_FALSE(dosfs::FileExists("C:\\Q\\B.TXT"));
  EXPECT_TRUE(dosfs::FileExists("C:\\Q\\C.TXT"));
  EXPECT_TRUE(dosfs::FileExists("C:\\Q\\D.TXT"));
}

}  // namespace

namespace {

// The directory listing finds the subdirectories by the kinds the directory read gives:
// the files of a large directory cost it no status and no attribute read, and it still
// lists what is on the disk after changes behind its back (a directory that became a
// file, one that came, a link to a directory, hidden ones left out).
TEST_P(DosFsCache, SubdirectoriesCostNoReadPerFile) {
  tm.MakeDir("C:\\BIG");
  const std::string host = tm.HostPath("C:\\BIG");
  const int files = 3000;
  for (int i = 0; i < files; ++i) {
    const std::string path = host + "/file " + std::to_string(i) + ".txt";
    close(open(path.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
  }
  for (const char* dir : {"SUB1", "Sub Two", ".hidden", "GOES"}) fs::create_directory(host + "/" + dir);
  fs::create_directory_symlink(host + "/SUB1", host + "/LINKDIR");
  fs::create_symlink(host + "/file 1.txt", host + "/LINKFILE");
  auto subdirs = [](const dosfs::DirListing& d) {
    std::vector<std::string> out;
    for (int i = 0; i < d.ListCount(); ++i) out.push_back(d.List(i));
    return out;
  };
  std::vector<dosfs::Entry> all;
  ASSERT_EQ(dosfs::ListDirectory("C:\\BIG", all), 0);
  std::vector<std::string> expected;
  for (const auto& e : all)
    if ((e.attr & dosfs::ATTR_DIRECTORY) && !(e.attr & dosfs::ATTR_HIDDEN)) expected.push_back("C:\\BIG\\" + e.name);
  ASSERT_EQ(expected.size(), 4u);  // SUB1, Sub Two, GOES, LINKDIR

  dosfs::ClearCache();
  const dosfs::HostReads before = dosfs::CountedReads();
  dosfs::DirListing d;
  ASSERT_EQ(d.SetPath("C:\\BIG"), 0);
  const dosfs::HostReads after = dosfs::CountedReads();
  EXPECT_EQ(subdirs(d), expected);
  EXPECT_EQ(after.directories - before.directories, 1u);
  EXPECT_LE(after.status - before.status, 2u);       // the two links
  EXPECT_LE(after.attributes - before.attributes, 6u);  // four directories, two links

  // Behind its back: a directory becomes a file, another directory comes.
  fs::remove(host + "/GOES");
  close(open((host + "/GOES").c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
  fs::create_directory(host + "/NEWDIR");
  ASSERT_EQ(d.Refresh(), 0);
  std::vector<std::string> now = subdirs(d);
  EXPECT_EQ(std::count(now.begin(), now.end(), "C:\\BIG\\GOES"), 0);
  EXPECT_EQ(std::count(now.begin(), now.end(), "C:\\BIG\\NEWDIR"), 1);
  EXPECT_EQ(now.size(), 4u);
}

}  // namespace
