// The file window: its lists read through the window, caption, reading state, layout and
// splitter, focus rules, the last window, the drive bar, the tree's directory changes,
// opening files and the restore from the settings file.
#include <QLabel>
#include <QPushButton>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <thread>

#include "state/settings.h"
#include "platform/profile.h"
#include "platform/vberror.h"
#include "tests/filewin/FileWindowFixture.h"
#include "tests/support/RecordingOpener.h"
#include "ui/fonts.h"
#include "ui/twips.h"

namespace {

using fmtest::FileWindowTest;

void SetTime(const std::string& host, int year, int month, int day, int hour, int minute) {
  struct tm tm {};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_isdst = -1;
  struct timespec times[2];
  times[0].tv_sec = times[1].tv_sec = mktime(&tm);
  times[0].tv_nsec = times[1].tv_nsec = 0;
  ASSERT_EQ(::utimensat(AT_FDCWD, host.c_str(), times, 0), 0) << host;
}

int Px(int twips) { return ui::TwipsToPixelsX(twips); }

TEST_F(FileWindowTest, TreeAndFileListOfC_WORK_SUB) {
  machine.MakeDir("C:\\WORK\\SUB\\X");
  SetTime(machine.WriteFile("C:\\WORK\\SUB\\README.TXT", std::string(1234, 'x')), 1995, 12, 24, 9, 5);
  SetTime(machine.WriteFile("C:\\WORK\\SUB\\GAME.EX", "x"), 1996, 1, 2, 3, 4);
  names::SetLongName("C:\\WORK\\SUB", "README.TXT", "お知らせ");
  filewin::frmFm* w = Open("C:\\WORK\\SUB");
  ASSERT_TRUE(w);

  EXPECT_EQ(w->windowTitle().toStdString(), "C:\\WORK\\SUB\\*.*");
  EXPECT_EQ(w->DirTag(), "-3");
  ASSERT_EQ(Lines(w->lstDir), (std::vector<std::string>{"C:\\", "   WORK", "        SUB", "            X"}));
  const int indents[] = {3, 13, 23, 33}, pictures[] = {0, 0, 1, 0};
  for (int q = 0; q < 4; ++q) {
    EXPECT_EQ(w->lstDir->ItemIndent(q), indents[q]) << q;
    EXPECT_EQ(w->lstDir->ItemPicture(q), pictures[q]) << q;
  }
  EXPECT_EQ(w->lstDir->ListIndex(), 0);  // the tree's current line after a change
  EXPECT_EQ(w->lstDir->LineHeight(), 16);
  w->lstDir->SetListIndex(3);
  EXPECT_EQ(w->CurrentTreeDirectory(), "C:\\WORK\\SUB\\X");
  w->lstDir->SetListIndex(1);
  EXPECT_EQ(w->CurrentTreeDirectory(), "C:\\WORK");

  ASSERT_EQ(Lines(w->lstFile), (std::vector<std::string>{
                                   "GAME.EX               1 96/01/02 03:04    a GAME.EX",
                                   "README.TXT         1234 95/12/24 09:05    a お知らせ",
                               }));
  EXPECT_EQ(w->lstFile->ItemPicture(0), 0);  // ".EX" occurs in the program extensions
  EXPECT_EQ(w->lstFile->ItemPicture(1), 2);  // a document opened by NOTEPAD.EXE
  EXPECT_EQ(w->lstFile->ItemIndent(1), 3);
  EXPECT_EQ(w->FileNameOfRow(1), "README.TXT");
  EXPECT_EQ(StatusText(), "");
}

TEST_F(FileWindowTest, ReadingShowsTheStatusAndDisablesTheWindowAndTheListAndKeepsTheFocus) {
  machine.MakeDir("C:\\WORK\\SUB");
  machine.WriteFile("C:\\WORK\\A.TXT");
  filewin::frmFm* w = Open("C:\\WORK");
  ASSERT_TRUE(w);
  w->lstFile->setFocus();
  QApplication::processEvents();
  ASSERT_TRUE(w->lstFile->hasFocus());

  // Every change of the enabled state of the window and its lists, with the status text
  // shown at that moment.
  struct Seen {
    QObject* widget;
    bool enabled;
    std::string status;
  };
  std::vector<Seen> seen;
  class Recorder : public QObject {
   public:
    Recorder(std::vector<Seen>& seen, FileWindowTest& test) : seen_(seen), test_(test) {}
    bool eventFilter(QObject* o, QEvent* e) override {
      if (e->type() == QEvent::EnabledChange)
        seen_.push_back({o, static_cast<QWidget*>(o)->isEnabled(), test_.Status()});
      return false;
    }
    std::vector<Seen>& seen_;
    FileWindowTest& test_;
  } recorder(seen, *this);
  for (QWidget* x : {static_cast<QWidget*>(w), static_cast<QWidget*>(w->lstDir), static_cast<QWidget*>(w->lstFile)})
    x->installEventFilter(&recorder);
  w->PressRefresh();
  for (QWidget* x : {static_cast<QWidget*>(w), static_cast<QWidget*>(w->lstDir), static_cast<QWidget*>(w->lstFile)})
    x->removeEventFilter(&recorder);

  auto saw = [&](QObject* o, bool enabled, const std::string& status) {
    for (const Seen& s : seen)
      if (s.widget == o && s.enabled == enabled && s.status == status) return true;
    return false;
  };
  const std::string tree = "ディレクトリを読込んでいます", files = "ファイルを読込んでいます";
  EXPECT_TRUE(saw(w, false, tree));
  EXPECT_TRUE(saw(w->lstDir, false, tree));
  EXPECT_TRUE(saw(w->lstDir, true, tree));
  EXPECT_TRUE(saw(w, false, files));
  EXPECT_TRUE(saw(w->lstFile, false, files));
  EXPECT_TRUE(saw(w->lstFile, true, files));
  EXPECT_EQ(StatusText(), "");
  EXPECT_TRUE(w->isEnabled() && w->lstDir->isEnabled() && w->lstFile->isEnabled());
  // The reading took the focus from the list for a moment and gave it back, without the
  // window taking it for a change of list.
  EXPECT_TRUE(w->lstFile->hasFocus());
  EXPECT_EQ(w->WindowKind(), app::Kind::File);
}

// Drags the splitter with the mouse and drops it at a point of a list's drawing area.
void DragSplitter(filewin::frmFm* from, ui::ODListBox* onto, QPoint at) {
  QTest::mousePress(from->picSep, Qt::LeftButton, Qt::NoModifier, QPoint(3, 40));
  const QPoint inSep = from->picSep->mapFromGlobal(onto->viewport()->mapToGlobal(at));
  QTest::mouseMove(from->picSep, inSep);
  QTest::mouseRelease(from->picSep, Qt::LeftButton, Qt::NoModifier, inSep);
}

TEST_F(FileWindowTest, SplitterDroppedNearAnEdgeKeepsItsDistanceAndTheListsFollow) {
  filewin::frmFm* w = Open("C:\\", QRect(0, 0, 440, 380));
  filewin::frmFm* other = Open("C:\\", QRect(450, 0, 440, 380));
  ASSERT_TRUE(w && other);
  Activate(w);
  EXPECT_EQ(w->Splitter(), 2560);
  const int px = ui::TwipsPerPixelX();
  const int viewportX = w->lstDir->viewport()->x();

  // x = 105 twips (7 pixels) from the tree's edge: the splitter stays 480 twips from it.
  DragSplitter(w, w->lstDir, QPoint(7 - viewportX, 40));
  EXPECT_EQ(w->Splitter(), -px + 480);
  EXPECT_EQ(w->lstDir->geometry(), ui::TwipsToPixels(QRect(-px, 360 - 15, 465 + px / 2, w->lstDir->height() * 15)));
  EXPECT_EQ(w->lstFile->x(), Px(465 + 7 * px - px));
  EXPECT_EQ(w->picSep->x(), Px(465));

  // Further in, the splitter goes where it is dropped.
  DragSplitter(w, w->lstDir, QPoint(100 - viewportX, 40));
  EXPECT_EQ(w->Splitter(), -px + 100 * px);

  // On the file list it keeps 480 twips from the file list's right edge.
  const int fileLeft = ui::PixelsToTwipsX(w->lstFile->x());
  const int fileWidth = ui::PixelsToTwipsX(w->lstFile->width());
  DragSplitter(w, w->lstFile, QPoint(w->lstFile->viewport()->width() - 2, 40));
  EXPECT_NEAR(w->Splitter(), fileLeft + fileWidth - 480, px);
  EXPECT_NEAR(w->lstFile->x() + w->lstFile->width(), w->width(), 1);

  // The other window's splitter dropped here is not this window's: nothing moves.
  const double before = w->Splitter();
  DragSplitter(other, w->lstDir, QPoint(20, 40));
  EXPECT_EQ(w->Splitter(), before);
  EXPECT_EQ(other->Splitter(), 2560);
}

TEST_F(FileWindowTest, LayoutFollowsTheWindowAndKeepsAMinimumHeight) {
  filewin::frmFm* w = Open("C:\\", QRect(0, 0, 500, 300));
  ASSERT_TRUE(w);
  const int px = ui::TwipsPerPixelX();
  const int innerW = ui::PixelsToTwipsX(w->width()), innerH = ui::PixelsToTwipsY(w->height());
  EXPECT_EQ(w->Picture1->geometry(), QRect(0, 0, Px(innerW + 32), Px(360)));
  EXPECT_EQ(w->lstDir->geometry(), ui::TwipsToPixels(QRect(-px, 345, 2560 + px / 2, innerH - 345 + px / 2)));
  const int fileLeft = 2560 + 7 * px - px;
  EXPECT_EQ(w->lstFile->geometry(), ui::TwipsToPixels(QRect(fileLeft, 345, innerW - fileLeft + px / 2, innerH - 345 + px / 2)));
  EXPECT_EQ(w->picSep->width(), 7);

  // Too low a window is raised to the drive bar + 930 twips.
  w->SubWindow()->resize(500, 40);
  QApplication::processEvents();
  EXPECT_EQ(w->SubWindow()->height(), Px(360 + 930));

  // Too narrow for the file list: a resize leaves the file list where it was.
  const QRect files = w->lstFile->geometry();
  w->SubWindow()->resize(150, 200);
  QApplication::processEvents();
  EXPECT_EQ(w->lstFile->geometry(), files);
  EXPECT_NEAR(w->lstDir->y() + w->lstDir->height(), w->height(), 1);
}

TEST_F(FileWindowTest, TheLastFileWindowRefusesToClose) {
  filewin::frmFm* one = Open("C:\\");
  ASSERT_TRUE(one);
  one->SubWindow()->close();
  QApplication::processEvents();
  EXPECT_EQ(app::CountFileWindows(), 1);
  EXPECT_TRUE(one->isVisible());

  filewin::frmFm* two = Open("C:\\");
  ASSERT_TRUE(two);
  two->lstDir->setFocus();  // a file window showing its tree is one too
  QApplication::processEvents();
  one->SubWindow()->close();
  QApplication::processEvents();
  ASSERT_EQ(app::CountFileWindows(), 1);
  EXPECT_EQ(app::ChildWindows().front(), two);
  two->SubWindow()->close();
  QApplication::processEvents();
  EXPECT_EQ(app::CountFileWindows(), 1);
}

TEST_F(FileWindowTest, FocusSetsTheKindTagAndClearsSelections) {
  machine.MakeDir("C:\\WORK\\SUB");
  for (const char* f : {"C:\\WORK\\A.TXT", "C:\\WORK\\B.TXT", "C:\\WORK\\C.TXT"}) machine.WriteFile(f);
  filewin::frmFm* w = Open("C:\\WORK", QRect(0, 0, 440, 380));
  filewin::frmFm* other = Open("C:\\", QRect(450, 0, 440, 380));
  ASSERT_TRUE(w && other);
  Activate(w);

  QTest::mouseClick(w->lstFile->viewport(), Qt::LeftButton, Qt::NoModifier, LinePoint(w->lstFile, 0));
  QTest::mouseClick(w->lstFile->viewport(), Qt::LeftButton, Qt::ControlModifier, LinePoint(w->lstFile, 2));
  EXPECT_EQ(w->WindowKind(), app::Kind::File);
  EXPECT_EQ(w->SelectedNames(), " A.TXT C.TXT");

  QTest::mouseClick(w->lstDir->viewport(), Qt::LeftButton, Qt::NoModifier, LinePoint(w->lstDir, 2));
  EXPECT_EQ(w->WindowKind(), app::Kind::Dir);
  EXPECT_EQ(w->lstFile->SelCount(), 0);
  EXPECT_EQ(w->CurrentTreeDirectory(), "C:\\WORK\\SUB");

  QTest::mouseClick(w->lstFile->viewport(), Qt::LeftButton, Qt::NoModifier, LinePoint(w->lstFile, 1));
  EXPECT_EQ(w->WindowKind(), app::Kind::File);
  EXPECT_EQ(w->lstDir->SelCount(), 0);
  EXPECT_EQ(w->SelectedNames(), " B.TXT");

  // Another window becomes the active one: this window's selection goes.
  QTest::mouseClick(other->lstDir->viewport(), Qt::LeftButton, Qt::NoModifier, LinePoint(other->lstDir, 0));
  QApplication::processEvents();
  ASSERT_EQ(app::ActiveChild(), other);
  EXPECT_EQ(w->lstFile->SelCount(), 0);
  EXPECT_EQ(other->WindowKind(), app::Kind::Dir);
}

TEST_F(FileWindowTest, DriveBarHasOneIconPerDriveWithThePictureOfItsType) {
  machine.AddDrive('A', "removable");
  machine.AddDrive('N', "remote", "", "\\\\SERVER\\SHARE");
  machine.AddDrive('Q', "remote");
  machine.AddDrive('R', "cdrom", "DISC");
  filewin::frmFm* w = Open("C:\\");
  ASSERT_TRUE(w);
  const char letters[] = {'A', 'C', 'H', 'N', 'Q', 'R'};
  const int cells[] = {1, 2, 2, 3, 0, 0};  // floppy, hard disks, NET, compact discs
  ASSERT_EQ(w->picDrive.size(), 6u);
  ASSERT_EQ(w->lblDrive.size(), 6u);
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(letters[i]);
    EXPECT_EQ(w->lblDrive[i]->text(), QString(QChar(letters[i])));
    EXPECT_EQ(w->picDrive[i]->Cell(), cells[i]);
    EXPECT_TRUE(w->picDrive[i]->isVisible());
    EXPECT_EQ(w->picDrive[i]->geometry(), QRect(Px(75 + 660 * i), Px(15), 32, 20));
    EXPECT_EQ(w->lblDrive[i]->x(), i == 0 ? Px(570) : Px(75 + 660 * i + 480 + 30));
  }
  // The frame marks the program's drive; the label stands 1200 twips right of the last icon.
  EXPECT_EQ(w->shpCurrent->geometry(), w->picDrive[1]->geometry());
  EXPECT_EQ(w->lblLabel->text(), "C: [FOLVANE]");
  EXPECT_EQ(w->lblLabel->x(), Px(75 + 660 * 5 + 1200));
}

