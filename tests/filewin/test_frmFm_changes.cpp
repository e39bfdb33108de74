// The windows after a file operation, and after another program's change: each shows
// what a full read of its directory shows, and a window whose directory did not change
// is not read again.
#include <QPushButton>
#include <filesystem>
#include <fstream>
#include <functional>

#include "fileops/copymove.h"
#include "frame/reports.h"
#include "tests/filewin/FileWindowFixture.h"

namespace {

class ChangesTest : public fmtest::FileWindowTest {
 protected:
  void TearDown() override {
    dosfs::UseChangeNotifications(true);
    FileWindowTest::TearDown();
  }

  // Windows on C:\DST and C:\OTHER, with their reads counted, and the program listening
  // to the host's reports.
  void OpenListening() {
    dst = Open("C:\\DST", QRect(0, 0, 440, 380));
    other = Open("C:\\OTHER", QRect(450, 0, 440, 380));
    ASSERT_TRUE(dst && other);
    app::ListenToChangeReports(&Main());
    QApplication::processEvents();
    dstReads = CountReads(dst);
    otherReads = CountReads(other);
  }

  // How often a window is read again: every read ends by pressing its cmdEnhance.
  static std::shared_ptr<int> CountReads(filewin::frmFm* w) {
    auto reads = std::make_shared<int>(0);
    QObject::connect(w->cmdEnhance, &QPushButton::clicked, [reads] { ++*reads; });
    return reads;
  }

