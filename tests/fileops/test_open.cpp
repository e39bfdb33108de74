// Opening files by their type, through a recording opener and recording programs.
#include "fileops/open.h"

#include <chrono>
#include <cstdlib>
#include <sys/stat.h>
#include <thread>

#include "fileops/extensions.h"
#include "platform/vberror.h"
#include "tests/fileops/FileOpsFixture.h"
#include "ui/clipboard.h"

namespace {

using fileopstest::FileOpsTest;

class OpenTest : public FileOpsTest {
 protected:
  void SetUp() override {
    FileOpsTest::SetUp();
    Put("C:\\WINDOWS\\WIN.INI",
        "[windows]\r\nPrograms=com exe bat pif\r\n"
        "[Extensions]\r\ntxt=notepad.exe ^.txt\r\ndoc=write.exe ^.doc\r\n");
    fileops::LoadAssociatedExtensions();
    fileops::LoadProgramExtensions();
    record = machine.Root() + "/record.txt";
    // The opener and the programs append one line per start: their arguments, each
    // followed by "|".
    const std::string script = "#!/bin/sh\nprintf '%s|' \"$0\" \"$@\" >> '" + record + "'\necho >> '" + record + "'\n";
    const std::string opener = machine.Root() + "/opener.sh";
    testsupport::TestMachine::WriteHostFile(opener, script);
    ::chmod(opener.c_str(), 0755);
    ::setenv("FOLVANE_OPENER", opener.c_str(), 1);
    Put("C:\\WORK\\README.TXT", "read me");
    Put("C:\\WORK\\README", "no extension");
    Put("C:\\WORK\\DATA.XYZ", "no association");
    MakeProgram("C:\\WORK\\GAME.EXE", script);
    MakeProgram("C:\\WORK\\TOOL.XYZ", script);
  }
  void TearDown() override {
    ::unsetenv("FOLVANE_OPENER");
    FileOpsTest::TearDown();
  }

  void MakeProgram(const std::string& dos, const std::string& script) {
    Put(dos, script);
    ::chmod(machine.HostPath(dos).c_str(), 0755);
  }

  // The record once it holds `lines` complete lines (the starts are detached).
  std::string Record(int lines) const {
    std::string text;
    for (int i = 0; i < 500; ++i) {
      text = testsupport::TestMachine::ReadHostFile(record);
      if (std::count(text.begin(), text.end(), '\n') >= lines) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return text;
  }
  std::string Host(const std::string& dos) const { return machine.HostPath(dos); }

  std::string record;
};

TEST_F(OpenTest, ByTheExtensionLists) {
  const std::string opener = machine.Root() + "/opener.sh";
  struct Case {
    const char* name;
    const char* directory;
    const char* fullPath;
    std::string started;  // the record line of what was started, "" for nothing
  } cases[] = {
      {"README", "C:\\WORK", "C:\\WORK\\README", ""},        // no extension: nothing happens
      {"DATA.XYZ", "C:\\WORK\\", "C:\\WORK\\DATA.XYZ", ""},  // in neither list: nothing
      {"README.TXT", "C:\\WORK\\", "C:\\WORK\\README.TXT", opener + "|" + Host("C:\\WORK\\README.TXT") + "|\n"},
      {"readme.txt", "C:\\WORK", "C:\\WORK\\readme.txt", opener + "|" + Host("C:\\WORK\\README.TXT") + "|\n"},
      {"GAME.EXE", "C:\\WORK", "C:\\WORK\\GAME.EXE", Host("C:\\WORK\\GAME.EXE") + "|\n"},
  };
  std::string expected;
  int lines = 0;
  for (const Case& c : cases) {
    std::string name = c.name;
    fileops::OpenFileByType(name, c.directory);
    EXPECT_EQ(name, c.fullPath);
    if (!c.started.empty()) {
      expected += c.started;
      EXPECT_EQ(Record(++lines), expected) << c.name;
    }
  }
  EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(OpenTest, AProgramThatCannotStartShowsThePlatformsText) {
  Put("C:\\WORK\\DOSPROG.EXE", "MZ");  // not executable on the host
  boxes.AcceptAny();
  std::string missing = "NOPE.EXE", foreign = "DOSPROG.EXE";
  fileops::OpenFileByType(missing, "C:\\WORK");
  fileops::OpenFileByType(foreign, "C:\\WORK");
  ASSERT_EQ(boxes.Count(), 2u);
  EXPECT_EQ(boxes.Boxes()[0].text, vberror::Text(53));
  EXPECT_EQ(boxes.Boxes()[1].text, vberror::Text(5));
  for (const auto& box : boxes.Boxes()) {
    EXPECT_EQ(box.style, winapi::MB_OK | winapi::MB_ICONEXCLAMATION);
    EXPECT_EQ(box.title, "フォルベイン");
  }
}

// In the Program Manager window any file outside the associated list is started.
TEST_F(OpenTest, ProgramManagerWindowStartsAnyOtherFile) {
  AddWindow(app::Kind::File, "C:\\WORK", {"TOOL.XYZ"});
  std::string name = "TOOL.XYZ";
  fileops::OpenFileByType(name, "C:\\WORK");  // a file window: nothing
  AddWindow(app::Kind::Pm, "", {"TOOL.XYZ"});
  name = "TOOL.XYZ";
  fileops::OpenFileByType(name, "C:\\WORK");
  EXPECT_EQ(Record(1), Host("C:\\WORK\\TOOL.XYZ") + "|\n");
}

// The open command takes the current row's entry through the window's mapping.
TEST_F(OpenTest, OpenCommandActsOnTheCurrentEntry) {
  auto* w = AddWindow(app::Kind::File, "C:\\WORK", {"GAME.EXE", "README.TXT"});
  w->selected = {0};
  w->current = 1;
  Main().RunCommand(app::Command::Open);
  EXPECT_EQ(Record(1), machine.Root() + "/opener.sh|" + Host("C:\\WORK\\README.TXT") + "|\n");
}

TEST_F(OpenTest, ClipboardGetsTheFullRealPath) {
  ui::SetClipboardText("before");
  auto* w = AddWindow(app::Kind::File, "C:\\WORK", {"A.TXT", "README.TXT"});
  w->selected = {0, 1};
  w->current = 1;
  Main().RunCommand(app::Command::Clip);
  EXPECT_EQ(ui::ClipboardText(), "C:\\WORK\\README.TXT");
  auto* root = AddWindow(app::Kind::Temp, "C:\\", {"ROOT.TXT"});
  root->current = 0;
  Main().RunCommand(app::Command::Clip);
  EXPECT_EQ(ui::ClipboardText(), "C:\\ROOT.TXT");
  root->current = -1;  // no current entry: the clipboard keeps its text
  Main().RunCommand(app::Command::Clip);
  EXPECT_EQ(ui::ClipboardText(), "C:\\ROOT.TXT");
}

}  // namespace
