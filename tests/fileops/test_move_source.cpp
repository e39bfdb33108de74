// A move whose source changes while it is copied: the copy fails as the platform refuses
// a file another program writes, the file at the target stays as it was, and the move
// keeps its source and its long name. The change is made at one exact moment of the copy
// (tests/support/DuringCopy.h).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "fileops/copymove.h"
#include "platform/vberror.h"
#include "tests/fileops/FileOpsFixture.h"
#include "tests/support/DuringCopy.h"

namespace {

using fileopstest::FileOpsTest;

constexpr timespec kLongAgo = {819767100, 0};  // any write changes a time this old

void SetTime(const std::string& host, timespec t) {
  const timespec times[2] = {t, t};
  ASSERT_EQ(utimensat(AT_FDCWD, host.c_str(), times, 0), 0);
}

TEST_F(FileOpsTest, AMoveWhoseSourceChangesWhileCopiedKeepsItsSource) {
  machine.MakeDir("C:\\B");
  const std::string src = machine.HostPath("C:\\A\\SRC.DAT");
  const off_t size = 3 << 20;
  struct {
    const char* what;
    std::function<void()> change;
    off_t sizeAfter;
  } changes[] = {
      // Only the nanoseconds of its time tell this change.
      {"rewritten with the same size within the same second",
       [&] {
         int fd = open(src.c_str(), O_WRONLY | O_CLOEXEC);
         ASSERT_EQ(pwrite(fd, "x", 1, 1 << 20), 1);
         const timespec times[2] = {kLongAgo, {kLongAgo.tv_sec, 5000}};
         futimens(fd, times);
         close(fd);
       },
       size},
      // Only its size tells this one.
      {"cut short, its time set back",
       [&] {
         ASSERT_EQ(truncate(src.c_str(), 1 << 20), 0);
         SetTime(src, kLongAgo);
       },
       1 << 20},
  };
  for (const auto& c : changes) {
    for (const char* target : {"C:\\B\\NEW.DAT", "C:\\B\\OLD.DAT"}) {
      SCOPED_TRACE(std::string(c.what) + ", " + target);
      Put("C:\\A\\SRC.DAT", std::string(size, 's'));
      SetTime(src, kLongAgo);
      SetLongName("C:\\A", "SRC.DAT", "元の書類");
      Put("C:\\B\\OLD.DAT", "the good old file");
      SetLongName("C:\\B", "OLD.DAT", "古い書類");
      if (std::string(target) == "C:\\B\\OLD.DAT") boxes.Answer(winapi::IDYES);  // replace it
      boxes.Answer(winapi::IDOK);                                                 // the failure
      testsupport::DuringNextCopy(c.change);
      fileops::MoveOneFile("C:\\A\\SRC.DAT", target);
      EXPECT_FALSE(testsupport::CopyStepPending()) << "the change was not made during the copy";
      ASSERT_FALSE(boxes.Boxes().empty());
      EXPECT_EQ(boxes.Boxes().back().text, vberror::Text(70));
      // The source stays where it was, as the change left it, with its long name.
      struct stat st{};
      ASSERT_EQ(stat(src.c_str(), &st), 0);
      EXPECT_EQ(st.st_size, c.sizeAfter);
      EXPECT_EQ(Entry("C:\\A", "SRC.DAT"), "元の書類");
      // The old target is as it was; no new one was made.
      EXPECT_EQ(Bytes("C:\\B\\OLD.DAT"), "the good old file");
      EXPECT_EQ(Entry("C:\\B", "OLD.DAT"), "古い書類");
      EXPECT_FALSE(Exists("C:\\B\\NEW.DAT"));
      EXPECT_EQ(Entry("C:\\B", "NEW.DAT"), "*");
      boxes.Clear();
    }
  }
}

}  // namespace
