// The file windows reopened at start, and which of them is active once the user first
// reaches the main window.
#include <fcntl.h>
#include <unistd.h>

#include <QTimer>

#include "platform/dosfs.h"
#include "platform/profile.h"
#include "tests/filewin/FileWindowFixture.h"

namespace {

using fmtest::FileWindowTest;

// The start restores file window 1, then file window 2, which is left active. While the
// windows are restored and read the main window is not the active window of the
// desktop (with no window manager it becomes active only at the first click). The
// first click, on the tool bar or on the frame's empty client area, activates the main
// window; file window 2 stays active and the next command acts on it.
TEST_F(FileWindowTest, TheWindowTheStartLeavesActiveStaysActiveAfterTheFirstClick) {
  machine.MakeDir("C:\\WORK");
  machine.MakeDir("C:\\DOCS");
  machine.WriteFile("C:\\WORK\\A.TXT");
  machine.WriteFile("C:\\DOCS\\B.TXT");
  ASSERT_NE(profile::WritePrivateProfileString("Folvane", "Child1", "0,3000,6000,3000,2000,C:\\WORK,0", fmtest::kSettings), 0);
  ASSERT_NE(profile::WritePrivateProfileString("Folvane", "Child2", "0,0,6000,3000,2000,C:\\DOCS,0", fmtest::kSettings), 0);

  const char* places[] = {"tool bar", "frame"};
  for (const char* place : places) {
    SCOPED_TRACE(place);
    main.reset();
    app::Global().windowFlags[0] = app::Global().windowFlags[1] = 1;
    app::Global().sortMode[1] = app::Global().sortMode[2] = 0;
    main = std::make_unique<app::frmMDI>();
    main->setGeometry(20, 20, 900, 640);
    filewin::InstallDisplayCommands(*main);
    main->show();
    // Another window of the desktop is the active one during the start.
    QWidget other;
    other.setGeometry(700, 500, 100, 100);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));

    app::ReopenLayout();
    QApplication::processEvents();
    std::vector<app::ChildForm*> windows = app::ChildWindows();
    ASSERT_EQ(windows.size(), 2u);
    auto* two = static_cast<filewin::frmFm*>(windows[1]);
    ASSERT_EQ(app::ActiveChild(), two);

    // The first click.
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    if (std::string(place) == "tool bar") {
      QWidget* bar = main->picToolBar;
      QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() - 10, bar->height() / 2));
    } else {
      QWidget* client = main->MdiArea()->viewport();
      QTest::mouseClick(client, Qt::LeftButton, {}, QPoint(client->width() - 10, client->height() - 10));
    }
    QApplication::processEvents();
    EXPECT_EQ(app::ActiveChild(), two);
    EXPECT_TRUE(two->SubWindow()->windowState() & Qt::WindowActive);
    EXPECT_TRUE(two->isAncestorOf(QApplication::focusWidget()));

    // The next command acts on file window 2: the date order is its own.
    main->mnuSort[2]->trigger();
    EXPECT_EQ(app::Global().sortMode[2], 2);
    EXPECT_EQ(app::Global().sortMode[1], 0);
    main.reset();
  }
}

// The start reads each directory once: a file window restored on a directory of many
// files with long names is not read again by the refresh that ends the start, and its
// tree finds the subdirectories without looking at the files. (Counted, not timed.)
TEST_F(FileWindowTest, TheStartReadsTheDirectoryOfARestoredWindowOnce) {
  machine.MakeDir("C:\\BIG\\SUB1");
  machine.MakeDir("C:\\BIG\\SUB2");
  const std::string host = machine.HostPath("C:\\BIG");
  const int files = 2000;
  {
    profile::WriteBatch batch;
    for (int i = 0; i < files; ++i) {
      const std::string name = "F" + std::to_string(i) + ".TXT";
      close(open((host + "/" + name).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
      names::SetLongName("C:\\BIG", name, "長い名前 " + std::to_string(i));
    }
  }
  ASSERT_NE(profile::WritePrivateProfileString("Folvane", "Child1", "0,0,6000,4500,3000,C:\\BIG,1", fmtest::kSettings), 0);
  app::Global().windowFlags[0] = 1;
  app::Global().windowFlags[1] = 0;
  Main();
  dosfs::ClearCache();
  const dosfs::HostReads before = dosfs::CountedReads();
  app::ReopenLayout();
  QApplication::processEvents();
  const dosfs::HostReads after = dosfs::CountedReads();

  std::vector<app::ChildForm*> windows = app::ChildWindows();
  ASSERT_EQ(windows.size(), 1u);
  auto* w = static_cast<filewin::frmFm*>(windows[0]);
  ASSERT_EQ(w->lstFile->ListCount(), files);
  EXPECT_EQ(w->lstDir->ListCount(), 4);  // C:\, BIG, SUB1, SUB2
  EXPECT_EQ(app::Global().sortMode[1], 1);
  std::string first = w->lstFile->List(0);
  EXPECT_NE(first.find("長い名前 0"), std::string::npos) << first;  // sorted by display name
  // One status and attribute read per file: one listing of the files, none for the tree.
  EXPECT_GE(after.status - before.status, uint64_t(files));
  EXPECT_LE(after.status - before.status, uint64_t(files) + 10);
  EXPECT_LE(after.attributes - before.attributes, uint64_t(files) + 10);
  // Each directory's names are read once: the root, the program directory, BIG.
  EXPECT_LE(after.directories - before.directories, 4u) << after.directories - before.directories;
}

// Alt+F4 while the start restores its windows: the close comes as a real event among the
// pending messages that the restore lets run. The start ends there without touching a
// window the close deleted, and the exit keeps the saved records of every window the
// start had not restored yet (their flags stay set).
TEST_F(FileWindowTest, ACloseDuringTheStartEndsItAndKeepsTheRecordsNotRestoredYet) {
  machine.MakeDir("C:\\WORK");
  machine.MakeDir("C:\\DOCS");
  const std::pair<const char*, const char*> saved[] = {{"Child1", "0,3000,6000,3000,2000,C:\\WORK,0"},
                                                       {"Child2", "0,0,6000,3000,2000,C:\\DOCS,3"},
                                                       {"ChildTemp", "10,20,3000,4000"},
                                                       {"ChildPm", "30,40,3000,4000"}};
  for (const auto& [key, value] : saved)
    ASSERT_NE(profile::WritePrivateProfileString("Folvane", key, value, fmtest::kSettings), 0);
  app::State& s = app::Global();
  for (int& f : s.windowFlags) f = 1;
  s.saveAtExit = 1;
  Main();
  QTimer::singleShot(0, main.get(), [this] { main->close(); });  // what the window manager does on Alt+F4
  app::ReopenLayout();
  QApplication::processEvents();
  EXPECT_EQ(main->Tag(), app::kTagEnd);
  EXPECT_TRUE(app::ChildWindows().empty());
  std::string value;
  profile::GetPrivateProfileString("Folvane", "Window", "", value, 64, fmtest::kSettings);
  EXPECT_EQ(value, "1,1,1,1");
  for (const auto& [key, expected] : saved) {
    if (std::string(key) == "Child1") continue;  // restored before the close, or kept
    profile::GetPrivateProfileString("Folvane", key, "", value, 256, fmtest::kSettings);
    EXPECT_EQ(value, expected) << key;
  }
}

}  // namespace
