// The Program Manager window driven through its controls: the lists read from the
// shell, opening groups, running items, and the exact conversations they hold.
#include <sys/stat.h>

#include <QListWidget>
#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/vberror.h"
#include "tests/progman/PmFixture.h"
#include "ui/fonts.h"
#include "ui/twips.h"

namespace {

using pmtest::Exchange;
using pmtest::PmTest;

class FrmPmTest : public PmTest {
 protected:
  void SetUp() override {
    PmTest::SetUp();
    Seed("[CreateGroup(アクセサリ,ACCESS.GRP)]"
         "[AddItem(NOTEPAD.EXE,メモ帳)]"
         "[AddItem(C:\\DOCS\\MANUAL.HLP,説明書)]"
         "[AddItem(C:\\WIN\\CALC.EXE,電卓)]"
         "[AddItem(C:\\DATA\\REPORT.XYZ,報告)]"
         "[AddItem(C:\\DATA\\ABCDEFGHIJ.TXT,長い名前)]"
         "[AddItem(C:\\SND\\CHIME.WAV,チャイム)]"
         "[CreateGroup(ゲーム,GAMES.GRP)]"
         "[AddItem(C:\\GAMES\\SOL.EXE,ソリティア)]");
  }
};

TEST_F(FrmPmTest, FirstDisplayMakesTheFirstGroupCurrentAndListsItsItems) {
  pm::frmPm* w = OpenPm();
  ASSERT_TRUE(w);
  EXPECT_EQ(w->windowTitle().toStdString(), "プログラムマネージャ");
  EXPECT_EQ(w->Tag(), "PM");
  EXPECT_EQ(w->CurrentGroup(), "アクセサリ");
  EXPECT_EQ(Lines(w->lstGroup), (std::vector<std::string>{"アクセサリ", "ゲーム"}));
  EXPECT_EQ(Pictures(w->lstGroup), (std::vector<int>{1, 0}));
  EXPECT_EQ(Lines(w->lstItem), (std::vector<std::string>{
                                   "NOTEPAD.EXE   メモ帳",
                                   "MANUAL.HLP    説明書",
                                   "CALC.EXE      電卓",
                                   "REPORT.XYZ    報告",
                                   "ABCDEFGHIJ.TX 長い名前",  // 14 characters cut to 13
                                   "CHIME.WAV     チャイム",
                               }));
  // 0 program, 3 help, 0 program, 0 neither listed nor special, 2 associated, 5 sound.
  EXPECT_EQ(Pictures(w->lstItem), (std::vector<int>{0, 3, 0, 0, 2, 5}));
  ASSERT_EQ(w->lstFile->count(), 6);
  EXPECT_FALSE(w->lstFile->isVisible());
  EXPECT_EQ(w->lstFile->item(1)->text().toStdString(),
            "\"説明書\",\"C:\\DOCS\\MANUAL.HLP\",,C:\\DOCS\\MANUAL.HLP,91,16,0,0,0");
  EXPECT_FALSE(w->txtPm->isVisible());
  EXPECT_FALSE(w->cmdEnhance->isVisible());
  EXPECT_EQ(w->cmdEnhance->text().toStdString(), "謎のボタン");
  EXPECT_EQ(w->picSep->Tag(), "PM");
  EXPECT_EQ(w->picSep->width(), 7);

  // Two conversations of their own: the group list, then the current group's items.
  EXPECT_EQ(seen, (std::vector<Exchange>{{"open", "ProgMan|Progman"}, {"request", "PROGMAN"}, {"close", ""},
                                         {"open", "ProgMan|Progman"}, {"request", "アクセサリ"}, {"close", ""}}));
  EXPECT_EQ(w->txtPm->LinkMode(), ui::LINK_NONE);
  EXPECT_EQ(w->txtPm->LinkTimeout(), 50);
  EXPECT_EQ(Main().pnlStatusBar->Caption(), "");
}

TEST_F(FrmPmTest, EnterOnAGroupShowsItsItemsWithoutReadingTheGroupsAgain) {
  pm::frmPm* w = OpenPm();
  ASSERT_TRUE(w);
  QTest::mouseClick(w->lstGroup->viewport(), Qt::LeftButton, Qt::NoModifier, LinePoint(w->lstGroup, 1));
  seen.clear();
  Enter(w->lstGroup);
  EXPECT_EQ(w->CurrentGroup(), "ゲーム");
  EXPECT_EQ(Lines(w->lstItem), (std::vector<std::string>{"SOL.EXE       ソリティア"}));
  EXPECT_EQ(Requests("PROGMAN"), 0);
  // The open folder stays on the group opened before until the next re-read.
  EXPECT_EQ(Pictures(w->lstGroup), (std::vector<int>{1, 0}));
  w->cmdEnhance->click();
  EXPECT_EQ(Pictures(w->lstGroup), (std::vector<int>{0, 1}));
  EXPECT_EQ(Lines(w->lstItem), (std::vector<std::string>{"SOL.EXE       ソリティア"}));
}

TEST_F(FrmPmTest, DoubleClickOnAGroupMovesTheOpenFolderAtOnce) {
  pm::frmPm* w = OpenPm();
  ASSERT_TRUE(w);
  seen.clear();
  DoubleClick(w->lstGroup, 1);
  EXPECT_EQ(w->CurrentGroup(), "ゲーム");
  EXPECT_EQ(Pictures(w->lstGroup), (std::vector<int>{0, 1}));
  EXPECT_EQ(Lines(w->lstItem), (std::vector<std::string>{"SOL.EXE       ソリティア"}));
  EXPECT_EQ(w->lstGroup->ListIndex(), 1);
  EXPECT_TRUE(w->lstGroup->Selected(1));
  EXPECT_EQ(Requests("PROGMAN"), 1);
  EXPECT_EQ(Requests("ゲーム"), 1);
}

TEST_F(FrmPmTest, AnEmptyAnswerGivesEmptyLists) {
  // A store with no group at all.
  ::unlink((machine.DriveHost('C') + "/WINDOWS/PROGMAN.INI").c_str());
  pm::frmPm* w = OpenPm();
  ASSERT_TRUE(w);
  EXPECT_EQ(w->lstGroup->ListCount(), 0);
  EXPECT_EQ(w->lstItem->ListCount(), 0);
  EXPECT_EQ(w->lstFile->count(), 0);
  EXPECT_EQ(w->CurrentGroup(), "*");
  EXPECT_EQ(Requests("PROGMAN"), 1);
  // The item request for "*" is refused and passed over silently.
  EXPECT_EQ(boxes.Count(), 0u);
  // Enter on the empty lists does nothing.
  seen.clear();
  Enter(w->lstGroup);
  Enter(w->lstItem);
  EXPECT_TRUE(seen.empty());
}

TEST_F(FrmPmTest, AShellThatDoesNotAnswerShowsItsErrorForTheGroupsOnly) {
  // Without the Windows directory there is no store and no service.
  const std::string windows = machine.DriveHost('C') + "/WINDOWS";
  ASSERT_EQ(::rename(windows.c_str(), (windows + ".GONE").c_str()), 0);
  boxes.Answer(winapi::IDOK);
  pm::frmPm* w = OpenPm();
  ASSERT_TRUE(w);
  ASSERT_EQ(boxes.Count(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].text, vberror::Text(vberror::kDdeNoApplication));
  EXPECT_EQ(boxes.Boxes()[0].style, pmtest::kPlain);
  EXPECT_EQ(boxes.Boxes()[0].title, "フォルベイン");
  EXPECT_EQ(w->lstGroup->ListCount(), 0);
  EXPECT_EQ(w->lstItem->ListCount(), 0);
  EXPECT_TRUE(w->lstGroup->isEnabled());
  EXPECT_EQ(w->txtPm->LinkMode(), ui::LINK_NONE);
}

TEST_F(FrmPmTest, ItemsRunInTheirDirectoryOrInTheWindowsDirectory) {
  const std::string record = machine.Root() + "/record.txt";
  // Programs that append their path and arguments, each followed by "|", then their
  // working directory.
  const std::string script = "#!/bin/sh\nprintf '%s|' \"$0\" \"$@\" >> '" + record + "'\npwd >> '" + record + "'\n";
  for (const char* dos : {"C:\\WINDOWS\\NOTEPAD.EXE", "C:\\GAMES\\SOL.EXE", "C:\\APPS\\TOOL.EXE"}) {
    machine.WriteFile(dos, script);
    ::chmod(machine.HostPath(dos).c_str(), 0755);
  }
  Seed("[ShowGroup(ゲーム,1)][AddItem(C:\\APPS\\TOOL.EXE /x C:\\DOCS\\A.TXT,道具)]");
  auto Record = [&](int lines) {
    std::string text;
    for (int i = 0; i < 500; ++i) {
      text = testsupport::TestMachine::ReadHostFile(record);
      if (std::count(text.begin(), text.end(), '\n') >= lines) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return text;
  };
  pm::frmPm* w = OpenPm();
  ASSERT_TRUE(w);
  DoubleClick(w->lstItem, 0);  // NOTEPAD.EXE, no directory
  std::string expected = machine.HostPath("C:\\WINDOWS\\NOTEPAD.EXE") + "|" + machine.HostPath("C:\\WINDOWS") + "\n";
  EXPECT_EQ(Record(1), expected);

  DoubleClick(w->lstGroup, 1);
  ASSERT_EQ(w->lstItem->ListCount(), 2);
  QTest::mouseClick(w->lstItem->viewport(), Qt::LeftButton, Qt::NoModifier, LinePoint(w->lstItem, 0));
  Enter(w->lstItem);  // C:\GAMES\SOL.EXE
  expected += machine.HostPath("C:\\GAMES\\SOL.EXE") + "|" + machine.HostPath("C:\\GAMES") + "\n";
  EXPECT_EQ(Record(2), expected);
  // A command line with arguments: the program before the first blank, the rest its
  // arguments. Its line shows the split of the whole command line at its last "\".
  EXPECT_EQ(w->lstItem->List(1), "A.TXT         道具");
  DoubleClick(w->lstItem, 1);
  expected += machine.HostPath("C:\\APPS\\TOOL.EXE") + "|/x|C:\\DOCS\\A.TXT|" + machine.HostPath("C:\\APPS") + "\n";
  EXPECT_EQ(Record(3), expected);
  EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(FrmPmTest, AnItemWhoseProgramIsMissingShowsThePlatformsText) {
  pm::frmPm* w = OpenPm();
  ASSERT_TRUE(w);
  boxes.Answer(winapi::IDOK);
  DoubleClick(w->lstItem, 2);  // C:\WIN\CALC.EXE does not exist
  ASSERT_EQ(boxes.Count(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].text, vberror::Text(vberror::kPathNotFound));
}

TEST_F(FrmPmTest, FocusOnOneListUnselectsTheOther) {
  pm::frmPm* w = OpenPm();
  ASSERT_TRUE(w);
  QTest::mouseClick(w->lstGroup->viewport(), Qt::LeftButton, Qt::NoModifier, LinePoint(w->lstGroup, 1));
  EXPECT_TRUE(w->lstGroup->Selected(1));
  QTest::mouseClick(w->lstItem->viewport(), Qt::LeftButton, Qt::NoModifier, LinePoint(w->lstItem, 2));
  EXPECT_TRUE(w->lstItem->Selected(2));
  EXPECT_EQ(w->lstGroup->SelCount(), 0);
  QTest::mouseClick(w->lstGroup->viewport(), Qt::LeftButton, Qt::NoModifier, LinePoint(w->lstGroup, 0));
  EXPECT_EQ(w->lstItem->SelCount(), 0);
  EXPECT_TRUE(w->lstGroup->Selected(0));
  // Another child window becomes active: the list that loses the focus is unselected.
  filewin::frmFm* files = Open("C:\\", QRect(0, 0, 440, 300));
  ASSERT_TRUE(files);
  QTest::mouseClick(files->lstFile->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(30, 5));
  QApplication::processEvents();
  EXPECT_EQ(app::ActiveChild(), files);
  EXPECT_EQ(w->lstGroup->SelCount(), 0);
}

TEST_F(FrmPmTest, LayoutSplitterAndMinimumHeight) {
  pm::frmPm* w = OpenPm(QRect(0, 0, 600, 300));
  ASSERT_TRUE(w);
  const int px = ui::TwipsPerPixelX();
  // Designed splitter at 2560 twips; the group list reaches from -1 pixel to it + 1.
  EXPECT_EQ(ui::PixelsToTwipsX(w->picSep->x()), 2565);  // 2560 to the nearest pixel
  EXPECT_EQ(w->lstGroup->x(), -1);
  EXPECT_EQ(w->lstGroup->y(), -1);
  EXPECT_EQ(w->lstItem->x(), w->picSep->x() + 7 - 1);
  EXPECT_EQ(w->lstItem->x() + w->lstItem->width(), w->width() + 2);
  EXPECT_GE(w->lstGroup->height(), w->height() + 1);

  // The splitter dragged onto the group list 100 twips from its edge stops at 480.
  const QPoint start(3, 40);
  QTest::mousePress(w->picSep, Qt::LeftButton, Qt::NoModifier, start);
  ASSERT_TRUE(ui::Dragging());
  const QPoint at(ui::TwipsToPixelsX(100) - w->lstGroup->viewport()->x(), 40);
  QTest::mouseMove(w->lstGroup->viewport(), at);
  QTest::mouseRelease(w->lstGroup->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  EXPECT_FALSE(ui::Dragging());
  EXPECT_EQ(w->Splitter(), -px + 480);
  EXPECT_EQ(w->picSep->x(), ui::TwipsToPixelsX(-px + 480));
  EXPECT_EQ(w->lstItem->x(), w->picSep->x() + 6);
  // Onto the item list near its right edge: at most 480 twips from that edge.
  QTest::mousePress(w->picSep, Qt::LeftButton, Qt::NoModifier, start);
  const QPoint right(w->lstItem->viewport()->width() - 3, 40);
  QTest::mouseMove(w->lstItem->viewport(), right);
  QTest::mouseRelease(w->lstItem->viewport(), Qt::LeftButton, Qt::NoModifier, right);
  const int itemRight = ui::PixelsToTwipsX(w->lstItem->x() + w->lstItem->width());
  EXPECT_NEAR(w->Splitter() + 480, itemRight, px);

  // Another window's splitter (tag "1") dropped here moves nothing.
  filewin::frmFm* files = Open("C:\\", QRect(0, 320, 440, 300));
  ASSERT_TRUE(files);
  const double before = w->Splitter();
  QTest::mousePress(files->picSep, Qt::LeftButton, Qt::NoModifier, QPoint(3, 40));
  QTest::mouseMove(w->lstGroup->viewport(), QPoint(60, 20));
  QTest::mouseRelease(w->lstGroup->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(60, 20));
  EXPECT_EQ(w->Splitter(), before);

  // A window too narrow for the item list beside the splitter leaves the item list as
  // it was.
  const QRect items = w->lstItem->geometry();
  w->SubWindow()->resize(w->picSep->x() + 20, w->SubWindow()->height());
  QApplication::processEvents();
  EXPECT_EQ(w->lstItem->geometry(), items);
  EXPECT_EQ(w->lstGroup->width(), w->picSep->x() + 2);

  // Never lower than 930 twips.
  w->SubWindow()->resize(600, 20);
  QApplication::processEvents();
  EXPECT_EQ(w->SubWindow()->height(), ui::TwipsToPixelsY(930));
}

TEST_F(FrmPmTest, ADisplayFontSizeGivesBothListsTheDisplayFontAndItsLineHeight) {
  app::Global().fontName = "ＭＳ ゴシック";
  app::Global().fontSize = 18;
  pm::frmPm* w = OpenPm();
  ASSERT_TRUE(w);
  const QFont font = ui::MapFont("ＭＳ ゴシック", 18);
  EXPECT_EQ(w->font(), font);
  EXPECT_EQ(w->lstGroup->font(), font);
  EXPECT_EQ(w->lstItem->font(), font);
  const int height = std::max(16, ui::TextSize(font, std::string("あ")).height() + 2);
  EXPECT_GT(height, 16);
  EXPECT_EQ(w->lstGroup->LineHeight(), height);
  EXPECT_EQ(w->lstItem->LineHeight(), height);
  // The scroll range was measured in the designed font: 128 characters "あ" of 12 pixels.
  EXPECT_EQ(w->lstGroup->HorizontalExtent(), 128 * 12);
}

TEST_F(FrmPmTest, LooksRight) {
  pm::frmPm* w = OpenPm(QRect(0, 0, 620, 260));
  ASSERT_TRUE(w);
  QApplication::processEvents();
  const std::string path = testui::SaveImage(w->SubWindow()->grab().toImage(), machine.Root(), "frmPm.png");
  EXPECT_FALSE(path.empty());
}

}  // namespace