TEST_F(FileWindowTest, DriveSelection) {
  const std::string floppy = machine.AddDrive('A', "removable");
  machine.MakeDir("C:\\WORK");
  filewin::frmFm* w = Open("C:\\WORK");
  ASSERT_TRUE(w);
  std::filesystem::remove_all(floppy);

  // A drive that is not ready: the message, and the window stays where it was.
  boxes.Answer(winapi::IDOK);
  QTest::mouseClick(w->picDrive[0], Qt::LeftButton);
  ASSERT_EQ(boxes.Count(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].text, "ドライブの準備ができていません。");
  EXPECT_EQ(boxes.Boxes()[0].style, winapi::MB_OK | winapi::MB_ICONEXCLAMATION);
  EXPECT_EQ(boxes.Boxes()[0].title, "フォルベイン");
  EXPECT_EQ(w->windowTitle().toStdString(), "C:\\WORK\\*.*");
  EXPECT_EQ(w->shpCurrent->geometry(), w->picDrive[1]->geometry());

  // H: shows its root; back on C: the window finds the directory it left there.
  QTest::mouseClick(w->picDrive[2], Qt::LeftButton);
  EXPECT_EQ(w->windowTitle().toStdString(), "H:\\*.*");
  EXPECT_EQ(w->shpCurrent->geometry(), w->picDrive[2]->geometry());
  EXPECT_EQ(w->lblLabel->text().left(2), "H:");
  EXPECT_EQ(w->lstDir->List(0), "H:\\");
  QTest::mouseClick(w->picDrive[1], Qt::LeftButton);
  EXPECT_EQ(w->windowTitle().toStdString(), "C:\\WORK\\*.*");
  EXPECT_EQ(w->shpCurrent->geometry(), w->picDrive[1]->geometry());
  EXPECT_EQ(w->lblLabel->text(), "C: [FOLVANE]");
}