  filewin::frmFm* dst = nullptr;
  filewin::frmFm* other = nullptr;
  std::shared_ptr<int> dstReads, otherReads;
};

// On a file system that reports no changes: another program's new file in C:\OTHER
// shows only when that window is read again, which no operation on other directories
// does.
TEST_F(ChangesTest, EachWindowShowsWhatAFullReadShowsAndAnUnchangedOneIsNotReadAgain) {
  dosfs::UseChangeNotifications(false);
  machine.MakeDir("C:\\DST");
  for (const char* f : {"C:\\SRC\\A.TXT", "C:\\SRC\\B.TXT", "C:\\OTHER\\X.TXT"}) machine.WriteFile(f, f);
  names::SetLongName("C:\\SRC", "A.TXT", "見積書");
  names::SetLongName("C:\\SRC", "B.TXT", "請求書");
  filewin::frmFm* dst = Open("C:\\DST", QRect(0, 0, 440, 380));
  filewin::frmFm* other = Open("C:\\OTHER", QRect(450, 0, 440, 380));
  ASSERT_TRUE(dst && other);
  // Another program adds a file that the window on C:\OTHER has not read yet: it shows
  // up only when that window is read again.
  machine.WriteFile("C:\\OTHER\\Y.TXT", "y");
  const std::vector<std::string> otherBefore = Lines(other->lstFile);

  fileops::FileOperation copy;
  copy.sourceDirectory = "C:\\SRC";
  copy.names = {"A.TXT", "B.TXT"};
  copy.target = "C:\\DST";
  fileops::RunWithWindows(copy);
  EXPECT_EQ(boxes.Count(), 0u);
  EXPECT_EQ(Lines(other->lstFile), otherBefore);
  const std::vector<std::string> dstAfterCopy = Lines(dst->lstFile);
  ASSERT_EQ(dstAfterCopy.size(), 2u);
  ASSERT_TRUE(dst->Reread());
  EXPECT_EQ(Lines(dst->lstFile), dstAfterCopy);

  fileops::FileOperation move;
  move.kind = fileops::OperationKind::kMove;
  move.sourceDirectory = "C:\\DST\\";
  move.names = {"A.TXT"};
  move.target = "C:\\OTHER\\";
  fileops::RunWithWindows(move);
  EXPECT_EQ(boxes.Count(), 0u);
  const std::vector<std::string> dstAfterMove = Lines(dst->lstFile), otherAfterMove = Lines(other->lstFile);
  EXPECT_EQ(dstAfterMove.size(), 1u);
  EXPECT_EQ(otherAfterMove.size(), 3u);  // X.TXT, Y.TXT and the moved A.TXT
  ASSERT_TRUE(dst->Reread());
  ASSERT_TRUE(other->Reread());
  EXPECT_EQ(Lines(dst->lstFile), dstAfterMove);
  EXPECT_EQ(Lines(other->lstFile), otherAfterMove);
}

// Where the host reports changes: an operation reads again only the windows of the
// directories it changed, also when another program changes nothing meanwhile.
TEST_F(ChangesTest, AnOperationReadsOnlyTheWindowsOfTheDirectoriesItChanged) {
  machine.MakeDir("C:\\DST");
  for (const char* f : {"C:\\SRC\\A.TXT", "C:\\OTHER\\X.TXT"}) machine.WriteFile(f, f);
  ASSERT_NO_FATAL_FAILURE(OpenListening());

  fileops::FileOperation copy;
  copy.sourceDirectory = "C:\\SRC";
  copy.names = {"A.TXT"};
  copy.target = "C:\\DST";
  fileops::RunWithWindows(copy);
  for (int i = 0; i < 20; ++i) QApplication::processEvents();  // the reports of the copy come in
  EXPECT_EQ(boxes.Count(), 0u);
  EXPECT_GE(*dstReads, 1);
  EXPECT_EQ(*otherReads, 0);
  EXPECT_EQ(Lines(dst->lstFile).size(), 1u);
}

// Another program changes a directory a window shows: the window shows it by itself,
// as a full read would, and the window of another directory is not read again.
TEST_F(ChangesTest, AnotherProgramsChangeShowsInTheWindowOfItsDirectoryAlone) {
  machine.MakeDir("C:\\OTHER\\OLD");
  for (const char* f : {"C:\\DST\\D.TXT", "C:\\OTHER\\X.TXT", "C:\\OTHER\\Z.TXT"}) machine.WriteFile(f, f);
  ASSERT_NO_FATAL_FAILURE(OpenListening());
  const std::string host = machine.HostPath("C:\\OTHER");

  struct Case {
    const char* what;
    std::function<void()> change;
  };
  const Case cases[] = {
      {"a new file", [&] { machine.WriteFile("C:\\OTHER\\Y.TXT", "y"); }},
      {"a file grows", [&] { std::ofstream(host + "/X.TXT", std::ios::app) << "more and more"; }},
      {"a file goes", [&] { std::filesystem::remove(host + "/Z.TXT"); }},
      {"a file is renamed", [&] { std::filesystem::rename(host + "/Y.TXT", host + "/W.TXT"); }},
      {"a new directory", [&] { std::filesystem::create_directory(host + "/NEW"); }},
      {"a directory goes", [&] { std::filesystem::remove(host + "/OLD"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int before = *otherReads;
    c.change();
    // The report is already waiting; the message loop takes it in and reads the window.
    EXPECT_TRUE(QTest::qWaitFor([&] { return *otherReads > before; }, 10000));
    EXPECT_EQ(*otherReads, before + 1);
    const std::vector<std::string> files = Lines(other->lstFile), tree = Lines(other->lstDir);
    ASSERT_TRUE(other->Reread());
    EXPECT_EQ(Lines(other->lstFile), files);
    EXPECT_EQ(Lines(other->lstDir), tree);
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
  }
  EXPECT_EQ(*dstReads, 0);
  EXPECT_EQ(boxes.Count(), 0u);
}

}  // namespace

// The user has chosen files in a window when another program changes its directory: the
// read that follows keeps them chosen, and the current file, by name, also where lines
// come before them; a chosen file that has gone is left out.
TEST_F(ChangesTest, AnotherProgramsChangeKeepsTheFilesTheUserHasChosen) {
  machine.MakeDir("C:\\DST");
  for (const char* f : {"C:\\OTHER\\B.TXT", "C:\\OTHER\\C.TXT", "C:\\OTHER\\D.TXT", "C:\\OTHER\\E.TXT"})
    machine.WriteFile(f, f);
  ASSERT_NO_FATAL_FAILURE(OpenListening());
  ui::ODListBox* list = other->lstFile;
  auto rowOf = [&](const char* name) {
    for (int row = 0; row < list->ListCount(); ++row)
      if (other->FileNameOfRow(row) == name) return row;
    return -1;
  };
  auto chosen = [&] {
    std::vector<std::string> names;
    for (int row : list->SelectedRows()) names.push_back(other->FileNameOfRow(row));
    return names;
  };
  list->ClearSelection();
  list->SetListIndex(rowOf("E.TXT"));
  for (const char* name : {"C.TXT", "D.TXT", "E.TXT"}) list->SetSelected(rowOf(name), true);
  ASSERT_EQ(chosen(), (std::vector<std::string>{"C.TXT", "D.TXT", "E.TXT"}));

  int before = *otherReads;
  machine.WriteFile("C:\\OTHER\\A.TXT", "a");  // a line before all of them
  ASSERT_TRUE(QTest::qWaitFor([&] { return *otherReads > before; }, 10000));
  EXPECT_EQ(Lines(list).size(), 5u);
  EXPECT_EQ(chosen(), (std::vector<std::string>{"C.TXT", "D.TXT", "E.TXT"}));
  EXPECT_EQ(list->ListIndex(), rowOf("E.TXT"));

  before = *otherReads;
  std::filesystem::remove(machine.HostPath("C:\\OTHER") + "/D.TXT");
  ASSERT_TRUE(QTest::qWaitFor([&] { return *otherReads > before; }, 10000));
  EXPECT_EQ(chosen(), (std::vector<std::string>{"C.TXT", "E.TXT"}));
  EXPECT_EQ(list->ListIndex(), rowOf("E.TXT"));
}
