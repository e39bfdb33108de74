// The copy and move dialogs, driven through their controls.
#include <sys/inotify.h>
#include <unistd.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <chrono>
#include <cstring>
#include <filesystem>

#include "frame/registry.h"
#include "fileops/frmCopy.h"
#include "fileops/frmDelete.h"
#include "fileops/frmMove.h"
#include "platform/dosfs.h"
#include "ui/fonts.h"
#include "tests/fileops/FileOpsFixture.h"
#include "tests/support/ReplaceCounter.h"

namespace {

using fileopstest::FileOpsTest;

const std::string kBad = "ファイル名に誤りがあります。";

std::string Text(const QLineEdit* box) { return box->text().toStdString(); }

class DialogTest : public FileOpsTest {
 protected:
  // Shows the dialog filled as the opening command fills it, types the destination into
  // txtTo and presses "ＯＫ".
  void Run(fileops::CopyMoveForm& dialog, const std::string& names, const std::string& to,
           const std::string& dir = "C:\\A\\") {
    dialog.Fill(names, dir);
    dialog.show();
    QTest::keyClicks(dialog.txtTo, QString::fromStdString(to));
    QTest::mouseClick(dialog.cmdSyori[0], Qt::LeftButton);
  }
};

TEST_F(DialogTest, ControlsAndCaptions) {
  fileops::frmCopy copy;
  fileops::frmMove move;
  EXPECT_EQ(copy.windowTitle().toStdString(), "ファイルのコピー");
  EXPECT_EQ(move.windowTitle().toStdString(), "ファイルの移動");
  EXPECT_EQ(copy.Label1[0]->text().toStdString(), "コピー元");
  EXPECT_EQ(copy.Label1[1]->text().toStdString(), "コピー先");
  EXPECT_EQ(move.Label1[0]->text().toStdString(), "移動元");
  EXPECT_EQ(move.Label1[1]->text().toStdString(), "移動先");
  EXPECT_EQ(copy.Label1[2]->text().toStdString(), "現在のディレクトリ：");
  EXPECT_EQ(copy.lblDir->text().toStdString(), "ディレクトリ");
  EXPECT_EQ(copy.cmdSyori[0]->text().toStdString(), "ＯＫ");
  EXPECT_EQ(copy.cmdSyori[1]->text().toStdString(), "ｷｬﾝｾﾙ");
  EXPECT_EQ(copy.Label1[0]->font().family(), ui::MapFont("FixedSys").family());
  EXPECT_TRUE(Text(copy.txtTo).empty());
}

TEST_F(DialogTest, CopySeveralNamesIntoADirectory) {
  Put("C:\\A\\A.TXT", "a");
  Put("C:\\A\\B.TXT", "b");
  machine.MakeDir("C:\\B");
  SetLongName("C:\\A", "B.TXT", "請求書");
  fileops::frmCopy dialog;
  Run(dialog, "A.TXT B.TXT", "C:\\B");  // no "\": several names make it a directory
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(Bytes("C:\\B\\A.TXT"), "a");
  EXPECT_EQ(Bytes("C:\\B\\B.TXT"), "b");
  EXPECT_EQ(Entry("C:\\B", "A.TXT"), "A.TXT");
  EXPECT_EQ(Entry("C:\\B", "B.TXT"), "請求書");
}

using testsupport::ReplaceCounter;

// A copy of many files through the dialog writes the map once per 250 ms, not once per
// file, and re-reads the open windows once at the start and once at the end (the
// deferral's clock stands still here), not once per file.
TEST_F(DialogTest, ManyFilesWriteTheMapAndReReadTheWindowsABoundedNumberOfTimes) {
  const int n = 60;
  std::string list;
  for (int i = 0; i < n; ++i) {
    const std::string name = "F" + std::to_string(i) + ".TXT";
    Put("C:\\A\\" + name, name);
    SetLongName("C:\\A", name, "長い名前 " + std::to_string(i));
    list += (i ? " " : "") + name;
  }
  machine.MakeDir("C:\\B");
  fileopstest::ListWindow* window = AddWindow(app::Kind::File, "C:\\B", {});
  app::SetRefreshClock([] { return std::chrono::steady_clock::time_point{}; });
  ReplaceCounter writes(machine.HostPath(opstest::kSettings));
  const auto start = std::chrono::steady_clock::now();
  fileops::frmCopy dialog;
  Run(dialog, list, "C:\\B\\");
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  app::SetRefreshClock({});
  EXPECT_EQ(boxes.Count(), 0u);
  for (int i = 0; i < n; ++i)
    EXPECT_EQ(Entry("C:\\B", "F" + std::to_string(i) + ".TXT"), "長い名前 " + std::to_string(i));
  EXPECT_GE(writes.Count(), 1);
  EXPECT_LE(writes.Count(), 2 + ms.count() / 250) << ms.count() << " ms";
  EXPECT_EQ(window->refreshes, 2);
  // And the entries are on the disk, not only in the cache.
  profile::ClearCache();
  EXPECT_EQ(Entry("C:\\B", "F0.TXT"), "長い名前 0");
  EXPECT_EQ(Entry("C:\\B", "F59.TXT"), "長い名前 59");
}

// A map that cannot be written is reported once per dialog run, not once per file;
// the files are still copied and deleted.
TEST_F(DialogTest, AMapThatCannotBeWrittenIsReportedOncePerRun) {
  for (const char* name : {"A.TXT", "B.TXT", "C.TXT"}) Put(std::string("C:\\A\\") + name, name);
  machine.MakeDir("C:\\B");
  // The settings file's place is taken by a directory: no write can replace it.
  std::filesystem::remove(machine.HostPath(opstest::kSettings));
  std::filesystem::create_directory(machine.HostPath(opstest::kSettings));
  boxes.AcceptAny();
  fileops::frmCopy copy;
  Run(copy, "A.TXT B.TXT C.TXT", "C:\\B\\");
  ASSERT_EQ(boxes.Count(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].text, "データの書き込みに失敗しました");
  EXPECT_EQ(Bytes("C:\\B\\C.TXT"), "C.TXT");
  boxes.Clear();
  boxes.AcceptAny(false);
  // Three questions, one report (after the first deleted file).
  boxes.Answer(winapi::IDYES).Answer(winapi::IDOK).Answer(winapi::IDYES).Answer(winapi::IDYES);
  fileops::frmDelete del;
  del.Fill("A.TXT B.TXT C.TXT", "C:\\B");
  del.show();
  QTest::mouseClick(del.cmdSyori[0], Qt::LeftButton);
  ASSERT_EQ(boxes.Count(), 4u);
  EXPECT_EQ(boxes.Boxes()[1].text, "データの書き込みに失敗しました");
  for (const char* name : {"A.TXT", "B.TXT", "C.TXT"}) EXPECT_FALSE(Exists(std::string("C:\\B\\") + name));
}

TEST_F(DialogTest, CopyOneNameUnderAnotherName) {
  Put("C:\\A\\A.TXT", "a");
  machine.MakeDir("C:\\B");
  SetLongName("C:\\A", "A.TXT", "見積書");
  fileops::frmCopy dialog;
  Run(dialog, "A.TXT", "C:\\B\\NEW.TXT");
  EXPECT_EQ(Bytes("C:\\B\\NEW.TXT"), "a");
  EXPECT_EQ(Entry("C:\\B", "NEW.TXT"), "見積書");
  EXPECT_FALSE(Exists("C:\\B\\A.TXT"));
}

TEST_F(DialogTest, CopyOneNameOntoADirectoryWithoutBackslashFails) {
  Put("C:\\A\\A.TXT", "a");
  machine.MakeDir("C:\\B");
  boxes.Answer(winapi::IDOK);
  fileops::frmCopy dialog;
  Run(dialog, "A.TXT", "C:\\B");
  ASSERT_EQ(boxes.Count(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].text, kBad);
  EXPECT_FALSE(Exists("C:\\B\\A.TXT"));
  EXPECT_FALSE(dialog.isVisible());
}

// The move dialog takes the same destination as a directory.
TEST_F(DialogTest, MoveDestinationIsAlwaysADirectory) {
  Put("C:\\A\\A.TXT", "a");
  SetLongName("C:\\A", "A.TXT", "見積書");
  machine.MakeDir("C:\\B");
  {
    // C:\B\NEW.TXT\ does not exist: the move fails and the source stays.
    boxes.Answer(winapi::IDOK);
    fileops::frmMove dialog;
    Run(dialog, "A.TXT", "C:\\B\\NEW.TXT");
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, kBad);
    EXPECT_EQ(Bytes("C:\\A\\A.TXT"), "a");
    EXPECT_EQ(Entry("C:\\A", "A.TXT"), "見積書");
    EXPECT_FALSE(Exists("C:\\B\\NEW.TXT"));
  }
  machine.MakeDir("C:\\B\\NEW.TXT");
  fileops::frmMove dialog;
  Run(dialog, "A.TXT", "C:\\B\\NEW.TXT");
  EXPECT_EQ(Text(dialog.txtTo), "C:\\B\\NEW.TXT\\");
  EXPECT_EQ(Bytes("C:\\B\\NEW.TXT\\A.TXT"), "a");
  EXPECT_EQ(Entry("C:\\B\\NEW.TXT", "A.TXT"), "見積書");
  EXPECT_FALSE(Exists("C:\\A\\A.TXT"));
  EXPECT_EQ(Entry("C:\\A", "A.TXT"), "*");
}

