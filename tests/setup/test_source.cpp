// The installation medium as setup is given it: a DOS directory, a host directory inside
// a drive, or a host directory outside every drive, which is mapped for the run as a
// CD-ROM drive under the first free letter from D:; the run then names the medium by
// that drive, and the machine's drive table stays as it was.
#include <filesystem>

#include "setup/source.h"
#include "tests/setup/SetupFixture.h"

namespace {

using namespace setuptest;
namespace fs = std::filesystem;

class SourceTest : public SetupTest {
 protected:
  // A medium directory outside the machine holding a script and one file.
  std::string OutsideMedium() {
    const std::string dir = machine.Root() + "/outside/medium";
    testsupport::TestMachine::WriteHostFile(dir + "/A.TXT", "a");
    std::string script;
    EXPECT_TRUE(cp932::FromUtf8("[SETUP]\r\nAppName=フォルベイン\r\nDefPath=PRODUCT\r\n[AppDir]\r\nFile=2\r\n"
                                "1=A.TXT\r\n2=B.TXT\r\n[Progman]\r\nGroup=NO\r\n",
                                script));
    testsupport::TestMachine::WriteHostFile(dir + "/SETUP.INI", script);
    return dir;
  }
};

TEST_F(SourceTest, TheMediumGivenAsDosOrHostDirectory) {
  machine.AddDrive('D', "cdrom", "", "", machine.Root() + "/cd");
  machine.MakeDir("D:\\DISK1");
  const std::string table = testsupport::TestMachine::ReadHostFile(machine.Dir() + "/MACHINE.INI");
  const std::string outside = OutsideMedium();
  struct {
    std::string given;
    std::string medium;  // "" when refused
    std::string named;   // in the complaint
  } cases[] = {
      {"d:\\disk1", "D:\\disk1", ""},
      {machine.Root() + "/cd/DISK1/", "D:\\DISK1", ""},
      {"C:\\MEDIA", "C:\\MEDIA", ""},
      {"C:\\NOWHERE", "", "C:\\NOWHERE"},
      {"Q:\\", "", "Q:\\"},
      {machine.Root() + "/no-such-dir", "", machine.Root() + "/no-such-dir"},
      {outside, "E:\\", ""},  // mapped: the first free letter from D:
  };
  for (const auto& c : cases) {
    std::string complaint;
    EXPECT_EQ(setupapp::FindMedium(c.given, "/usr/bin/folvane-setup", complaint), c.medium) << c.given;
    if (c.medium.empty()) {
      EXPECT_NE(complaint.find(c.named), std::string::npos) << complaint;
      EXPECT_NE(complaint.find('\n'), std::string::npos) << "Japanese, then English: " << complaint;
    }
  }
  const machine::Drive* e = machine::FindDrive('E');
  ASSERT_NE(e, nullptr);
  EXPECT_TRUE(e->cdrom);
  EXPECT_EQ(e->host, outside);
  EXPECT_EQ(testsupport::TestMachine::ReadHostFile(machine.Dir() + "/MACHINE.INI"), table);
  // The same directory again is found on its drive, not mapped twice.
  std::string complaint;
  EXPECT_EQ(setupapp::FindMedium(outside, "", complaint), "E:\\");
}

// Without an argument the medium is setup's own directory: inside a drive it is used,
// outside every drive only when it holds a script.
TEST_F(SourceTest, WithoutAnArgumentTheProgramsOwnDirectory) {
  const std::string outside = OutsideMedium();
  std::string complaint;
  EXPECT_EQ(setupapp::FindMedium("", machine.HostPath("C:\\MEDIA\\SETUP"), complaint), "C:\\MEDIA");
  EXPECT_EQ(setupapp::FindMedium("", machine.Root() + "/bin/folvane-setup", complaint), "");
  EXPECT_NE(complaint.find(machine.Root() + "/bin"), std::string::npos) << complaint;
  EXPECT_EQ(setupapp::FindMedium("", outside + "/SETUP", complaint), "D:\\");
}

// An installation from a medium outside the machine: the run names the medium by its
// drive, and the drive table on disk does not know it afterwards.
TEST_F(SourceTest, AnInstallationFromAMappedMedium) {
  const std::string table = testsupport::TestMachine::ReadHostFile(machine.Dir() + "/MACHINE.INI");
  std::string complaint;
  const std::string medium = setupapp::FindMedium(OutsideMedium(), "", complaint);
  ASSERT_EQ(medium, "D:\\") << complaint;
  ASSERT_TRUE(setupapp::StartSetup(medium));
  EXPECT_EQ(setupapp::Global().scriptPath, "D:\\SETUP.INI");
  machine.MakeDir("C:\\PRODUCT");
  boxes.Answer(IDYES).Answer(IDOK);  // go on without B.TXT; the completion
  testui::WhenModal([](QWidget* w) {
    auto* dialog = qobject_cast<setupapp::frmDest*>(w);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->txtDest->text().toStdString(), "C:\\PRODUCT");
    QTest::mouseClick(dialog->cmdStart, Qt::LeftButton);
  });
  EXPECT_EQ(setupapp::RunSetup(), setupapp::kExitDone);
  EXPECT_EQ(Bytes("C:\\PRODUCT\\A.TXT"), "a");
  EXPECT_EQ(boxes.Texts(),
            (std::vector<std::string>{"セットアップに必要なファイル(B.TXT)が有りません。セットアップを継続しますか？", kDone}));
  ASSERT_GE(progressSeen.size(), 1u);
  EXPECT_NE(std::find(progressSeen.begin(), progressSeen.end(), "D:\\A.TXT|C:\\PRODUCT\\A.TXT|にコピーしています。"),
            progressSeen.end());
  EXPECT_EQ(testsupport::TestMachine::ReadHostFile(machine.Dir() + "/MACHINE.INI"), table);
  machine::Machine reread;
  ASSERT_TRUE(machine::ReadMachine(machine.Dir(), reread));
  for (const machine::Drive& d : reread.drives) EXPECT_NE(d.letter, 'D');
}

}  // namespace
