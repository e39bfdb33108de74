// The work-area window: its list (no sort, no hidden files whatever the display flags,
// the program picture only for a whole cell of the program-extension list), opening by
// double-click and Enter, the focus rule, the resize rule, a work-area directory that
// has gone, and the window's place in the saved layout.
#include <QPushButton>
#include <algorithm>

#include "frame/reports.h"
#include "state/settings.h"
#include "platform/profile.h"
#include "ui/fonts.h"

#include "tests/support/RecordingOpener.h"
#include "tests/workarea/WorkAreaFixture.h"

namespace {

using watest::kWorkArea;

class FrmTempTest : public watest::WorkAreaTest {};

TEST_F(FrmTempTest, ListsTheWorkAreaInListingOrderUnderLongNamesWithoutHiddenFiles) {
  machine.WriteFile("C:\\FOLVANE\\TEMP\\B.TXT", "bb");
  machine.WriteFile("C:\\FOLVANE\\TEMP\\A.TXT", "a");
  machine.WriteFile("C:\\FOLVANE\\TEMP\\C.TXT", "ccc");
  machine.WriteFile("C:\\FOLVANE\\TEMP\\.secret");  // hidden
  // Long names in the opposite order: a sort by display name would reverse the list.
  names::SetLongName(kWorkArea, "A.TXT", "ん");
  names::SetLongName(kWorkArea, "B.TXT", "い");
  names::SetLongName(kWorkArea, "C.TXT", "あ");
  app::Global().displayFlags[5] = 1;  // hidden and system files: not for the work area
  NamesOnly();
  workarea::frmTemp* w = ShowWorkArea();
  ASSERT_TRUE(w);

  EXPECT_EQ(Caption(w), "作業領域");
  EXPECT_EQ(w->Tag(), "TEMP");
  EXPECT_EQ(w->FileListPath(), "C:\\FOLVANE\\TEMP");
  EXPECT_EQ(Lines(w->lstFile), (std::vector<std::string>{"ん", "い", "あ"}));
  EXPECT_EQ(w->FileNameOfRow(0), "A.TXT");
  EXPECT_EQ(w->FileNameOfRow(2), "C.TXT");
  EXPECT_EQ(w->lstFile->ItemIndent(0), 3);
  EXPECT_GE(w->lstFile->LineHeight(), 16);
  EXPECT_EQ(w->lstFile->MultiSelect(), ui::ODListBox::SELECT_EXTENDED);
  EXPECT_EQ(w->cmdEnhance->text().toStdString(), "謎のボタン");
  EXPECT_FALSE(w->cmdEnhance->isVisible());
  EXPECT_TRUE(w->lstFile->isEnabled());
  EXPECT_EQ(Main().pnlStatusBar->Caption(), "");

  // The columns of the display flags, as in a file window.
  for (int i = 0; i < 5; ++i) app::Global().displayFlags[i] = 1;
  w->PressRefresh();
  ASSERT_EQ(w->lstFile->ListCount(), 3);
  EXPECT_EQ(w->lstFile->List(1).substr(0, 13 + 11), "B.TXT                 2 ");
  EXPECT_EQ(w->lstFile->List(1).substr(w->lstFile->List(1).size() - 3), "い");
}

TEST_F(FrmTempTest, AnExtensionGetsTheProgramPictureOnlyForAWholeCellOfTheProgramList) {
  // ".EX" occurs in ".com.exe.bat.pif" but is no cell of it: by association in the work
  // area, the program picture in a file window.
  profile::WriteProfileString("Extensions", "ex", "notepad.exe ^.ex");
  fileops::LoadAssociatedExtensions();
  for (const char* f : {"GAME.EX", "GO.BAT", "RUN.EXE", "TOOL.PIF", "NOTE.TXT", "PLAIN.XYZ"})
    machine.WriteFile(std::string("C:\\FOLVANE\\TEMP\\") + f);
  NamesOnly();
  workarea::frmTemp* w = ShowWorkArea();
  ASSERT_TRUE(w);
  ASSERT_EQ(Lines(w->lstFile),
            (std::vector<std::string>{"GAME.EX", "GO.BAT", "NOTE.TXT", "PLAIN.XYZ", "RUN.EXE", "TOOL.PIF"}));
  EXPECT_EQ(Pictures(w->lstFile), (std::vector<int>{2, 0, 2, 1, 0, 0}));

  filewin::frmFm* fm = OpenFileWindow(kWorkArea);
  ASSERT_TRUE(fm);
  ASSERT_EQ(fm->lstFile->List(0), "GAME.EX");
  EXPECT_EQ(fm->lstFile->ItemPicture(0), 0);
}

TEST_F(FrmTempTest, PressingTheHiddenButtonOrRefreshingAllWindowsReadsTheListAgain) {
  NamesOnly();
  workarea::frmTemp* w = ShowWorkArea();
  ASSERT_TRUE(w);
  EXPECT_EQ(w->lstFile->ListCount(), 0);
  machine.WriteFile("C:\\FOLVANE\\TEMP\\NEW.TXT");
  app::RefreshAllWindows();
  EXPECT_EQ(Lines(w->lstFile), (std::vector<std::string>{"NEW.TXT"}));
  machine.WriteFile("C:\\FOLVANE\\TEMP\\OTHER.TXT");
  w->RefreshFileList();
  w->cmdEnhance->click();
  EXPECT_EQ(Lines(w->lstFile), (std::vector<std::string>{"NEW.TXT", "OTHER.TXT"}));
}

TEST_F(FrmTempTest, AWorkAreaDirectoryThatHasGoneIsMadeAgain) {
  std::filesystem::remove_all(machine.HostPath(kWorkArea));
  workarea::frmTemp* w = ShowWorkArea();
  ASSERT_TRUE(w);
  EXPECT_TRUE(dosfs::DirectoryExists(kWorkArea));
  EXPECT_EQ(w->lstFile->ListCount(), 0);
  EXPECT_EQ(boxes.Count(), 0u);

  // Gone while the window is open: the refresh of all windows makes it again and lists
  // what arrives in it.
  std::filesystem::remove_all(machine.HostPath(kWorkArea));
  app::RefreshAllWindows();
  EXPECT_TRUE(dosfs::DirectoryExists(kWorkArea));
  machine.WriteFile("C:\\FOLVANE\\TEMP\\A.TXT");
  app::RefreshAllWindows();
  EXPECT_EQ(w->lstFile->ListCount(), 1);
  EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(FrmTempTest, AWorkAreaThatCannotBeMadeIsReportedAndTheProgramGoesOn) {
  // A file of that name stands in the way.
  std::filesystem::remove_all(machine.HostPath(kWorkArea));
  machine.WriteFile(kWorkArea, "not a directory");
  boxes.Answer(winapi::IDOK);
  workarea::frmTemp* w = ShowWorkArea();
  ASSERT_TRUE(w);
  ASSERT_EQ(boxes.Count(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].title, "フォルベイン");
  EXPECT_EQ(boxes.Boxes()[0].style, winapi::MB_OK | winapi::MB_ICONEXCLAMATION);
  EXPECT_EQ(w->lstFile->ListCount(), 0);
  EXPECT_EQ(w->FileListPath(), "C:\\FOLVANE\\TEMP");
  EXPECT_TRUE(Main().isVisible());
  // The file is untouched.
  EXPECT_EQ(testsupport::TestMachine::ReadHostFile(machine.HostPath(kWorkArea)), "not a directory");
}

TEST_F(FrmTempTest, TheListTakesTheDisplayFontWhenOneIsSetAndItsLinesGrowWithIt) {
  machine.WriteFile("C:\\FOLVANE\\TEMP\\A.TXT");
  app::Global().fontSize = 14;
  workarea::frmTemp* w = ShowWorkArea();
  ASSERT_TRUE(w);
  const QFont display = ui::MapFont("FixedSys", 14);
  EXPECT_EQ(w->lstFile->font().pixelSize(), display.pixelSize());
  EXPECT_EQ(w->lstFile->LineHeight(), std::max(ui::TextSize(display, std::string("あ")).height() + 2, 16));
  // The list is laid out by the window, not by the display font.
  EXPECT_EQ(w->lstFile->geometry(), QRect(-1, -1, w->width() + 2, w->height() + 2));
}

TEST_F(FrmTempTest, TheListCoversTheClientAreaAndOnePixelBeyondOnEverySide) {
  workarea::frmTemp* w = ShowWorkArea(QRect(10, 10, 400, 300));
  ASSERT_TRUE(w);
  for (QSize size : {QSize(400, 300), QSize(250, 420)}) {
    w->SubWindow()->resize(size);
    QApplication::processEvents();
    EXPECT_EQ(w->lstFile->geometry(), QRect(-1, -1, w->width() + 2, w->height() + 2));
  }
}

TEST_F(FrmTempTest, DoubleClickAndEnterOpenAnAssociatedFileAndNothingElse) {
  const testsupport::RecordingOpener opener(machine);
  const std::string a = machine.WriteFile("C:\\FOLVANE\\TEMP\\A.TXT");
  const std::string b = machine.WriteFile("C:\\FOLVANE\\TEMP\\B.TXT");
  machine.WriteFile("C:\\FOLVANE\\TEMP\\C.XYZ");  // of no known type
  NamesOnly();
  workarea::frmTemp* w = ShowWorkArea();
  ASSERT_TRUE(w);
  ASSERT_EQ(w->lstFile->ListCount(), 3);

  QTest::mouseDClick(w->lstFile->viewport(), Qt::LeftButton, Qt::NoModifier, LinePoint(w->lstFile, 1));
  EXPECT_EQ(opener.WaitForLines(1), b + "\n");
  w->lstFile->setFocus();
  w->lstFile->SetListIndex(0);
  QTest::keyClick(w->lstFile, Qt::Key_Return);
  // A file of no known type opens nothing; the next open shows nothing came between.
  QTest::mouseDClick(w->lstFile->viewport(), Qt::LeftButton, Qt::NoModifier, LinePoint(w->lstFile, 2));
  w->lstFile->SetListIndex(1);
  QTest::keyClick(w->lstFile, Qt::Key_Enter);
  EXPECT_EQ(opener.WaitForLines(3), b + "\n" + a + "\n" + b + "\n");
  EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(FrmTempTest, EnterInAnEmptyListDoesNothing) {
  workarea::frmTemp* w = ShowWorkArea();
  ASSERT_TRUE(w);
  w->lstFile->setFocus();
  QTest::keyClick(w->lstFile, Qt::Key_Return);
  EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(FrmTempTest, TheSelectionGoesWhenAnotherChildWindowBecomesActive) {
  machine.MakeDir("C:\\WORK");
  for (const char* f : {"A.TXT", "B.TXT", "C.TXT"}) machine.WriteFile(std::string("C:\\FOLVANE\\TEMP\\") + f);
  filewin::frmFm* fm = OpenFileWindow("C:\\WORK");
  workarea::frmTemp* w = ShowWorkArea();
  ASSERT_TRUE(fm && w);
  QTest::mouseClick(w->lstFile->viewport(), Qt::LeftButton, Qt::NoModifier, LinePoint(w->lstFile, 0));
  QTest::mouseClick(w->lstFile->viewport(), Qt::LeftButton, Qt::ControlModifier, LinePoint(w->lstFile, 2));
  EXPECT_EQ(w->SelectedNames(), " A.TXT C.TXT");
  // Focus to another control of the program that is no child window: the selection stays.
  Main().picToolBar->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(w->lstFile->SelCount(), 2);
  Activate(w);
  w->lstFile->setFocus();
  QApplication::processEvents();
  Activate(fm);
  QApplication::processEvents();
  EXPECT_EQ(w->lstFile->SelCount(), 0);
}

TEST_F(FrmTempTest, TheMenuItemShowsTheOneWindowAndBringsItForwardWithoutReadingIt) {
  machine.MakeDir("C:\\WORK");
  filewin::frmFm* fm = OpenFileWindow("C:\\WORK");
  workarea::frmTemp* w = ShowWorkArea();
  ASSERT_TRUE(fm && w);
  Activate(fm);
  machine.WriteFile("C:\\FOLVANE\\TEMP\\LATE.TXT");
  Main().mnuTemp->trigger();
  EXPECT_EQ(app::ActiveChild(), w);
  EXPECT_EQ(app::ChildWindows().size(), 2u);
  EXPECT_EQ(w->lstFile->ListCount(), 0);
}

TEST_F(FrmTempTest, RecordedAtExitAndReopenedAtStartAfterTheFileWindows) {
  machine.MakeDir("C:\\WORK");
  machine.WriteFile("C:\\FOLVANE\\TEMP\\A.TXT");
  OpenFileWindow("C:\\WORK");
  workarea::frmTemp* w = ShowWorkArea();
  ASSERT_TRUE(w);
  w->SetGeometry({1500, 750, 4500, 3000});
  app::Global().saveAtExit = 1;
  app::RecordLayout();
  std::string window, temp;
  profile::GetPrivateProfileString("Folvane", "Window", "*", window, 64, fmtest::kSettings);
  profile::GetPrivateProfileString("Folvane", "ChildTemp", "*", temp, 64, fmtest::kSettings);
  EXPECT_EQ(window, "1,0,0,1");
  EXPECT_EQ(temp, "1500,750,4500,3000");

  // The next start.
  main.reset();
  app::Global().windowFlags[0] = 1;
  app::Global().windowFlags[3] = 1;
  Main();
  app::ReopenLayout();
  const std::vector<app::ChildForm*> windows = app::ChildWindows();
  ASSERT_EQ(windows.size(), 2u);
  EXPECT_EQ(windows[0]->Tag(), "FILE");
  auto* reopened = qobject_cast<workarea::frmTemp*>(windows[1]);
  ASSERT_TRUE(reopened);
  const app::Geometry g = reopened->GetGeometry();
  EXPECT_EQ(g.left, 1500);
  EXPECT_EQ(g.top, 750);
  EXPECT_EQ(g.width, 4500);
  EXPECT_EQ(g.height, 3000);
  EXPECT_EQ(reopened->lstFile->ListCount(), 1);
}

TEST_F(FrmTempTest, LooksRight) {
  names::SetLongName(kWorkArea, "README.TXT", "お読みください");
  for (const char* f : {"README.TXT", "SETUP.EXE", "GAME.EX", "MANUAL.HLP", "PHOTO.BMP", "TUNE.MID"})
    machine.WriteFile(std::string("C:\\FOLVANE\\TEMP\\") + f, "x");
  workarea::frmTemp* w = ShowWorkArea(QRect(0, 0, 620, 220));
  ASSERT_TRUE(w);
  w->setWindowTitle("C:\\DL\\ARC.LZH");
  QApplication::processEvents();
  testui::TempDir dir;
  const std::string path = testui::SaveImage(w->SubWindow()->grab().toImage(), dir.path(), "work_area.png");
  EXPECT_FALSE(path.empty());
}

// Another program's file in the work area shows by itself once the program listens to
// the host's reports, as a full read shows it.
TEST_F(FrmTempTest, AnotherProgramsFileInTheWorkAreaShowsByItself) {
  machine.WriteFile("C:\\FOLVANE\\TEMP\\A.TXT", "a");
  NamesOnly();
  workarea::frmTemp* w = ShowWorkArea();
  ASSERT_TRUE(w);
  app::ListenToChangeReports(&Main());
  QApplication::processEvents();
  ASSERT_EQ(w->lstFile->ListCount(), 1);
  machine.WriteFile("C:\\FOLVANE\\TEMP\\B.TXT", "b");  // another program's
  EXPECT_TRUE(QTest::qWaitFor([w] { return w->lstFile->ListCount() == 2; }, 10000));
  const std::vector<std::string> shown = Lines(w->lstFile);
  ASSERT_TRUE(w->Reread());
  EXPECT_EQ(Lines(w->lstFile), shown);
  EXPECT_EQ(w->FileNameOfRow(1), "B.TXT");
}

}  // namespace
