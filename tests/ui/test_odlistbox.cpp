/*
 * Drives the list box through its API and through synthetic mouse and key events, and checks what
 * it reports back: rows, selection, signals, scroll ranges and drawn pixels. Each test gets a
 * fresh window with two lists, fills the first, sends events to it and reads the state back; the
 * second list takes the focus or a drop where a test needs one. Rows become points by way of the
 * top row and a 16-pixel line height, so the height given in the set-up and the arithmetic in the
 * tests must change together.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "platform/winapi.h"
#include "tests/ui/QtApp.h"
#include "ui/artwork.h"
#include "ui/drag.h"
#include "ui/fonts.h"
#include "ui/msgbox.h"
#include "ui/odlistbox.h"

namespace {

using ui::ODListBox;

std::vector<ODListBox::Line> Numbered(int n) {
  std::vector<ODListBox::Line> lines;
  lines.reserve(n);
  for (int i = 0; i < n; ++i) lines.push_back({"LINE" + std::to_string(i) + " 長い名前", i % 9, 3});
  return lines;
}

// A window with two lists side by side, 16-pixel lines in the design font.
class ODListBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testui::EnsureApp();
    // The host is the parent of both lists and deletes them with itself, so list_ and other_ own
    // nothing.
    host_ = std::make_unique<QWidget>();
    host_->setGeometry(0, 0, 660, 240);
    list_ = new ODListBox(host_.get());
    list_->setGeometry(0, 0, 300, 200);
    other_ = new ODListBox(host_.get());
    other_->setGeometry(340, 0, 300, 200);
    for (ODListBox* l : {list_, other_}) {
      l->setFont(ui::DesignFont());
      l->SetLineHeight(16);
      l->SetPictures(ui::FileListStrip(), 9);
    }
    host_->show();
    // Click positions and row counts depend on the viewport's real size, so the window has to be
    // on screen before a test body starts.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(host_.get()));
  }

  // The centre of a row's line in the drawing area.
  QPoint RowPoint(ODListBox* l, int row) const { return QPoint(40, (row - l->TopIndex()) * 16 + 8); }
  // Mouse events go to the viewport, the child widget that shows the lines, and not to the list
  // itself. The row must be scrolled into view first, as the point is measured from the top row:
  // row 12 with top row 10 gives y = 2 * 16 + 8 = 40.
  void Click(int row, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::mouseClick(list_->viewport(), Qt::LeftButton, mods, RowPoint(list_, row));
  }

  std::unique_ptr<QWidget> host_;
  ODListBox* list_ = nullptr;
  ODListBox* other_ = nullptr;
};

TEST_F(ODListBoxTest, HundredThousandLinesFillScrollAndMapRows) {
  list_->SetItems(Numbered(100000));
  EXPECT_EQ(list_->ListCount(), 100000);
  EXPECT_EQ(list_->List(99999), "LINE99999 長い名前");
  EXPECT_EQ(list_->ItemPicture(99999), 99999 % 9);
  // Rows run from 0 to 99999, so 100000 is one past the end and reads as empty text.
  EXPECT_EQ(list_->List(100000), "");
  EXPECT_EQ(list_->ListIndex(), -1);
  EXPECT_EQ(list_->TopIndex(), 0);
  // Only whole lines count: a viewport 198 pixels high would give 198 / 16 = 12 rows, and the 6
  // pixels left over are no row.
  const int visible = list_->VisibleRows();
  EXPECT_EQ(visible, list_->viewport()->height() / 16);

  list_->SetTopIndex(50000);
  EXPECT_EQ(list_->TopIndex(), 50000);
  // y = 50 falls in the fourth line shown, since 50 / 16 = 3, so the row is 50000 + 3.
  EXPECT_EQ(list_->RowAt(QPoint(5, 3 * 16 + 2)), 50003);
  // The last page cannot scroll past the last line.
  list_->SetTopIndex(99999);
  EXPECT_EQ(list_->TopIndex(), 100000 - visible);
  EXPECT_EQ(list_->RowAt(QPoint(5, (visible - 1) * 16 + 8)), 99999);
  // This point is one line below the last line; where there is no line the answer is -1.
  EXPECT_EQ(list_->RowAt(QPoint(5, visible * 16 + 8)), -1);

  // Choosing a row far away scrolls it into view.
  list_->SetListIndex(70000);
  EXPECT_EQ(list_->ListIndex(), 70000);
  EXPECT_TRUE(list_->Selected(70000));
  // The two bounds together say that the row is on the page, and leave open where on it.
  EXPECT_LE(list_->TopIndex(), 70000);
  EXPECT_GT(list_->TopIndex() + visible, 70000);
  Click(70001);
  EXPECT_EQ(list_->ListIndex(), 70001);
  EXPECT_EQ(list_->SelectedRows(), std::vector<int>{70001});

  list_->Clear();
  EXPECT_EQ(list_->ListCount(), 0);
  EXPECT_EQ(list_->ListIndex(), -1);
  EXPECT_EQ(list_->SelCount(), 0);
  EXPECT_EQ(list_->TopIndex(), 0);
}

// Pending events are handled after each added line, so the list may be laid out between any two
// additions. Work that visited every line on each pass would add up to about 5 billion visits for
// 100000 lines, so adding a line has to stay cheap however long the list is.
TEST_F(ODListBoxTest, LinesAddedOneByOneWithPendingMessagesInBetween) {
  ui::InstallHandlers();
  for (int i = 0; i < 100000; ++i) {
    list_->AddItem("F" + std::to_string(i), 1, 3);
    winapi::DoEvents();
  }
  // The handlers belong to the process and not to this fixture, so they are taken out again before
  // the checks; otherwise later tests would run with them.
  winapi::SetPumpHandler(nullptr);
  winapi::SetMsgBoxHandler(nullptr);
  EXPECT_EQ(list_->ListCount(), 100000);
  list_->SetTopIndex(99990);
  EXPECT_EQ(list_->TopIndex(), 100000 - list_->VisibleRows());
  // y = 8 is the middle of the first line shown, so the row found there is the top row itself.
  EXPECT_EQ(list_->RowAt(QPoint(5, 8)), 100000 - list_->VisibleRows());
  list_->SetListIndex(99999);
  EXPECT_EQ(list_->ListIndex(), 99999);
  EXPECT_EQ(list_->model()->rowCount(), 100000);
}

TEST_F(ODListBoxTest, SingleSelectionFollowsClicksAndTheApi) {
  list_->SetItems(Numbered(30));
  QSignalSpy clicked(list_, &ODListBox::lineClicked);
  Click(2);
  EXPECT_EQ(list_->ListIndex(), 2);
  // Ctrl has no toggling effect in single selection: row 5 replaces row 2 just as with a plain
  // click.
  Click(5, Qt::ControlModifier);
  EXPECT_EQ(list_->ListIndex(), 5);
  EXPECT_EQ(list_->SelectedRows(), std::vector<int>{5});
  ASSERT_EQ(clicked.count(), 2);
  EXPECT_EQ(clicked.at(1).at(0).toInt(), 5);

  list_->SetSelected(7, true);
  EXPECT_EQ(list_->ListIndex(), 7);
  EXPECT_EQ(list_->SelectedRows(), std::vector<int>{7});
  // Deselecting the only selected line leaves none selected; the current row is then cleared on
  // its own with -1.
  list_->SetSelected(7, false);
  EXPECT_EQ(list_->SelCount(), 0);
  list_->SetListIndex(-1);
  EXPECT_EQ(list_->ListIndex(), -1);

  // Keys move the current row.
  list_->setFocus();
  list_->SetListIndex(3);
  // Keys are sent to the list, which holds the focus, and not to the viewport as the clicks are.
  // The selection moves along with the current row.
  QTest::keyClick(list_, Qt::Key_Down);
  EXPECT_EQ(list_->ListIndex(), 4);
  EXPECT_TRUE(list_->Selected(4));
}

TEST_F(ODListBoxTest, ExtendedSelectionWithCtrlAndShiftClicks) {
  list_->SetItems(Numbered(30));
  list_->SetMultiSelect(ODListBox::SELECT_EXTENDED);
  Click(1);
  // Shift selects from the row of the last plain click, 1, through the clicked row, 4.
  Click(4, Qt::ShiftModifier);
  EXPECT_EQ(list_->SelectedRows(), (std::vector<int>{1, 2, 3, 4}));
  // Ctrl takes row 2 out of the selection but still makes it the current row, so ListIndex can
  // name a line that is not selected.
  Click(2, Qt::ControlModifier);
  EXPECT_EQ(list_->SelectedRows(), (std::vector<int>{1, 3, 4}));
  EXPECT_EQ(list_->ListIndex(), 2);
  EXPECT_EQ(list_->SelCount(), 3);
  Click(9, Qt::ControlModifier);
  EXPECT_EQ(list_->SelectedRows(), (std::vector<int>{1, 3, 4, 9}));
  // A plain click selects that line alone.
  Click(7);
  EXPECT_EQ(list_->SelectedRows(), std::vector<int>{7});

  // The API leaves the other lines alone; ListIndex moves only the current row.
  list_->SetSelected(10, true);
  list_->SetListIndex(12);
  EXPECT_EQ(list_->SelectedRows(), (std::vector<int>{7, 10}));
  EXPECT_EQ(list_->ListIndex(), 12);
  list_->ClearSelection();
  EXPECT_EQ(list_->SelCount(), 0);
}

// A plain click changes only its own line here: the second click on row 1 removes it and leaves
// row 3 selected. No modifier key is involved, unlike in the extended mode.
TEST_F(ODListBoxTest, SimpleSelectionTogglesWithEachClick) {
  list_->SetItems(Numbered(10));
  list_->SetMultiSelect(ODListBox::SELECT_SIMPLE);
  Click(1);
  Click(3);
  EXPECT_EQ(list_->SelectedRows(), (std::vector<int>{1, 3}));
  Click(1);
  EXPECT_EQ(list_->SelectedRows(), std::vector<int>{3});
}

TEST_F(ODListBoxTest, EnterDoubleClickAndFocusSignals) {
  list_->SetItems(Numbered(10));
  host_->activateWindow();
  // Focus changes reach a widget only in the active window, so the test waits for activation. The
  // other list then takes the focus before the spies are made, which makes the later setFocus a
  // real change and lets the counts start at zero.
  ASSERT_TRUE(QTest::qWaitForWindowActive(host_.get()));
  other_->setFocus();
  QApplication::processEvents();
  QSignalSpy enter(list_, &ODListBox::enterPressed);
  QSignalSpy dbl(list_, &ODListBox::lineDoubleClicked);
  QSignalSpy got(list_, &ODListBox::gotFocus);
  QSignalSpy lost(list_, &ODListBox::lostFocus);

  list_->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(got.count(), 1);
  EXPECT_EQ(list_->ListIndex(), -1) << "getting the focus chooses no row";

  QTest::mouseDClick(list_->viewport(), Qt::LeftButton, Qt::NoModifier, RowPoint(list_, 3));
  ASSERT_EQ(dbl.count(), 1);
  EXPECT_EQ(dbl.at(0).at(0).toInt(), 3);
  EXPECT_EQ(list_->ListIndex(), 3);
  // Ten lines end at y = 160 and this point is at y = 200, so the signal carries -1. The current
  // row stays 3, as the check after the key presses shows.
  QTest::mouseDClick(list_->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(40, 12 * 16 + 8));
  ASSERT_EQ(dbl.count(), 2);
  EXPECT_EQ(dbl.at(1).at(0).toInt(), -1);

  QTest::keyClick(list_, Qt::Key_Return);
  // Qt has separate codes for the main key (Return) and the keypad key (Enter); each has to give
  // its own signal.
  QTest::keyClick(list_, Qt::Key_Enter);
  EXPECT_EQ(enter.count(), 2);
  EXPECT_EQ(list_->ListIndex(), 3);

  other_->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(lost.count(), 1);
}

TEST_F(ODListBoxTest, MouseEventsCarryButtonsAndPositions) {
  list_->SetItems(Numbered(10));
  QSignalSpy down(list_, &ODListBox::mouseDown);
  QSignalSpy up(list_, &ODListBox::mouseUp);
  Click(2);
  QTest::mouseClick(list_->viewport(), Qt::RightButton, Qt::NoModifier, RowPoint(list_, 6));
  ASSERT_EQ(down.count(), 2);
  EXPECT_EQ(down.at(0).at(0).value<Qt::MouseButton>(), Qt::LeftButton);
  // Argument 0 of the signal is the button that changed and argument 2 the position in viewport
  // coordinates, the same point the click was sent to.
  EXPECT_EQ(down.at(0).at(2).toPoint(), RowPoint(list_, 2));
  EXPECT_EQ(down.at(1).at(0).value<Qt::MouseButton>(), Qt::RightButton);
  EXPECT_EQ(up.count(), 2);
  // The right button does not change the selection.
  EXPECT_EQ(list_->SelectedRows(), std::vector<int>{2});
  // Left counts 1 and both together 3, so the right button adds 2. The drag test relies on this
  // when it compares the bits with 1 to mean the left button alone.
  EXPECT_EQ(ui::ButtonBits(Qt::LeftButton | Qt::RightButton), 3);
  EXPECT_EQ(ui::ButtonBits(Qt::LeftButton), 1);
}

TEST_F(ODListBoxTest, DraggingSelectedLinesOntoAnotherList) {
  list_->SetItems(Numbered(20));
  other_->SetItems(Numbered(20));
  list_->SetMultiSelect(ODListBox::SELECT_EXTENDED);
  Click(1);
  Click(3, Qt::ControlModifier);
  Click(4, Qt::ControlModifier);

  // The owner starts the drag when the pointer moves with the left button held.
  QPoint pressedAt;
  QObject::connect(list_, &ODListBox::mouseDown, [&](Qt::MouseButton, Qt::MouseButtons, QPoint pos) { pressedAt = pos; });
  QObject::connect(list_, &ODListBox::mouseMove, [&](Qt::MouseButtons buttons, QPoint pos) {
    // The last condition keeps further moves from starting a second drag while one is under way.
    if (ui::ButtonBits(buttons) == 1 && pos != pressedAt && !ui::Dragging()) list_->BeginDrag(ui::DragPictureCopy());
  });
  std::vector<int> overStates, overRows;
  QObject::connect(other_, &ODListBox::dragOver, [&](QWidget* source, QPoint pos, int state) {
    EXPECT_EQ(source, list_);
    overStates.push_back(state);
    overRows.push_back(other_->RowAt(pos));
  });
  QWidget* droppedSource = nullptr;
  // RowAt answers -1 for a point without a line, so -2 tells a drop that never came from a drop
  // below the lines.
  int droppedRow = -2;
  QObject::connect(other_, &ODListBox::dragDrop, [&](QWidget* source, QPoint pos) {
    droppedSource = source;
    droppedRow = other_->RowAt(pos);
  });

  QTest::mousePress(list_->viewport(), Qt::LeftButton, Qt::NoModifier, RowPoint(list_, 3));
  EXPECT_EQ(list_->SelectedRows(), (std::vector<int>{1, 3, 4})) << "a press on a selected line keeps the selection";
  // Three pixels down is still on row 3, but the position differs from the pressed one, and that
  // is enough for the handler above to begin the drag.
  QTest::mouseMove(list_->viewport(), RowPoint(list_, 3) + QPoint(0, 3));
  ASSERT_TRUE(ui::Dragging());
  EXPECT_EQ(ui::DragSource(), list_);
  QTest::mouseMove(list_->viewport(), RowPoint(list_, 8));
  EXPECT_EQ(list_->SelectedRows(), (std::vector<int>{1, 3, 4})) << "moving while dragging selects nothing";
  // The first move over the target reports DRAG_ENTER at row 5, the second DRAG_OVER at row 6, and
  // the release drops on row 6.
  QTest::mouseMove(other_->viewport(), RowPoint(other_, 5));
  QTest::mouseMove(other_->viewport(), RowPoint(other_, 6));
  QTest::mouseRelease(other_->viewport(), Qt::LeftButton, Qt::NoModifier, RowPoint(other_, 6));

  EXPECT_FALSE(ui::Dragging());
  EXPECT_EQ(droppedSource, list_);
  EXPECT_EQ(droppedRow, 6);
  EXPECT_EQ(overStates, (std::vector<int>{ui::DRAG_ENTER, ui::DRAG_OVER}));
  EXPECT_EQ(overRows, (std::vector<int>{5, 6}));
  // A drop only signals: neither list changes its selection, and acting on the drop is left to
  // whoever handles dragDrop.
  EXPECT_EQ(list_->SelectedRows(), (std::vector<int>{1, 3, 4}));
  EXPECT_EQ(other_->SelCount(), 0);
}

TEST_F(ODListBoxTest, HorizontalExtentSetsTheScrollRange) {
  list_->SetItems(Numbered(50));
  list_->SetHorizontalExtent(128 * 12);
  QApplication::processEvents();
  list_->TopIndex();  // lays the list out
  // The range is the extent less what is already visible: 1536 pixels over a viewport 280 wide
  // would scroll as far as 1256.
  EXPECT_EQ(list_->horizontalScrollBar()->maximum(), 128 * 12 - list_->viewport()->width());
  list_->SetHorizontalExtent(0);
  QApplication::processEvents();
  list_->TopIndex();
  EXPECT_EQ(list_->horizontalScrollBar()->maximum(), 0);
}

// The right edge of the ink in a row band: the rightmost x of a pixel darker than grey.
int RightmostDark(const QImage& image, int top, int height, int fromX) {
  // Stays -1 when the band holds no dark pixel, which the caller's check against textX then
  // catches.
  int right = -1;
  for (int y = top; y < top + height; ++y)
    for (int x = fromX; x < image.width(); ++x)
      if (qGray(image.pixel(x, y)) < 160) right = std::max(right, x);
  return right;
}

TEST_F(ODListBoxTest, JapaneseColumnsLineUpAndPicturesSitAtTheIndent) {
  list_->resize(420, 200);
  list_->SetItems({
      {"README.TXT          1234 95/12/24 09:05    a お知らせ|", 2, 3},
      {"ＡＢＣＤＥ          1234 95/12/24 09:05    a ﾌｧｲﾙ名です|", 1, 3},
      {"ｱｲｳｴｵｶｷｸｹｺ          1234 95/12/24 09:05 r    漢字AB12|", 0, 3},
      {"長い名前.TXT        1234 95/12/24 09:05  h a あいうえ|", 8, 3},
      {"   WORK", 0, 13},
      {"        SUB", 1, 23},
  });
  list_->SetSelected(1, true);
  QApplication::processEvents();
  const QImage image = list_->viewport()->grab().toImage();
  testui::TempDir dir;
  EXPECT_FALSE(testui::SaveImage(image, dir.path(), "odlistbox.png").empty());

  // Starts the measurement behind the picture, whose own dark pixels would otherwise count: the
  // indent of 3 plus the picture's width.
  const int textX = 3 + list_->PictureWidth();
  const int bar = RightmostDark(image, 0, 16, textX);
  ASSERT_GT(bar, textX);
  // Each text is 53 half-width columns before the bar.
  EXPECT_GE(bar, textX + 2 + 53 * 6);
  // The bar is the 54th column. At 6 pixels a column and 2 pixels between picture and text, its
  // ink lies 318 to 323 pixels after the text's start.
  EXPECT_LT(bar, textX + 2 + 54 * 6);
  EXPECT_EQ(RightmostDark(image, 32, 16, textX), bar);
  EXPECT_EQ(RightmostDark(image, 48, 16, textX), bar);
  // The selected line is highlighted across the whole width.
  const QColor selected = list_->palette().color(QPalette::Highlight);
  const QColor right = image.pixelColor(list_->viewport()->width() - 2, 16 + 8);
  EXPECT_NEAR(right.red(), selected.red(), 3);
  EXPECT_NEAR(right.green(), selected.green(), 3);
  EXPECT_NEAR(right.blue(), selected.blue(), 3);

  // Pictures: the picture of line 0 (a sheet with lines) starts at the indent.
  const QImage sheet = ui::FileListStrip().toImage().copy(2 * 20, 0, 20, 16);
  // QImage compares the format as well as the pixels, so both sides are RGB32. The expected cell
  // is painted over the list's base colour, because that is what shows through the picture's
  // transparent parts.
  EXPECT_EQ(image.copy(3, 0, 20, 16).convertToFormat(QImage::Format_RGB32),
            [&] {
              QImage expected(20, 16, QImage::Format_RGB32);
              expected.fill(list_->palette().color(QPalette::Base));
              QPainter(&expected).drawImage(0, 0, sheet);
              return expected;
            }());
  // Tree lines: the indent moves the picture (the program window starts one pixel into
  // its cell, the blank sheet four).
  const QImage row5 = image.copy(0, 5 * 16, 60, 16);
  // Goes column by column, so the first hit is the leftmost x of anything drawn, whatever its
  // height in the line; -1 means an empty band.
  auto firstOpaqueX = [](const QImage& img, const QColor& base) {
    for (int x = 0; x < img.width(); ++x)
      for (int y = 0; y < img.height(); ++y)
        if (img.pixelColor(x, y) != base) return x;
    return -1;
  };
  const QColor base = list_->palette().color(QPalette::Base);
  EXPECT_EQ(firstOpaqueX(image.copy(0, 4 * 16, 60, 16), base), 13 + 1);
  EXPECT_EQ(firstOpaqueX(row5, base), 23 + 4);
}

}  // namespace
