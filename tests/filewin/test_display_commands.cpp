// The Display menu: names only, all information, and the sort commands with their mode
// arithmetic; every command re-reads the lists of every window.
#include <QAction>

#include "tests/filewin/FileWindowFixture.h"

namespace {

class DisplayCommandsTest : public fmtest::FileWindowTest {
 protected:
  void SetUp() override {
    FileWindowTest::SetUp();
    machine.WriteFile("C:\\WORK\\A.TXT", "aaaa");
    machine.WriteFile("C:\\WORK\\B.TXT", "b");
    machine.WriteFile("C:\\WORK\\C.TXT", "cc");
    names::SetLongName("C:\\WORK", "A.TXT", "うめ");
    names::SetLongName("C:\\WORK", "B.TXT", "あんず");
    // C.TXT has no long name: it sorts by its real name among the long names.
    w = Open("C:\\WORK", QRect(0, 0, 440, 300));
    other = Open("C:\\WORK", QRect(450, 0, 440, 300));
    ASSERT_TRUE(w && other);
    Activate(w);
    Main().UpdateMenuState();
  }

  std::vector<std::string> Names(const filewin::frmFm* window) const {
    std::vector<std::string> out;
    for (int i = 0; i < window->lstFile->ListCount(); ++i) out.push_back(window->FileNameOfRow(i));
    return out;
  }
  bool Marked(int item) const { return main->mnuSort[item]->isChecked(); }
  int Mode() const { return app::Global().sortMode[app::WindowNumber(w)]; }

  filewin::frmFm* w = nullptr;
  filewin::frmFm* other = nullptr;
};

TEST_F(DisplayCommandsTest, NameOnlyAndAllInformationSetTheColumnsAndTheMarks) {
  app::Global().displayFlags[5] = 0;
  main->mnuName->trigger();
  EXPECT_EQ(std::vector<int>(app::Global().displayFlags, app::Global().displayFlags + 6),
            (std::vector<int>{0, 0, 0, 0, 0, 0}));
  EXPECT_TRUE(main->mnuName->isChecked());
  EXPECT_FALSE(main->mnuAllInfo->isChecked());
  EXPECT_FALSE(main->mnuType->isChecked());
  EXPECT_EQ(Lines(w->lstFile), (std::vector<std::string>{"うめ", "あんず", "C.TXT"}));
  EXPECT_EQ(Lines(other->lstFile), Lines(w->lstFile));

  main->mnuAllInfo->trigger();
  EXPECT_EQ(std::vector<int>(app::Global().displayFlags, app::Global().displayFlags + 6),
            (std::vector<int>{1, 1, 1, 1, 1, 0}));  // the hidden-files flag is the dialog's alone
  EXPECT_TRUE(main->mnuAllInfo->isChecked());
  EXPECT_FALSE(main->mnuName->isChecked());
  const std::string line = w->lstFile->List(0);
  EXPECT_EQ(line.substr(0, 24), "A.TXT                 4 ");  // real name in 13, size in 10 and a blank
  EXPECT_EQ(line.substr(39), "   a うめ");                  // after "yy/mm/dd hh:nn "
}

TEST_F(DisplayCommandsTest, SortModeArithmeticAndEveryWindowReadAgain) {
  ASSERT_TRUE(Marked(0) && Marked(4));  // mode 0: real file name, ascending
  EXPECT_EQ(Names(w), (std::vector<std::string>{"A.TXT", "B.TXT", "C.TXT"}));

  // "降順" with the real-name key checked: mode 3.
  main->mnuSort[5]->trigger();
  EXPECT_EQ(Mode(), 3);
  EXPECT_TRUE(Marked(5));
  EXPECT_FALSE(Marked(4));
  EXPECT_EQ(Names(w), (std::vector<std::string>{"C.TXT", "B.TXT", "A.TXT"}));

  // With "降順" checked, "名前順" gives 4; every window is read again (a new file shows).
  machine.WriteFile("C:\\WORK\\D.TXT");
  main->mnuSort[1]->trigger();
  EXPECT_EQ(Mode(), 4);
  EXPECT_TRUE(Marked(1));
  EXPECT_FALSE(Marked(0));
  EXPECT_EQ(Names(w), (std::vector<std::string>{"A.TXT", "B.TXT", "D.TXT", "C.TXT"}));  // うめ あんず D.TXT C.TXT
  EXPECT_EQ(other->lstFile->ListCount(), 4);
  EXPECT_EQ(app::Global().sortMode[app::WindowNumber(other)], 0);  // the other window keeps its own

  // Then "昇順" gives 1.
  main->mnuSort[4]->trigger();
  EXPECT_EQ(Mode(), 1);
  EXPECT_TRUE(Marked(4));
  EXPECT_FALSE(Marked(5));
  EXPECT_EQ(Names(w), (std::vector<std::string>{"C.TXT", "D.TXT", "B.TXT", "A.TXT"}));

  // "日付順" while ascending: 2; the separator item does nothing.
  main->mnuSort[2]->trigger();
  EXPECT_EQ(Mode(), 2);
  EXPECT_TRUE(Marked(2));
  EXPECT_FALSE(Marked(1));
  main->RunCommand(app::Command::Sort, 3);
  EXPECT_EQ(Mode(), 2);
  main->mnuSort[5]->trigger();
  EXPECT_EQ(Mode(), 5);
  main->mnuSort[0]->trigger();
  EXPECT_EQ(Mode(), 3);
}

}  // namespace
