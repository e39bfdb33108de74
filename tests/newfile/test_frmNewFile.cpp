// The new-file dialog and the template-name dialog, driven through their controls over a
// main window, with the date fixed at 24 December 1995 and a recording opener.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QImage>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "frame/frmMDI.h"
#include "state/state.h"
#include "newfile/frmAppl.h"
#include "newfile/frmNewFile.h"
#include "names/longname.h"
#include "names/realname.h"
#include "platform/cp932.h"
#include "platform/profile.h"
#include "platform/vberror.h"
#include "platform/winapi.h"
#include "tests/support/ScriptedMsgBox.h"
#include "tests/support/TestMachine.h"
#include "tests/ui/QtApp.h"
#include "ui/msgbox.h"

namespace {

namespace fs = std::filesystem;
using testsupport::TestMachine;

constexpr const char* kSettings = "C:\\FOLVANE\\FOLVANE.INI";
constexpr const char* kForm = "C:\\FOLVANE\\FORM\\";
constexpr const char* kTemp = "C:\\FOLVANE\\TEMP\\";

std::string Text(const QLineEdit* box) { return box->text().toStdString(); }
std::string Text(const QLabel* label) { return label->text().toStdString(); }

void Type(QLineEdit* box, const std::string& utf8) { testui::TypeText(box, QString::fromStdString(utf8)); }

std::vector<std::string> Kinds(const names::frmNewFile& dialog) {
  std::vector<std::string> kinds;
  for (int i = 0; i < dialog.lstType->count(); ++i) kinds.push_back(dialog.lstType->item(i)->text().toStdString());
  return kinds;
}

class NewFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testui::EnsureApp();
    winapi::SetPumpHandler(ui::ProcessPendingEvents);
    app::Global() = app::State{};
    app::Global().programDir = "C:\\FOLVANE\\";
    names::SetSettingsFile(kSettings);
    names::SetDateSource([] { return names::Date{1995, 12, 24}; });
    // The opener appends one line per start: its working directory and its argument.
    record = machine.Root() + "/record.txt";
    const std::string opener = machine.Root() + "/opener.sh";
    TestMachine::WriteHostFile(opener, "#!/bin/sh\nprintf '%s|%s\\n' \"$(pwd)\" \"$1\" >> '" + record + "'\n");
    ::chmod(opener.c_str(), 0755);
    ::setenv("FOLVANE_OPENER", opener.c_str(), 1);
    main = std::make_unique<app::frmMDI>();
    main->setGeometry(40, 30, 800, 600);
  }
  void TearDown() override {
    main.reset();
    ::unsetenv("FOLVANE_OPENER");
    names::SetDateSource(nullptr);
    winapi::SetPumpHandler(nullptr);
  }

  // Replaces the templates of the machine and their names: files (name, bytes) and the
  // settings file's "Extensions" lines.
  void Templates(const std::vector<std::pair<std::string, std::string>>& files, const std::string& named = "") {
    fs::remove_all(machine.HostPath(kForm));
    machine.MakeDir(kForm);
    for (const auto& [name, bytes] : files) machine.WriteFile(kForm + name, bytes);
    TestMachine::WriteHostFile(machine.HostPath(kSettings), named.empty() ? "" : "[Extensions]\r\n" + Sjis(named));
  }
  static std::string Sjis(const std::string& utf8) {
    std::string out;
    EXPECT_TRUE(cp932::FromUtf8(utf8, out));
    return out;
  }
  std::string Bytes(const std::string& dos) const { return TestMachine::ReadHostFile(machine.HostPath(dos)); }
  bool Exists(const std::string& dos) const { return fs::exists(machine.HostPath(dos)); }
  // A stored entry of the settings file, "*" when there is none.
  static std::string Entry(const std::string& section, const std::string& key) {
    std::string value;
    profile::GetPrivateProfileString(section.c_str(), key.c_str(), "*", value, 512, kSettings);
    return value;
  }
  // The opener's record once it holds a line (the start is detached).
  std::string Record() const {
    std::string text;
    for (int i = 0; i < 500 && text.find('\n') == std::string::npos; ++i) {
      text = TestMachine::ReadHostFile(record);
      if (text.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return text;
  }

  // Types a real name (when given) and a long name and presses "ＯＫ".
  static void Ok(names::frmNewFile& dialog, const std::string& longName, const char* realName = nullptr) {
    dialog.show();
    if (realName) Type(dialog.txtFileName, realName);
    Type(dialog.txtLongName, longName);
    QTest::mouseClick(dialog.cmdSyori[0], Qt::LeftButton);
  }

  TestMachine machine;
  testsupport::ScriptedMsgBox boxes;  // an unexpected box fails the test
  std::unique_ptr<app::frmMDI> main;
  std::string record;
};

// A new machine's templates are named already: the dialog asks nothing, lists them in
// the order of their file names and proposes a name for the first.
TEST_F(NewFileTest, NewMachineAsksNothing) {
  names::frmNewFile dialog(main.get());
  EXPECT_EQ(dialog.windowTitle().toStdString(), "ファイルの作成");
  EXPECT_EQ(Text(dialog.Label1[0]), "名前");
  EXPECT_EQ(Text(dialog.Label1[1]), "実ファイル名");
  EXPECT_EQ(Text(dialog.Label1[2]), "ファイルの種類");
  EXPECT_EQ(dialog.cmdSyori[0]->text().toStdString(), "ＯＫ");
  EXPECT_EQ(dialog.cmdSyori[1]->text().toStdString(), "ｷｬﾝｾﾙ");
  EXPECT_EQ(Kinds(dialog), (std::vector<std::string>{"ビットマップ画像", "設定ファイル", "テキスト文書"}));
  EXPECT_EQ(dialog.lstType->currentRow(), 0);
  EXPECT_EQ(Text(dialog.txtFileName), "95122400.BMP");
  EXPECT_TRUE(Text(dialog.txtLongName).empty());
  EXPECT_EQ(boxes.Count(), 0u);

  // Each template is a real file of its kind.
  QImage bitmap;
  ASSERT_TRUE(bitmap.load(QString::fromStdString(machine.HostPath("C:\\FOLVANE\\FORM\\BITMAP.BMP")), "BMP"));
  EXPECT_EQ(bitmap.size(), QSize(32, 32));
  std::string value;
  profile::GetPrivateProfileString("設定", "項目", "*", value, 64, "C:\\FOLVANE\\FORM\\SETTING.INI");
  EXPECT_EQ(value, "");
  std::string text;
  EXPECT_TRUE(cp932::ToUtf8(Bytes("C:\\FOLVANE\\FORM\\TEXT.TXT"), text));
  EXPECT_EQ(text.rfind("件名：", 0), 0u) << text;

  dialog.show();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  const std::string png = testui::SaveImage(dialog.grab().toImage(), machine.Root(), "frmNewFile.png");
  EXPECT_FALSE(png.empty());
}

TEST_F(NewFileTest, ProposalSkipsNamesOfTheWorkArea) {
  Templates({{"TEXT.TXT", "t"}, {"README", "r"}}, "TEXT.TXT=テキスト\r\nREADME=説明\r\n");
  machine.WriteFile(std::string(kTemp) + "95122400.TXT", "old");
  names::frmNewFile dialog(main.get());
  // README comes first in the order of file names; without extension its proposal
  // ends with the dot.
  EXPECT_EQ(Kinds(dialog), (std::vector<std::string>{"説明", "テキスト"}));
  EXPECT_EQ(Text(dialog.txtFileName), "95122400.");
  dialog.lstType->setCurrentRow(1);
  EXPECT_EQ(Text(dialog.txtFileName), "95122401.TXT");
}

// A typed name is replaced as soon as another kind is chosen.
TEST_F(NewFileTest, ChangingTheKindReplacesTheTypedName) {
  Templates({{"A.TXT", "a"}, {"B.INI", "b"}}, "A.TXT=文書\r\nB.INI=設定\r\n");
  names::frmNewFile dialog(main.get());
  dialog.show();
  Type(dialog.txtFileName, "MINE.TXT");
  const QRect second = dialog.lstType->visualItemRect(dialog.lstType->item(1));
  QTest::mouseClick(dialog.lstType->viewport(), Qt::LeftButton, {}, second.center());
  EXPECT_EQ(dialog.lstType->currentRow(), 1);
  EXPECT_EQ(Text(dialog.txtFileName), "95122400.INI");
  QTest::keyClick(dialog.lstType, Qt::Key_Up);
  EXPECT_EQ(Text(dialog.txtFileName), "95122400.TXT");
}

// Two templates without names: the first question is answered, the second cancelled.
// The first is registered, the second is listed under its file name and asked about
// again at the next opening.
TEST_F(NewFileTest, UnnamedTemplatesAreAskedForOnce) {
  Templates({{"A.TXT", "a"}, {"B.TXT", "b"}, {"C.TXT", "c"}}, "C.TXT=名前付き\r\n");
  std::vector<std::string> asked;
  bool grabbed = false;
  testui::WhenModal([&](QWidget* w) {
    auto* appl = qobject_cast<names::frmAppl*>(w);
    ASSERT_NE(appl, nullptr);
    EXPECT_EQ(appl->windowTitle().toStdString(), "テンプレート名の登録");
    EXPECT_EQ(Text(appl->Label1[0]), "テンプレート(");
    EXPECT_EQ(Text(appl->Label1[1]), ")の名前を入力して下さい。");
    EXPECT_TRUE(Text(appl->txtName).empty());
    asked.push_back(Text(appl->lblTempName));
    // The sentence reads on as one line: ")" right after the file name.
    EXPECT_EQ(appl->Label1[1]->x(),
              appl->lblTempName->x() + appl->lblTempName->fontMetrics().horizontalAdvance(appl->lblTempName->text()));
    EXPECT_EQ(appl->Label1[1]->y(), appl->Label1[0]->y());
    Type(appl->txtName, "見積書");
    grabbed = !testui::SaveImage(appl->grab().toImage(), machine.Root(), "frmAppl.png").empty();
    QTest::mouseClick(appl->cmdSyori[0], Qt::LeftButton);
    testui::WhenModal([&](QWidget* second) {
      auto* appl2 = qobject_cast<names::frmAppl*>(second);
      ASSERT_NE(appl2, nullptr);
      asked.push_back(Text(appl2->lblTempName));
      Type(appl2->txtName, "typed");
      QTest::mouseClick(appl2->cmdSyori[1], Qt::LeftButton);
    });
  });
  {
    names::frmNewFile dialog(main.get());
    EXPECT_EQ(asked, (std::vector<std::string>{"A.TXT", "B.TXT"}));
    EXPECT_TRUE(grabbed);
    EXPECT_EQ(Kinds(dialog), (std::vector<std::string>{"見積書", "B.TXT", "名前付き"}));
  }
  EXPECT_EQ(Entry("Extensions", "A.TXT"), "見積書");
  EXPECT_EQ(Entry("Extensions", "B.TXT"), "*");

  // Next time only B.TXT is asked about; closing the question is cancelling it.
  asked.clear();
  testui::WhenModal([&](QWidget* w) {
    asked.push_back(Text(static_cast<names::frmAppl*>(w)->lblTempName));
    QTest::keyClick(w, Qt::Key_Escape);
  });
  names::frmNewFile again(main.get());
  EXPECT_EQ(asked, (std::vector<std::string>{"B.TXT"}));
  EXPECT_EQ(Kinds(again), (std::vector<std::string>{"見積書", "B.TXT", "名前付き"}));
  EXPECT_EQ(Entry("Extensions", "B.TXT"), "*");
}

// "ＯＫ" copies the template under the real name into the work area, opens it there and
// gives it the long name; an empty long name is stored as empty.
TEST_F(NewFileTest, OkMakesOpensAndNamesTheFile) {
  Templates({{"TEXT.TXT", "template text"}}, "TEXT.TXT=テキスト\r\n");
  for (const char* longName : {"議事録", ""}) {
    SCOPED_TRACE(longName);
    fs::remove(record);
    names::frmNewFile dialog(main.get());
    const std::string realName = Text(dialog.txtFileName);
    Ok(dialog, longName);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(Bytes(kTemp + realName), "template text");
    EXPECT_EQ(Record(), fs::canonical(machine.HostPath(kTemp)).string() + "|" + machine.HostPath(kTemp + realName) + "\n");
    EXPECT_EQ(Entry("C:\\FOLVANE\\TEMP", realName), longName);
    std::string display = "unset";
    names::LookupLongName(kTemp, realName, display);
    EXPECT_EQ(display, longName);
  }
  EXPECT_TRUE(Exists("C:\\FOLVANE\\TEMP\\95122400.TXT"));
  EXPECT_TRUE(Exists("C:\\FOLVANE\\TEMP\\95122401.TXT"));
  EXPECT_EQ(boxes.Count(), 0u);
}

// The proposal for a template without extension, "95122400.", makes the file 95122400.
TEST_F(NewFileTest, TemplateWithoutExtension) {
  Templates({{"README", "read me"}}, "README=説明書\r\n");
  names::frmNewFile dialog(main.get());
  EXPECT_EQ(Text(dialog.txtFileName), "95122400.");
  Ok(dialog, "手順");
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(Bytes("C:\\FOLVANE\\TEMP\\95122400"), "read me");
  // No program opens a file without extension: the file stays, with its long name.
  EXPECT_TRUE(TestMachine::ReadHostFile(record).empty());
  EXPECT_EQ(Entry("C:\\FOLVANE\\TEMP", "95122400"), "手順");
  EXPECT_EQ(Entry("C:\\FOLVANE\\TEMP", "95122400."), "*");
  names::frmNewFile next(main.get());
  EXPECT_EQ(Text(next.txtFileName), "95122401.");
}

// A name that exists in the work area, a name that is no file name of the work area
// and a full work area keep the dialog open with the message, the focus on the real
// file name and nothing changed.
TEST_F(NewFileTest, RefusedNamesKeepTheDialogOpen) {
  Templates({{"TEXT.TXT", "template"}}, "TEXT.TXT=テキスト\r\n");
  machine.WriteFile(std::string(kTemp) + "MEMO.TXT", "mine");
  machine.MakeDir("C:\\FOLVANE\\TEMP\\SUB");
  const char* names[] = {"MEMO.TXT", "memo.txt", "..\\X.TXT", "SUB\\X.TXT", "SUB/X.TXT", "C:X.TXT", "C:\\X.TXT",
                         "..",       "A..TXT",   "TOOLONGNAME.TXT", "", "SUB"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    boxes.Clear();
    boxes.Answer(winapi::IDOK);
    names::frmNewFile dialog(main.get());
    Ok(dialog, "長い名前", name);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "この名前のファイルは既に存在しています。ファイル名を変更して下さい");
    EXPECT_EQ(boxes.Boxes()[0].style, winapi::MB_OK | winapi::MB_ICONEXCLAMATION);
    EXPECT_EQ(boxes.Boxes()[0].title, "ﾌｫﾙﾍﾞｲﾝLite");
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.focusWidget(), dialog.txtFileName);
    EXPECT_EQ(Text(dialog.txtLongName), "長い名前");
  }
  EXPECT_EQ(Bytes("C:\\FOLVANE\\TEMP\\MEMO.TXT"), "mine");
  EXPECT_EQ(Entry("C:\\FOLVANE\\TEMP", "MEMO.TXT"), "*");
  for (const char* outside : {"C:\\FOLVANE\\X.TXT", "C:\\X.TXT", "C:\\FOLVANE\\TEMP\\SUB\\X.TXT"})
    EXPECT_FALSE(Exists(outside)) << outside;
  EXPECT_TRUE(TestMachine::ReadHostFile(record).empty());
}