TEST_F(FileWindowTest, AVanishedTreeDirectoryOpensItsNearestExistingAncestor) {
  machine.MakeDir("C:\\WORK\\SUB\\X");
  machine.MakeDir("C:\\WORK\\OTHER");
  filewin::frmFm* w = Open("C:\\WORK\\SUB");
  ASSERT_TRUE(w);

  // X and its parent SUB (the directory shown) removed by another program.
  std::filesystem::remove_all(machine.HostPath("C:\\WORK\\SUB"));
  QTest::mouseDClick(w->lstDir->viewport(), Qt::LeftButton, Qt::NoModifier, LinePoint(w->lstDir, 3));
  EXPECT_EQ(w->windowTitle().toStdString(), "C:\\WORK\\*.*");
  EXPECT_EQ(Lines(w->lstDir), (std::vector<std::string>{"C:\\", "   WORK", "        OTHER"}));

  // Enter on a line that has vanished takes the same way: the window stays on its own
  // directory and reads it again.
  std::filesystem::remove_all(machine.HostPath("C:\\WORK\\OTHER"));
  w->lstDir->setFocus();
  w->lstDir->SetListIndex(2);
  QTest::keyClick(w->lstDir, Qt::Key_Return);
  EXPECT_EQ(w->windowTitle().toStdString(), "C:\\WORK\\*.*");
  EXPECT_EQ(Lines(w->lstDir), (std::vector<std::string>{"C:\\", "   WORK"}));

  // An existing line is entered.
  w->lstDir->SetListIndex(0);
  QTest::keyClick(w->lstDir, Qt::Key_Return);
  EXPECT_EQ(w->windowTitle().toStdString(), "C:\\*.*");
  EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(FileWindowTest, RefreshOfADirectoryThatHasGoneShowsItsParent) {
  machine.MakeDir("C:\\WORK\\SUB\\X");
  machine.WriteFile("C:\\WORK\\A.TXT");
  filewin::frmFm* w = Open("C:\\WORK\\SUB\\X");
  ASSERT_TRUE(w);
  std::filesystem::remove_all(machine.HostPath("C:\\WORK\\SUB"));
  main->mnuRefresh->trigger();
  EXPECT_EQ(w->windowTitle().toStdString(), "C:\\WORK\\*.*");
  EXPECT_EQ(Lines(w->lstDir), (std::vector<std::string>{"C:\\", "   WORK"}));
  EXPECT_EQ(w->lstFile->ListCount(), 1);
  EXPECT_EQ(w->WindowKind(), app::Kind::File);  // the passing "NO" is gone
}

TEST_F(FileWindowTest, ANewWindowShowsTheCurrentDirectoryOfTheProgramsDrive) {
  Main();
  auto* w = static_cast<filewin::frmFm*>(app::OpenFileWindow());
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->DirListPath().empty());
  QApplication::processEvents();
  EXPECT_EQ(w->DirListPath().substr(0, 3), "C:\\");
  EXPECT_EQ(w->lstDir->List(0), "C:\\");
  EXPECT_EQ(w->windowTitle().toStdString(), w->DirListPath() + (w->DirListPath().size() > 3 ? "\\" : "") + "*.*");
}

