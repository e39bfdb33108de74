// The Program Manager window with texts from outside and events at awkward moments:
// long names that look like commands, item names that look like answer fields, titles
// that read as something else, a drop with no group marked, a re-read asked for while
// a conversation is being opened.
#include <sys/stat.h>

#include <QListWidget>
#include <QTimer>
#include <chrono>
#include <thread>

#include "frame/registry.h"
#include "names/longname.h"
#include "tests/progman/PmFixture.h"

namespace {

using pmtest::PmTest;

// OpenBoth fills the two window pointers and must run before DragFiles. Tests that need only the
// Program Manager window open it themselves and leave these pointers null. The store is seeded
// before the window opens, because opening is what reads the groups and items.
class OutsideTextTest : public PmTest {
 protected:
  // A file window on C:\SRC with its files selected, and the Program Manager window.
  void OpenBoth(const std::vector<std::pair<std::string, std::string>>& filesAndLongNames) {
    for (const auto& [file, longName] : filesAndLongNames) {
      machine.WriteFile("C:\\SRC\\" + file, file);
      if (!longName.empty()) names::SetLongName("C:\\SRC", file, longName);
    }
    files = Open("C:\\SRC", QRect(0, 0, 440, 380));
    w = OpenPm(QRect(450, 0, 440, 380));
    ASSERT_TRUE(files && w);
    Activate(files);
    // The first click is plain and selects its row alone; the later ones hold Ctrl to add theirs,
    // since another plain click would drop the selection made so far.
    for (int row = 0; row < static_cast<int>(filesAndLongNames.size()); ++row)
      QTest::mouseClick(files->lstFile->viewport(), Qt::LeftButton, row ? Qt::ControlModifier : Qt::NoModifier,
                        LinePoint(files->lstFile, row));
    // Forgets the conversations held while opening, so that Executed() and Requests() count only
    // what the test itself causes.
    seen.clear();
  }
  void DragFiles(ui::ODListBox* onto, QPoint at) {
    QWidget* list = files->lstFile->viewport();
    const QPoint p = LinePoint(files->lstFile, 0);
    QTest::mousePress(list, Qt::LeftButton, Qt::NoModifier, p);
    QTest::mouseMove(list, p + QPoint(4, 1));
    ASSERT_TRUE(ui::Dragging());
    // Enters the target list at its top edge and then moves to the given point, so the pointer is
    // over the list before it reaches the row meant for the drop.
    QTest::mouseMove(onto->viewport(), QPoint(at.x(), 1));
    QTest::mouseMove(onto->viewport(), at);
    QTest::mouseRelease(onto->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  }

  filewin::frmFm* files = nullptr;
  pm::frmPm* w = nullptr;
};

TEST_F(OutsideTextTest, ALongNameThatLooksLikeCommandsRegistersOneItemOfThatName) {
  Seed("[CreateGroup(Work,WORK.GRP)]");
  const std::string first = "報告書)][CreateGroup(侵入";
  // Put unquoted into an AddItem command, this name would end it and go on with a CreateGroup and
  // an AddItem of its own.
  const std::string second = "Report)][CreateGroup(Evil,EVIL.GRP)][AddItem(C:\\EVIL\\EVIL.EXE,Innocent";
  OpenBoth({{"A.TXT", first}, {"B.TXT", second}});
  // One Yes for each of the two dragged files, as each registration is asked about separately.
  boxes.Answer(winapi::IDYES).Answer(winapi::IDYES);
  DragFiles(w->lstGroup, QPoint(30, 3));
  ASSERT_EQ(boxes.Count(), 2u);
  EXPECT_EQ(boxes.Texts()[0], first + " を Work に登録します。");
  EXPECT_EQ(StoredTitles(), std::vector<std::string>{"Work"});
  EXPECT_EQ(StoredItems("Work"), (std::vector<std::pair<std::string, std::string>>{{first, "C:\\SRC\\A.TXT"},
                                                                                    {second, "C:\\SRC\\B.TXT"}}));
  // The quotes keep the brackets and commas of the name inside one argument. The index is 1
  // because another command is sent before this one.
  EXPECT_EQ(Executed()[1], "[AddItem(C:\\SRC\\A.TXT,\"" + first + "\")]");
}

TEST_F(OutsideTextTest, AnItemNameThatLooksLikeFieldsIsShownAndRunAsStored) {
  const std::string record = machine.Root() + "/record.txt";
  machine.WriteFile("C:\\APPS\\GOOD.EXE", "#!/bin/sh\nprintf '%s\\n' \"$0\" >> '" + record + "'\n");
  ::chmod(machine.HostPath("C:\\APPS\\GOOD.EXE").c_str(), 0755);
  // Inside a quoted name a doubled quote stands for one, so the stored name is
  // x","C:\EVIL\EVIL.EXE, which reads like the end of one answer field and the start of the next.
  Seed("[CreateGroup(Work,WORK.GRP)][AddItem(C:\\APPS\\GOOD.EXE,\"x\"\",\"\"C:\\EVIL\\EVIL.EXE\")]");
  pm::frmPm* pmw = OpenPm();
  ASSERT_TRUE(pmw);
  ASSERT_EQ(pmw->lstItem->ListCount(), 1);
  // The file part comes from the real command, GOOD.EXE, filled up to 13 columns and followed by a
  // blank; the whole stored name comes after it.
  EXPECT_EQ(pmw->lstItem->List(0), "GOOD.EXE      x\",\"C:\\EVIL\\EVIL.EXE");
  DoubleClick(pmw->lstItem, 0);
  std::string text;
  for (int i = 0; i < 500 && text.empty(); ++i) {  // the program runs detached
    text = testsupport::TestMachine::ReadHostFile(record);
    if (text.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // The script writes its own path, so this one line shows which program ran. EVIL.EXE was never
  // created, and a try at starting it would show up as a message box below.
  EXPECT_EQ(text, machine.HostPath("C:\\APPS\\GOOD.EXE") + "\n");
  EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(OutsideTextTest, ADropWithNoGroupMarkedDoesNothing) {
  Seed("[CreateGroup(Work,WORK.GRP)]");
  OpenBoth({{"A.TXT", ""}});
  // Opening makes Work the current group but marks no row, and the drop must not fall back on the
  // current group.
  ASSERT_EQ(w->lstGroup->ListIndex(), -1);
  // Carried straight below the last group line and released there: no row is marked.
  QWidget* list = files->lstFile->viewport();
  // DragFiles is not used here because its first move, to the top edge of the list, would pass
  // over the group line.
  const QPoint p = LinePoint(files->lstFile, 0);
  QTest::mousePress(list, Qt::LeftButton, Qt::NoModifier, p);
  QTest::mouseMove(list, p + QPoint(4, 1));
  ASSERT_TRUE(ui::Dragging());
  QTest::mouseMove(w->lstGroup->viewport(), QPoint(30, 200));
  QTest::mouseRelease(w->lstGroup->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(30, 200));
  EXPECT_EQ(boxes.Count(), 0u);
  EXPECT_TRUE(Executed().empty());
  EXPECT_TRUE(StoredItems("Work").empty());
}

TEST_F(OutsideTextTest, TitlesThatReadAsSomethingElseListTheirOwnItems) {
  // The second title differs only in case from PROGMAN, the item name under which the list of
  // groups is requested.
  Seed("[CreateGroup(No Item,NOITEM.GRP)][AddItem(C:\\A\\A.EXE,InNoItem)]"
       "[CreateGroup(progman,PM.GRP)][AddItem(C:\\B\\B.EXE,InProgman)]");
  pm::frmPm* pmw = OpenPm();
  ASSERT_TRUE(pmw);
  EXPECT_EQ(Lines(pmw->lstGroup), (std::vector<std::string>{"No Item", "progman"}));
  EXPECT_EQ(Lines(pmw->lstItem), std::vector<std::string>{"A.EXE         InNoItem"});
  // Goes to the second group and back, so that the items of both titles are also read through a
  // double click and not just at opening.
  DoubleClick(pmw->lstGroup, 1);
  EXPECT_EQ(Lines(pmw->lstItem), std::vector<std::string>{"B.EXE         InProgman"});
  DoubleClick(pmw->lstGroup, 0);
  EXPECT_EQ(Lines(pmw->lstItem), std::vector<std::string>{"A.EXE         InNoItem"});
}

TEST_F(OutsideTextTest, ARereadAskedForWhileAConversationOpensRunsWhenItHasEnded) {
  Seed("[CreateGroup(Work,WORK.GRP)][AddItem(C:\\A\\A.EXE,A)][CreateGroup(Tools,TOOLS.GRP)]");
  pm::frmPm* pmw = OpenPm();
  ASSERT_TRUE(pmw);
  // Every child window is re-read (as after a copy) while the next conversation lets
  // pending messages run during its opening.
  bool posted = false;
  // Takes the place of the fixture's observer, so it has to go on recording into seen itself.
  ui::SetLinkObserver([&](const std::string& op, const std::string& text) {
    seen.emplace_back(op, text);
    // Posts only once; the re-read opens conversations too, and each would otherwise ask for
    // another.
    if (op == "open" && !posted) {
      posted = true;
      // The zero timer only queues the call, which then runs when the opening conversation handles
      // events. With the window as its context, it is dropped if the window is gone.
      QTimer::singleShot(0, pmw, [] { app::RefreshAllWindows(); });
    }
  });
  seen.clear();
  pmw->cmdEnhance->click();
  EXPECT_TRUE(posted);
  EXPECT_EQ(boxes.Count(), 0u) << (boxes.Count() ? boxes.Texts()[0] : "");
  EXPECT_EQ(Lines(pmw->lstGroup), (std::vector<std::string>{"Work", "Tools"}));
  EXPECT_EQ(Lines(pmw->lstItem), std::vector<std::string>{"A.EXE         A"});
  // Work is current and has one item; a second fill on top of the first would leave more.
  EXPECT_EQ(pmw->lstFile->count(), 1);
  // Conversations never overlap: each open is followed by its close before the next.
  int open = 0;
  for (const pmtest::Exchange& e : seen) {
    if (e.first == "open") {
      // The count is 0 only after a close, so a second open before it would find 1 and fail.
      EXPECT_EQ(open++, 0);
    }
    if (e.first == "close") open = 0;
  }
  // One request comes from the click and at least one more from the posted re-read; a single one
  // would mean that the re-read was lost.
  EXPECT_GE(Requests("PROGMAN"), 2) << "the re-read asked for ran after the first";
  EXPECT_EQ(pmw->txtPm->LinkMode(), ui::LINK_NONE);
}

}  // namespace