// The empty name between two adjacent spaces fails with the file-name message; the
// names around it are still copied.
TEST_F(DialogTest, EmptyNameBetweenTwoSpacesFailsAloneInTheLoop) {
  Put("C:\\A\\A.TXT", "a");
  Put("C:\\A\\B.TXT", "b");
  machine.MakeDir("C:\\B");
  boxes.Answer(winapi::IDOK);
  fileops::frmCopy dialog;
  Run(dialog, "A.TXT  B.TXT", "C:\\B\\");
  ASSERT_EQ(boxes.Count(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].text, kBad);
  EXPECT_EQ(Bytes("C:\\B\\A.TXT"), "a");
  EXPECT_EQ(Bytes("C:\\B\\B.TXT"), "b");
}

TEST_F(DialogTest, RefusedOverwriteSkipsOneNameOnly) {
  Put("C:\\A\\A.TXT", "new a");
  Put("C:\\A\\B.TXT", "new b");
  Put("C:\\B\\A.TXT", "old a");
  SetLongName("C:\\B", "A.TXT", "古い");
  SetLongName("C:\\A", "B.TXT", "Ｂ");
  boxes.Answer(winapi::IDNO);
  fileops::frmMove dialog;
  Run(dialog, "A.TXT B.TXT", "C:\\B\\");
  ASSERT_EQ(boxes.Count(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].text, "同名のファイルが存在します。上書き移動してもよろしいですか？");
  EXPECT_EQ(Bytes("C:\\B\\A.TXT"), "old a");
  EXPECT_EQ(Entry("C:\\B", "A.TXT"), "古い");
  EXPECT_EQ(Bytes("C:\\A\\A.TXT"), "new a");
  EXPECT_EQ(Bytes("C:\\B\\B.TXT"), "new b");
  EXPECT_EQ(Entry("C:\\B", "B.TXT"), "Ｂ");
  EXPECT_FALSE(Exists("C:\\A\\B.TXT"));
}