TEST_F(FileWindowTest, ADisplayFontSizeGivesTheListsTheFontAndTallerLines) {
  app::Global().fontSize = 14;
  app::Global().widthRatio = 16.0f / 12;
  app::Global().heightRatio = 16.0f / 13;
  machine.WriteFile("C:\\WORK\\README.TXT", "x");
  names::SetLongName("C:\\WORK", "README.TXT", "お知らせ");
  filewin::frmFm* w = Open("C:\\WORK", QRect(0, 0, 700, 260));
  ASSERT_TRUE(w);
  const QFont display = ui::MapFont("FixedSys", 14);
  EXPECT_EQ(w->lstFile->font().pixelSize(), display.pixelSize());
  const int height = ui::TextSize(display, std::string("あ")).height();
  EXPECT_EQ(w->lstFile->LineHeight(), std::max(height + 2, 16));
  EXPECT_EQ(w->lstDir->LineHeight(), w->lstFile->LineHeight());
  // The scroll range is 128 characters "あ" measured before the display font came.
  const int designWidth = ui::TextSize(ui::DesignFont(), std::string("あ")).width();
  ASSERT_NE(ui::TextSize(display, std::string("あ")).width(), designWidth);
  EXPECT_EQ(w->lstFile->HorizontalExtent(), 128 * designWidth);
  EXPECT_EQ(w->lstDir->HorizontalExtent(), 128 * designWidth);
  // The drive bar keeps its design: pictures are never adapted.
  EXPECT_EQ(w->picDrive[0]->size(), QSize(32, 20));
  EXPECT_EQ(w->lblDrive[0]->font().pixelSize(), ui::DesignFont().pixelSize());
  EXPECT_EQ(w->lblLabel->font().pixelSize(), ui::DesignFont().pixelSize());
  EXPECT_EQ(w->Picture1->height(), 24);
  EXPECT_EQ(w->lstDir->y(), 23);
  testui::TempDir dir;
  testui::SaveImage(w->SubWindow()->grab().toImage(), dir.path(), "file_window_font14.png");
}

