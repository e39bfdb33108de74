// A move deletes its source only after the copy is on the disk: this program's own fsync
// and unlink record the order in which the file, its directory and the source are
// flushed and removed.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "fileops/copymove.h"
#include "tests/fileops/FileOpsFixture.h"

namespace {

struct Call {
  std::string what;  // "fsync" or "unlink"
  dev_t dev = 0;     // fsync: the file flushed
  ino_t ino = 0;
  std::string path;  // unlink: the path removed
};
std::vector<Call> gCalls;

}  // namespace

extern "C" int fsync(int fd) {
  struct stat st{};
  if (fstat(fd, &st) == 0) gCalls.push_back({"fsync", st.st_dev, st.st_ino, {}});
  return static_cast<int>(syscall(SYS_fsync, fd));
}

extern "C" int unlink(const char* path) {
  gCalls.push_back({"unlink", 0, 0, path});
  return static_cast<int>(syscall(SYS_unlinkat, AT_FDCWD, path, 0));
}

namespace {

using fileopstest::FileOpsTest;

// The position of the first recorded call that matches, or -1.
int Find(const std::function<bool(const Call&)>& match) {
  for (size_t i = 0; i < gCalls.size(); ++i)
    if (match(gCalls[i])) return static_cast<int>(i);
  return -1;
}

int Flushed(const std::string& host) {
  struct stat st{};
  if (stat(host.c_str(), &st) != 0) return -2;
  return Find([&](const Call& c) { return c.what == "fsync" && c.dev == st.st_dev && c.ino == st.st_ino; });
}

TEST_F(FileOpsTest, MoveDeletesTheSourceOnlyAfterTheCopyAndItsDirectoryAreFlushed) {
  machine.MakeDir("C:\\B");
  for (const char* target : {"C:\\B\\NEW.TXT", "C:\\B\\OLD.TXT"}) {  // a new file, and one replaced
    Put("C:\\A\\A.TXT", "data");
    Put("C:\\B\\OLD.TXT", "old");
    if (Exists(target)) boxes.Answer(winapi::IDYES);  // replace it
    gCalls.clear();
    fileops::MoveOneFile("C:\\A\\A.TXT", target);
    EXPECT_EQ(Bytes(target), "data");
    EXPECT_FALSE(Exists("C:\\A\\A.TXT"));
    const std::string source = machine.HostPath("C:\\A\\A.TXT");
    const int removed = Find([&](const Call& c) { return c.what == "unlink" && c.path == source; });
    const int file = Flushed(machine.HostPath(target));
    const int dir = Flushed(machine.HostPath("C:\\B"));
    ASSERT_GE(removed, 0) << target;
    EXPECT_GE(file, 0) << target << ": the copy was never flushed";
    EXPECT_LT(file, removed) << target;
    EXPECT_GE(dir, 0) << target << ": its directory was never flushed";
    EXPECT_LT(dir, removed) << target;
    EXPECT_LT(file, dir) << target << ": the entry must not reach the disk before the data";
  }
}

}  // namespace