TEST_F(DialogTest, EmptyFieldsKeepTheDialogOpen) {
  Put("C:\\A\\A.TXT", "a");
  boxes.Answer(winapi::IDOK).Answer(winapi::IDOK);
  fileops::frmCopy dialog;
  Run(dialog, "A.TXT", "   ");
  EXPECT_TRUE(dialog.isVisible());
  dialog.txtFrom->setText("  ");
  dialog.txtTo->setText("C:\\B\\");
  QTest::mouseClick(dialog.cmdSyori[0], Qt::LeftButton);
  EXPECT_TRUE(dialog.isVisible());
  ASSERT_EQ(boxes.Count(), 2u);
  EXPECT_EQ(boxes.Boxes()[0].text, kBad);
  EXPECT_EQ(boxes.Boxes()[0].style, winapi::MB_OK | winapi::MB_ICONEXCLAMATION);
  EXPECT_EQ(Text(dialog.txtTo), "C:\\B\\");  // the fields stay as typed
  QTest::mouseClick(dialog.cmdSyori[1], Qt::LeftButton);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_FALSE(Exists("C:\\B\\A.TXT"));
}

// The menu commands open the dialog modal, filled from the active window.
TEST_F(DialogTest, CommandsFillTheDialogFromTheActiveWindow) {
  Put("C:\\A\\A.TXT", "a");
  Put("C:\\A\\B.TXT", "b");
  Put("C:\\A\\C.TXT", "c");
  machine.MakeDir("C:\\B");
  auto* w = AddWindow(app::Kind::File, "C:\\A", {"A.TXT", "B.TXT", "C.TXT"});
  w->selected = {0, 2};
  std::string from, to, dir;
  testui::WhenModal([&](QWidget* modal) {
    auto* dialog = qobject_cast<fileops::frmCopy*>(modal);
    ASSERT_NE(dialog, nullptr);
    from = Text(dialog->txtFrom);
    to = Text(dialog->txtTo);
    dir = dialog->lblDir->text().toStdString();
    QTest::keyClicks(dialog->txtTo, "C:\\B\\");
    QTest::mouseClick(dialog->cmdSyori[0], Qt::LeftButton);
  });
  Main().RunCommand(app::Command::Copy);
  EXPECT_EQ(from, "A.TXT C.TXT");
  EXPECT_EQ(to, "");
  EXPECT_EQ(dir, "C:\\A\\");
  EXPECT_TRUE(Exists("C:\\B\\A.TXT"));
  EXPECT_FALSE(Exists("C:\\B\\B.TXT"));
  EXPECT_TRUE(Exists("C:\\B\\C.TXT"));
  EXPECT_EQ(w->refreshes, 2);  // once per file

  // The move command, in a root directory: the directory keeps its one "\".
  auto* root = AddWindow(app::Kind::File, "C:\\", {"A.TXT"});
  Put("C:\\A.TXT", "r");
  root->selected = {0};
  testui::WhenModal([&](QWidget* modal) {
    auto* dialog = qobject_cast<fileops::frmMove*>(modal);
    ASSERT_NE(dialog, nullptr);
    dir = dialog->lblDir->text().toStdString();
    QTest::keyClicks(dialog->txtTo, "C:\\A");
    QTest::mouseClick(dialog->cmdSyori[0], Qt::LeftButton);
  });
  boxes.Answer(winapi::IDYES);  // C:\A\A.TXT exists
  Main().RunCommand(app::Command::Move);
  EXPECT_EQ(dir, "C:\\");
  EXPECT_EQ(Bytes("C:\\A\\A.TXT"), "r");
  EXPECT_FALSE(Exists("C:\\A.TXT"));
}

