// The real archive library end to end, through the main window's command: an archive
// made with the Debian archiver is unpacked into the work area and listed there with
// its contents intact; an archive of hostile names writes nothing outside the work area
// and is reported as a failure.
#include "filewin/listing.h"
#include "tests/support/LzhWriter.h"
#include "tests/workarea/WorkAreaFixture.h"

namespace {

class RealLibraryTest : public watest::WorkAreaTest {
 protected:
  void SetUp() override {
    WorkAreaTest::SetUp();
    if (HasFatalFailure()) return;
    InstallLibrary(REAL_LHA);
    machine.MakeDir("C:\\DL");
    NamesOnly();
  }

  // Runs the extraction command on an archive of C:\DL.
  void ExtractFromFileWindow(const std::string& name) {
    filewin::frmFm* fm = OpenFileWindow("C:\\DL");
    ASSERT_TRUE(fm);
    ASSERT_EQ(fm->FileNameOfRow(0), name);
    Activate(fm);
    fm->lstFile->setFocus();
    QTest::mouseClick(fm->lstFile->viewport(), Qt::LeftButton, Qt::NoModifier, LinePoint(fm->lstFile, 0));
    Main().UpdateMenuState();
    ASSERT_TRUE(Main().mnuKaitou->isEnabled());
    Main().mnuKaitou->trigger();
  }

  static std::string Source(const std::string& name) {
    return testsupport::TestMachine::ReadHostFile(std::string(LHA_FIXTURES) + "/src/" + name);
  }

  std::string WorkAreaFile(const std::string& name) const {
    std::string bytes;
    EXPECT_EQ(dosfs::ReadFileBytes("C:\\FOLVANE\\TEMP\\" + name, bytes), 0) << name;
    return bytes;
  }
};

TEST_F(RealLibraryTest, AnArchiveIsUnpackedIntoTheWorkAreaAndListed) {
  std::filesystem::copy_file(std::string(LHA_FIXTURES) + "/lh5_level0.lzh", machine.HostPath("C:\\DL\\ARC.LZH"));
  ExtractFromFileWindow("ARC.LZH");

  EXPECT_EQ(boxes.Count(), 0u);
  workarea::frmTemp* w = WorkAreaWindow();
  ASSERT_TRUE(w);
  EXPECT_EQ(Caption(w), "C:\\DL\\ARC.LZH");
  EXPECT_EQ(Lines(w->lstFile), (std::vector<std::string>{"A.TXT", "RANDOM.BIN", "README.TXT", "表示.TXT"}));
  EXPECT_EQ(WorkAreaFile("README.TXT"), Source("readme.txt"));
  EXPECT_EQ(WorkAreaFile("RANDOM.BIN"), Source("random.bin"));
  EXPECT_EQ(WorkAreaFile("A.TXT"), Source("sub/a.txt"));
  EXPECT_EQ(WorkAreaFile("表示.TXT"), Source("表示.txt"));
  testui::TempDir dir;
  EXPECT_FALSE(testui::SaveImage(Main().grab().toImage(), dir.path(), "work_area_unpacked.png").empty());
}

TEST_F(RealLibraryTest, HostileNamesWriteNothingOutsideTheWorkAreaAndAreReportedAsAFailure) {
  testsupport::LzhEntry up{"..\\..\\UP.TXT", "up"};
  testsupport::LzhEntry root{"\\ROOT.TXT", "root"};
  testsupport::LzhEntry drive{"C:\\DRIVE.TXT", "drive"};
  testsupport::LzhEntry fine{"FINE.TXT", "fine"};
  testsupport::TestMachine::WriteHostFile(machine.HostPath("C:\\DL\\BAD.LZH"),
                                          testsupport::LzhArchive({up, root, drive, fine}));
  boxes.Answer(winapi::IDOK);
  ExtractFromFileWindow("BAD.LZH");

  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"解凍に失敗しました。"});
  EXPECT_EQ(WorkAreaWindow(), nullptr);
  for (const char* outside : {"C:\\UP.TXT", "C:\\FOLVANE\\UP.TXT", "C:\\ROOT.TXT", "C:\\DRIVE.TXT"})
    EXPECT_FALSE(Exists(outside)) << outside;
  // What the library could unpack stays in the work area.
  EXPECT_EQ(WorkAreaFile("FINE.TXT"), "fine");
}

// Members unpacked under names that are no 8.3 names show those names in the work area,
// and the listing of a file window (folvane --list) gives the same.
TEST_F(RealLibraryTest, UnpackedMembersShowTheirNames) {
  testsupport::LzhEntry memo{"\x93\xfa\x96\x7b\x8c\xea\x83\x81\x83\x82.TXT", "memo"};  // 日本語メモ.TXT in CP932
  testsupport::LzhEntry plain{"PLAIN.TXT", "plain"};
  testsupport::TestMachine::WriteHostFile(machine.HostPath("C:\\DL\\JP.LZH"), testsupport::LzhArchive({memo, plain}));
  ExtractFromFileWindow("JP.LZH");
  EXPECT_EQ(boxes.Count(), 0u);
  workarea::frmTemp* w = WorkAreaWindow();
  ASSERT_TRUE(w);
  const std::vector<std::string> lines = Lines(w->lstFile);
  ASSERT_EQ(lines.size(), 2u);
  // In the order of real names: the alias begins with the CP932 bytes of 日本.
  EXPECT_EQ(lines[0], "PLAIN.TXT");
  EXPECT_EQ(lines[1], "日本語メモ.TXT");
  std::vector<std::string> text;
  ASSERT_EQ(filewin::ListingText("C:\\FOLVANE\\TEMP", {0, 0, 0, 0, 0, 1}, text), 0);
  ASSERT_EQ(text.size(), 2u);
  const std::string alias = w->FileNameOfRow(1);
  EXPECT_EQ(text[0].substr(0, 18), "PLAIN.TXT\tPLAIN.TX");
  EXPECT_EQ(text[1].substr(0, alias.size() + 1 + std::string("日本語メモ.TXT\t4\t").size()),
            alias + "\t日本語メモ.TXT\t4\t");
}

}  // namespace
