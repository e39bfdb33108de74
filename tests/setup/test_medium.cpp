// Folvane's own installation medium (build/medium) installed into a fresh machine from
// a CD-ROM drive, and the installed copy started.
#include <algorithm>
#include <filesystem>

#include "tests/setup/RunProgram.h"
#include "tests/setup/SetupFixture.h"

namespace {

using namespace setuptest;

class MediumTest : public SetupTest {};

TEST_F(MediumTest, InstallsFolvaneAndTheInstalledCopyStarts) {
  machine.AddDrive('D', "cdrom", "FOLVANE", "", MEDIUM_DIR);
  machine.MakeDir("C:\\APPS");
  std::filesystem::remove(machine.HostPath("C:\\WINDOWS\\SYSTEM\\LHA.DLL"));  // the new machine's own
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
  EXPECT_EQ(Bytes("C:\\APPS\\FOLVANE\\FOLVANE.INI"), Bytes("D:\\FOLVANE.INI"));
  std::vector<dosfs::Entry> templates;
  ASSERT_EQ(dosfs::ListDirectory("D:\\FORM", templates), 0);
  EXPECT_GE(templates.size(), 1u);
  for (const dosfs::Entry& t : templates)
    EXPECT_EQ(Bytes("C:\\APPS\\FOLVANE\\FORM\\" + t.name), Bytes("D:\\FORM\\" + t.name)) << t.name;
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
  const ProgramResult run = RunProgram(machine.Root(), {exe, "--report"});
  EXPECT_EQ(run.status, 0) << run.err;
  const std::string& report = run.out;
  EXPECT_NE(report.find("program directory: C:\\APPS\\FOLVANE\\\n"), std::string::npos) << report;
  EXPECT_NE(report.find("help file: C:\\APPS\\FOLVANE\\FOLVANE.HLP\n"), std::string::npos) << report;
}

}  // namespace