// Both dialogs open with the keyboard focus in the destination: what the user types
// right away goes there, and Enter confirms.
TEST_F(DialogTest, TheDialogsOpenWithTheFocusInTheDestination) {
  Put("C:\\A\\A.TXT", "a");
  machine.MakeDir("C:\\B");
  machine.MakeDir("C:\\C");
  auto* w = AddWindow(app::Kind::File, "C:\\A", {"A.TXT"});
  w->selected = {0};
  const std::pair<const char*, std::string> cases[] = {{"frmCopy", "C:\\B\\"}, {"frmMove", "C:\\C\\"}};
  for (const auto& [name, to] : cases) {
    SCOPED_TRACE(name);
    std::string focus, typed;
    testui::WhenModal([&, to = to](QWidget* modal) {
      auto* dialog = qobject_cast<fileops::CopyMoveForm*>(modal);
      // A loaded machine may show the dialog before it has the focus: wait for it, and
      // close the dialog on every path so that a failure never leaves the loop running.
      QWidget* f = testui::FocusInside(dialog);
      if (!f) {
        ADD_FAILURE() << "no dialog with the focus";
        modal->close();
        return;
      }
      focus = f->objectName().toStdString();
      QTest::keyClicks(f, QString::fromStdString(to));
      typed = Text(dialog->txtTo);
      QTest::keyClick(f, Qt::Key_Return);
      if (dialog->isVisible()) dialog->reject();
    });
    if (std::string(name) == "frmCopy") {
      Main().RunCommand(app::Command::Copy);
    } else {
      Main().RunCommand(app::Command::Move);
    }
    EXPECT_EQ(focus, "txtTo");
    EXPECT_EQ(typed, to);
  }
  EXPECT_EQ(Bytes("C:\\B\\A.TXT"), "a");  // copied
  EXPECT_EQ(Bytes("C:\\C\\A.TXT"), "a");  // then moved
  EXPECT_FALSE(Exists("C:\\A\\A.TXT"));
}

