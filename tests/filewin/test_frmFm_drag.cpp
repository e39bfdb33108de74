// Dragging files out of a file window with the real mouse: the left button copies, the
// left and right buttons together move; onto another window's file list or tree, onto a
// subdirectory line of the window's own tree; nothing for the directory dragged from.
#include <QCursor>

#include <algorithm>
#include <filesystem>

#include "filewin/filedrag.h"
#include "ui/drag.h"

#include "tests/filewin/FileWindowFixture.h"

namespace {

class DragTest : public fmtest::FileWindowTest {
 protected:
  void SetUp() override {
    FileWindowTest::SetUp();
    machine.MakeDir("C:\\SRC\\SUB");
    machine.MakeDir("C:\\DST\\IN");
    for (const char* f : {"C:\\SRC\\A.TXT", "C:\\SRC\\B.TXT", "C:\\SRC\\C.TXT"}) machine.WriteFile(f, f);
    names::SetLongName("C:\\SRC", "A.TXT", "見積書");
    src = Open("C:\\SRC", QRect(0, 0, 440, 380));
    dst = Open("C:\\DST", QRect(450, 0, 440, 380));
    ASSERT_TRUE(src && dst);
    Activate(src);
  }

  void TearDown() override {
    ui::CancelDrag();
    FileWindowTest::TearDown();
  }

  // Selects file-list rows of the source window with the mouse (the first plainly, the
  // others with Ctrl).
  void Select(std::initializer_list<int> rows) {
    bool first = true;
    for (int row : rows) {
      QTest::mouseClick(src->lstFile->viewport(), Qt::LeftButton, first ? Qt::NoModifier : Qt::ControlModifier,
                        LinePoint(src->lstFile, row));
      first = false;
    }
  }

