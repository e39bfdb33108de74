// Registering files dragged from a file window onto the Program Manager window: the
// question for each file, the two commands of one conversation, the lists read again
// after every answer, and what a refusal of the shell shows.
#include <chrono>

#include "platform/profile.h"
#include "platform/vberror.h"
#include "tests/progman/PmFixture.h"
#include "tests/support/ReplaceCounter.h"

namespace {

using pmtest::kPlain;
using pmtest::kQuestion;
using pmtest::PmTest;

class RegisterTest : public PmTest {
 protected:
  void SetUp() override {
    PmTest::SetUp();
    Seed("[CreateGroup(アクセサリ,ACCESS.GRP)][AddItem(NOTEPAD.EXE,メモ帳)]"
         "[CreateGroup(資料(2024,改),改.GRP)]");
    for (const char* f : {"C:\\SRC\\A.TXT", "C:\\SRC\\B.TXT", "C:\\SRC\\C.TXT"}) machine.WriteFile(f, f);
    names::SetLongName("C:\\SRC", "A.TXT", "見積書(第2版),改");
    files = Open("C:\\SRC", QRect(0, 0, 440, 380));
    w = OpenPm(QRect(450, 0, 440, 380));
    ASSERT_TRUE(files && w);
    Activate(files);
    // Every file selected, the first plainly, the others with Ctrl.
    for (int row = 0; row < 3; ++row)
      QTest::mouseClick(files->lstFile->viewport(), Qt::LeftButton, row ? Qt::ControlModifier : Qt::NoModifier,
                        LinePoint(files->lstFile, row));
    seen.clear();
  }

  // Presses the buttons on a line of the file list, moves a little (the drag starts),
  // passes over `onto` down to `at` and releases there.
  void DragFiles(ui::ODListBox* onto, QPoint at, bool withRight = false) {
    QWidget* list = files->lstFile->viewport();
    const QPoint p = LinePoint(files->lstFile, 0);
    QTest::mousePress(list, Qt::LeftButton, Qt::NoModifier, p);
    if (withRight) QTest::mousePress(list, Qt::RightButton, Qt::NoModifier, p);
    QTest::mouseMove(list, p + QPoint(4, 1));
    ASSERT_TRUE(ui::Dragging());
    QTest::mouseMove(onto->viewport(), QPoint(at.x(), 1));
    QTest::mouseMove(onto->viewport(), at);
    QTest::mouseRelease(onto->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    if (withRight) QTest::mouseRelease(onto->viewport(), Qt::RightButton, Qt::NoModifier, at);
  }

  filewin::frmFm* files = nullptr;
  pm::frmPm* w = nullptr;
};

TEST_F(RegisterTest, YesNoYesRegistersTheFirstAndTheThirdFileInTheGroupUnderThePointer) {
  boxes.Answer(winapi::IDYES).Answer(winapi::IDNO).Answer(winapi::IDYES);
  // 240 twips a line from the top line: 16 pixels down is the second group.
  DragFiles(w->lstGroup, QPoint(30, 16 + 3));
  ASSERT_EQ(boxes.Count(), 3u);
  EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{"見積書(第2版),改 を 資料(2024,改) に登録します。",
                                                     "B.TXT を 資料(2024,改) に登録します。",
                                                     "C.TXT を 資料(2024,改) に登録します。"}));
  for (const testsupport::Box& b : boxes.Boxes()) {
    EXPECT_EQ(b.style, kQuestion);
    EXPECT_EQ(b.title, "フォルベイン");
  }
  // Arguments that hold a comma or a parenthesis go in quotes: each stays one argument.
  EXPECT_EQ(Executed(), (std::vector<std::string>{
                            "[ShowGroup(\"資料(2024,改)\",1)]", "[AddItem(C:\\SRC\\A.TXT,\"見積書(第2版),改\")]",
                            "[ShowGroup(\"資料(2024,改)\",1)]", "[AddItem(C:\\SRC\\C.TXT,C.TXT)]"}));
  // One conversation for both commands of a registration.
  const std::vector<pmtest::Exchange> first(seen.begin(), seen.begin() + 4);
  EXPECT_EQ(first, (std::vector<pmtest::Exchange>{{"open", "ProgMan|Progman"},
                                                   {"execute", "[ShowGroup(\"資料(2024,改)\",1)]"},
                                                   {"execute", "[AddItem(C:\\SRC\\A.TXT,\"見積書(第2版),改\")]"},
                                                   {"close", ""}}));
  // The lists were read again after each of the three answers.
  EXPECT_EQ(Requests("PROGMAN"), 3);
  EXPECT_EQ(StoredItems("資料(2024,改)"),
            (std::vector<std::pair<std::string, std::string>>{{"見積書(第2版),改", "C:\\SRC\\A.TXT"},
                                                              {"C.TXT", "C:\\SRC\\C.TXT"}}));
  EXPECT_EQ(StoredItems("アクセサリ"), (std::vector<std::pair<std::string, std::string>>{{"メモ帳", "NOTEPAD.EXE"}}));
  EXPECT_EQ(StoredTitles(), (std::vector<std::string>{"アクセサリ", "資料(2024,改)"}));

