// The start's fixing of the program's own files and directories.
#include "state/startup.h"

#include <gtest/gtest.h>

#include "state/state.h"
#include "platform/dospath.h"
#include "tests/support/TestMachine.h"

namespace {

TEST(Startup, TheProgramDirectoryBecomesTheCurrentDirectoryOfItsDrive) {
  testsupport::TestMachine machine;
  machine.MakeDir("C:\\FOLVANE");
  dospath::ResetCurrentDirectories();
  // A program file outside the machine: the configured program directory.
  app::FixProgramFiles("/usr/bin/folvane");
  EXPECT_EQ(app::Global().programDir, "C:\\FOLVANE\\");
  EXPECT_EQ(dospath::CurrentDirectory('C'), "C:\\FOLVANE");
  EXPECT_EQ(dospath::CurrentDirectory('H'), "H:\\");  // other drives keep their roots
  dospath::ResetCurrentDirectories();
}

}  // namespace
