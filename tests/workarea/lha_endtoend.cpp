// The real archive library end to end: an archive made with the Debian archiver (one
// -lh5- and one -lh0- member) is unpacked into the work area through the main window's
// command, and the work area lists the files with their contents intact.
#include "tests/workarea/WorkAreaFixture.h"

namespace {

class RealLibraryTest : public watest::WorkAreaTest {
 protected:
  void SetUp() override {
    WorkAreaTest::SetUp();
    if (HasFatalFailure()) return;
    InstallLibrary(REAL_LHA);
    machine.MakeDir("C:\\DL");
    std::filesystem::copy_file(std::string(LZH_FIXTURES) + "/SAMPLE.LZH", machine.HostPath("C:\\DL\\SAMPLE.LZH"));
    NamesOnly();
  }
};

TEST_F(RealLibraryTest, AnArchiveIsUnpackedIntoTheWorkAreaAndListed) {
  filewin::frmFm* fm = OpenFileWindow("C:\\DL");
  ASSERT_TRUE(fm);
  ASSERT_EQ(fm->FileNameOfRow(0), "SAMPLE.LZH");
  Activate(fm);
  fm->lstFile->setFocus();
  QTest::mouseClick(fm->lstFile->viewport(), Qt::LeftButton, Qt::NoModifier, LinePoint(fm->lstFile, 0));
  Main().UpdateMenuState();
  ASSERT_TRUE(Main().mnuKaitou->isEnabled());
  Main().mnuKaitou->trigger();

  EXPECT_EQ(boxes.Count(), 0u);
  workarea::frmTemp* w = WorkAreaWindow();
  ASSERT_TRUE(w);
  EXPECT_EQ(Caption(w), "C:\\DL\\SAMPLE.LZH");
  EXPECT_EQ(Lines(w->lstFile), (std::vector<std::string>{"NOTES.TXT", "README.TXT"}));
  std::string text;
  for (int i = 0; i < 100; ++i) text += "Folvane work area test line " + std::to_string(i) + "\r\n";
  std::string bytes;
  ASSERT_EQ(dosfs::ReadFileBytes("C:\\FOLVANE\\TEMP\\README.TXT", bytes), 0);
  EXPECT_EQ(bytes, text);
  ASSERT_EQ(dosfs::ReadFileBytes("C:\\FOLVANE\\TEMP\\NOTES.TXT", bytes), 0);
  EXPECT_EQ(bytes, "second file\r\n");
}

}  // namespace
