/*
 * Runs the delete and new-directory commands on a directory window and checks the disk, the
 * message boxes, the tree lines and the refresh counts. The usual path is to set treeRow, call
 * UpdateMenuState so the menu follows that row, and then run the command. Answers to message boxes
 * are queued beforehand, because the boxes come up while the command is still running. Later tests
 * cover the Program Manager window, where the same dialog passes a title to a callback, and window
 * kinds that open no dialog.
 */
#include "fileops/frmDirectory.h"

#include "platform/vberror.h"
#include "tests/fileops/EditFixture.h"

namespace {

using edittest::DiskWindow;
using edittest::EditTest;
using edittest::kBad;
using edittest::kPlain;
using edittest::kQuestion;

class DirectoryTest : public EditTest {
 protected:
  // The tree starts with one empty directory, which can be removed, and one holding a file, which
  // cannot. F.TXT also gets a long name, so that the map has an entry a refused removal could
  // damage.
  void SetUp() override {
    EditTest::SetUp();
    machine.MakeDir("C:\\WORK\\EMPTY");
    Put("C:\\WORK\\FULL\\F.TXT", "f");
    names::SetLongName("C:\\WORK\\FULL", "F.TXT", "中身");
    window = AddWindow(app::Kind::Dir, "C:\\WORK");
  }
  void TearDown() override {
    // The creator is global and captures a local variable of the test that set it, so it must not
    // outlast that test.
    fileops::SetGroupCreator(nullptr);
    EditTest::TearDown();
  }
  // Makes a tree line current and runs the delete command through the menu.
  void RemoveFromTree(const std::string& dir) {
    window->treeRow = window->TreeRowOf(dir);
    // Row 0 is the drive root, which the delete command does not act on, so a usable row is above
    // 0. A failed assertion leaves only this helper; the test itself goes on.
    ASSERT_GT(window->treeRow, 0) << dir;
    main->UpdateMenuState();
    main->RunCommand(app::Command::Delete);
  }
  // Opens the new-directory dialog through the menu and types a name into it.
  bool Create(const std::string& under, const char* name, const std::function<void(fileops::frmDirectory&)>& check = {}) {
    // The result tells whether the dialog opened, not whether a directory was made: refused names
    // return true as well. The check runs before anything is typed, so it sees the dialog as it
    // was first filled.
    window->treeRow = window->TreeRowOf(under);
    main->UpdateMenuState();
    return RunDialog<fileops::frmDirectory>([this] { main->RunCommand(app::Command::Directory); }, [&](fileops::frmDirectory& d) {
      if (check) check(d);
      Type(d.txtFile, QString::fromUtf8(name));
      Click(d.cmdSyori[0]);
    });
  }
  DiskWindow* window = nullptr;
};

// ---- removing the current tree directory ----

TEST_F(DirectoryTest, EmptyDirectoryIsRemovedAfterTheQuestion) {
  boxes.Answer(winapi::IDYES);
  RemoveFromTree("C:\\WORK\\EMPTY");
  ASSERT_EQ(boxes.Count(), 1u);
  // Yes is the default answer: no second-button flag.
  ExpectBox(boxes.Boxes()[0], "C:\\WORK\\EMPTY を削除してもよろしいですか？", kQuestion);
  EXPECT_FALSE(dosfs::DirectoryExists("C:\\WORK\\EMPTY"));
  // The command refreshes the window once, and that is why the removed line is missing from the
  // tree below.
  EXPECT_EQ(window->refreshes, 1);
  EXPECT_EQ(window->Tree(), (std::vector<std::string>{"C:\\", "C:\\WORK", "C:\\WORK\\FULL"}));
}

TEST_F(DirectoryTest, AnsweredNoNothingHappens) {
  boxes.Answer(winapi::IDNO);
  RemoveFromTree("C:\\WORK\\EMPTY");
  EXPECT_TRUE(dosfs::DirectoryExists("C:\\WORK\\EMPTY"));
  EXPECT_EQ(window->refreshes, 0);
}

TEST_F(DirectoryTest, DirectoryHoldingFilesIsRefusedWithTheTreeUnchanged) {
  const std::vector<std::string> tree = window->Tree();
  // The long-name map is compared byte for byte, so even a rewritten or reordered entry would show
  // up.
  const std::string map = MapBytes();
  // Two boxes follow each other: Yes goes to the question, OK to the refusal.
  boxes.Answer(winapi::IDYES).Answer(winapi::IDOK);
  RemoveFromTree("C:\\WORK\\FULL");
  ASSERT_EQ(boxes.Count(), 2u);
  ExpectBox(boxes.Boxes()[0], "C:\\WORK\\FULL を削除してもよろしいですか？", kQuestion);
  // The platform's own text: a directory that still holds files is no bad name.
  ExpectBox(boxes.Boxes()[1], vberror::Text(vberror::kPathFileAccess), kPlain);
  EXPECT_NE(boxes.Boxes()[1].text, kBad);
  EXPECT_EQ(Bytes("C:\\WORK\\FULL\\F.TXT"), "f");
  EXPECT_EQ(MapBytes(), map);
  // The tree is read again so that the comparison is not made with old lines. This call does not
  // raise the refresh counter, so the zero below still means that the command itself refreshed
  // nothing.
  window->RefreshDirList();
  EXPECT_EQ(window->Tree(), tree);
  EXPECT_EQ(window->refreshes, 0);
}

TEST_F(DirectoryTest, DirectoryGoneMeanwhileIsABadName) {
  boxes.Answer(winapi::IDYES).Answer(winapi::IDOK);
  window->treeRow = window->TreeRowOf("C:\\WORK\\EMPTY");
  // The directory has to vanish between choosing its row and running the command, which is why
  // RemoveFromTree is not used here.
  ASSERT_EQ(dosfs::RemoveDirectory("C:\\WORK\\EMPTY"), 0);  // the tree still shows it
  main->UpdateMenuState();
  main->RunCommand(app::Command::Delete);
  ASSERT_EQ(boxes.Count(), 2u);
  ExpectBox(boxes.Boxes()[1], kBad, kPlain);
  EXPECT_EQ(window->refreshes, 0);
}

TEST_F(DirectoryTest, TopTreeRowCannotBeRemoved) {
  window->treeRow = 0;  // the drive root
  // The state update is what disables Delete for row 0. No answer is queued, as no box is
  // expected.
  main->UpdateMenuState();
  main->RunCommand(app::Command::Delete);  // disabled: nothing is asked
  EXPECT_EQ(boxes.Count(), 0u);
}

// ---- creating a directory ----

TEST_F(DirectoryTest, NewDirectoryIsMadeUnderTheCurrentTreeDirectory) {
  EXPECT_TRUE(Create("C:\\WORK\\EMPTY", "NEWDIR", [this](fileops::frmDirectory& d) {
    Grab(&d, "frmDirectory.png");
    EXPECT_EQ(d.windowTitle().toStdString(), "ディレクトリの作成");
    EXPECT_EQ(d.txtFile->text().toStdString(), "");
    EXPECT_EQ(d.lblDir->text().toStdString(), "C:\\WORK\\EMPTY");
    EXPECT_EQ(d.Label1[0]->text().toStdString(), "ディレクトリ名");
    EXPECT_EQ(d.Label1[1]->text().toStdString(), "現在のディレクトリ：");
  }));
  EXPECT_TRUE(dosfs::DirectoryExists("C:\\WORK\\EMPTY\\NEWDIR"));
  // Read before the second Create, which would raise the count again.
  EXPECT_EQ(window->refreshes, 1);
  EXPECT_EQ(boxes.Count(), 0u);
  // A Japanese name of eight bytes is a name the disk takes.
  EXPECT_TRUE(Create("C:\\WORK", "資料一覧"));
  EXPECT_TRUE(dosfs::DirectoryExists("C:\\WORK\\資料一覧"));
}

TEST_F(DirectoryTest, EmptyNameKeepsTheDialogOpen) {
  window->treeRow = window->TreeRowOf("C:\\WORK");
  main->UpdateMenuState();
  EXPECT_TRUE(RunDialog<fileops::frmDirectory>([this] { main->RunCommand(app::Command::Directory); }, [this](fileops::frmDirectory& d) {
    boxes.Answer(winapi::IDOK);
    // Blanks alone count as an empty name.
    Type(d.txtFile, "   ");
    Click(d.cmdSyori[0]);
    EXPECT_TRUE(d.isVisible());
    // The refusal left the dialog open, so the test ends it with the other button, and no
    // directory is made.
    Click(d.cmdSyori[1]);
  }));
  ASSERT_EQ(boxes.Count(), 1u);
  ExpectBox(boxes.Boxes()[0], "ディレクトリ名に誤りがあります。", kPlain);
  EXPECT_EQ(window->refreshes, 0);
}

TEST_F(DirectoryTest, RefusalsAreReported) {
  const struct {
    const char* name;
    std::string message;
  } cases[] = {
      {"FULL", kBad},                                          // exists: error 75
      {"ABCDEFGHIJ", vberror::Text(vberror::kBadFileName)},     // no 8.3 name
      {"NONE\\SUB", kBad},                                      // parent missing: error 76
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Boxes of the previous case are dropped, so that the count of one and index 0 belong to this
    // case.
    boxes.Clear();
    boxes.Answer(winapi::IDOK);
    EXPECT_TRUE(Create("C:\\WORK", c.name));
    ASSERT_EQ(boxes.Count(), 1u);
    ExpectBox(boxes.Boxes()[0], c.message, kPlain);
  }
  EXPECT_EQ(Bytes("C:\\WORK\\FULL\\F.TXT"), "f");
  // None of the three refusals added a line or removed one.
  EXPECT_EQ(window->Tree(), (std::vector<std::string>{"C:\\", "C:\\WORK", "C:\\WORK\\EMPTY", "C:\\WORK\\FULL"}));
}

TEST_F(DirectoryTest, ProgramManagerWindowHandsTheTitleToTheGroupCreator) {
  std::vector<std::string> titles;
  // The callback only records titles, so the test sees exactly what the dialog hands over and in
  // which order.
  fileops::SetGroupCreator([&](const std::string& title) { titles.push_back(title); });
  auto* pm = AddWindow(app::Kind::Pm, "C:\\WORK");
  main->UpdateMenuState();
  EXPECT_TRUE(RunDialog<fileops::frmDirectory>([this] { main->RunCommand(app::Command::Directory); }, [](fileops::frmDirectory& d) {
    EXPECT_EQ(d.lblDir->text().toStdString(), "プログラムマネージャ");
    // The blanks at both ends are trimmed off. The title has eleven characters, or 22 bytes in
    // CP932, so the 8.3 limit for directory names does not apply here.
    Type(d.txtFile, QString::fromUtf8(" プロジェクト資料一覧表 "));
    Click(d.cmdSyori[0]);
  }));
  EXPECT_EQ(titles, (std::vector<std::string>{"プロジェクト資料一覧表"}));
  // The title is not checked: an empty one is handed on too.
  EXPECT_TRUE(RunDialog<fileops::frmDirectory>([this] { main->RunCommand(app::Command::Directory); },
                                               [](fileops::frmDirectory& d) { Click(d.cmdSyori[0]); }));
  EXPECT_EQ(titles, (std::vector<std::string>{"プロジェクト資料一覧表", ""}));
  EXPECT_EQ(pm->refreshes, 2);
  // Each of the two dialogs refreshes the directory window as well as the Program Manager window.
  EXPECT_EQ(window->refreshes, 2);
  EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(DirectoryTest, OtherKindsOpenNoDialog) {
  AddWindow(app::Kind::File, "C:\\WORK");
  // The handler is called directly, so the refusal comes from the handler and not from a disabled
  // menu item. The click would only close a dialog that opened against expectation.
  EXPECT_FALSE(RunDialog<fileops::frmDirectory>([] { fileops::mnuDirectory(); },
                                                [](fileops::frmDirectory& d) { Click(d.cmdSyori[1]); }));
  AddWindow(app::Kind::Temp, "C:\\WORK");
  EXPECT_FALSE(RunDialog<fileops::frmDirectory>([] { fileops::mnuDirectory(); },
                                                [](fileops::frmDirectory& d) { Click(d.cmdSyori[1]); }));
}

}  // namespace
