// The installer's windows: the background window with its shadowed title, the
// destination dialog with its questions, the progress window; each grabbed to a picture.
#include <QGuiApplication>
#include <QScreen>

#include "platform/vberror.h"
#include "setup/frmSetup.h"
#include "tests/setup/SetupFixture.h"
#include "ui/fonts.h"

namespace {

using namespace setuptest;

class WindowTest : public SetupTest {
 protected:
  void SetUp() override {
    Script("[SETUP]\nAppName=フォルベイン\nDefPath=PRODUCT\n[Progman]\nGroup=NO\n");
    ASSERT_TRUE(setupapp::StartSetup(kMedium));
  }
  void Save(QWidget& w, const char* name) {
    const std::string path = testui::SaveImage(w.grab().toImage(), machine.Root(), name);
    EXPECT_FALSE(path.empty());
  }
};

TEST_F(WindowTest, BackgroundWindowCoversTheScreenWithAShadowedTitle) {
  setupapp::frmSetup w("フォルベイン");
  w.show();
  EXPECT_EQ(w.windowTitle().toStdString(), "フォルベイン セットアップ");
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  EXPECT_EQ(w.frameGeometry().topLeft(), screen.topLeft());
  EXPECT_EQ(w.size(), screen.size());
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(w.lblTitle[i]->text().toStdString(), "フォルベイン セットアップ");
    EXPECT_EQ(w.lblTitle[i]->font().family(), ui::MapFont("ＭＳ ゴシック").family());
  }
  EXPECT_EQ(w.lblTitle[1]->pos(), w.lblTitle[0]->pos() + QPoint(2, 2));
  EXPECT_EQ(w.lblTitle[2]->pos(), w.lblTitle[1]->pos() + QPoint(2, 2));
  // The face is drawn over its shadows.
  EXPECT_EQ(w.childAt(w.lblTitle[0]->geometry().center()), w.lblTitle[0]);
  Save(w, "setup-frmSetup.png");
}

TEST_F(WindowTest, DestinationDialogProposesTheDriveOfWindowsAndTheDefaultPath) {
  setupapp::frmDest d;
  d.show();
  EXPECT_EQ(d.windowTitle().toStdString(), "フォルベイン セットアップ");
  EXPECT_EQ(d.lblDest->text().toStdString(), "インストール先");
  EXPECT_EQ(d.cmdStart->text().toStdString(), "開始");
  EXPECT_EQ(d.cmdCancel->text().toStdString(), "中止");
  EXPECT_EQ(d.txtDest->text().toStdString(), "C:\\PRODUCT");
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  EXPECT_LE(std::abs(d.frameGeometry().center().x() - screen.center().x()), 8);
  EXPECT_LE(std::abs(d.frameGeometry().center().y() - screen.center().y()), 16);
  Save(d, "setup-frmDest.png");
}

// "いいえ" to creating the directory leaves the dialog open as it was; "はい" creates it.
TEST_F(WindowTest, MissingDirectoryIsCreatedOnlyAfterYes) {
  setupapp::frmDest d;
  d.show();
  d.txtDest->setText("C:\\NEWDIR\\");
  boxes.Answer(IDNO);
  QTest::mouseClick(d.cmdStart, Qt::LeftButton);
  EXPECT_TRUE(d.isVisible());
  EXPECT_EQ(d.txtDest->text().toStdString(), "C:\\NEWDIR\\");
  EXPECT_FALSE(IsDir("C:\\NEWDIR"));
  EXPECT_EQ(setupapp::Global().destDir, "PRODUCT");
  boxes.Answer(IDYES);
  QTest::mouseClick(d.cmdStart, Qt::LeftButton);
  EXPECT_FALSE(d.isVisible());
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_TRUE(IsDir("C:\\NEWDIR"));
  EXPECT_EQ(setupapp::Global().destDir, "C:\\NEWDIR");
  EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{"ディレクトリが存在しません。作成してもよろしいですか？",
                                                    "ディレクトリが存在しません。作成してもよろしいですか？"}));
}