  // The group list shows the title whole; opening it lists the new items.
  EXPECT_EQ(Lines(w->lstGroup), (std::vector<std::string>{"アクセサリ", "資料(2024,改)"}));
  DoubleClick(w->lstGroup, 1);
  EXPECT_EQ(Lines(w->lstItem), (std::vector<std::string>{"A.TXT         見積書(第2版),改", "C.TXT         C.TXT"}));
  EXPECT_EQ(Pictures(w->lstItem), (std::vector<int>{2, 2}));
}

TEST_F(RegisterTest, FilesDroppedOnTheItemListGoIntoTheCurrentGroup) {
  boxes.Answer(winapi::IDNO).Answer(winapi::IDYES).Answer(winapi::IDNO);
  DragFiles(w->lstItem, QPoint(40, 40));
  ASSERT_EQ(boxes.Count(), 3u);
  EXPECT_EQ(boxes.Texts()[1], "B.TXT を アクセサリ に登録します。");
  EXPECT_EQ(Executed(), (std::vector<std::string>{"[ShowGroup(アクセサリ,1)]", "[AddItem(C:\\SRC\\B.TXT,B.TXT)]"}));
  // Answered No: nothing sent, the windows still read again.
  EXPECT_EQ(Requests("PROGMAN"), 3);
  EXPECT_EQ(Lines(w->lstItem), (std::vector<std::string>{"NOTEPAD.EXE   メモ帳", "B.TXT         B.TXT"}));
}

TEST_F(RegisterTest, ADragWithTheRightButtonTooRegistersNothingAndAsksNothing) {
  DragFiles(w->lstGroup, QPoint(30, 3), true);
  EXPECT_EQ(boxes.Count(), 0u);
  EXPECT_TRUE(Executed().empty());
  EXPECT_EQ(StoredItems("アクセサリ").size(), 1u);
  // Nor moves anything.
  EXPECT_TRUE(dosfs::FileExists("C:\\SRC\\A.TXT"));
}

TEST_F(RegisterTest, TheGroupUnderADraggedFileIsMarked) {
  QWidget* list = files->lstFile->viewport();
  const QPoint p = LinePoint(files->lstFile, 0);
  QTest::mousePress(list, Qt::LeftButton, Qt::NoModifier, p);
  QTest::mouseMove(list, p + QPoint(4, 1));
  ASSERT_TRUE(ui::Dragging());
  QTest::mouseMove(w->lstGroup->viewport(), QPoint(30, 17));
  EXPECT_EQ(w->lstGroup->ListIndex(), 1);
  EXPECT_TRUE(w->lstGroup->Selected(1));
  QTest::mouseMove(w->lstGroup->viewport(), QPoint(30, 2));
  EXPECT_EQ(w->lstGroup->ListIndex(), 0);
  // Below the last line nothing changes.
  QTest::mouseMove(w->lstGroup->viewport(), QPoint(30, 200));
  EXPECT_EQ(w->lstGroup->ListIndex(), 0);
  ui::CancelDrag();
}

TEST_F(RegisterTest, AGroupRemovedMeanwhileShowsTheRefusalAndAddsNothing) {
  // Another program empties the store after the window has read it.
  ::unlink((machine.DriveHost('C') + "/WINDOWS/PROGMAN.INI").c_str());
  boxes.Answer(winapi::IDYES).Answer(winapi::IDOK).Answer(winapi::IDNO).Answer(winapi::IDNO);
  DragFiles(w->lstGroup, QPoint(30, 3));
  ASSERT_EQ(boxes.Count(), 4u);
  EXPECT_EQ(boxes.Boxes()[1].text, vberror::Text(vberror::kDdeRefused));
  EXPECT_EQ(boxes.Boxes()[1].style, kPlain);
  EXPECT_EQ(boxes.Boxes()[1].title, "フォルベイン");
  // The add-item command is not sent once the group could not be shown.
  EXPECT_EQ(Executed(), (std::vector<std::string>{"[ShowGroup(アクセサリ,1)]"}));
  EXPECT_TRUE(progman::ReadStore().empty());
  EXPECT_EQ(w->lstGroup->ListCount(), 0);
}

// A drop of several files runs in one write batch: what is written into a map while the
// files are registered one after another is written once per 250 ms, not once per file.
// Here each question's answer stores a long name on its way, as a registration may.
TEST_F(RegisterTest, ADropOfSeveralFilesWritesTheMapOncePer250MsNotOncePerFile) {
  int asked = 0;
  winapi::MsgBoxHandler previous = winapi::SetMsgBoxHandler([&](const std::string&, int, const std::string&) {
    ++asked;
    names::SetLongName("C:\\SRC", "B.TXT", "登録中 " + std::to_string(asked));
    return winapi::IDNO;
  });
  testsupport::ReplaceCounter writes(machine.HostPath(fmtest::kSettings));
  const auto start = std::chrono::steady_clock::now();
  DragFiles(w->lstGroup, QPoint(30, 3));
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  winapi::SetMsgBoxHandler(previous);
  ASSERT_EQ(asked, 3);
  EXPECT_GE(writes.Count(), 1);
  EXPECT_LE(writes.Count(), 1 + ms.count() / 250) << ms.count() << " ms";
  // The last name is on the disk once the drop is done.
  profile::ClearCache();
  std::string name;
  names::LookupLongName("C:\\SRC", "B.TXT", name);
  EXPECT_EQ(name, "登録中 3");
}

}  // namespace
