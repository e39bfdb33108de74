// Dragging files into and out of the work area with the real mouse: the left button
// copies, the left and right buttons together move, the long names travel with the
// files, and a drag that starts and ends in the work area does nothing.
#include <QCursor>

#include "filewin/filedrag.h"
#include "ui/drag.h"

#include "tests/workarea/WorkAreaFixture.h"

namespace {

using watest::kWorkArea;

class WorkAreaDragTest : public watest::WorkAreaTest {
 protected:
  // Files and long names are laid down before the windows open, so the first read of the lists
  // shows them. The tests count on rows 0 to 3 of the file window being A.TXT to D.TXT.
  void SetUp() override {
    WorkAreaTest::SetUp();
    machine.MakeDir("C:\\SRC\\SUB");
    for (const char* f : {"C:\\SRC\\A.TXT", "C:\\SRC\\B.TXT", "C:\\SRC\\C.TXT", "C:\\SRC\\D.TXT"})
      machine.WriteFile(f, f);
    names::SetLongName("C:\\SRC", "A.TXT", "見積書");
    names::SetLongName("C:\\SRC", "B.TXT", "請求書");
    names::SetLongName("C:\\SRC", "C.TXT", "とても長い名前の納品書");
    NamesOnly();
    fm = OpenFileWindow("C:\\SRC");
    temp = ShowWorkArea();
    // A fatal failure in SetUp keeps the test body from running, so the tests use both pointers
    // without checking them.
    ASSERT_TRUE(fm && temp);
  }

  void TearDown() override {
    // A test that fails between press and release leaves its drag running; it is ended here while
    // the windows still exist.
    ui::CancelDrag();
    WorkAreaTest::TearDown();
  }

  // Selects rows of a list with the mouse (the first plainly, the others with Ctrl).
  static void Select(ui::ODListBox* list, std::initializer_list<int> rows) {
    bool first = true;
    for (int row : rows) {
      // The plain click starts a new selection and the Ctrl clicks add to it; with {0, 3} row 0 is
      // clicked plainly and row 3 with Ctrl.
      QTest::mouseClick(list->viewport(), Qt::LeftButton, first ? Qt::NoModifier : Qt::ControlModifier,
                        LinePoint(list, row));
      first = false;
    }
  }

