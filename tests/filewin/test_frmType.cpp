// The display-settings dialog, driven from inside its modal loop: opening with the flags
// ticked, "ＯＫ" with the menu marks and the lists read again, "ｷｬﾝｾﾙ" changing nothing.
#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>

#include "filewin/frmType.h"
#include "platform/dosfs.h"
#include "tests/filewin/FileWindowFixture.h"

namespace {

class FrmTypeTest : public fmtest::FileWindowTest {
 protected:
  void SetUp() override {
    FileWindowTest::SetUp();
    machine.WriteFile("C:\\WORK\\README.TXT", "x");
    machine.WriteFile("C:\\WORK\\SECRET.TXT", "x");
    ASSERT_EQ(dosfs::SetAttr("C:\\WORK\\SECRET.TXT", dosfs::ATTR_HIDDEN | dosfs::ATTR_ARCHIVE), 0);
    names::SetLongName("C:\\WORK", "README.TXT", "お知らせ");
    w = Open("C:\\WORK");
    ASSERT_TRUE(w);
  }

  // Opens the dialog with the menu command and runs `inside` in its modal loop; the
  // dialog must be closed by `inside`.
  void RunDialog(const std::function<void(filewin::frmType*)>& inside) {
    bool ran = false;
    testui::WhenModal([&](QWidget* modal) {
      auto* dialog = qobject_cast<filewin::frmType*>(modal);
      ran = true;
      if (!dialog) {
        ADD_FAILURE() << "not the display dialog";
        modal->close();
        return;
      }
      inside(dialog);
      if (dialog->isVisible()) {
        ADD_FAILURE() << "dialog left open";
        dialog->reject();
      }
    });
    main->mnuType->trigger();
    EXPECT_TRUE(ran);
  }

  // Ticks exactly the boxes of `on` with mouse clicks.
  static void Tick(filewin::frmType* d, std::vector<int> on) {
    for (int i = 0; i < 6; ++i) {
      const bool want = std::find(on.begin(), on.end(), i) != on.end();
      if (d->chkType[i]->isChecked() != want) QTest::mouseClick(d->chkType[i], Qt::LeftButton, Qt::NoModifier, QPoint(6, 8));
    }
  }

  std::vector<int> Flags() const { return {app::Global().displayFlags, app::Global().displayFlags + 6}; }
  std::vector<bool> Marks() const {
    return {main->mnuName->isChecked(), main->mnuAllInfo->isChecked(), main->mnuType->isChecked()};
  }

  filewin::frmFm* w = nullptr;
};

TEST_F(FrmTypeTest, OpensWithItsCaptionsAndTheFlagsTicked) {
  app::Global().displayFlags[1] = app::Global().displayFlags[3] = app::Global().displayFlags[5] = 0;
  main->SetDisplayMarks(false, true, false);
  RunDialog([&](filewin::frmType* d) {
    EXPECT_EQ(d->windowTitle(), "表示情報の設定");
    EXPECT_EQ(d->Frame1->title(), "表示する情報");
    const char* captions[6] = {"ファイルサイズ", "保存した日", "保存した時刻", "ファイルの属性", "実ファイル名",
                               "ｼｽﾃﾑﾌｧｲﾙ/隠しﾌｧｲﾙの表示"};
    for (int i = 0; i < 6; ++i) {
      EXPECT_EQ(d->chkType[i]->text(), QString::fromUtf8(captions[i]));
      EXPECT_EQ(d->chkType[i]->isChecked(), i == 0 || i == 2 || i == 4) << i;
      EXPECT_EQ(d->chkType[i]->parentWidget() == d->Frame1, i < 5) << i;
      // Every caption fits its box.
      EXPECT_LE(d->chkType[i]->sizeHint().width(), d->chkType[i]->width()) << i;
    }
    EXPECT_EQ(d->cmdSyori[0]->text(), "ＯＫ");
    EXPECT_EQ(d->cmdSyori[1]->text(), "ｷｬﾝｾﾙ");
    // The command marks the dialog's item before the dialog opens.
    EXPECT_EQ(Marks(), (std::vector<bool>{false, false, true}));
    testui::TempDir dir;
    EXPECT_FALSE(testui::SaveImage(d->grab().toImage(), dir.path(), "display_dialog.png").empty());
    QTest::mouseClick(d->cmdSyori[1], Qt::LeftButton);
  });
}

TEST_F(FrmTypeTest, CancelChangesNothing) {
  const std::vector<int> flags = Flags();
  const std::vector<std::string> lines = Lines(w->lstFile);
  std::vector<bool> marks;
  RunDialog([&](filewin::frmType* d) {
    marks = Marks();
    Tick(d, {4, 5});
    QTest::mouseClick(d->cmdSyori[1], Qt::LeftButton);
  });
  EXPECT_EQ(Flags(), flags);
  EXPECT_EQ(Lines(w->lstFile), lines);
  EXPECT_EQ(Marks(), marks);
}

TEST_F(FrmTypeTest, OkSetsTheFlagsTheMarksAndReadsTheListsAgain) {
  // Only the real file name: the name padded to 13, then the long name.
  RunDialog([&](filewin::frmType* d) {
    Tick(d, {4});
    QTest::mouseClick(d->cmdSyori[0], Qt::LeftButton);
  });
  EXPECT_EQ(Flags(), (std::vector<int>{0, 0, 0, 0, 1, 0}));
  EXPECT_EQ(Lines(w->lstFile), (std::vector<std::string>{"README.TXT   お知らせ"}));
  EXPECT_EQ(Marks(), (std::vector<bool>{false, false, true}));

  // All five information boxes mark "すべての情報" whatever box 5 says.
  RunDialog([&](filewin::frmType* d) {
    Tick(d, {0, 1, 2, 3, 4});
    QTest::mouseClick(d->cmdSyori[0], Qt::LeftButton);
  });
  EXPECT_EQ(Marks(), (std::vector<bool>{false, true, false}));

  // None marks "名前のみ"; box 5 alone lists the hidden file, the columns stay off.
  RunDialog([&](filewin::frmType* d) {
    Tick(d, {5});
    QTest::mouseClick(d->cmdSyori[0], Qt::LeftButton);
  });
  EXPECT_EQ(Marks(), (std::vector<bool>{true, false, false}));
  EXPECT_EQ(Lines(w->lstFile), (std::vector<std::string>{"お知らせ", "SECRET.TXT"}));
}

}  // namespace