  // Presses the buttons on a line of the source's file list and moves the pointer a
  // little: the drag starts. The pointer then moves to `at` of `onto` (its drawing area).
  void StartDrag(int row, bool withRight) {
    QWidget* list = src->lstFile->viewport();
    const QPoint p = LinePoint(src->lstFile, row);
    QTest::mousePress(list, Qt::LeftButton, Qt::NoModifier, p);
    if (withRight) QTest::mousePress(list, Qt::RightButton, Qt::NoModifier, p);
    QTest::mouseMove(list, p + QPoint(4, 1));
  }
  void MoveTo(ui::ODListBox* onto, QPoint at) { QTest::mouseMove(onto->viewport(), at); }
  void Drop(ui::ODListBox* onto, QPoint at, bool withRight) {
    QTest::mouseRelease(onto->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    if (withRight) QTest::mouseRelease(onto->viewport(), Qt::RightButton, Qt::NoModifier, at);
  }

  static QImage CursorImage() {
    const QCursor* c = QApplication::overrideCursor();
    return c ? c->pixmap().toImage() : QImage();
  }

  filewin::frmFm* src = nullptr;
  filewin::frmFm* dst = nullptr;
};

TEST_F(DragTest, LeftButtonCopiesTheSelectedFilesOntoAnotherWindowsFileList) {
  Select({0, 1});
  StartDrag(0, false);
  ASSERT_TRUE(ui::Dragging());
  EXPECT_EQ(filewin::FileDragOf(src->lstFile).mode, 1);
  EXPECT_EQ(filewin::FileDragOf(src->lstFile).sourceDirectory, "C:\\SRC\\");
  EXPECT_EQ(CursorImage(), src->picCursor[1].toImage());
  const QPoint at(60, 30);
  MoveTo(dst->lstFile, at);
  Drop(dst->lstFile, at, false);
  EXPECT_FALSE(ui::Dragging());

  EXPECT_TRUE(Exists("C:\\DST\\A.TXT"));
  EXPECT_TRUE(Exists("C:\\DST\\B.TXT"));
  EXPECT_FALSE(Exists("C:\\DST\\C.TXT"));
  EXPECT_TRUE(Exists("C:\\SRC\\A.TXT"));
  EXPECT_EQ(LongName("C:\\DST", "A.TXT"), "見積書");
  EXPECT_EQ(LongName("C:\\SRC", "A.TXT"), "見積書");
  // Every window was read again.
  EXPECT_EQ(Lines(dst->lstFile).size(), 2u);
  EXPECT_EQ(dst->lstFile->List(0).substr(0, 5), "A.TXT");
}

TEST_F(DragTest, LeftAndRightButtonsTogetherMoveOntoADirectoryOfAnotherWindowsTree) {
  Select({0, 2});
  StartDrag(2, true);
  ASSERT_TRUE(ui::Dragging());
  EXPECT_EQ(filewin::FileDragOf(src->lstFile).mode, 3);
  EXPECT_EQ(CursorImage(), src->picCursor[0].toImage());
  // Over the other window's tree the line under the pointer becomes its current line.
  ASSERT_EQ(dst->lstDir->List(2), "       IN");
  const QPoint at = LinePoint(dst->lstDir, 2);
  MoveTo(dst->lstDir, at - QPoint(0, 20));
  MoveTo(dst->lstDir, at);
  EXPECT_EQ(dst->lstDir->ListIndex(), 2);
  EXPECT_TRUE(dst->lstDir->Selected(2));
  Drop(dst->lstDir, at, true);

  EXPECT_TRUE(Exists("C:\\DST\\IN\\A.TXT"));
  EXPECT_TRUE(Exists("C:\\DST\\IN\\C.TXT"));
  EXPECT_FALSE(Exists("C:\\SRC\\A.TXT"));
  EXPECT_FALSE(Exists("C:\\SRC\\C.TXT"));
  EXPECT_TRUE(Exists("C:\\SRC\\B.TXT"));
  EXPECT_EQ(LongName("C:\\DST\\IN", "A.TXT"), "見積書");
  EXPECT_EQ(LongName("C:\\SRC", "A.TXT"), "A.TXT");  // the source's entry went with it
  EXPECT_EQ(Lines(src->lstFile).size(), 1u);
}

TEST_F(DragTest, DroppingOnASubdirectoryLineOfTheOwnTreeCopiesIntoIt) {
  Select({1});
  StartDrag(1, false);
  ASSERT_EQ(src->lstDir->List(2), "       SUB");
  const QPoint at = LinePoint(src->lstDir, 2);
  MoveTo(src->lstDir, at);
  // The line under the pointer: the top line + y / 240 twips.
  EXPECT_EQ(src->lstDir->ListIndex(), src->lstDir->TopIndex() + at.y() * 15 / 240);
  Drop(src->lstDir, at, false);
  EXPECT_TRUE(Exists("C:\\SRC\\SUB\\B.TXT"));
  EXPECT_TRUE(Exists("C:\\SRC\\B.TXT"));
}

TEST_F(DragTest, NothingHappensForTheDirectoryDraggedFrom) {
  filewin::frmFm* same = dst;
  ASSERT_EQ(same->SetDirectory('C', "C:\\SRC"), 0);
  Select({0});
  // Onto its own file list, onto another window showing the same directory, onto the
  // tree line of that directory: no question, no copy.
  for (ui::ODListBox* onto : {src->lstFile, same->lstFile, src->lstDir}) {
    StartDrag(0, true);
    ASSERT_TRUE(ui::Dragging());
    const QPoint at = onto == src->lstDir ? LinePoint(src->lstDir, 1) : QPoint(60, 30);
    MoveTo(onto, at);
    Drop(onto, at, true);
  }
  EXPECT_EQ(boxes.Count(), 0u);
  EXPECT_TRUE(Exists("C:\\SRC\\A.TXT"));
  EXPECT_EQ(LongName("C:\\SRC", "A.TXT"), "見積書");
}

TEST_F(DragTest, TheRightButtonAloneDragsNothing) {
  Select({0});
  const QPoint p = LinePoint(src->lstFile, 0);
  QTest::mousePress(src->lstFile->viewport(), Qt::RightButton, Qt::NoModifier, p);
  QTest::mouseMove(src->lstFile->viewport(), p + QPoint(5, 5));
  EXPECT_FALSE(ui::Dragging());
  QTest::mouseRelease(src->lstFile->viewport(), Qt::RightButton, Qt::NoModifier, p + QPoint(5, 5));
}

// Files dragged with their host names: the copy and the move keep them in the target,
// onto a file list and onto a directory of a tree, and the windows show them.
TEST_F(DragTest, DraggedFilesKeepTheirHostNames) {
  machine.WriteFile("C:\\SRC\\Quarterly report 2026.pdf", "q");
  machine.WriteFile("C:\\SRC\\日本語メモ.TXT", "m");
  ASSERT_EQ(src->RefreshFileList(), 0);
  src->cmdEnhance_Click();
  const std::vector<std::string> lines = Lines(src->lstFile);
  auto row = [&](const std::string& shown) {
    for (size_t i = 0; i < lines.size(); ++i)
      if (lines[i].size() >= shown.size() && lines[i].compare(lines[i].size() - shown.size(), shown.size(), shown) == 0)
        return static_cast<int>(i);
    ADD_FAILURE() << shown << " is not shown";
    return 0;
  };
  const int report = row("Quarterly report 2026.pdf"), memo = row("日本語メモ.TXT");
  Select({report});
  StartDrag(report, false);
  ASSERT_TRUE(ui::Dragging());
  MoveTo(dst->lstFile, QPoint(60, 30));
  Drop(dst->lstFile, QPoint(60, 30), false);
  Activate(src);
  Select({memo});
  StartDrag(memo, true);
  ASSERT_EQ(dst->lstDir->List(2), "       IN");
  const QPoint at = LinePoint(dst->lstDir, 2);
  MoveTo(dst->lstDir, at);
  Drop(dst->lstDir, at, true);

  EXPECT_TRUE(std::filesystem::exists(machine.HostPath("C:\\DST\\Quarterly report 2026.pdf")));
  EXPECT_TRUE(std::filesystem::exists(machine.HostPath("C:\\DST\\IN\\日本語メモ.TXT")));
  EXPECT_TRUE(std::filesystem::exists(machine.HostPath("C:\\SRC\\Quarterly report 2026.pdf")));
  EXPECT_FALSE(std::filesystem::exists(machine.HostPath("C:\\SRC\\日本語メモ.TXT")));
  const std::vector<std::string> shown = Lines(dst->lstFile);
  EXPECT_NE(std::find_if(shown.begin(), shown.end(),
                         [](const std::string& l) { return l.find("Quarterly report 2026.pdf") != std::string::npos; }),
            shown.end());
}

}  // namespace