TEST_F(FileWindowTest, DoubleClickAndEnterOpenTheFileOfTheLineInDescendingOrderToo) {
  const testsupport::RecordingOpener opener(machine);
  const std::string a = machine.WriteFile("C:\\WORK\\A.TXT");
  const std::string b = machine.WriteFile("C:\\WORK\\B.TXT");
  filewin::frmFm* w = Open("C:\\WORK");
  ASSERT_TRUE(w);
  app::Global().sortMode[app::WindowNumber(w)] = 3;  // real file name, descending
  w->PressRefresh();
  ASSERT_EQ(w->lstFile->List(0).substr(0, 5), "B.TXT");

  QTest::mouseDClick(w->lstFile->viewport(), Qt::LeftButton, Qt::NoModifier, LinePoint(w->lstFile, 0));
  EXPECT_EQ(opener.WaitForLines(1), b + "\n");
  w->lstFile->setFocus();
  w->lstFile->SetListIndex(1);
  QTest::keyClick(w->lstFile, Qt::Key_Enter);
  EXPECT_EQ(opener.WaitForLines(2), b + "\n" + a + "\n");
}

TEST_F(FileWindowTest, RestoredFromTheSettingsFileAtStart) {
  machine.MakeDir("C:\\WORK");
  machine.MakeDir("C:\\DOCS");
  machine.WriteFile("C:\\WORK\\A.TXT");
  machine.WriteFile("C:\\WORK\\B.TXT");
  names::SetLongName("C:\\WORK", "A.TXT", "ぜんぶ");
  names::SetLongName("C:\\WORK", "B.TXT", "あいう");
  ASSERT_NE(profile::WritePrivateProfileString("Folvane", "Child1", "0,0,6000,4500,3000,C:\\WORK,4", fmtest::kSettings), 0);
  ASSERT_NE(profile::WritePrivateProfileString("Folvane", "Child2", "6000,0,6000,4500,2000,C:\\DOCS,2", fmtest::kSettings), 0);
  app::Global().windowFlags[0] = app::Global().windowFlags[1] = 1;
  Main();
  app::ReopenLayout();
  QApplication::processEvents();

  std::vector<app::ChildForm*> windows = app::ChildWindows();
  ASSERT_EQ(windows.size(), 2u);
  auto* one = dynamic_cast<filewin::frmFm*>(windows[0]);
  auto* two = dynamic_cast<filewin::frmFm*>(windows[1]);
  ASSERT_TRUE(one && two);
  EXPECT_EQ(one->windowTitle().toStdString(), "C:\\WORK\\*.*");
  EXPECT_EQ(two->windowTitle().toStdString(), "C:\\DOCS\\*.*");
  EXPECT_EQ(one->NumberTag(), "1");
  EXPECT_EQ(two->NumberTag(), "2");
  EXPECT_EQ(one->Splitter(), 3000);
  EXPECT_EQ(one->picSep->x(), Px(3000));
  EXPECT_EQ(app::Global().sortMode[1], 4);
  // Display name descending: ぜんぶ before あいう.
  ASSERT_EQ(one->lstFile->ListCount(), 2);
  EXPECT_EQ(one->FileNameOfRow(0), "A.TXT");
  EXPECT_EQ(one->GetGeometry(), (app::Geometry{0, 0, 6000, 4500}));
}