// A work area that refuses the copy: the same message, and the dialog stays open. As
// root the copy runs as the unprivileged user nobody, to whom permissions apply.
TEST_F(NewFileTest, RefusedCopyKeepsTheDialogOpen) {
  Templates({{"TEXT.TXT", "template"}}, "TEXT.TXT=テキスト\r\n");
  for (fs::path p = machine.HostPath(kForm); p.string().size() >= machine.Root().size(); p = p.parent_path())
    ::chmod(p.c_str(), 0755);
  ::chmod(machine.HostPath(kTemp).c_str(), 0555);
  boxes.Answer(winapi::IDOK);
  names::frmNewFile dialog(main.get());
  ASSERT_EQ(Text(dialog.txtFileName), "95122400.TXT");
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::setegid(65534), 0);
    ASSERT_EQ(::seteuid(65534), 0);
  }
  Ok(dialog, "書けない");
  if (root) {
    ASSERT_EQ(::seteuid(0), 0);
    ASSERT_EQ(::setegid(0), 0);
  }
  ::chmod(machine.HostPath(kTemp).c_str(), 0755);
  ASSERT_EQ(boxes.Count(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].text, names::kNameExists);
  EXPECT_EQ(boxes.Boxes()[0].title, "ﾌｫﾙﾍﾞｲﾝLite");
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(dialog.focusWidget(), dialog.txtFileName);
  EXPECT_TRUE(fs::is_empty(machine.HostPath(kTemp)));
  EXPECT_EQ(Entry("C:\\FOLVANE\\TEMP", "95122400.TXT"), "*");
}

