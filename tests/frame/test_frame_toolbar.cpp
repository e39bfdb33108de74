// The tool bar: the press, move and release rules, the hint balloon, the dispatch of
// each button, the artwork and the look of the whole main window.
#include <QAction>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <set>

#include "frame/frmFukidashi.h"
#include "tests/frame/FrameFixture.h"
#include "ui/sspanel.h"
#include "ui/twips.h"

namespace {

using frametest::FrameTest;
using frametest::TestChild;

// Each test starts with a single file window active and a counter on the Copy command. The tests
// send presses, moves and releases to the buttons, then read the picture cell a button shows and
// which command ran.
class ToolBarTest : public FrameTest {
 protected:
  // The base set-up has to come first, since the lines after it already use main.
  void SetUp() override {
    FrameTest::SetUp();
    main->SetCommandWork(app::Command::Copy, [this] { ++copies; });
    Add(app::Kind::File)->current = 0;
    main->LoadFukidashi();
    ShowActive();
  }

  // Index 2 is the place on the bar, not the cell: this button shows cell 3 normally and cell 4
  // while pressed.
  ui::PictureBox* CopyButton() { return main->picButton[2]; }

  // Mouse events as the window system delivers them while a button is held: the
  // button that was pressed keeps receiving them wherever the pointer goes.
  void Move(QWidget* w, QPoint pos, Qt::MouseButtons held) {
    // The position is relative to the button and may lie outside it. sendEvent hands the event
    // straight to w, so no hit test redirects it to a neighbour. A move has no causing button,
    // hence NoButton, while the held ones go in the next argument.
    QMouseEvent e(QEvent::MouseMove, pos, w->mapToGlobal(pos), Qt::NoButton, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
  }

  int copies = 0;
};

TEST_F(ToolBarTest, ButtonsSitInARowWithTheirCells) {
  // Normal looks sit at multiples of three, with the pressed look one cell later. The order on the
  // bar differs from the order of the cells: the first button uses cell 18, the second cell 0.
  const int cells[16] = {18, 0, 3, 6, 9, 12, 15, 27, 21, 24, 30, 33, 36, 39, 42, 45};
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(main->ButtonCell[i], cells[i]);
    EXPECT_EQ(main->picButton[i]->Cell(), cells[i]);
    EXPECT_EQ(main->picButton[i]->geometry(), QRect(32 * i, 0, 32, 20)) << i;
  }
  EXPECT_EQ(main->picToolBar->height(), 21);
  // Lines are kept in twips, 15 to the pixel, so 300 is pixel row 20: the one row left below the
  // 20-pixel buttons in the 21-pixel bar.
  EXPECT_EQ(main->linToolBar.y1, 300);
  EXPECT_EQ(main->linToolBar.x2, ui::PixelsToTwipsX(main->picToolBar->width()));
}

TEST_F(ToolBarTest, LeftClickInsideShowsThePressedCellAndRunsTheCommand) {
  QTest::mousePress(CopyButton(), Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_EQ(CopyButton()->Cell(), 4);
  // The press alone changes only the picture; the command waits for the release.
  EXPECT_EQ(copies, 0);
  QTest::mouseRelease(CopyButton(), Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_EQ(CopyButton()->Cell(), 3);
  EXPECT_EQ(copies, 1);
}

TEST_F(ToolBarTest, ReleasedAfterDraggingOffRunsNothing) {
  QTest::mousePress(CopyButton(), Qt::LeftButton, {}, QPoint(10, 10));
  Move(CopyButton(), QPoint(40, 10), Qt::LeftButton);
  EXPECT_EQ(CopyButton()->Cell(), 3);
  // The first move left by the right edge (40 is past 32). This one keeps x inside and leaves by
  // the top, so both directions are tested.
  Move(CopyButton(), QPoint(10, -3), Qt::LeftButton);
  EXPECT_EQ(CopyButton()->Cell(), 3);
  QTest::mouseRelease(CopyButton(), Qt::LeftButton, {}, QPoint(10, -3));
  EXPECT_EQ(CopyButton()->Cell(), 3);
  EXPECT_EQ(copies, 0);
}

// Leaving the button does not cancel the press; what counts is where the pointer is at the
// release. Inside means x 0 to 31 and y 0 to 19.
TEST_F(ToolBarTest, DraggingBackInsideBeforeReleasingRunsTheCommand) {
  QTest::mousePress(CopyButton(), Qt::LeftButton, {}, QPoint(10, 10));
  Move(CopyButton(), QPoint(32, 10), Qt::LeftButton);  // just past the right edge
  EXPECT_EQ(CopyButton()->Cell(), 3);
  Move(CopyButton(), QPoint(31, 19), Qt::LeftButton);  // the last pixel inside
  EXPECT_EQ(CopyButton()->Cell(), 4);
  QTest::mouseRelease(CopyButton(), Qt::LeftButton, {}, QPoint(31, 19));
  EXPECT_EQ(copies, 1);
  // Moving without the left button held changes nothing.
  Move(CopyButton(), QPoint(5, 5), Qt::NoButton);
  // The position (5, 5) is inside, so only the missing left button keeps the pressed look away.
  EXPECT_EQ(CopyButton()->Cell(), 3);
}

TEST_F(ToolBarTest, RightButtonShowsTheHintCentredUnderTheButtonUntilReleased) {
  // The first, one middle and the last button, so the centring is also tried at both ends of the
  // row.
  for (int i : {0, 8, 15}) {
    ui::PictureBox* b = main->picButton[i];
    QTest::mousePress(b, Qt::RightButton, {}, QPoint(5, 5));
    app::frmFukidashi* balloon = main->Fukidashi();
    ASSERT_TRUE(balloon->isVisible()) << i;
    EXPECT_EQ(balloon->lblGuide->text().toStdString(), app::HintText(main->ButtonCell[i]));
    EXPECT_EQ(balloon->size(), balloon->lblGuide->size() + QSize(2, 2));
    const QPoint corner = b->mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(balloon->y(), corner.y() + 20) << i;
    // 16 is half the button's width. The tolerance covers a balloon of odd width, whose centre
    // falls on half a pixel.
    EXPECT_NEAR(balloon->x() + balloon->width() / 2.0, corner.x() + 16, 1.0) << i;
    EXPECT_EQ(b->Cell(), main->ButtonCell[i]);  // no pressed look
    QTest::mouseRelease(b, Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_FALSE(balloon->isVisible()) << i;
  }
  // HintText takes a cell, not a button index: 21 belongs to button 8, while 2 is no button's
  // normal cell and gives an empty text.
  EXPECT_EQ(app::HintText(2), "");
  EXPECT_EQ(app::HintText(21), "実ファイル名をクリップボードに転送");
  EXPECT_EQ(copies, 0);
}

TEST_F(ToolBarTest, EachButtonRunsTheCommandOfItsCell) {
  std::vector<std::string> ran;
  main->SetCommandWork(app::Command::Open, [&] { ran.push_back("open"); });
  main->SetCommandWork(app::Command::Move, [&] { ran.push_back("move"); });
  main->SetCommandWork(app::Command::Copy, [&] { ran.push_back("copy"); });
  main->SetCommandWork(app::Command::Delete, [&] { ran.push_back("delete"); });
  main->SetCommandWork(app::Command::Change, [&] { ran.push_back("change"); });
  main->SetCommandWork(app::Command::Attr, [&] { ran.push_back("attr"); });
  main->SetCommandWork(app::Command::View, [&] { ran.push_back("view"); });
  main->SetCommandWork(app::Command::Clip, [&] { ran.push_back("clip"); });
  main->SetCommandWork(app::Command::Kaitou, [&] { ran.push_back("kaitou"); });
  main->SetCommandWork(app::Command::Directory, [&] { ran.push_back("directory"); });
  // Listed by button index, which differs from the order of registration above: directory is
  // button 7, before clip and kaitou.
  const char* expected[10] = {"open", "move", "copy", "delete", "change", "attr", "view", "directory", "clip",
                              "kaitou"};
  for (int i = 0; i < 10; ++i) {
    ran.clear();
    // The release recomputes the states first; a directory can only be made from a tree.
    app::ActiveChild()->SetKind(i == 7 ? app::Kind::Dir : app::Kind::File);
    static_cast<TestChild*>(app::ActiveChild())->treeRow = 1;
    QTest::mouseClick(main->picButton[i], Qt::LeftButton, {}, QPoint(16, 10));
    // Comparing the whole list also catches a command that runs twice or a second one that runs
    // along with it.
    EXPECT_EQ(ran, std::vector<std::string>{expected[i]}) << i;
  }
  app::ActiveChild()->SetKind(app::Kind::File);

  // 11 new window, 15 refresh.
  QTest::mouseClick(main->picButton[11], Qt::LeftButton, {}, QPoint(16, 10));
  // The window from SetUp and the new one.
  EXPECT_EQ(app::CountFileWindows(), 2);
  TestChild* first = created.front();
  first->log.clear();
  QTest::mouseClick(main->picButton[15], Qt::LeftButton, {}, QPoint(16, 10));
  // A refresh logs several steps for a file window, and cmdEnhance is the last of them.
  EXPECT_EQ(first->log.back(), "cmdEnhance");
  // 12 one above the other, 13 side by side, 14 cascade.
  const QRect area = main->MdiArea()->viewport()->rect();
  // Stacked windows each take the full width, and side by side the full height. The cascade comes
  // last, so its check starts from a full-height window and proves that the height shrank.
  QTest::mouseClick(main->picButton[12], Qt::LeftButton, {}, QPoint(16, 10));
  EXPECT_EQ(first->SubWindow()->width(), area.width());
  QTest::mouseClick(main->picButton[13], Qt::LeftButton, {}, QPoint(16, 10));
  EXPECT_EQ(first->SubWindow()->height(), area.height());
  QTest::mouseClick(main->picButton[14], Qt::LeftButton, {}, QPoint(16, 10));
  EXPECT_LT(first->SubWindow()->height(), area.height());
}

// A disabled command stays quiet on its button: the release recomputes the states for
// the Program Manager window, which allows no copy.
TEST_F(ToolBarTest, ButtonOfACommandTheWindowDoesNotAllowRunsNothing) {
  Add(app::Kind::Pm);
  QTest::mouseClick(CopyButton(), Qt::LeftButton, {}, QPoint(16, 10));
  EXPECT_EQ(copies, 0);
  // The button still returns to its normal look, although nothing ran.
  EXPECT_EQ(CopyButton()->Cell(), 3);
}

TEST_F(ToolBarTest, ExitButtonClosesTheMainWindow) {
  QTest::mouseClick(main->picButton[10], Qt::LeftButton, {}, QPoint(16, 10));
  EXPECT_FALSE(main->isVisible());
  EXPECT_EQ(main->Tag(), "END");
  // A lone file window refuses to close while the program runs; closing the main window must take
  // it along.
  EXPECT_TRUE(app::ChildWindows().empty());
}

TEST_F(ToolBarTest, SixteenDistinctButtonsEachWithAPressedLook) {
  std::set<QByteArray> normals;
  for (int i = 0; i < 16; ++i) {
    const int c = main->ButtonCell[i];
    const QImage normal = main->clpToolBar.GraphicCell(c).toImage();
    const QImage pressed = main->clpToolBar.GraphicCell(c + 1).toImage();
    ASSERT_EQ(normal.size(), QSize(32, 20));
    EXPECT_NE(normal, pressed) << i;
    // The byte array copies the pixels, so the set stays valid after the image is gone. Two
    // buttons with the same picture would leave fewer than 16 entries.
    normals.insert(QByteArray(reinterpret_cast<const char*>(normal.constBits()), normal.sizeInBytes()));
  }
  EXPECT_EQ(normals.size(), 16u);
}

TEST_F(ToolBarTest, StatusBarFollowsTheWindowWidth) {
  EXPECT_EQ(main->picStatusBar->height(), 23);
  EXPECT_EQ(main->pnlStatusBar->Caption(), "Status");
  // A margin of 8 pixels on both sides makes the panel 16 narrower than the window; 2 + 21 reaches
  // the bar's full height of 23.
  EXPECT_EQ(main->pnlStatusBar->geometry(), QRect(8, 2, main->centralWidget()->width() - 16, 21));
  main->resize(500, 400);
  QApplication::processEvents();
  EXPECT_EQ(main->pnlStatusBar->width(), main->centralWidget()->width() - 16);
  EXPECT_EQ(main->linStatusBar.x2, ui::PixelsToTwipsX(main->picStatusBar->width()));
  EXPECT_EQ(main->linToolBar.x2, ui::PixelsToTwipsX(main->picToolBar->width()));

  app::SetStatusText("ディレクトリを読込んでいます");
  EXPECT_EQ(main->pnlStatusBar->Caption(), "ディレクトリを読込んでいます");
}

// The whole main window as a picture, for looking at: captions, tool bar, status bar.
TEST_F(ToolBarTest, MainWindowPicture) {
  // 640 pixels leave room for the whole row of sixteen buttons, which is 512 wide.
  main->resize(640, 300);
  app::SetStatusText("ファイルを読込んでいます");
  QApplication::processEvents();
  const QImage image = main->grab().toImage();
  testui::TempDir dir;
  const std::string path = testui::SaveImage(image, dir.path(), "frame_main.png");
  EXPECT_FALSE(path.empty());
  const QImage bar = main->picToolBar->grab().toImage();
  testui::SaveImage(bar.scaled(bar.size() * 3), dir.path(), "frame_toolbar.png");
  // The balloon shows only while the right button is held, so it is grabbed between press and
  // release.
  QTest::mousePress(main->picButton[8], Qt::RightButton, {}, QPoint(5, 5));
  const QImage hint = main->Fukidashi()->grab().toImage();
  testui::SaveImage(hint.scaled(hint.size() * 2), dir.path(), "frame_hint.png");
  QTest::mouseRelease(main->picButton[8], Qt::RightButton, {}, QPoint(5, 5));
  // The tool bar is not blank: each button differs from the light grey face.
  for (int i = 0; i < 16; ++i) {
    const QImage button = main->picButton[i]->grab().toImage();
    bool drawn = false;
    // Both loops also test drawn, so the scan ends at the first pixel that is not the face colour.
    for (int y = 0; y < button.height() && !drawn; ++y)
      for (int x = 0; x < button.width() && !drawn; ++x)
        drawn = button.pixelColor(x, y) != QColor(0xC0, 0xC0, 0xC0);
    EXPECT_TRUE(drawn) << i;
  }
}

}  // namespace