  // Presses the buttons on a line and moves the pointer a little (the drag starts), then
  // moves over `onto` and releases there.
  static void DragAndDrop(ui::ODListBox* from, int row, ui::ODListBox* onto, bool withRight) {
    QWidget* list = from->viewport();
    const QPoint p = LinePoint(from, row);
    QTest::mousePress(list, Qt::LeftButton, Qt::NoModifier, p);
    // The second button goes down before the first move, because the drag begins with that move
    // and the buttons held decide between copy and move.
    if (withRight) QTest::mousePress(list, Qt::RightButton, Qt::NoModifier, p);
    QTest::mouseMove(list, p + QPoint(4, 1));
    // A failure here returns from this helper only, not from the calling test, and leaves the
    // buttons pressed.
    ASSERT_TRUE(ui::Dragging());
    // The drop point is a fixed place in the target list, not a line, since the target may be
    // empty.
    const QPoint at(60, 20);
    QTest::mouseMove(onto->viewport(), at);
    QTest::mouseRelease(onto->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    if (withRight) QTest::mouseRelease(onto->viewport(), Qt::RightButton, Qt::NoModifier, at);
    EXPECT_FALSE(ui::Dragging());
  }

  // Without an override cursor this gives a null image, so a comparison with a real picture fails
  // instead of crashing.
  static QImage CursorImage() {
    const QCursor* c = QApplication::overrideCursor();
    return c ? c->pixmap().toImage() : QImage();
  }

  filewin::frmFm* fm = nullptr;
  workarea::frmTemp* temp = nullptr;
};

TEST_F(WorkAreaDragTest, ThreeFilesDroppedWithTheLeftButtonAreCopiedWithTheirLongNames) {
  Activate(fm);
  // D.TXT stays unselected and shows below that only the selection is copied.
  Select(fm->lstFile, {0, 1, 2});
  DragAndDrop(fm->lstFile, 1, temp->lstFile, false);
  EXPECT_EQ(boxes.Count(), 0u);
  for (const char* f : {"A.TXT", "B.TXT", "C.TXT"}) {
    EXPECT_TRUE(Exists(std::string("C:\\FOLVANE\\TEMP\\") + f)) << f;
    EXPECT_TRUE(Exists(std::string("C:\\SRC\\") + f)) << f;
  }
  EXPECT_FALSE(Exists("C:\\FOLVANE\\TEMP\\D.TXT"));
  EXPECT_EQ(LongName(kWorkArea, "A.TXT"), "見積書");
  EXPECT_EQ(LongName(kWorkArea, "C.TXT"), "とても長い名前の納品書");
  // Every window was read again, the work area too.
  EXPECT_EQ(Lines(temp->lstFile), (std::vector<std::string>{"見積書", "請求書", "とても長い名前の納品書"}));
}

TEST_F(WorkAreaDragTest, BothButtonsMoveFilesOutOfAFileWindowIntoTheWorkArea) {
  Activate(fm);
  Select(fm->lstFile, {0, 3});
  DragAndDrop(fm->lstFile, 3, temp->lstFile, true);
  EXPECT_TRUE(Exists("C:\\FOLVANE\\TEMP\\A.TXT"));
  EXPECT_TRUE(Exists("C:\\FOLVANE\\TEMP\\D.TXT"));
  EXPECT_FALSE(Exists("C:\\SRC\\A.TXT"));
  EXPECT_FALSE(Exists("C:\\SRC\\D.TXT"));
  EXPECT_EQ(LongName(kWorkArea, "A.TXT"), "見積書");
}

TEST_F(WorkAreaDragTest, FilesDraggedOutOfTheWorkAreaAreCopiedOnceEachIntoTheFileWindow) {
  for (const char* f : {"X.TXT", "Y.TXT", "Z.TXT", "ZZ.TXT"}) machine.WriteFile(std::string("C:\\FOLVANE\\TEMP\\") + f, f);
  names::SetLongName(kWorkArea, "Y.TXT", "解凍した説明書");
  // The files were written past the program, so the list must be read again before its rows can be
  // clicked.
  app::RefreshAllWindows();
  Activate(temp);
  Select(temp->lstFile, {0, 1, 2});
  // This first drag is only started, to look at its mode, source directory and cursor. It is
  // cancelled without a drop, and the selection outlives it for the real drag.
  const QPoint p = LinePoint(temp->lstFile, 0);
  QTest::mousePress(temp->lstFile->viewport(), Qt::LeftButton, Qt::NoModifier, p);
  QTest::mouseMove(temp->lstFile->viewport(), p + QPoint(4, 1));
  ASSERT_TRUE(ui::Dragging());
  EXPECT_EQ(filewin::FileDragOf(temp->lstFile).mode, 1);
  EXPECT_EQ(filewin::FileDragOf(temp->lstFile).sourceDirectory, "C:\\FOLVANE\\TEMP\\");
  EXPECT_EQ(CursorImage(), temp->picCursor[1].toImage());
  ui::CancelDrag();

  DragAndDrop(temp->lstFile, 0, fm->lstFile, false);
  EXPECT_EQ(boxes.Count(), 0u);
  for (const char* f : {"X.TXT", "Y.TXT", "Z.TXT"}) {
    EXPECT_TRUE(Exists(std::string("C:\\SRC\\") + f)) << f;
    EXPECT_TRUE(Exists(std::string("C:\\FOLVANE\\TEMP\\") + f)) << f;
  }
  EXPECT_FALSE(Exists("C:\\SRC\\ZZ.TXT"));
  EXPECT_EQ(LongName("C:\\SRC", "Y.TXT"), "解凍した説明書");
  // Four files were there and three arrive, 4 + 3 = 7; ZZ.TXT was not selected.
  EXPECT_EQ(fm->lstFile->ListCount(), 7);
}

TEST_F(WorkAreaDragTest, BothButtonsMoveOutOfTheWorkAreaOntoADirectoryOfATree) {
  machine.WriteFile("C:\\FOLVANE\\TEMP\\X.TXT", "x");
  app::RefreshAllWindows();
  Activate(temp);
  Select(temp->lstFile, {0});
  const QPoint p = LinePoint(temp->lstFile, 0);
  QTest::mousePress(temp->lstFile->viewport(), Qt::LeftButton, Qt::NoModifier, p);
  QTest::mousePress(temp->lstFile->viewport(), Qt::RightButton, Qt::NoModifier, p);
  QTest::mouseMove(temp->lstFile->viewport(), p + QPoint(4, 1));
  ASSERT_TRUE(ui::Dragging());
  // Mode 3 is the drag with both buttons, where the left button alone gave 1; the cursor picture
  // differs too.
  EXPECT_EQ(filewin::FileDragOf(temp->lstFile).mode, 3);
  EXPECT_EQ(CursorImage(), temp->picCursor[0].toImage());
  // Makes sure that row 2 of the tree is SUB before the drop is aimed at it.
  ASSERT_EQ(fm->lstDir->List(2), "       SUB");
  const QPoint at = LinePoint(fm->lstDir, 2);
  QTest::mouseMove(fm->lstDir->viewport(), at);
  QTest::mouseRelease(fm->lstDir->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  QTest::mouseRelease(fm->lstDir->viewport(), Qt::RightButton, Qt::NoModifier, at);
  EXPECT_TRUE(Exists("C:\\SRC\\SUB\\X.TXT"));
  EXPECT_FALSE(Exists("C:\\FOLVANE\\TEMP\\X.TXT"));
  EXPECT_EQ(temp->lstFile->ListCount(), 0);
}

TEST_F(WorkAreaDragTest, FilesDroppedOnTheWorkAreaTheyCameFromStayAsTheyAre) {
  for (const char* f : {"X.TXT", "Y.TXT"}) machine.WriteFile(std::string("C:\\FOLVANE\\TEMP\\") + f, f);
  app::RefreshAllWindows();
  Activate(temp);
  Select(temp->lstFile, {0, 1});
  // Runs once as a copy and once as a move; neither may touch the files, since source and
  // destination are the same directory.
  for (bool withRight : {false, true}) DragAndDrop(temp->lstFile, 0, temp->lstFile, withRight);
  // And from a file window showing the work area itself.
  ASSERT_EQ(fm->SetDirectory('C', kWorkArea), 0);
  Activate(fm);
  Select(fm->lstFile, {0});
  // The source is now another list on the same directory, so comparing the two lists would not be
  // enough to spot a drop onto itself.
  DragAndDrop(fm->lstFile, 0, temp->lstFile, true);
  EXPECT_EQ(boxes.Count(), 0u);
  EXPECT_TRUE(Exists("C:\\FOLVANE\\TEMP\\X.TXT"));
  EXPECT_TRUE(Exists("C:\\FOLVANE\\TEMP\\Y.TXT"));
  EXPECT_EQ(temp->lstFile->ListCount(), 2);
}

TEST_F(WorkAreaDragTest, TheSplitterOfAFileWindowIsNotTakenByTheWorkArea) {
  Activate(fm);
  // With A.TXT selected, a splitter drag mistaken for a file drag would have a file to copy, and
  // the check below would catch it.
  Select(fm->lstFile, {0});
  QTest::mousePress(fm->picSep, Qt::LeftButton, Qt::NoModifier, QPoint(3, 40));
  // The splitter counts as a drag as well, so a running drag alone does not mean that files are
  // being carried.
  ASSERT_TRUE(ui::Dragging());
  QTest::mouseMove(temp->lstFile->viewport(), QPoint(60, 20));
  QTest::mouseRelease(temp->lstFile->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(60, 20));
  EXPECT_FALSE(Exists("C:\\FOLVANE\\TEMP\\A.TXT"));
  EXPECT_EQ(boxes.Count(), 0u);
}

}  // namespace