TEST_F(DialogTest, Pictures) {
  testui::TempDir out;
  fileops::frmCopy copy;
  copy.Fill("A.TXT B.TXT", "C:\\見積書\\");
  copy.txtTo->setText("C:\\請求\\");
  copy.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&copy));
  const QImage picture = copy.grab().toImage();
  EXPECT_FALSE(testui::SaveImage(picture, out.path(), "fileops_copy.png").empty());
  testui::SaveImage(picture.scaled(picture.size() * 3), out.path(), "fileops_copy_x3.png");
  fileops::frmMove move;
  move.Fill("REPORT.DOC", "C:\\WORK");
  move.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&move));
  EXPECT_FALSE(testui::SaveImage(move.grab().toImage(), out.path(), "fileops_move.png").empty());
}

// The dialogs copy and move files that show their host names under those names.
TEST_F(DialogTest, CopyAndMoveByDialogKeepTheHostNames) {
  machine.WriteFile("C:\\A\\Quarterly report 2026.pdf", "q");
  machine.WriteFile("C:\\A\\Documents list.txt", "d");
  machine.MakeDir("C:\\B");
  machine.MakeDir("C:\\C");
  std::string report, list;
  ASSERT_EQ(dosfs::HostToDos(machine.HostPath("C:\\A\\Quarterly report 2026.pdf"), report), 0);
  ASSERT_EQ(dosfs::HostToDos(machine.HostPath("C:\\A\\Documents list.txt"), list), 0);
  report = report.substr(5);
  list = list.substr(5);
  {
    fileops::frmCopy dialog;
    Run(dialog, report + " " + list, "C:\\B\\");
  }
  {
    fileops::frmMove dialog;
    Run(dialog, list, "C:\\C");
  }
  EXPECT_TRUE(std::filesystem::exists(machine.HostPath("C:\\B\\Quarterly report 2026.pdf")));
  EXPECT_TRUE(std::filesystem::exists(machine.HostPath("C:\\B\\Documents list.txt")));
  EXPECT_TRUE(std::filesystem::exists(machine.HostPath("C:\\C\\Documents list.txt")));
  EXPECT_FALSE(std::filesystem::exists(machine.HostPath("C:\\A\\Documents list.txt")));
  EXPECT_EQ(Entry("C:\\B", report), "Quarterly report 2026.pdf");
  EXPECT_EQ(Entry("C:\\C", list), "Documents list.txt");
  EXPECT_EQ(boxes.Count(), 0u);
}

}  // namespace
