// What the user finds after a dialog, a message box, a copy or a start from a damaged
// settings file: the focus where it was, a current line in the file list, windows on
// the screen.
#include <QMdiSubWindow>
#include <QMessageBox>
#include <filesystem>

#include "frame/layout.h"
#include "state/settings.h"
#include "filewin/frmType.h"
#include "platform/profile.h"
#include "tests/filewin/FileWindowFixture.h"
#include "ui/msgbox.h"
#include "ui/twips.h"

namespace {

namespace fs = std::filesystem;
using fmtest::FileWindowTest;

// Each kind of modal window, closed by its key: the main window is active again and the
// control that had the focus (the file list, the tree) has it back.
TEST_F(FileWindowTest, TheFocusComesBackWhenAModalWindowCloses) {
  machine.MakeDir("C:\\WORK\\SUB");
  machine.WriteFile("C:\\WORK\\A.TXT");
  filewin::frmFm* w = Open("C:\\WORK");
  ASSERT_NE(w, nullptr);
  struct Modal {
    const char* what;
    std::function<void()> open;
  } modals[] = {
      {"message box", [] { ui::ShowMessageBox("x", winapi::MB_OK | winapi::MB_ICONEXCLAMATION, "フォルベイン"); }},
      {"question", [] { ui::ShowMessageBox("x", winapi::MB_YESNO | winapi::MB_ICONQUESTION, "フォルベイン"); }},
      {"dialog", [&] {
         filewin::frmType dialog(&Main());
         dialog.exec();
       }},
  };
  for (ui::ODListBox* control : {w->lstFile, w->lstDir}) {
    for (const Modal& m : modals) {
      SCOPED_TRACE(std::string(m.what) + (control == w->lstFile ? " over the file list" : " over the tree"));
      control->setFocus();
      QApplication::processEvents();
      ASSERT_EQ(QApplication::focusWidget(), control);
      bool seen = false;
      testui::WhenModal([&](QWidget* modal) {
        seen = true;
        EXPECT_NE(QApplication::focusWidget(), control);
        QTest::keyClick(modal->focusWidget() ? modal->focusWidget() : modal, Qt::Key_Escape);
      });
      m.open();
      ASSERT_TRUE(seen);
      QApplication::processEvents();
      EXPECT_EQ(QApplication::activeWindow(), &Main());
      EXPECT_EQ(QApplication::focusWidget(), control);
    }
  }
}

// After a copy into the directory, a move out of it and a refresh, the file list still
// has a current, selected line: the first selected file when it is still there,
// otherwise the line at its place (the last line when the list has become shorter).
TEST_F(FileWindowTest, TheFileListKeepsACurrentLineAcrossARefresh) {
  for (const char* name : {"A.TXT", "B.TXT", "C.TXT", "D.TXT"}) machine.WriteFile(std::string("C:\\WORK\\") + name);
  filewin::frmFm* w = Open("C:\\WORK");
  ASSERT_NE(w, nullptr);
  auto rowOf = [&](const std::string& name) {
    for (int i = 0; i < w->lstFile->ListCount(); ++i)
      if (w->FileNameOfRow(i) == name) return i;
    return -1;
  };
  auto select = [&](std::vector<std::string> names) {
    w->lstFile->ClearSelection();
    for (const std::string& n : names) w->lstFile->SetSelected(rowOf(n), true);
    w->lstFile->SetListIndex(rowOf(names.back()));
  };
  struct Case {
    const char* what;
    std::vector<std::string> selected;
    std::function<void()> change;
    std::string current;
  } cases[] = {
      {"copy in", {"B.TXT", "C.TXT"}, [&] { machine.WriteFile("C:\\WORK\\AA.TXT"); }, "B.TXT"},
      {"first selected moved away", {"B.TXT", "D.TXT"},
       [&] { fs::rename(machine.HostPath("C:\\WORK\\B.TXT"), machine.HostPath("C:\\B.TXT")); }, "C.TXT"},
      {"the last line moved away", {"D.TXT"},
       [&] { fs::rename(machine.HostPath("C:\\WORK\\D.TXT"), machine.HostPath("C:\\D.TXT")); }, "C.TXT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    select(c.selected);
    c.change();
    app::RefreshAllWindows();
    QApplication::processEvents();
    ASSERT_GE(w->lstFile->ListIndex(), 0);
    EXPECT_EQ(w->FileNameOfRow(w->lstFile->ListIndex()), c.current);
    EXPECT_EQ(w->lstFile->SelectedRows(), std::vector<int>{w->lstFile->ListIndex()});
  }
  // The keys work at once: Down goes to the next line.
  w->lstFile->setFocus();
  const int before = w->lstFile->ListIndex();
  QTest::keyClick(w->lstFile, Qt::Key_Up);
  EXPECT_EQ(w->lstFile->ListIndex(), before - 1);
}

// A settings file with rectangles that cannot be: the main window and a file window
// come up on the screen and not smaller than they can be, and the file keeps its text
// until the layout is next saved.
TEST_F(FileWindowTest, DamagedRectanglesAreBroughtOntoTheScreen) {
  machine.MakeDir("C:\\WORK");
  const char* damaged = "[Folvane]\r\nMDI=-5,x,99999999999\r\nWindow=1,0,0,0\r\n"
                        "Child1=9,9,9,9,2000,C:\\WORK,0\r\n";
  const std::string settings = machine.HostPath(fmtest::kSettings);
  testsupport::TestMachine::WriteHostFile(settings, damaged);
  app::Global().windowFlags[0] = 1;
  Main().hide();
  app::ReadMainEntries(Main(), app::Screen());
  Main().show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&Main()));
  const QRect screen = ui::AvailableScreen();
  EXPECT_TRUE(screen.contains(Main().frameGeometry())) << Main().frameGeometry().width();
  EXPECT_GE(Main().width(), Main().minimumSizeHint().width());

  app::ReopenLayout();
  QApplication::processEvents();
  std::vector<app::ChildForm*> windows = app::ChildWindows();
  ASSERT_EQ(windows.size(), 1u);
  QMdiSubWindow* frame = windows[0]->SubWindow();
  EXPECT_GE(frame->width(), frame->minimumSizeHint().width());
  EXPECT_GE(frame->height(), frame->minimumSizeHint().height());
  EXPECT_TRUE(QRect(QPoint(0, 0), screen.size()).contains(frame->geometry()));
  EXPECT_EQ(testsupport::TestMachine::ReadHostFile(settings), damaged);

  // A message box centres over a main window that is on the screen.
  bool seen = false;
  testui::WhenModal([&](QWidget* box) {
    seen = true;
    EXPECT_TRUE(screen.contains(box->frameGeometry().center()));
    QTest::keyClick(box, Qt::Key_Escape);
  });
  ui::ShowMessageBox("x", winapi::MB_OK, "フォルベイン");
  EXPECT_TRUE(seen);
}

}  // namespace