TEST_F(NewFileTest, AllHundredNamesTaken) {
  Templates({{"TEXT.TXT", "template"}}, "TEXT.TXT=テキスト\r\n");
  for (int n = 0; n < 100; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "951224%02d.TXT", n);
    machine.WriteFile(std::string(kTemp) + name, "old");
  }
  boxes.Answer(winapi::IDOK);
  names::frmNewFile dialog(main.get());
  EXPECT_EQ(Text(dialog.txtFileName), "95122499.TXT");
  Ok(dialog, "百一番目");
  ASSERT_EQ(boxes.Count(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].text, names::kNameExists);
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(Bytes("C:\\FOLVANE\\TEMP\\95122499.TXT"), "old");
}

// A start that fails for another cause than a lack of memory keeps the new file and its
// long name, without a message: an opener that is not there (2), one that may not run
// (5), a kind without a program (31).
TEST_F(NewFileTest, FailedStartKeepsTheFileAndItsName) {
  Templates({{"TEXT.TXT", "t"}, {"DATA.XYZ", "x"}}, "DATA.XYZ=データ\r\nTEXT.TXT=テキスト\r\n");
  const std::string notRunnable = machine.Root() + "/not-runnable.sh";
  TestMachine::WriteHostFile(notRunnable, "#!/bin/sh\n");
  ::chmod(notRunnable.c_str(), 0644);
  struct Case {
    const char* why;
    std::string opener;
    int row;
    const char* realName;
    const char* content;
  } cases[] = {
      {"no opener", machine.Root() + "/no-such-opener", 1, "95122400.TXT", "t"},
      {"opener not runnable", notRunnable, 1, "95122401.TXT", "t"},
      {"no program for the kind", machine.Root() + "/no-such-opener", 0, "95122400.XYZ", "x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    ::setenv("FOLVANE_OPENER", c.opener.c_str(), 1);
    names::frmNewFile dialog(main.get());
    dialog.lstType->setCurrentRow(c.row);
    ASSERT_EQ(Text(dialog.txtFileName), c.realName);
    Ok(dialog, std::string("残る") + c.realName);
    EXPECT_EQ(boxes.Count(), 0u);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(Bytes(kTemp + std::string(c.realName)), c.content);
    EXPECT_EQ(Entry("C:\\FOLVANE\\TEMP", c.realName), std::string("残る") + c.realName);
  }
}

// A work area that has gone since the start is made again and gets the new file.
TEST_F(NewFileTest, MissingWorkAreaIsMadeAgain) {
  Templates({{"TEXT.TXT", "template text"}}, "TEXT.TXT=テキスト\r\n");
  names::frmNewFile dialog(main.get());
  fs::remove_all(machine.HostPath(kTemp));
  Ok(dialog, "作り直し");
  EXPECT_EQ(boxes.Count(), 0u);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(Bytes("C:\\FOLVANE\\TEMP\\95122400.TXT"), "template text");
  EXPECT_EQ(Entry("C:\\FOLVANE\\TEMP", "95122400.TXT"), "作り直し");
  EXPECT_FALSE(Record().empty());
}

// Nothing made: a template removed since the dialog opened, a work area that cannot be
// made (a file has its name). The platform's text for the error, and the dialog stays
// open with what the user typed.
TEST_F(NewFileTest, FailedCopyShowsWhyAndKeepsTheDialogOpen) {
  Templates({{"TEXT.TXT", "template"}}, "TEXT.TXT=テキスト\r\n");
  struct Case {
    const char* why;
    std::function<void()> damage;
    int error;
  } cases[] = {
      {"template gone", [&] { fs::remove(machine.HostPath("C:\\FOLVANE\\FORM\\TEXT.TXT")); }, vberror::kFileNotFound},
      {"work area is a file",
       [&] {
         fs::remove_all(machine.HostPath(kTemp));
         TestMachine::WriteHostFile(machine.HostPath("C:\\FOLVANE\\TEMP"), "file");
       },
       vberror::kPathNotFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Templates({{"TEXT.TXT", "template"}}, "TEXT.TXT=テキスト\r\n");
    boxes.Clear();
    boxes.Answer(winapi::IDOK);
    names::frmNewFile dialog(main.get());
    c.damage();
    Ok(dialog, "作れない");
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, vberror::Text(c.error));
    EXPECT_EQ(boxes.Boxes()[0].style, winapi::MB_OK | winapi::MB_ICONEXCLAMATION);
    EXPECT_EQ(boxes.Boxes()[0].title, "フォルベイン");
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(Text(dialog.txtLongName), "作れない");
    EXPECT_EQ(Entry("C:\\FOLVANE\\TEMP", "95122400.TXT"), "*");
  }
  EXPECT_TRUE(TestMachine::ReadHostFile(record).empty());
}

// A directory takes a name as much as a file does: the proposal passes over it.
TEST_F(NewFileTest, ProposalSkipsNamesOfDirectories) {
  Templates({{"TEXT.TXT", "t"}, {"README", "r"}}, "TEXT.TXT=テキスト\r\nREADME=説明\r\n");
  machine.MakeDir("C:\\FOLVANE\\TEMP\\95122400.TXT");
  machine.MakeDir("C:\\FOLVANE\\TEMP\\95122400");
  machine.WriteFile("C:\\FOLVANE\\TEMP\\95122401.TXT", "old");
  names::frmNewFile dialog(main.get());
  EXPECT_EQ(Text(dialog.txtFileName), "95122401.");
  dialog.lstType->setCurrentRow(1);
  EXPECT_EQ(Text(dialog.txtFileName), "95122402.TXT");
  Ok(dialog, "空いた名前");
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(Bytes("C:\\FOLVANE\\TEMP\\95122402.TXT"), "t");
}

// A missing or empty template directory: the preparation message, and only "ｷｬﾝｾﾙ" can
// be used.
TEST_F(NewFileTest, NothingToMakeAFileFrom) {
  for (bool missing : {true, false}) {
    SCOPED_TRACE(missing ? "missing" : "empty");
    Templates({});
    if (missing) fs::remove_all(machine.HostPath(kForm));
    boxes.Clear();
    boxes.Answer(winapi::IDOK);
    names::frmNewFile dialog(main.get());
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text,
              "ファイルを作成するための準備ができていません。準備についてはヘルプをご覧下さい。");
    EXPECT_EQ(boxes.Boxes()[0].style, winapi::MB_OK | winapi::MB_ICONINFORMATION);
    EXPECT_EQ(boxes.Boxes()[0].title, "フォルベイン");
    EXPECT_FALSE(dialog.txtLongName->isEnabled());
    EXPECT_FALSE(dialog.txtFileName->isEnabled());
    EXPECT_FALSE(dialog.lstType->isEnabled());
    EXPECT_FALSE(dialog.cmdSyori[0]->isEnabled());
    EXPECT_TRUE(dialog.cmdSyori[1]->isEnabled());
    EXPECT_EQ(dialog.lstType->count(), 0);
    dialog.show();
    QTest::keyClick(&dialog, Qt::Key_Return);  // the disabled default button does nothing
    EXPECT_TRUE(dialog.isVisible());
    QTest::mouseClick(dialog.cmdSyori[1], Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
  }
}

// The command of the main window opens the dialog modal, centred over the main window;
// with a display font the dialog takes the font's size; "ｷｬﾝｾﾙ" changes nothing.
TEST_F(NewFileTest, CommandOpensTheDialogCentredAndAdapted) {
  Templates({{"TEXT.TXT", "t"}}, "TEXT.TXT=テキスト\r\n");
  main->show();
  main->SetCommandWork(app::Command::NewFile, names::ShowNewFileDialog);
  QSize designSize;
  for (float ratio : {1.0f, 1.5f}) {
    SCOPED_TRACE(ratio);
    app::Global().fontSize = ratio == 1.0f ? 0 : 12;
    app::Global().widthRatio = app::Global().heightRatio = ratio;
    bool seen = false;
    testui::WhenModal([&](QWidget* w) {
      auto* dialog = qobject_cast<names::frmNewFile*>(w);
      ASSERT_NE(dialog, nullptr);
      seen = true;
      EXPECT_EQ(dialog->parentWidget(), main.get());
      EXPECT_LE((dialog->frameGeometry().center() - main->frameGeometry().center()).manhattanLength(), 2);
      if (ratio == 1.0f)
        designSize = dialog->size();
      else
        EXPECT_NEAR(dialog->width(), designSize.width() * ratio, 2);
      Type(dialog->txtLongName, "x");
      testui::SaveImage(dialog->grab().toImage(), machine.Root(), ratio == 1.0f ? "frmNewFile-1.png" : "frmNewFile-1.5.png");
      QTest::mouseClick(dialog->cmdSyori[1], Qt::LeftButton);
    });
    main->mnuNewFile->trigger();
    EXPECT_TRUE(seen);
  }
  EXPECT_TRUE(fs::is_empty(machine.HostPath(kTemp)));
  EXPECT_EQ(Entry("C:\\FOLVANE\\TEMP", "95122400.TXT"), "*");
}

}  // namespace
