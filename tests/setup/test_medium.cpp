// Folvane's own installation medium (build/medium) installed into a fresh machine from
// a CD-ROM drive, and the installed copy started.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "tests/setup/SetupFixture.h"

namespace {

using namespace setuptest;

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class MediumTest : public SetupTest {};

TEST_F(MediumTest, InstallsFolvaneAndTheInstalledCopyStarts) {
  machine.AddDrive('D', "cdrom", "FOLVANE", "", MEDIUM_DIR);
  machine.MakeDir("C:\\APPS");
  ASSERT_TRUE(setupapp::StartSetup("D:\\"));
  EXPECT_EQ(setupapp::Global().appName, "フォルベイン");
  boxes.AcceptAny().Answer(IDYES);  // create C:\APPS\FOLVANE; then only the completion
  testui::WhenModal([](QWidget* w) {
    auto* dialog = qobject_cast<setupapp::frmDest*>(w);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->txtDest->text().toStdString(), "C:\\FOLVANE");
    dialog->txtDest->setText("C:\\APPS\\FOLVANE");
    QTest::mouseClick(dialog->cmdStart, Qt::LeftButton);
  });
  EXPECT_EQ(setupapp::RunSetup(), setupapp::kExitDone);
  ASSERT_EQ(boxes.Count(), 2u) << boxes.Texts().back();
  EXPECT_EQ(boxes.Texts().back(), kDone);

  EXPECT_EQ(Bytes("C:\\APPS\\FOLVANE\\FOLVANE.HLP"), Bytes("D:\\FOLVANE.HLP"));
  EXPECT_EQ(Bytes("C:\\APPS\\FOLVANE\\FORM\\TEXT.TXT"), Bytes("D:\\FORM\\TEXT.TXT"));
  EXPECT_TRUE(IsDir("C:\\APPS\\FOLVANE\\TEMP"));
  if (dosfs::FileExists("D:\\LHA.DLL")) {
    EXPECT_EQ(Bytes("C:\\WINDOWS\\SYSTEM\\LHA.DLL"), Bytes("D:\\LHA.DLL"));
  }
  const auto has = [&](const std::string& call) {
    return std::find(link->calls.begin(), link->calls.end(), call) != link->calls.end();
  };
  EXPECT_TRUE(has("execute [CreateGroup(フォルベイン,FOLVANE.GRP)]"));
  EXPECT_TRUE(has("execute [AddItem(C:\\APPS\\FOLVANE\\FOLVANE,フォルベイン)]"));

  // The installed copy runs, with its program directory where it was installed.
  std::string exe;
  ASSERT_EQ(dosfs::ToHost("C:\\APPS\\FOLVANE\\FOLVANE", exe), 0);
  const std::string out = machine.Root() + "/report";
  pid_t pid = fork();
  if (pid == 0) {
    if (!freopen(out.c_str(), "w", stdout)) _exit(126);
    execl(exe.c_str(), exe.c_str(), "--report", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  const std::string report = Slurp(out);
  EXPECT_NE(report.find("program directory: C:\\APPS\\FOLVANE\\\n"), std::string::npos) << report;
  EXPECT_NE(report.find("help file: C:\\APPS\\FOLVANE\\FOLVANE.HLP\n"), std::string::npos) << report;
}

}  // namespace
