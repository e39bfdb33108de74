// The DOS path texts and the current directory of each drive.
#include <gtest/gtest.h>

#include "platform/dospath.h"

namespace {

// Checks functions that work on path texts alone, then the current directory kept for each drive.
// That table outlives a single test, so its test resets it at the start and at the end.
TEST(DosPath, ParentDirectory) {
  const struct {
    const char* path;
    const char* parent;
  } cases[] = {
      {"C:\\A\\B", "C:\\A\\"}, {"C:\\A\\B\\", "C:\\A\\"}, {"C:\\A", "C:\\"}, {"C:\\A\\", "C:\\"}, {"C:\\", "C:\\"},
  };
  for (const auto& c : cases) EXPECT_EQ(dospath::ParentDirectory(c.path), c.parent) << c.path;
}

TEST(DosPath, WithBackslash) {
  EXPECT_EQ(dospath::WithBackslash("C:\\WORK"), "C:\\WORK\\");
  EXPECT_EQ(dospath::WithBackslash("C:\\WORK\\"), "C:\\WORK\\");
  EXPECT_EQ(dospath::WithBackslash(""), "\\");
}

TEST(DosPath, CurrentDirectoryOfEachDrive) {
  dospath::ResetCurrentDirectories();
  EXPECT_EQ(dospath::CurrentDirectory('C'), "C:\\");
  dospath::SetCurrentDirectory('C', "C:\\WORK");
  EXPECT_EQ(dospath::CurrentDirectory('C'), "C:\\WORK");
  // Setting drive C leaves D at its root, the value a drive has until one is set.
  EXPECT_EQ(dospath::CurrentDirectory('D'), "D:\\");
  dospath::ResetCurrentDirectories();
  EXPECT_EQ(dospath::CurrentDirectory('C'), "C:\\");
}

}  // namespace
