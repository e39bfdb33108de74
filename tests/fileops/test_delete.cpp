/*
 * Drives the delete dialog through the main window's Delete command, with rows of a window
 * selected beforehand. The dialog is filled from that selection, and OK asks about each name in
 * turn, deletes the confirmed files with their long-name entries and refreshes the window once at
 * the end. Box answers are queued in advance, in the order the questions and error reports will
 * come.
 */
#include "fileops/frmDelete.h"

#include <sys/stat.h>

#include "platform/vberror.h"
#include "tests/fileops/EditFixture.h"

namespace {

using edittest::DiskWindow;
using edittest::EditTest;
using edittest::kBad;
using edittest::kPlain;
using edittest::kQuestion;

// Each of the four files holds its own name as contents and has a long name made from it, so a
// check can tell which file or entry survived. The base SetUp is called explicitly because
// GoogleTest does not run it for an override.
class DeleteTest : public EditTest {
 protected:
  void SetUp() override {
    EditTest::SetUp();
    for (const char* name : {"A.TXT", "B.TXT", "C.TXT", "D.TXT"}) {
      Put(std::string("C:\\WORK\\") + name, name);
      names::SetLongName("C:\\WORK", name, std::string("名前") + name);
    }
  }
  // Selects rows of a window and confirms the delete dialog the command opens.
  void Delete(DiskWindow* w, std::vector<int> rows, const std::function<void(fileops::frmDelete&)>& check = {}) {
    w->selected = std::move(rows);
    // Reads w->selected and not rows, which has just been moved from. With no selection the
    // current row is -1.
    w->current = w->selected.empty() ? -1 : w->selected.front();
    // The selection was set directly on the window, so the menu state is brought up to date before
    // the command runs.
    main->UpdateMenuState();
    EXPECT_TRUE(RunDialog<fileops::frmDelete>([this] { main->RunCommand(app::Command::Delete); }, [&](fileops::frmDelete& d) {
      // Runs while the dialog is open and before OK is pressed, so a test can inspect or change
      // the fields. An empty std::function would throw if called, hence the test.
      if (check) check(d);
      Click(d.cmdSyori[0]);
    }));
  }
};

TEST_F(DeleteTest, YesNoYesDeletesTwoFilesAndTheirEntries) {
  auto* w = AddWindow(app::Kind::File, "C:\\WORK");
  // One answer per name: A is deleted, B is kept, C is deleted.
  boxes.Answer(winapi::IDYES).Answer(winapi::IDNO).Answer(winapi::IDYES);
  Delete(w, {0, 1, 2}, [this](fileops::frmDelete& d) {
    Grab(&d, "frmDelete.png");
    EXPECT_EQ(d.windowTitle().toStdString(), "ファイルの削除");
    EXPECT_EQ(d.txtFile->text().toStdString(), "A.TXT B.TXT C.TXT");
    EXPECT_EQ(d.lblDir->text().toStdString(), "C:\\WORK\\");
    EXPECT_EQ(d.Label1[0]->text().toStdString(), "削除するファイル");
    EXPECT_EQ(d.Label1[1]->text().toStdString(), "現在のディレクトリ：");
  });
  ASSERT_EQ(boxes.Count(), 3u);
  ExpectBox(boxes.Boxes()[0], "C:\\WORK\\A.TXTを削除してもよろしいですか？", kQuestion);
  ExpectBox(boxes.Boxes()[1], "C:\\WORK\\B.TXTを削除してもよろしいですか？", kQuestion);
  ExpectBox(boxes.Boxes()[2], "C:\\WORK\\C.TXTを削除してもよろしいですか？", kQuestion);
  EXPECT_FALSE(Exists("C:\\WORK\\A.TXT"));
  EXPECT_EQ(Bytes("C:\\WORK\\B.TXT"), "B.TXT");
  EXPECT_FALSE(Exists("C:\\WORK\\C.TXT"));
  EXPECT_EQ(Entry("C:\\WORK", "A.TXT"), "*");
  EXPECT_EQ(Entry("C:\\WORK", "B.TXT"), "名前B.TXT");
  EXPECT_EQ(Entry("C:\\WORK", "C.TXT"), "*");
  // D.TXT was not in the list, so it keeps its entry.
  EXPECT_EQ(Entry("C:\\WORK", "D.TXT"), "名前D.TXT");
  // One refresh after the loop, and the window shows what is left.
  EXPECT_EQ(w->refreshes, 1);
  EXPECT_EQ(w->Files(), (std::vector<std::string>{"B.TXT", "D.TXT"}));
}

TEST_F(DeleteTest, WorkAreaFilesAreDeletedThroughTheDialogToo) {
  Put("C:\\FOLVANE\\TEMP\\X.TXT");
  auto* w = AddWindow(app::Kind::Temp, "C:\\FOLVANE\\TEMP");
  boxes.Answer(winapi::IDYES);
  Delete(w, {0}, [](fileops::frmDelete& d) {
    EXPECT_EQ(d.lblDir->text().toStdString(), "C:\\FOLVANE\\TEMP\\");
  });
  EXPECT_FALSE(Exists("C:\\FOLVANE\\TEMP\\X.TXT"));
}

TEST_F(DeleteTest, RefusalsAreReportedAndTheLoopGoesOn) {
  auto* w = AddWindow(app::Kind::File, "C:\\WORK");
  chmod(machine.HostPath("C:\\WORK\\B.TXT").c_str(), 0444);  // read-only
  boxes.Answer(winapi::IDYES);                       // A
  boxes.Answer(winapi::IDYES).Answer(winapi::IDOK);  // B, refused
  // A refused name uses up two answers, one for the question and one for the report: 1 + 2 + 2 + 1
  // gives the six boxes checked below.
  boxes.Answer(winapi::IDYES).Answer(winapi::IDOK);  // C, gone meanwhile
  boxes.Answer(winapi::IDYES);                       // D
  // Deletes C.TXT after the dialog was filled, so its name is still in the list when the loop
  // reaches it.
  Delete(w, {0, 1, 2, 3}, [](fileops::frmDelete&) { EXPECT_EQ(dosfs::DeleteFile("C:\\WORK\\C.TXT"), 0); });
  const std::vector<std::string> texts = boxes.Texts();
  ASSERT_EQ(texts.size(), 6u);
  EXPECT_EQ(texts[0], "C:\\WORK\\A.TXTを削除してもよろしいですか？");
  EXPECT_EQ(texts[1], "C:\\WORK\\B.TXTを削除してもよろしいですか？");
  ExpectBox(boxes.Boxes()[2], kBad, kPlain);  // read-only: error 75
  EXPECT_EQ(texts[3], "C:\\WORK\\C.TXTを削除してもよろしいですか？");
  ExpectBox(boxes.Boxes()[4], kBad, kPlain);  // missing: error 53
  EXPECT_EQ(texts[5], "C:\\WORK\\D.TXTを削除してもよろしいですか？");
  EXPECT_FALSE(Exists("C:\\WORK\\A.TXT"));
  EXPECT_EQ(Bytes("C:\\WORK\\B.TXT"), "B.TXT");
  EXPECT_FALSE(Exists("C:\\WORK\\D.TXT"));
  // Only the files really deleted lost their entries.
  EXPECT_EQ(Entry("C:\\WORK", "A.TXT"), "*");
  EXPECT_EQ(Entry("C:\\WORK", "B.TXT"), "名前B.TXT");
  // dosfs::DeleteFile does not touch the map, and the dialog's own attempt failed, so this entry
  // stays although the file is gone.
  EXPECT_EQ(Entry("C:\\WORK", "C.TXT"), "名前C.TXT");
  EXPECT_EQ(Entry("C:\\WORK", "D.TXT"), "*");
  EXPECT_EQ(w->refreshes, 1);
}

TEST_F(DeleteTest, EmptyListKeepsTheDialogOpen) {
  auto* w = AddWindow(app::Kind::File, "C:\\WORK");
  // A current row alone does not count as a selection: the dialog opens with an empty list.
  w->current = 0;
  main->UpdateMenuState();
  // The Delete helper is not used here because it ends with OK, which leaves this dialog open.
  // Cancel has to close it.
  EXPECT_TRUE(RunDialog<fileops::frmDelete>([this] { main->RunCommand(app::Command::Delete); }, [this](fileops::frmDelete& d) {
    EXPECT_EQ(d.txtFile->text().toStdString(), "");  // nothing selected
    boxes.Answer(winapi::IDOK);
    Type(d.txtFile, "  ");
    Click(d.cmdSyori[0]);
    EXPECT_TRUE(d.isVisible());
    Click(d.cmdSyori[1]);
  }));
  ASSERT_EQ(boxes.Count(), 1u);
  ExpectBox(boxes.Boxes()[0], kBad, kPlain);
  EXPECT_EQ(w->Files().size(), 4u);
  // The blank list is turned down before the loop, so not even the closing refresh takes place.
  EXPECT_EQ(w->refreshes, 0);
}

TEST_F(DeleteTest, TypedNamesAreTrimmedAndAskedAboutInOrder) {
  auto* w = AddWindow(app::Kind::File, "C:\\WORK");
  boxes.Answer(winapi::IDNO).Answer(winapi::IDYES);
  // The typed text replaces the A.TXT filled in from the selection. Untrimmed, its three spaces
  // would make four names, two of them empty; trimmed, it gives two, asked about in typed order
  // and not in directory order.
  Delete(w, {0}, [](fileops::frmDelete& d) { Type(d.txtFile, " D.TXT C.TXT "); });
  EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{"C:\\WORK\\D.TXTを削除してもよろしいですか？",
                                                     "C:\\WORK\\C.TXTを削除してもよろしいですか？"}));
  EXPECT_TRUE(Exists("C:\\WORK\\D.TXT"));
  EXPECT_FALSE(Exists("C:\\WORK\\C.TXT"));
}

}  // namespace
