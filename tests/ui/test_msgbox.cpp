/*
 * Tests the message box and event pump that ui::InstallHandlers puts behind winapi::MsgBox and
 * winapi::DoEvents. MsgBox blocks until the box is answered, so a test first schedules an action
 * with testui::WhenModal and then makes the call; the action runs inside the box's own event loop
 * and closes it. What the action saw is checked after MsgBox has returned.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <memory>

#include "platform/winapi.h"
#include "tests/ui/QtApp.h"
#include "ui/msgbox.h"

namespace {

class UiMsgBox : public ::testing::Test {
 protected:
  void SetUp() override {
    testui::EnsureApp();
    main_ = std::make_unique<QWidget>();
    main_->resize(400, 300);
    main_->show();
    // The box takes this window as its parent, which the tests check.
    ui::SetMainWindow(main_.get());
    ui::InstallHandlers();
  }
  // The handlers and the main window pointer are global, so they are cleared before main_ is
  // destroyed and the next test begins.
  void TearDown() override {
    winapi::SetMsgBoxHandler(nullptr);
    winapi::SetPumpHandler(nullptr);
    ui::SetMainWindow(nullptr);
  }
  std::unique_ptr<QWidget> main_;
};

// What an action saw of a box. The flag found tells a box that never appeared from one whose
// fields are empty.
struct Seen {
  bool found = false;
  QString title, text;
  QStringList buttons;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QString defaultButton;
  QWidget* parent = nullptr;
  bool modal = false;
};

// Records what the box shows, then clicks the button with the given text.
void InspectAndClick(Seen* seen, const QString& click) {
  // Returns at once, before any box exists; seen must therefore outlive the following MsgBox call,
  // while the button text is copied.
  testui::WhenModal([seen, click](QWidget* w) {
    auto* box = qobject_cast<QMessageBox*>(w);
    if (!box) return;
    seen->found = true;
    seen->title = box->windowTitle();
    seen->text = box->text();
    seen->icon = box->icon();
    seen->parent = box->parentWidget();
    seen->modal = box->isModal();
    // The click waits until everything is recorded, because it ends the box.
    QAbstractButton* target = nullptr;
    for (QAbstractButton* b : box->buttons()) {
      seen->buttons << b->text();
      if (b->text() == click) target = b;
    }
    if (box->defaultButton()) seen->defaultButton = box->defaultButton()->text();
    if (target) target->click();
  });
}

TEST_F(UiMsgBox, ShowsTheBoxTheStyleAsksForAndAnswersTheButtonClicked) {
  const QString yes = QString::fromUtf8("はい"), no = QString::fromUtf8("いいえ");
  struct {
    // The style is a sum of parts: 4 asks for yes and no instead of OK, 16 to 64 choose the icon,
    // and 256 makes the second button the default. So 4 + 48 + 256 is a warning whose default is
    // no.
    int style;
    QStringList buttons;
    QMessageBox::Icon icon;
    QString defaultButton;
    QString click;
    int result;
  } cases[] = {
      {0 + 48, {"OK"}, QMessageBox::Warning, "OK", "OK", winapi::IDOK},
      {0 + 16, {"OK"}, QMessageBox::Critical, "OK", "OK", winapi::IDOK},
      {0 + 64, {"OK"}, QMessageBox::Information, "OK", "OK", winapi::IDOK},
      {0, {"OK"}, QMessageBox::NoIcon, "OK", "OK", winapi::IDOK},
      {4 + 32, {yes, no}, QMessageBox::Question, yes, yes, winapi::IDYES},
      {4 + 32, {yes, no}, QMessageBox::Question, yes, no, winapi::IDNO},
      {4 + 48, {yes, no}, QMessageBox::Warning, yes, no, winapi::IDNO},
      {4 + 48 + 256, {yes, no}, QMessageBox::Warning, no, yes, winapi::IDYES},
  };
  for (const auto& c : cases) {
    Seen seen;
    InspectAndClick(&seen, c.click);
    const int result = winapi::MsgBox("C:\\WORK を削除してもよろしいですか？", c.style, "フォルベイン");
    // Without a box seen, the fields below would only hold their defaults, so the test stops here.
    ASSERT_TRUE(seen.found) << c.style;
    EXPECT_EQ(result, c.result) << c.style;
    EXPECT_EQ(seen.title, QString::fromUtf8("フォルベイン"));
    EXPECT_EQ(seen.text, QString::fromUtf8("C:\\WORK を削除してもよろしいですか？"));
    // The order of the buttons is up to the widget style, so both lists are sorted before
    // comparing.
    QStringList sorted = seen.buttons;
    sorted.sort();
    QStringList expected = c.buttons;
    expected.sort();
    EXPECT_EQ(sorted, expected) << c.style;
    EXPECT_EQ(seen.icon, c.icon) << c.style;
    EXPECT_EQ(seen.defaultButton, c.defaultButton) << c.style;
    EXPECT_EQ(seen.parent, main_.get());
    EXPECT_TRUE(seen.modal);
  }
}

TEST_F(UiMsgBox, EscapeAnswersOkToAPlainBoxAndNoToAQuestion) {
  // 48 has only an OK button, which Escape then answers; 4 + 48 has yes and no, and Escape means
  // no.
  for (int style : {48, 4 + 48}) {
    testui::WhenModal([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
    const int result = winapi::MsgBox("text", style, "t");
    EXPECT_EQ(result, style == 48 ? winapi::IDOK : winapi::IDNO) << style;
  }
}

TEST_F(UiMsgBox, JapaneseTextAndButtonsRender) {
  testui::TempDir dir;
  std::string saved;
  testui::WhenModal([&](QWidget* w) {
    // The picture is taken before the click, while the box is still on the screen.
    saved = testui::SaveImage(w->grab().toImage(), dir.path(), "msgbox.png");
    for (QAbstractButton* b : static_cast<QMessageBox*>(w)->buttons())
      if (b->text() == QString::fromUtf8("いいえ")) b->click();
  });
  EXPECT_EQ(winapi::MsgBox("REPORT.TXT を C:\\WORK に登録します。", 4 + 32, "フォルベイン"), winapi::IDNO);
  EXPECT_FALSE(saved.empty());
}

TEST_F(UiMsgBox, TextIsShownAsPlainText) {
  Seen seen;
  InspectAndClick(&seen, "OK");
  winapi::MsgBox("<b>a & b</b>", 48, "t");
  ASSERT_TRUE(seen.found);
  EXPECT_EQ(seen.text, "<b>a & b</b>");
}

TEST_F(UiMsgBox, PendingEventsRunThroughTheInstalledPump) {
  bool ran = false;
  // A timer of zero length fires only when events are processed, so the flag can change only if
  // DoEvents reaches Qt's event loop.
  QTimer::singleShot(0, [&ran] { ran = true; });
  winapi::DoEvents();
  EXPECT_TRUE(ran);
}

}  // namespace
