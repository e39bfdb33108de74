// The conversation routines, the group file name, the split of item lines, the group
// created from the new-directory dialog, and the window's record in the settings file.
#include "progman/channel.h"

#include "frame/layout.h"
#include "state/settings.h"
#include "platform/vberror.h"
#include "tests/progman/PmFixture.h"

namespace {

using pmtest::Exchange;
using pmtest::kPlain;
using pmtest::PmTest;

TEST(GroupFileName, LastEightCharactersOfTheTitle) {
  struct Case {
    const char* title;
    const char* file;
  } cases[] = {
      {"Tools", "Tools.GRP"},
      {"ABCDEFGHIJ", "CDEFGHIJ.GRP"},
      {"プロジェクト資料一覧表", "料一覧表.GRP"},  // eight bytes: four double-byte characters
      {"AB資料一覧X", "料一覧X.GRP"},         // never half a double-byte character
      {"ｱｲｳｴｵｶｷｸｹｺ", "ｳｴｵｶｷｸｹｺ.GRP"},       // half-width katakana take one byte each
      {"", ".GRP"},
  };
  for (const Case& c : cases) EXPECT_EQ(pm::GroupFileName(c.title), c.file) << c.title;
}

TEST(SplitItemLine, NameCommandDirectoryAndFilePart) {
  struct Case {
    const char* line;
    const char* name;
    const char* file;
    const char* dir;
  } cases[] = {
      {"\"Memo\",\"C:\\APPS\\MEMO.EXE\",,C:\\APPS\\MEMO.EXE,16,16,0,0,0", "Memo", "MEMO.EXE", "C:\\APPS"},
      {"\"メモ帳\",\"NOTEPAD.EXE\",,NOTEPAD.EXE,16,16,0,0,0", "メモ帳", "NOTEPAD.EXE", ""},
      {"\"見積書(第2版),改\",\"C:\\A.TXT\",,C:\\A.TXT,16,16,0,0,0", "見積書(第2版),改", "A.TXT", "C:"},
      {"\" x \",\" C:\\B\\C.EXE \"", "x", "C.EXE", "C:\\B"},
      {"malformed", "alforme", "", ""},
      {"", "", "", ""},
  };
  for (const Case& c : cases) {
    std::string name = "?", file = "?", dir = "?";
    pm::SplitItemLine(c.line, name, file, dir);
    EXPECT_EQ(name, c.name) << c.line;
    EXPECT_EQ(file, c.file) << c.line;
    EXPECT_EQ(dir, c.dir) << c.line;
  }
}

TEST(ItemLineText, FilePartInThirteenColumns) {
  EXPECT_EQ(pm::ItemLineText("CALC.EXE", "電卓"), "CALC.EXE      電卓");
  EXPECT_EQ(pm::ItemLineText("ABCDEFGHIJKLMN", "x"), "ABCDEFGHIJKLM x");
  // A double-byte character that would be cut in half leaves a blank instead.
  EXPECT_EQ(pm::ItemLineText("ABCDEFGHIJKLあ", "x"), "ABCDEFGHIJKL  x");
}

class ChannelTest : public PmTest {};

TEST_F(ChannelTest, OpeningAndClosingALink) {
  Main();
  ui::DdeLink link;
  ASSERT_EQ(pm::OpenProgmanLink(link, pm::kNoItem), 0);
  EXPECT_EQ(link.LinkTopic(), "ProgMan|Progman");
  EXPECT_EQ(link.LinkItem(), "");
  EXPECT_EQ(link.LinkMode(), ui::LINK_MANUAL);
  EXPECT_EQ(link.LinkTimeout(), 200);
  pm::CloseProgmanLink(link);
  EXPECT_EQ(link.LinkMode(), ui::LINK_NONE);
  EXPECT_EQ(link.LinkTimeout(), 50);
  ASSERT_EQ(pm::OpenProgmanLink(link, "PROGMAN"), 0);
  EXPECT_EQ(link.LinkItem(), "PROGMAN");
  pm::CloseProgmanLink(link);
  // Closing a link that is not open is no error.
  pm::CloseProgmanLink(link);
  EXPECT_EQ(seen, (std::vector<Exchange>{{"open", "ProgMan|Progman"}, {"close", ""}, {"open", "ProgMan|Progman"},
                                         {"close", ""}}));
}

TEST_F(ChannelTest, CreatingAGroupSendsTheCommandAndRereadsTheWindows) {
  pm::frmPm* w = OpenPm();
  ASSERT_TRUE(w);
  seen.clear();
  pm::CreateProgmanGroup("Tools", "Tools.GRP");
  EXPECT_EQ(seen.at(0), (Exchange{"open", "ProgMan|Progman"}));
  EXPECT_EQ(seen.at(1), (Exchange{"execute", "[CreateGroup(Tools,Tools.GRP)]"}));
  EXPECT_EQ(seen.at(2), (Exchange{"close", ""}));
  EXPECT_EQ(Main().Label1->LinkMode(), ui::LINK_NONE);
  EXPECT_FALSE(Main().Label1->isVisible());
  EXPECT_EQ(Lines(w->lstGroup), (std::vector<std::string>{"Tools"}));
  EXPECT_EQ(w->CurrentGroup(), "Tools");
}

TEST_F(ChannelTest, TheNewDirectoryDialogCreatesAGroupInTheProgramManagerWindow) {
  fileops::InstallEditCommands(Main());
  pm::frmPm* w = OpenPm();
  ASSERT_TRUE(w);
  auto create = [this](const char* title) {
    testui::WhenModal([title](QWidget* modal) {
      auto* d = qobject_cast<fileops::frmDirectory*>(modal);
      ASSERT_TRUE(d);
      EXPECT_EQ(d->lblDir->text().toStdString(), "プログラムマネージャ");
      d->txtFile->setText(QString::fromUtf8(title));
      d->cmdSyori[0]->click();
    });
    Main().UpdateMenuState();
    Main().RunCommand(app::Command::Directory);
  };
  seen.clear();
  create("プロジェクト資料一覧表");
  EXPECT_EQ(Executed(), (std::vector<std::string>{"[CreateGroup(プロジェクト資料一覧表,料一覧表.GRP)]"}));
  EXPECT_EQ(StoredTitles(), (std::vector<std::string>{"プロジェクト資料一覧表"}));
  EXPECT_EQ(Lines(w->lstGroup), (std::vector<std::string>{"プロジェクト資料一覧表"}));

  // An empty title is sent as it is; the shell refuses it and the platform's text is
  // shown. Nothing is created.
  seen.clear();
  boxes.Answer(winapi::IDOK);
  create("");
  EXPECT_EQ(Executed(), (std::vector<std::string>{"[CreateGroup(,.GRP)]"}));
  ASSERT_EQ(boxes.Count(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].text, vberror::Text(vberror::kDdeRefused));
  EXPECT_EQ(boxes.Boxes()[0].style, kPlain);
  EXPECT_EQ(StoredTitles(), (std::vector<std::string>{"プロジェクト資料一覧表"}));
}

TEST_F(ChannelTest, TheWindowIsRecordedAtExitAndReopenedAtStart) {
  pm::frmPm* w = OpenPm();
  ASSERT_TRUE(w);
  w->SetGeometry({600, 300, 7200, 3600});
  w->SetSplitter(1800);
  app::RecordLayout();
  std::string value;
  ASSERT_TRUE(app::ReadSetting("ChildPm", 255, value));
  EXPECT_EQ(value, "600,300,7200,3600,1800");
  ASSERT_TRUE(app::ReadSetting("Window", 255, value));
  EXPECT_EQ(value, "0,0,1,0");

  // The next start: the window flags say the Program Manager window was open.
  main.reset();
  app::Global().windowFlags[app::kFlagProgman] = 1;
  Main();
  app::ReopenLayout();
  auto* again = qobject_cast<pm::frmPm*>(app::FindChild(app::Kind::Pm));
  ASSERT_TRUE(again);
  const app::Geometry g = again->GetGeometry();
  EXPECT_EQ(g.left, 600);
  EXPECT_EQ(g.top, 300);
  EXPECT_EQ(g.width, 7200);
  EXPECT_EQ(g.height, 3600);
  // The splitter is recorded but not applied: the designed position.
  EXPECT_EQ(again->Splitter(), 2560);
  // Shown again, the open window is brought forward, not made twice.
  Main().mnuProgman_Click();
  EXPECT_EQ(app::ChildWindows().size(), 1u);
}

}  // namespace