// The answers to what a user may type. A missing directory at any depth is asked for and
// made with all its levels on "はい"; a text that is no place for a directory shows the
// platform's text and the dialog stays with the text as typed; nothing ends the program.
TEST_F(WindowTest, DestinationAnswersAndTheTextStaysToBeCorrected) {
  machine.AddDrive('E', "cdrom", "", "", machine.Root() + "/no-disc");  // a drive not there
  Put("C:\\A.TXT", "a file");
  const std::string ask = "ディレクトリが存在しません。作成してもよろしいですか？";
  struct {
    std::string typed;
    int error;  // 0: asked and made on "はい"; else the error whose text is shown
    std::string made;
  } cases[] = {
      {"C:\\NOPE\\SUB", 0, "C:\\NOPE\\SUB"},
      {"C:\\DEEP\\ER\\AND\\DEEPER\\", 0, "C:\\DEEP\\ER\\AND\\DEEPER"},
      {"", vberror::kBadFileName, ""},
      {"   ", vberror::kBadFileName, ""},
      {"PRODUCT", vberror::kBadFileName, ""},
      {"\\PRODUCT", vberror::kBadFileName, ""},
      {"C:\\TOO LONG NAME", vberror::kBadFileName, ""},
      {"Q:\\PRODUCT", vberror::kDeviceUnavailable, ""},
      {"E:\\PRODUCT", vberror::kDeviceUnavailable, ""},
      {"C:\\A.TXT", vberror::kPathFileAccess, ""},
      {"C:\\A.TXT\\SUB", vberror::kPathNotFound, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("typed \"" + c.typed + "\"");
    setupapp::frmDest d;
    d.show();
    d.txtDest->setText(QString::fromStdString(c.typed));
    boxes.Clear();
    if (c.error == 0) {
      boxes.Answer(IDYES);
      QTest::mouseClick(d.cmdStart, Qt::LeftButton);
      EXPECT_FALSE(d.isVisible());
      EXPECT_EQ(d.result(), QDialog::Accepted);
      EXPECT_TRUE(IsDir(c.made));
      EXPECT_EQ(setupapp::Global().destDir, c.made);
      EXPECT_EQ(boxes.Texts(), std::vector<std::string>{ask});
    } else {
      const std::string before = setupapp::Global().destDir;
      boxes.Answer(IDOK);
      QTest::mouseClick(d.cmdStart, Qt::LeftButton);
      EXPECT_TRUE(d.isVisible());
      EXPECT_EQ(d.txtDest->text().toStdString(), c.typed);
      EXPECT_EQ(setupapp::Global().destDir, before);
      ASSERT_EQ(boxes.Count(), 1u);
      EXPECT_EQ(boxes.Boxes()[0].text, vberror::Text(c.error));
      EXPECT_EQ(boxes.Boxes()[0].style, winapi::MB_OK | winapi::MB_ICONEXCLAMATION);
      EXPECT_EQ(boxes.Boxes()[0].title, "セットアップ");
      if (c.typed == "Q:\\PRODUCT") Save(d, "setup-frmDest-mistyped.png");
    }
    EXPECT_FALSE(setupapp::Ended());
  }
  EXPECT_FALSE(IsDir("C:\\TOO LONG NAME"));
}

// An existing directory is taken without a question.
TEST_F(WindowTest, ExistingDirectoryIsTakenAtOnce) {
  machine.MakeDir("C:\\HAVE");
  setupapp::frmDest d;
  d.show();
  d.txtDest->setText("C:\\HAVE");
  QTest::mouseClick(d.cmdStart, Qt::LeftButton);
  EXPECT_FALSE(d.isVisible());
  EXPECT_EQ(setupapp::Global().destDir, "C:\\HAVE");
  EXPECT_EQ(boxes.Count(), 0u);
}

// "中止" asks; "いいえ" goes back to the dialog, "はい" ends the program. Esc asks too.
TEST_F(WindowTest, CancelAsksBeforeEnding) {
  setupapp::frmDest d;
  d.show();
  boxes.Answer(IDNO);
  QTest::mouseClick(d.cmdCancel, Qt::LeftButton);
  EXPECT_TRUE(d.isVisible());
  EXPECT_FALSE(setupapp::Ended());
  boxes.Answer(IDNO);
  QTest::keyClick(&d, Qt::Key_Escape);
  EXPECT_TRUE(d.isVisible());
  boxes.Answer(IDYES);
  QTest::mouseClick(d.cmdCancel, Qt::LeftButton);
  EXPECT_FALSE(d.isVisible());
  EXPECT_TRUE(setupapp::Ended());
  EXPECT_EQ(setupapp::Global().exitCode, setupapp::kExitStopped);
  ASSERT_EQ(boxes.Count(), 3u);
  for (const auto& b : boxes.Boxes()) {
    EXPECT_EQ(b.text, "セットアップを中止してもよろしいですか？");
    EXPECT_EQ(b.style, winapi::MB_YESNO | winapi::MB_ICONQUESTION);
    EXPECT_EQ(b.title, "セットアップ");
  }
}

// Cancelling in the running installer copies nothing and shows no completion.
TEST_F(WindowTest, CancelledRunDoesNothing) {
  Script("[SETUP]\nAppName=X\nDefPath=PRODUCT\n[AppDir]\nFile=1\n1=A.TXT\n[Progman]\nGroup=NO\n");
  Put(kMedium + "\\A.TXT", "a");
  boxes.Answer(IDYES);
  EXPECT_EQ(Install("", [](setupapp::frmDest& d) { QTest::mouseClick(d.cmdCancel, Qt::LeftButton); }),
            setupapp::kExitStopped);
  EXPECT_EQ(boxes.Count(), 1u);
  EXPECT_FALSE(IsDir("C:\\PRODUCT"));
}

TEST_F(WindowTest, ProgressWindowShowsSourceToTargetAndAction) {
  setupapp::frmProgress p;
  p.SetFields("C:\\MEDIA\\FOLVANE.HLP", "C:\\FOLVANE\\FOLVANE.HLP", "にコピーしています。");
  p.show();
  EXPECT_EQ(p.windowTitle().toStdString(), "処理中...");
  EXPECT_EQ(p.lblWo->text().toStdString(), "を");
  EXPECT_EQ(p.lblFrom->text().toStdString(), "C:\\MEDIA\\FOLVANE.HLP");
  EXPECT_EQ(p.lblTo->text().toStdString(), "C:\\FOLVANE\\FOLVANE.HLP");
  EXPECT_EQ(p.lblAction->text().toStdString(), "にコピーしています。");
  // "を" follows the first field on its line; the second field is below.
  EXPECT_GT(p.lblWo->x(), p.lblFrom->x());
  EXPECT_EQ(p.lblWo->y(), p.lblFrom->y());
  EXPECT_GT(p.lblTo->y(), p.lblFrom->y());
  Save(p, "setup-frmProgress.png");
}

}  // namespace
