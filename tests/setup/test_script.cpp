// The installer's small routines: script values, the existence tests and their error
// ends, counts, the comma split and the names that must stay inside their directory.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/vberror.h"
#include "tests/setup/SetupFixture.h"

namespace {

using namespace setuptest;

class ScriptTest : public SetupTest {
 protected:
  void SetUp() override { setupapp::Global().scriptPath = kMedium + "\\SETUP.INI"; }
};

TEST_F(ScriptTest, ReadScriptValue) {
  Script("[SETUP]\nAppName=  フォルベイン  \nStar=*\nEmpty=\nLong=" + std::string(300, 'A') + "\n");
  std::string value = "old";
  EXPECT_EQ(setupapp::ReadScriptValue("SETUP", "AppName", value), 0);
  EXPECT_EQ(value, "フォルベイン");
  EXPECT_EQ(setupapp::ReadScriptValue("setup", "appname", value), 0);  // letter case does not matter
  EXPECT_EQ(setupapp::ReadScriptValue("SETUP", "Missing", value), 1);
  EXPECT_EQ(value, "");
  value = "old";
  EXPECT_EQ(setupapp::ReadScriptValue("SETUP", "Star", value), 1);  // "*" is the mark of a missing key
  EXPECT_EQ(value, "");
  EXPECT_EQ(setupapp::ReadScriptValue("SETUP", "Empty", value), 0);
  EXPECT_EQ(value, "");
  EXPECT_EQ(setupapp::ReadScriptValue("SETUP", "Long", value), 0);
  EXPECT_EQ(value, std::string(255, 'A'));  // read with the size 256
  EXPECT_EQ(setupapp::ReadScriptValue("NoSection", "AppName", value), 1);
}

TEST_F(ScriptTest, InstallFileExists) {
  Put("C:\\A\\FILE.TXT", "x");
  EXPECT_EQ(setupapp::InstallFileExists("C:\\A\\FILE.TXT"), 0);
  EXPECT_EQ(setupapp::InstallFileExists("c:\\a\\file.txt"), 0);
  EXPECT_EQ(setupapp::InstallFileExists("C:\\A"), 1);  // a directory is no file
  EXPECT_EQ(setupapp::InstallFileExists("C:\\A\\NONE.TXT"), 1);
  EXPECT_EQ(setupapp::InstallFileExists("C:\\NONE\\FILE.TXT"), 1);
  EXPECT_EQ(setupapp::InstallFileExists("Q:\\FILE.TXT"), 1);
  EXPECT_EQ(boxes.Count(), 0u);
}

// The directory bit 16 decides; a missing entry (53) is "missing"; any other error of
// the attribute query shows its number and ends the program.
TEST_F(ScriptTest, InstallDirExists) {
  Put("C:\\A\\FILE.TXT", "x");
  EXPECT_EQ(setupapp::InstallDirExists("C:\\A"), 0);
  EXPECT_EQ(setupapp::InstallDirExists("C:\\"), 0);
  EXPECT_EQ(setupapp::InstallDirExists("C:\\A\\FILE.TXT"), 1);
  EXPECT_EQ(setupapp::InstallDirExists("C:\\A\\NONE"), 1);
  EXPECT_EQ(setupapp::InstallDirExists("C:\\NONE\\SUB"), 1);  // missing with its parent: made with it
  EXPECT_EQ(boxes.Count(), 0u);
  EXPECT_FALSE(setupapp::Ended());

  struct Case {
    const char* path;
    int error;
  } cases[] = {
      {"Q:\\A", vberror::kDeviceUnavailable},
      {"C:\\A\\NAME TOO LONG", vberror::kBadFileName},
  };
  for (const Case& c : cases) {
    setupapp::ResetState();
    boxes.Answer(IDOK);
    EXPECT_EQ(setupapp::InstallDirExists(c.path), 1) << c.path;
    EXPECT_TRUE(setupapp::Ended()) << c.path;
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "エラーが発生しました - " + std::to_string(c.error)) << c.path;
    EXPECT_EQ(boxes.Boxes()[0].style, winapi::MB_OK | winapi::MB_ICONEXCLAMATION);
    EXPECT_EQ(boxes.Boxes()[0].title, "セットアップ");
    boxes.Clear();
  }
}

// A directory the user may not make: the platform's text, then the end. Run as an
// ordinary user, since the superuser may write anywhere.
TEST_F(ScriptTest, MakeInstallDirReportsThePlatformsText) {
  const std::string parent = machine.MakeDir("C:\\LOCKED");
  chmod(parent.c_str(), 0555);
  chmod(machine.Root().c_str(), 0755);
  pid_t pid = fork();
  if (pid == 0) {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
    std::vector<testsupport::Box> seen;
    winapi::SetMsgBoxHandler([&seen](const std::string& text, int style, const std::string& title) {
      seen.push_back({text, style, title});
      return winapi::IDOK;
    });
    setupapp::ResetState();
    const int e = setupapp::MakeInstallDir("C:\\LOCKED\\NEW");
    const bool ok = e == vberror::kPermissionDenied && setupapp::Ended() && seen.size() == 1 &&
                    seen[0].text == vberror::Text(vberror::kPermissionDenied) && seen[0].title == "セットアップ";
    _exit(ok ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_FALSE(IsDir("C:\\LOCKED\\NEW"));
}

TEST(ScriptText, Counts) {
  struct Case {
    const char* text;
    int n;
  } cases[] = {{"3", 3}, {"12 files", 12}, {"  7", 7}, {"", 0}, {"abc", 0}, {"2x3", 2}, {"-1", -1}, {"1e3", 1},
               {"99999999999999", 2147483647}};
  for (const Case& c : cases) EXPECT_EQ(setupapp::ScriptCount(c.text), c.n) << c.text;
}

TEST(ScriptText, SplitAtTheFirstComma) {
  struct Case {
    const char* value;
    const char* first;
    const char* second;
  } cases[] = {{"フォルベイン,FOLVANE.GRP", "フォルベイン", "FOLVANE.GRP"},
               {"Memo,NOTEPAD.EXE a,b", "Memo", "NOTEPAD.EXE a,b"},
               {"NoComma", "NoComma", ""},
               {",X", "", "X"}};
  for (const Case& c : cases) {
    std::string a, b;
    setupapp::SplitAtComma(c.value, a, b);
    EXPECT_EQ(a, c.first) << c.value;
    EXPECT_EQ(b, c.second) << c.value;
  }
}

TEST(ScriptText, NamesThatStayInside) {
  for (const char* ok : {"FOLVANE", "FOLVANE.HLP", "FORM\\TEXT.TXT", "A\\B\\C", ".HIDDEN", "A.B"})
    EXPECT_TRUE(setupapp::StaysInside(ok)) << ok;
  for (const char* bad : {"..", "..\\WIN.INI", "FORM\\..\\..\\X", "A/../B", "\\WINDOWS\\WIN.INI", "/etc/passwd",
                          "C:\\X", "C:X", "D:", "...\\X", "A\\.."})
    EXPECT_FALSE(setupapp::StaysInside(bad)) << bad;
}

TEST(ScriptText, JoinPath) {
  EXPECT_EQ(setupapp::JoinPath("C:\\MEDIA", "A.TXT"), "C:\\MEDIA\\A.TXT");
  EXPECT_EQ(setupapp::JoinPath("D:\\", "SETUP.INI"), "D:\\SETUP.INI");
}

}  // namespace
