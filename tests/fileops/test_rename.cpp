#include "fileops/rename.h"

#include <filesystem>

#include "fileops/frmChange.h"
#include "platform/dosfs.h"
#include "platform/vberror.h"
#include "tests/fileops/EditFixture.h"

namespace {

using edittest::DiskWindow;
using edittest::EditTest;
using edittest::kBad;
using edittest::kPlain;

// ---- the short-name form ----

TEST(ShortNameForm, LengthsCountCp932Bytes) {
  const struct {
    const char* text;
    bool shortForm;
  } cases[] = {
      {"REPORT.TXT", true},     {"NEW.DOC", true},        {"ABCDEFGH", true},    {"ABCDEFGH.ABC", true},
      {"ABCDEFGHI", false},     {"ABC.TEXT", false},      {"A.B.C", false},      {"見積書 1995", false},
      {"見積書", true},         {"見積書資.TXT", true},   {"見積書資料", false},  // 10 bytes
      {"ｱｲｳｴｵｶｷｸ", true},       {"ｱｲｳｴｵｶｷｸｹ", false},     // half-width kana: one byte each
      {"A.見積", false},        {"A.見", true},           {"", true},            {".TXT", true},
  };
  for (const auto& c : cases) EXPECT_EQ(fileops::IsShortNameForm(c.text), c.shortForm) << c.text;
}

TEST(ShortNameForm, DotPiecesAndDots) {
  EXPECT_EQ(fileops::CountDots("A.B.C"), 2);
  EXPECT_EQ(fileops::CountDots("見積書"), 0);
  EXPECT_EQ(fileops::DotPiece("A.B.C", 1), "A");
  EXPECT_EQ(fileops::DotPiece("A.B.C", 3), "C");
  EXPECT_EQ(fileops::DotPiece("A.B.C", 4), "");
  EXPECT_EQ(fileops::DotPiece("REPORT", 1), "REPORT");
  EXPECT_EQ(fileops::DotPiece("REPORT", 2), "");
  EXPECT_EQ(fileops::DotPiece("表.TXT", 1), "表");
}

// ---- the dialog on real files ----

class RenameTest : public EditTest {
 protected:
  void SetUp() override {
    EditTest::SetUp();
    Put("C:\\WORK\\REPORT.TXT", "report");
    Put("C:\\WORK\\A.TXT", "a");
    Put("C:\\WORK\\OTHER.DOC", "other");
    machine.MakeDir("C:\\WORK\\SUB");
    names::SetLongName("C:\\WORK", "A.TXT", "見積書");
    window = AddWindow(app::Kind::File, "C:\\WORK");
  }
  // Opens the rename dialog on a file through the menu command, types `text` into
  // txtTo unless it is null, and confirms.
  void Rename(const std::string& file, const char* text, const std::function<void(fileops::frmChange&)>& check = {}) {
    const auto files = window->Files();
    window->current = int(std::find(files.begin(), files.end(), file) - files.begin());
    main->UpdateMenuState();
    EXPECT_TRUE(RunDialog<fileops::frmChange>([this] { main->RunCommand(app::Command::Change); }, [&](fileops::frmChange& d) {
      if (check) check(d);
      if (text) Type(d.txtTo, QString::fromUtf8(text));
      Click(d.cmdSyori[0]);
    }));
  }
  DiskWindow* window = nullptr;
};

TEST_F(RenameTest, PrefillShowsRealNameLongNameAndDirectory) {
  Rename("A.TXT", nullptr, [this](fileops::frmChange& d) {
    Grab(&d, "frmChange.png");
    EXPECT_EQ(d.windowTitle().toStdString(), "ファイル名の変更");
    EXPECT_EQ(d.txtFrom->text().toStdString(), "A.TXT");
    EXPECT_EQ(d.txtTo->text().toStdString(), "見積書");
    EXPECT_EQ(d.lblDir->text().toStdString(), "C:\\WORK");  // as the window has it, no "\" added
    EXPECT_EQ(d.Label1[0]->text().toStdString(), "元の名前");
    EXPECT_EQ(d.Label1[1]->text().toStdString(), "新しい名前");
    EXPECT_EQ(d.Label1[2]->text().toStdString(), "現在のディレクトリ：");
    EXPECT_EQ(d.cmdSyori[0]->text().toStdString(), "ＯＫ");
    EXPECT_EQ(d.cmdSyori[1]->text().toStdString(), "ｷｬﾝｾﾙ");
  });
  // Confirmed without editing: 見積書 has the short-name form, so the real file takes it
  // and the old name's entry goes.
  EXPECT_FALSE(Exists("C:\\WORK\\A.TXT"));
  EXPECT_EQ(Bytes("C:\\WORK\\見積書"), "a");
  EXPECT_EQ(Entry("C:\\WORK", "A.TXT"), "*");
  EXPECT_EQ(Entry("C:\\WORK", "見積書"), "*");
  EXPECT_EQ(window->refreshes, 1);
  EXPECT_EQ(boxes.Count(), 0u);
}

// The dialog opens with the focus in the new name, all of it selected: typing replaces
// the name, Enter confirms.
TEST_F(RenameTest, TheDialogOpensWithTheNewNameSelectedUnderTheFocus) {
  const auto files = window->Files();
  window->current = int(std::find(files.begin(), files.end(), "A.TXT") - files.begin());
  main->UpdateMenuState();
  std::string focus, selected;
  EXPECT_TRUE(RunDialog<fileops::frmChange>([this] { main->RunCommand(app::Command::Change); }, [&](fileops::frmChange& d) {
    // A loaded machine may show the dialog before it has the focus: wait for it. The
    // dialog is closed by RunDialog when it stays open.
    QWidget* f = testui::FocusInside(&d);
    if (!f) {
      ADD_FAILURE() << "no focus in the dialog";
      return;
    }
    focus = f->objectName().toStdString();
    selected = d.txtTo->selectedText().toStdString();
    QTest::keyClicks(f, "Mitsumori 1996");
    QTest::keyClick(f, Qt::Key_Return);
  }));
  EXPECT_EQ(focus, "txtTo");
  EXPECT_EQ(selected, "見積書");
  EXPECT_EQ(Entry("C:\\WORK", "A.TXT"), "Mitsumori 1996");  // a long name: the real file stays
  EXPECT_TRUE(Exists("C:\\WORK\\A.TXT"));
}

TEST_F(RenameTest, FileWithoutLongNameShowsItsRealNameTwice) {
  boxes.AcceptAny();
  Rename("REPORT.TXT", nullptr, [](fileops::frmChange& d) {
    EXPECT_EQ(d.txtFrom->text().toStdString(), "REPORT.TXT");
    EXPECT_EQ(d.txtTo->text().toStdString(), "REPORT.TXT");
  });
  // The unchanged name is a rename onto itself: refused, reported, nothing changes.
  ASSERT_EQ(boxes.Count(), 1u);
  ExpectBox(boxes.Boxes()[0], vberror::Text(vberror::kFileExists), kPlain);
  EXPECT_EQ(Bytes("C:\\WORK\\REPORT.TXT"), "report");
  EXPECT_EQ(Entry("C:\\WORK", "REPORT.TXT"), "*");
}

TEST_F(RenameTest, TextDecidesBetweenRealRenameAndLongName) {
  const struct {
    const char* text;
    bool realRename;
  } cases[] = {
      {"見積書 1995", false}, {"NEW.DOC", true}, {"A.B.C", false}, {"ABCDEFGHI", false}, {"ABC.TEXT", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Put("C:\\WORK\\REPORT.TXT", "report");
    names::SetLongName("C:\\WORK", "REPORT.TXT", "報告");
    window->RefreshFileList();
    boxes.Clear();
    Rename("REPORT.TXT", c.text);
    EXPECT_EQ(boxes.Count(), 0u);
    if (c.realRename) {
      EXPECT_FALSE(Exists("C:\\WORK\\REPORT.TXT"));
      EXPECT_EQ(Bytes(std::string("C:\\WORK\\") + c.text), "report");
      EXPECT_EQ(Entry("C:\\WORK", "REPORT.TXT"), "*");  // the old name's entry went with it
      EXPECT_EQ(Entry("C:\\WORK", c.text), "*");
      // A later file of the old name is not labelled with the renamed file's long name.
      Put("C:\\WORK\\REPORT.TXT", "later");
      std::string shown;
      names::LookupLongName("C:\\WORK", "REPORT.TXT", shown);
      EXPECT_EQ(shown, "REPORT.TXT");
      EXPECT_EQ(dosfs::DeleteFile("C:\\WORK\\REPORT.TXT"), 0);
      EXPECT_EQ(dosfs::DeleteFile(std::string("C:\\WORK\\") + c.text), 0);
    } else {
      EXPECT_EQ(Bytes("C:\\WORK\\REPORT.TXT"), "report");
      EXPECT_EQ(Entry("C:\\WORK", "REPORT.TXT"), c.text);
    }
    // The window showing the directory was re-read and shows what is on the disk.
    const auto files = window->Files();
    EXPECT_EQ(std::find(files.begin(), files.end(), "REPORT.TXT") != files.end(), !c.realRename);
  }
}

// A file without an entry is renamed without a write of the map.
TEST_F(RenameTest, RealRenameOfAFileWithoutEntryLeavesTheMapAlone) {
  const std::string before = MapBytes();
  Rename("REPORT.TXT", "NEW.TXT");
  EXPECT_EQ(Bytes("C:\\WORK\\NEW.TXT"), "report");
  EXPECT_EQ(MapBytes(), before);
  EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(RenameTest, OnlyWindowsOnTheSameDirectoryAreReRead) {
  auto* other = AddWindow(app::Kind::File, "C:\\FOLVANE");
  auto* same = AddWindow(app::Kind::File, "C:\\WORK");
  window = same;
  Rename("REPORT.TXT", "長い名前の報告書");
  EXPECT_EQ(same->refreshes, 1);
  EXPECT_EQ(other->refreshes, 0);
  EXPECT_EQ(Entry("C:\\WORK", "REPORT.TXT"), "長い名前の報告書");
}

TEST_F(RenameTest, RefusalsAreReportedAndChangeNothing) {
  const struct {
    const char* text;
    std::string message;
  } cases[] = {
      {"OTHER.DOC", vberror::Text(vberror::kFileExists)},  // the target exists
      {"A*B.TXT", vberror::Text(vberror::kBadFileName)},   // not a name the disk takes
      {"SUB\\X.TXT", vberror::Text(vberror::kBadFileName)},  // the file stays in its directory
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string before = MapBytes();
    boxes.Clear();
    boxes.AcceptAny();
    Rename("REPORT.TXT", c.text);
    ASSERT_EQ(boxes.Count(), 1u);
    ExpectBox(boxes.Boxes()[0], c.message, kPlain);
    EXPECT_EQ(Bytes("C:\\WORK\\REPORT.TXT"), "report");
    EXPECT_EQ(Bytes("C:\\WORK\\OTHER.DOC"), "other");
    EXPECT_FALSE(Exists("C:\\WORK\\SUB\\X.TXT"));
    EXPECT_EQ(MapBytes(), before);
  }
}

TEST_F(RenameTest, LongNameOfAFileGoneMeanwhileIsRefused) {
  boxes.AcceptAny();
  Rename("REPORT.TXT", nullptr, [this](fileops::frmChange& d) {
    EXPECT_EQ(dosfs::DeleteFile("C:\\WORK\\REPORT.TXT"), 0);
    Type(d.txtTo, QString::fromUtf8("見積書 1995"));
  });
  ASSERT_EQ(boxes.Count(), 1u);
  ExpectBox(boxes.Boxes()[0], kBad, kPlain);
  EXPECT_EQ(Entry("C:\\WORK", "REPORT.TXT"), "*");
}

TEST_F(RenameTest, EmptyNameKeepsTheDialogOpen) {
  EXPECT_TRUE(RunDialog<fileops::frmChange>([this] {
    window->current = 0;
    main->UpdateMenuState();
    main->RunCommand(app::Command::Change);
  }, [this](fileops::frmChange& d) {
    boxes.Answer(winapi::IDOK).Answer(winapi::IDOK);
    Type(d.txtTo, "   ");
    Click(d.cmdSyori[0]);
    EXPECT_TRUE(d.isVisible());
    Type(d.txtTo, "NEW.TXT");
    Type(d.txtFrom, "");
    Click(d.cmdSyori[0]);
    EXPECT_TRUE(d.isVisible());
    Click(d.cmdSyori[1]);  // ｷｬﾝｾﾙ only closes
  }));
  ASSERT_EQ(boxes.Count(), 2u);
  for (const auto& b : boxes.Boxes()) ExpectBox(b, kBad, kPlain);
  EXPECT_FALSE(Exists("C:\\WORK\\NEW.TXT"));
  EXPECT_EQ(window->refreshes, 0);
}

// A file that shows its host name: the dialog proposes that name, and a long name typed
// for it is stored while the host file keeps its name.
TEST_F(RenameTest, TheDialogProposesTheShownHostName) {
  const std::string host = machine.WriteFile("C:\\WORK\\Quarterly report 2026.pdf", "q");
  std::string dos;
  ASSERT_EQ(dosfs::HostToDos(host, dos), 0);
  const std::string name = dos.substr(dos.rfind('\\') + 1);
  ASSERT_EQ(window->RefreshFileList(), 0);
  Rename(name, "四半期報告", [&](fileops::frmChange& d) {
    EXPECT_EQ(d.txtFrom->text().toStdString(), name);
    EXPECT_EQ(d.txtTo->text().toStdString(), "Quarterly report 2026.pdf");
    d.txtTo->clear();
  });
  EXPECT_EQ(Entry("C:\\WORK", name), "四半期報告");
  EXPECT_TRUE(std::filesystem::exists(host));
  EXPECT_EQ(boxes.Count(), 0u);
}

}  // namespace
