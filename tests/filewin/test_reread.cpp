// The re-read of a window that shows a directory tree and a file list, over the fake
// window of the main-window tests: a directory that vanished moves the window to its
// nearest existing ancestor.
#include <filesystem>

#include "filewin/reread.h"
#include "tests/frame/FrameFixture.h"

namespace {

using frametest::TestChild;

// A test window that re-reads as a file window does.
class DirectoryWindow : public TestChild {
 public:
  using TestChild::TestChild;
  bool Reread() override { return filewin::RereadDirectoryWindow(*this); }
};

class RefreshTest : public frametest::FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    app::SetChildFactory(app::ChildKind::FileWindow, [] {
      auto* w = new DirectoryWindow(app::Kind::File, QSize(200, 150));
      w->Show("C:\\");
      return w;
    });
  }
  std::string HostDir(const char* dos) { return machine.HostPath(dos); }
};

// A directory removed behind the program's back: F5 moves the window to the nearest
// existing ancestor, one level per failure, tagged "NO" while its list moves.
TEST_F(RefreshTest, VanishedDirectoryClimbsOneLevelPerFailure) {
  machine.MakeDir("C:\\A\\B\\C");
  TestChild* w = static_cast<TestChild*>(app::OpenFileWindow());
  w->Show("C:\\A\\B\\C");
  std::filesystem::remove_all(HostDir("C:\\A\\B"));
  w->log.clear();
  ShowActive();
  QTest::keyClick(main.get(), Qt::Key_F5);
  EXPECT_EQ(w->log, (std::vector<std::string>{"RefreshDirList", "SetDirListPath C:\\A\\B\\ [NO]",
                                              "SetDirListPath C:\\A\\ [NO]", "RefreshDirList",
                                              "SetFileListPath C:\\A", "RefreshFileList", "cmdEnhance"}));
  EXPECT_EQ(w->DirListPath(), "C:\\A");
  EXPECT_EQ(w->FileListPath(), "C:\\A");
  EXPECT_EQ(w->Tag(), "FILE");
  EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(RefreshTest, OneVanishedLevelMovesToTheParent) {
  machine.MakeDir("C:\\A\\B");
  TestChild* w = static_cast<TestChild*>(app::OpenFileWindow());
  w->SetKind(app::Kind::Dir);
  w->Show("C:\\A\\B");
  std::filesystem::remove_all(HostDir("C:\\A\\B"));
  w->log.clear();
  app::RefreshAllWindows();
  EXPECT_EQ(w->log, (std::vector<std::string>{"RefreshDirList", "SetDirListPath C:\\A\\ [NO]", "RefreshDirList",
                                              "SetFileListPath C:\\A", "RefreshFileList", "cmdEnhance"}));
  EXPECT_EQ(w->Tag(), "DIR");
}


}  // namespace