// A window with Japanese long names, saved as a picture to look at. The columns line
// up because a full-width character is two half-widths in the list's font.
TEST_F(FileWindowTest, JapaneseLongNamesLineUp) {
  machine.MakeDir("C:\\WORK\\資料");
  const char* files[][2] = {{"README.TXT", "お知らせ"}, {"GAME.EXE", "ゲーム（体験版）"},
                            {"SOUND.WAV", nullptr},     {"PHOTO.BMP", "社員旅行の写真・二〇二四年"},
                            {"HELP.HLP", "使い方"},     {"NOTE.XYZ", nullptr}};
  for (auto& f : files) {
    machine.WriteFile(std::string("C:\\WORK\\") + f[0], "x");
    if (f[1]) names::SetLongName("C:\\WORK", f[0], f[1]);
  }
  filewin::frmFm* w = Open("C:\\WORK", QRect(0, 0, 760, 300));
  ASSERT_TRUE(w);
  const QFont font = w->lstFile->font();
  const int half = ui::TextSize(font, std::string("A")).width();
  EXPECT_EQ(ui::TextSize(font, std::string("あ")).width(), 2 * half);
  ASSERT_EQ(w->lstFile->ListCount(), 6);
  for (int i = 0; i < 6; ++i) {
    const std::string line = w->lstFile->List(i);
    // The display name starts after 13 + 11 + 15 + 5 columns on every line.
    EXPECT_EQ(ui::TextSize(font, line.substr(0, 44)).width(), 44 * half) << line;
  }
  const int pictures[] = {0, 3, 1, 7, 2, 5};  // GAME HELP NOTE PHOTO README SOUND
  for (int i = 0; i < 6; ++i) EXPECT_EQ(w->lstFile->ItemPicture(i), pictures[i]) << w->lstFile->List(i);
  // The text of the longest line fits the scroll range.
  EXPECT_LE(ui::TextSize(font, w->lstFile->List(2)).width() + 25, w->lstFile->HorizontalExtent());
  testui::TempDir dir;
  EXPECT_FALSE(testui::SaveImage(w->SubWindow()->grab().toImage(), dir.path(), "file_window.png").empty());
}

}  // namespace
