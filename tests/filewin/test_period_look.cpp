// Every dialog and message box of the program in the period look, grabbed to pictures
// (into $FOLVANE_TEST_OUTPUT when set) and checked for the style, the font and texts
// that fit their controls.
#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <functional>

#include "frame/frmAbout.h"
#include "fileops/frmAttr.h"
#include "fileops/frmChange.h"
#include "fileops/frmCopy.h"
#include "fileops/frmDelete.h"
#include "fileops/frmDirectory.h"
#include "fileops/frmMove.h"
#include "fileops/frmView.h"
#include "filewin/frmType.h"
#include "platform/winapi.h"
#include "tests/filewin/FileWindowFixture.h"
#include "ui/look.h"

namespace {

class PeriodLookTest : public fmtest::FileWindowTest {
 protected:
  void SetUp() override {
    FileWindowTest::SetUp();
    ui::ApplyPeriodLook(*qobject_cast<QApplication*>(QCoreApplication::instance()));
  }

  // The window in the look of the program, its texts whole; saved as a picture.
  void Check(QWidget* window, const std::string& name) {
    SCOPED_TRACE(name);
    EXPECT_EQ(window->style()->name(), "windows");
    EXPECT_EQ(QFontInfo(window->font()).family(), "IPAGothic");
    for (QWidget* control : window->findChildren<QWidget*>()) {
      if (!control->isVisible()) continue;
      const std::string what = control->objectName().toStdString();
      EXPECT_EQ(QFontInfo(control->font()).family(), "IPAGothic") << what;
      // A caption is not cut off by its control.
      EXPECT_LE(CaptionWidth(control), control->width()) << what;
    }
    // Dialogs and message boxes carry the close button only and keep their size; the
    // viewer is a window of its own that may be sized.
    if (window->isModal() && name != "frmView") {
      const Qt::WindowFlags flags = window->windowFlags();
      EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
      EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
      EXPECT_EQ(window->minimumSize(), window->maximumSize());
    }
    testui::SaveImage(window->grab().toImage(), machine.Root(), "look_" + name + ".png");
  }

  // The width a control needs for its caption in one line: the text, and for a button
  // its frame, for a check box its box and the gap after it. 0 for other controls.
  static int CaptionWidth(const QWidget* control) {
    const QFontMetrics fm(control->font());
    if (auto* label = qobject_cast<const QLabel*>(control)) {
      if (label->wordWrap() || label->textFormat() == Qt::RichText) return 0;
      return fm.horizontalAdvance(label->text()) + 2 * label->frameWidth() + 2 * label->margin();
    }
    if (auto* box = qobject_cast<const QCheckBox*>(control)) {
      const QStyle* style = box->style();
      return style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, box) +
             style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, box) + fm.horizontalAdvance(box->text());
    }
    if (auto* button = qobject_cast<const QPushButton*>(control)) {
      QString text = button->text();
      text.remove('&');
      return fm.horizontalAdvance(text) + 2 * button->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
    }
    return 0;
  }

  // Shows a dialog modal over the main window the way the program does and checks it.
  void Modal(QDialog& dialog, const std::string& name) {
    testui::WhenModal([&](QWidget* modal) {
      Check(modal, name);
      dialog.reject();
    });
    dialog.exec();
  }
};

TEST_F(PeriodLookTest, EveryDialogAndMessageBox) {
  machine.MakeDir("C:\\見積");
  machine.WriteFile("C:\\見積\\REPORT.TXT", "C:\\WORK\\A.TXT\r\n請求書 1995\r\n");
  names::SetLongName("C:\\見積", "REPORT.TXT", "見積書（最終版）");
  filewin::frmFm* w = Open("C:\\見積");
  ASSERT_TRUE(w);
  w->lstFile->SetListIndex(0);
  Check(&Main(), "frmMDI");

  {
    fileops::frmCopy d(&Main());
    d.Fill("REPORT.TXT A.TXT", "C:\\見積");
    d.txtTo->setText("C:\\WORK\\");
    Modal(d, "frmCopy");
  }
  {
    fileops::frmMove d(&Main());
    d.Fill("REPORT.TXT", "C:\\見積");
    Modal(d, "frmMove");
  }
  {
    fileops::frmDelete d(&Main());
    d.Fill("REPORT.TXT", "C:\\見積");
    Modal(d, "frmDelete");
  }
  {
    fileops::frmChange d(&Main());
    d.Fill("REPORT.TXT", "見積書（最終版）", "C:\\見積");
    Modal(d, "frmChange");
  }
  {
    fileops::frmAttr d(&Main());
    Modal(d, "frmAttr");
  }
  {
    fileops::frmDirectory d(&Main());
    d.Fill("C:\\見積\\");
    Modal(d, "frmDirectory");
  }
  {
    filewin::frmType d(&Main());
    Modal(d, "frmType");
  }
  {
    app::frmAbout d(&Main());
    Modal(d, "frmAbout");
  }
  {
    fileops::frmView d(&Main());
    d.setWindowTitle("C:\\見積\\REPORT.TXT");
    d.txtView->setPlainText(QString::fromUtf8("C:\\WORK\\A.TXT\n請求書 1995\n"));
    Modal(d, "frmView");
  }

  // The message boxes, as the one message-box routine shows them.
  const struct {
    const char* name;
    const char* text;
    int style;
  } boxes[] = {
      {"msgbox_plain", "ファイル名に誤りがあります。", winapi::MB_OK | winapi::MB_ICONEXCLAMATION},
      {"msgbox_question", "C:\\見積\\REPORT.TXTを削除してもよろしいですか？", winapi::MB_YESNO | winapi::MB_ICONEXCLAMATION},
  };
  for (const auto& b : boxes) {
    testui::WhenModal([&](QWidget* modal) {
      Check(modal, b.name);
      modal->close();
    });
    ui::ShowMessageBox(b.text, b.style, "フォルベイン");
  }
}

}  // namespace
