// The delete and remove-directory commands on a real file window.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "fileops/dircommands.h"
#include "fileops/frmDelete.h"
#include "platform/vberror.h"
#include "tests/filewin/FileWindowFixture.h"

namespace {

using fmtest::FileWindowTest;

constexpr int kQuestion = winapi::MB_YESNO | winapi::MB_ICONEXCLAMATION;

TEST_F(FileWindowTest, DeleteFromTheFileListAndRemoveFromTheTree) {
  machine.MakeDir("C:\\WORK\\EMPTY");
  machine.WriteFile("C:\\WORK\\FULL\\F.TXT", "f");
  for (const char* f : {"C:\\WORK\\A.TXT", "C:\\WORK\\B.TXT", "C:\\WORK\\C.TXT"}) machine.WriteFile(f, "x");
  names::SetLongName("C:\\WORK", "A.TXT", "甲");
  names::SetLongName("C:\\WORK", "B.TXT", "乙");
  filewin::frmFm* w = Open("C:\\WORK");
  ASSERT_TRUE(w);
  fileops::InstallEditCommands(*main);
  Activate(w);

  // Three files selected, answered Yes, No, Yes.
  w->lstFile->setFocus();
  for (int row = 0; row < 3; ++row) w->lstFile->SetSelected(row, true);
  w->lstFile->SetListIndex(0);
  ASSERT_EQ(w->WindowKind(), app::Kind::File);
  bool shown = false;
  testui::WhenModal([&](QWidget* modal) {
    auto* d = qobject_cast<fileops::frmDelete*>(modal);
    if (!d) {
      modal->close();
      return;
    }
    shown = true;
    EXPECT_EQ(d->txtFile->text().toStdString(), "A.TXT B.TXT C.TXT");
    EXPECT_EQ(d->lblDir->text().toStdString(), "C:\\WORK\\");
    boxes.Answer(winapi::IDYES).Answer(winapi::IDNO).Answer(winapi::IDYES);
    QTest::mouseClick(d->cmdSyori[0], Qt::LeftButton);
    if (d->isVisible()) d->reject();
  });
  main->UpdateMenuState();
  main->mnuDelete->trigger();
  EXPECT_TRUE(shown);
  EXPECT_FALSE(Exists("C:\\WORK\\A.TXT"));
  EXPECT_TRUE(Exists("C:\\WORK\\B.TXT"));
  EXPECT_FALSE(Exists("C:\\WORK\\C.TXT"));
  EXPECT_EQ(LongName("C:\\WORK", "A.TXT"), "A.TXT");  // the entry went with the file
  EXPECT_EQ(LongName("C:\\WORK", "B.TXT"), "乙");
  ASSERT_EQ(w->filFile.ListCount(), 1);  // the window was re-read
  EXPECT_EQ(w->filFile.List(0), "B.TXT");

  // The tree: a directory that still holds files is refused and the tree stays.
  const std::vector<std::string> tree = Lines(w->lstDir);
  ASSERT_EQ(tree.size(), 4u);  // C:\, WORK, EMPTY, FULL
  // The main window is active again once the dialog has gone.
  main->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
  QTest::mouseClick(w->lstDir->viewport(), Qt::LeftButton, Qt::NoModifier, LinePoint(w->lstDir, 3));
  ASSERT_EQ(w->WindowKind(), app::Kind::Dir);
  ASSERT_EQ(w->CurrentTreeDirectory(), "C:\\WORK\\FULL");
  boxes.Clear();
  boxes.Answer(winapi::IDYES).Answer(winapi::IDOK);
  main->UpdateMenuState();
  main->mnuDelete->trigger();
  ASSERT_EQ(boxes.Count(), 2u);
  EXPECT_EQ(boxes.Boxes()[0].text, "C:\\WORK\\FULL を削除してもよろしいですか？");
  EXPECT_EQ(boxes.Boxes()[0].style, kQuestion);
  EXPECT_EQ(boxes.Boxes()[1].text, vberror::Text(vberror::kPathFileAccess));
  EXPECT_EQ(Lines(w->lstDir), tree);
  EXPECT_TRUE(Exists("C:\\WORK\\FULL\\F.TXT"));

  // An empty one goes, and the tree is read again without it.
  QTest::mouseClick(w->lstDir->viewport(), Qt::LeftButton, Qt::NoModifier, LinePoint(w->lstDir, 2));
  boxes.Clear();
  boxes.Answer(winapi::IDYES);
  main->UpdateMenuState();
  main->mnuDelete->trigger();
  EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{"C:\\WORK\\EMPTY を削除してもよろしいですか？"}));
  EXPECT_FALSE(dosfs::DirectoryExists("C:\\WORK\\EMPTY"));
  EXPECT_EQ(Lines(w->lstDir).size(), 3u);
}

}  // namespace
