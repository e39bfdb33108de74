// What a listing of a watched directory keeps of its entries' status and attributes:
// a listing after a change made behind the file services' back, whatever the change,
// shows what a first listing shows; an unchanged directory is listed without asking the
// host for any entry again.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/dosfs.h"
#include "tests/support/TestMachine.h"

namespace {

namespace fs = std::filesystem;

// Files are changed with plain host calls between listings, and the listings are compared by these
// four fields. The first test takes a listing after each kind of change and checks it against one
// made with the cache cleared. The second leaves the directory alone and measures, as differences
// of running counters, how often the host was asked. Change notifications are a setting outside
// the test machine, so the test that turns them off turns them on again.
struct Shown {
  std::string name;
  int attr;
  int64_t size;
  time_t mtime;
  bool operator==(const Shown&) const = default;
};

std::vector<Shown> List(const std::string& dos) {
  std::vector<dosfs::Entry> entries;
  EXPECT_EQ(dosfs::ListDirectory(dos, entries), 0);
  std::vector<Shown> out;
  // The order of the entries is kept, so comparing two results also compares their order.
  for (const auto& e : entries) out.push_back({e.name, e.attr, e.size, e.mtime});
  return out;
}

void Put(const std::string& path, const std::string& bytes) {
  // Goes to the host directly and not through dosfs, which therefore learns of the write only by
  // watching or by asking again.
  int fd = open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  close(fd);
}

TEST(DosFsKept, AChangeBehindTheBackIsShownAtTheNextListing) {
  struct Case {
    const char* what;
    std::function<void(const std::string& dir)> change;
  };
  const std::vector<Case> cases = {
      {"appended", [](const std::string& d) {
         int fd = open((d + "/A.TXT").c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
         ASSERT_EQ(write(fd, "more", 4), 4);
         close(fd);
       }},
      {"truncated", [](const std::string& d) { ASSERT_EQ(truncate((d + "/A.TXT").c_str(), 1), 0); }},
      {"dated back", [](const std::string& d) {
         // The first time is the access time, the second the modification time. It differs from
         // the 1500000000 set before the change, so an outdated listing would show.
         const timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
         ASSERT_EQ(utimensat(AT_FDCWD, (d + "/A.TXT").c_str(), times, 0), 0);
       }},
      {"made read-only", [](const std::string& d) { ASSERT_EQ(chmod((d + "/A.TXT").c_str(), 0444), 0); }},
      {"made hidden", [](const std::string& d) {
         // The length 3 covers the characters of "0x2" without the terminating zero.
         ASSERT_EQ(setxattr((d + "/A.TXT").c_str(), "user.DOSATTRIB", "0x2", 3, 0), 0);
       }},
      {"replaced", [](const std::string& d) {
         // The name stays A.TXT while another file takes its place, and the size goes from 5 to 12
         // bytes.
         Put(d + "/NEW.TMP", "another file");
         ASSERT_EQ(rename((d + "/NEW.TMP").c_str(), (d + "/A.TXT").c_str()), 0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::TestMachine tm;
    const std::string dir = tm.MakeDir("C:\\K");
    Put(dir + "/A.TXT", "first");
    Put(dir + "/B.TXT", "second");
    const timespec old[2] = {{1500000000, 0}, {1500000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, (dir + "/A.TXT").c_str(), old, 0), 0);
    List("C:\\K");
    List("C:\\K");  // kept by now
    c.change(dir);
    // Must be taken before ClearCache: this is the listing that may use kept values, and the one
    // after it is the reference.
    const std::vector<Shown> seen = List("C:\\K");
    dosfs::ClearCache();
    EXPECT_EQ(seen, List("C:\\K"));
  }
}

TEST(DosFsKept, AnUnchangedDirectoryIsListedWithoutAskingForItsEntriesAgain) {
  testsupport::TestMachine tm;
  const std::string dir = tm.MakeDir("C:\\K");
  for (int i = 0; i < 50; ++i) Put(dir + "/F" + std::to_string(i) + ".TXT", "x");
  fs::create_directory(dir + "/SUB");
  fs::create_symlink(dir + "/F1.TXT", dir + "/LINK");
  const std::vector<Shown> first = List("C:\\K");
  // The counters keep running, so only differences between two readings count.
  const dosfs::HostReads before = dosfs::CountedReads();
  EXPECT_EQ(List("C:\\K"), first);
  const dosfs::HostReads after = dosfs::CountedReads();
  EXPECT_EQ(after.directories - before.directories, 0u);
  EXPECT_EQ(after.status - before.status, 2u);  // the directory and the link: no file of theirs is kept
  EXPECT_EQ(after.attributes - before.attributes, 2u);

  // Without notifications every listing asks again.
  dosfs::UseChangeNotifications(false);
  // This listing comes before the counter is read, so only the next one is measured. It asks for
  // 52 entries: 50 files, the directory and the link.
  List("C:\\K");
  const dosfs::HostReads unwatched = dosfs::CountedReads();
  List("C:\\K");
  EXPECT_EQ(dosfs::CountedReads().status - unwatched.status, 52u);
  dosfs::UseChangeNotifications(true);
}

}  // namespace
