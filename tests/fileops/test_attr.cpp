/*
 * Drives the attribute dialog through the main window's Attr command and checks the result on the
 * temporary machine's disk. Each test opens the dialog on a row of a file window, acts on it from
 * inside its event loop, and ends with cmdSyori[0] to apply or cmdSyori[1] to cancel. Attributes
 * read back from disk, the window's refresh count and the scripted message boxes then show what
 * the command did.
 */
#include "fileops/frmAttr.h"

#include <QCheckBox>

#include "platform/vberror.h"
#include "tests/fileops/EditFixture.h"

namespace {

using edittest::DiskWindow;
using edittest::EditTest;
using edittest::kBad;
using edittest::kPlain;

class AttrTest : public EditTest {
 protected:
  void SetUp() override {
    EditTest::SetUp();
    // Both files exist before the window lists the directory, so A.TXT is row 0 and B.TXT row 1.
    Put("C:\\WORK\\A.TXT", "a");
    Put("C:\\WORK\\B.TXT", "b");
    window = AddWindow(app::Kind::File, "C:\\WORK");
  }
  int Attr(const std::string& path) const {
    int attr = -1;
    EXPECT_EQ(dosfs::GetAttr(path, attr), 0) << path;
    return attr;
  }
  // Returns whether a dialog was shown. A row of -1 stands for no current row.
  bool Open(int row, const std::function<void(fileops::frmAttr&)>& drive) {
    window->current = row;
    main->UpdateMenuState();
    return RunDialog<fileops::frmAttr>([this] { main->RunCommand(app::Command::Attr); }, drive);
  }
  // The order is that of chkAttr: read-only, hidden, system, archive.
  static std::vector<bool> Checked(const fileops::frmAttr& d) {
    std::vector<bool> out;
    for (QCheckBox* box : d.chkAttr) out.push_back(box->isChecked());
    return out;
  }
  DiskWindow* window = nullptr;
};

TEST_F(AttrTest, ClearingAllBoxesOfAReadOnlyHiddenFileLeavesNoAttributes) {
  ASSERT_EQ(dosfs::SetAttr("C:\\WORK\\B.TXT", dosfs::ATTR_READONLY | dosfs::ATTR_HIDDEN), 0);
  EXPECT_TRUE(Open(1, [this](fileops::frmAttr& d) {
    Grab(&d, "frmAttr.png");
    EXPECT_EQ(d.windowTitle().toStdString(), "属性の変更");
    EXPECT_EQ(d.Label1->text().toStdString(), "ファイル名");
    EXPECT_EQ(d.lblFileName->text().toStdString(), "B.TXT");
    EXPECT_EQ(d.Path(), "C:\\WORK\\B.TXT");
    const char* captions[4] = {"読み出し専用ファイル", "隠しファイル", "システムファイル", "アーカイブ属性"};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(d.chkAttr[i]->text().toStdString(), captions[i]);
    EXPECT_EQ(Checked(d), (std::vector<bool>{true, true, false, false}));
    // The click goes near the left edge, onto the check mark, because a Qt check box ignores
    // clicks beyond its caption and the middle of a wide one may lie there.
    for (QCheckBox* box : d.chkAttr)
      if (box->isChecked()) QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    EXPECT_EQ(Checked(d), (std::vector<bool>{false, false, false, false}));
    Click(d.cmdSyori[0]);
  }));
  EXPECT_EQ(Attr("C:\\WORK\\B.TXT"), 0);
  EXPECT_EQ(window->refreshes, 1);
  EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(AttrTest, CheckedBoxesAreWrittenAsTheirBitsAlone) {
  // The order makes each round replace the last: read-only alone must drop the system and archive
  // bits set before it, and the final 0 must clear all four, starting from a read-only file.
  const int sets[] = {dosfs::ATTR_SYSTEM | dosfs::ATTR_ARCHIVE, dosfs::ATTR_READONLY, 1 | 2 | 4 | 32, 0};
  for (int want : sets) {
    SCOPED_TRACE(want);
    EXPECT_TRUE(Open(0, [want](fileops::frmAttr& d) {
      for (int i = 0; i < 4; ++i) d.chkAttr[i]->setChecked((want & fileops::kAttrBoxes[i].bit) != 0);
      Click(d.cmdSyori[0]);
    }));
    EXPECT_EQ(Attr("C:\\WORK\\A.TXT"), want);
    // Read again when the dialog loads.
    EXPECT_TRUE(Open(0, [want](fileops::frmAttr& d) {
      for (int i = 0; i < 4; ++i) EXPECT_EQ(d.chkAttr[i]->isChecked(), (want & fileops::kAttrBoxes[i].bit) != 0);
      // Cancelling closes the second dialog, which RunDialog would otherwise count as a failure.
      Click(d.cmdSyori[1]);
    }));
  }
}

TEST_F(AttrTest, CancelWritesNothing) {
  EXPECT_TRUE(Open(0, [](fileops::frmAttr& d) {
    // Changes a box first, so that a wrongly written result would differ from the archive
    // attribute the file starts with.
    d.chkAttr[0]->setChecked(true);
    Click(d.cmdSyori[1]);
  }));
  EXPECT_EQ(Attr("C:\\WORK\\A.TXT"), dosfs::ATTR_ARCHIVE);
  EXPECT_EQ(window->refreshes, 0);
}

TEST_F(AttrTest, AFileGoneBeforeOkIsReported) {
  boxes.Answer(winapi::IDOK);
  EXPECT_TRUE(Open(0, [](fileops::frmAttr& d) {
    // Deleted while the dialog is open, so loading succeeds and only the write on OK fails.
    EXPECT_EQ(dosfs::DeleteFile("C:\\WORK\\A.TXT"), 0);
    Click(d.cmdSyori[0]);
  }));
  ASSERT_EQ(boxes.Count(), 1u);
  ExpectBox(boxes.Boxes()[0], kBad, kPlain);
  EXPECT_FALSE(Exists("C:\\WORK\\A.TXT"));
  // The window is refreshed even though the write failed.
  EXPECT_EQ(window->refreshes, 1);
}

TEST_F(AttrTest, AFileGoneBeforeLoadingIsReportedAndNoDialogShows) {
  ASSERT_EQ(dosfs::DeleteFile("C:\\WORK\\A.TXT"), 0);  // the window still lists it
  boxes.Answer(winapi::IDOK);
  // The click is only a way out should a dialog appear after all; the expected path never runs it.
  EXPECT_FALSE(Open(0, [](fileops::frmAttr& d) { Click(d.cmdSyori[1]); }));
  ASSERT_EQ(boxes.Count(), 1u);
  ExpectBox(boxes.Boxes()[0], kBad, kPlain);
  // Without a current row there is nothing to show either.
  boxes.Clear();
  // Unlike the missing file, this ends silently, with neither dialog nor message.
  EXPECT_FALSE(Open(-1, [](fileops::frmAttr& d) { Click(d.cmdSyori[1]); }));
  EXPECT_EQ(boxes.Count(), 0u);
}

}  // namespace
