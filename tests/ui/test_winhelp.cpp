/*
 * Opens the help viewer through the WinHelp call and checks the window, its text, its look and its
 * closing, and reads the help file itself to check that it is complete. There is one viewer for
 * the whole process, reached through HelpViewer, which is null while none is open. Each test
 * therefore ends with a quit command, so that the next one starts without a window. Tests that
 * open a help file by its drive path first create a test machine, which has to live as long as the
 * file is needed.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontInfo>
#include <QPushButton>
#include <QTextBlock>
#include <QTextDocument>
#include <QToolBar>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QTest>
#include <fstream>
#include <set>
#include <sstream>

#include "tests/support/ScriptedMsgBox.h"
#include "tests/support/TestMachine.h"
#include "tests/ui/QtApp.h"
#include "ui/winhelp.h"

namespace {

const char* const kHelpFile = "C:\\FOLVANE\\FOLVANE.HLP";

class UiWinHelp : public ::testing::Test {
 protected:
  void SetUp() override { testui::EnsureApp(); }
  void TearDown() override { ui::WinHelp(nullptr, "", ui::HELP_QUIT); }

  static QString ShownText() {
    // With no viewer open the result is an empty string, so a test fails on its text checks and
    // does not crash.
    QTextBrowser* browser = ui::HelpViewer() ? ui::HelpViewer()->findChild<QTextBrowser*>() : nullptr;
    return browser ? browser->toPlainText() : QString();
  }
};

TEST_F(UiWinHelp, ContentsShowTheProgramsHelpFileAndQuitClosesIt) {
  testsupport::TestMachine machine;
  ASSERT_EQ(ui::HelpViewer(), nullptr);
  EXPECT_TRUE(ui::WinHelp(nullptr, kHelpFile, ui::HELP_CONTENTS));
  QWidget* viewer = ui::HelpViewer();
  ASSERT_NE(viewer, nullptr);
  EXPECT_TRUE(viewer->isVisible());
  EXPECT_EQ(viewer->windowTitle(), QString::fromUtf8("フォルベイン ヘルプ"));
  const QString text = ShownText();
  for (const char* words : {"長い名前", "作業ディレクトリ", "プログラムマネージャ", "FOLVANE.INI", "LHA.DLL"})
    EXPECT_TRUE(text.contains(QString::fromUtf8(words))) << words;

  testui::TempDir dir;
  QApplication::processEvents();
  EXPECT_FALSE(testui::SaveImage(viewer->grab().toImage(), dir.path(), "help.png").empty());

  // Asking again reuses the window.
  EXPECT_TRUE(ui::WinHelp(nullptr, kHelpFile, ui::HELP_CONTENTS));
  // The same pointer shows that the second request went to the open window and made no new one.
  EXPECT_EQ(ui::HelpViewer(), viewer);

  EXPECT_TRUE(ui::WinHelp(nullptr, kHelpFile, ui::HELP_QUIT));
  EXPECT_EQ(ui::HelpViewer(), nullptr);
  EXPECT_TRUE(ui::WinHelp(nullptr, kHelpFile, ui::HELP_QUIT)) << "quitting with no viewer open is harmless";
}

TEST_F(UiWinHelp, HelpOnHelpExplainsTheViewer) {
  // This topic takes an empty file name and needs no test machine.
  EXPECT_TRUE(ui::WinHelp(nullptr, "", ui::HELP_HELPONHELP));
  ASSERT_NE(ui::HelpViewer(), nullptr);
  EXPECT_EQ(ui::HelpViewer()->windowTitle(), QString::fromUtf8("ヘルプの使い方"));
  const QString text = ShownText();
  for (const char* words : {"目次", "戻る", "進む", "閉じる", "リンク"})
    EXPECT_TRUE(text.contains(QString::fromUtf8(words))) << words;
  // Escape closes the viewer.
  ui::HelpViewer()->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(ui::HelpViewer()));
  // The key goes to the page inside the viewer, so Escape has to work from there and not just on
  // the window itself.
  QTest::keyClick(ui::HelpViewer()->findChild<QTextBrowser*>(), Qt::Key_Escape);
  QApplication::processEvents();
  // Outside a running event loop, processEvents leaves deferred deletions waiting. They are sent
  // by hand here, so that a viewer that deletes itself later is gone before the check.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(ui::HelpViewer(), nullptr);
}

TEST_F(UiWinHelp, AMissingHelpFileIsReported) {
  testsupport::TestMachine machine;
  testsupport::ScriptedMsgBox boxes;
  // The answer has to be queued before the call, because the box is shown and answered inside
  // WinHelp.
  boxes.Answer(1);
  EXPECT_FALSE(ui::WinHelp(nullptr, "C:\\FOLVANE\\NONE.HLP", ui::HELP_CONTENTS));
  ASSERT_EQ(boxes.Count(), 1u);
  EXPECT_NE(boxes.Boxes()[0].text.find("C:\\FOLVANE\\NONE.HLP"), std::string::npos);
  EXPECT_EQ(ui::HelpViewer(), nullptr);
}

// The help file itself: every menu command is explained and every link has its target.
TEST_F(UiWinHelp, HelpFileCoversEveryMenuCommandAndItsLinksResolve) {
  // Reads the file from the resource directory on the host, without the viewer or a test machine,
  // so the checks see the raw HTML and not the text as shown.
  std::ifstream in(std::string(FOLVANE_RESOURCE_DIR) + "/machine/drive_c/FOLVANE/FOLVANE.HLP", std::ios::binary);
  ASSERT_TRUE(in);
  std::stringstream ss;
  ss << in.rdbuf();
  const QString html = QString::fromUtf8(ss.str());
  EXPECT_TRUE(html.startsWith("<!--"));
  for (const char* caption :
       {"新規作成(R)", "開く(O)", "移動(M)", "コピー(C)", "削除(D)", "名前の変更(N)", "属性の変更(T)", "内容の表示(V)",
        "ディレクトリの作成(E)", "実ファイル名をクリップボードに転送(B)", "ファイルの解凍(U)", "フォルベインの終了(X)",
        "名前のみ(N)", "すべての情報(A)", "表示情報の設定(P)", "実ﾌｧｲﾙ名順(V)", "名前順(M)", "日付順(D)", "昇順(U)",
        "降順(O)", "終了時の状態を保存(E)", "新しいウィンドウを開く(N)", "重ねて表示(C)", "上下に並べて表示(T)",
        "左右に並べて表示(V)", "最新のファイル情報に更新(R)", "プログラムマネージャ(P)", "作業ディレクトリを表示(W)",
        "目次(C)", "ヘルプの使い方(H)", "バージョン情報(A)", "FontName", "FontSize", "DspType", "Save", "MDI",
        "Window", "Child1", "Child2", "ChildPm", "ChildTemp", "ChildView"})
    EXPECT_TRUE(html.contains(QString::fromUtf8(caption))) << caption;
  // Sets fold repeats together: several links to one place count as a single target.
  std::set<QString> names, targets;
  // Finds only anchors written as a name in double quotes directly after the tag's opening; a
  // target marked in another way would be reported as not found.
  for (const auto& m : QRegularExpression("<a name=\"([^\"]+)\"").globalMatch(html)) names.insert(m.captured(1));
  for (const auto& m : QRegularExpression("href=\"#([^\"]+)\"").globalMatch(html)) targets.insert(m.captured(1));
  // Keeps the loop below from passing on an empty set if the pattern stopped matching.
  EXPECT_GT(targets.size(), 10u);
  for (const QString& t : targets) EXPECT_TRUE(names.count(t)) << t.toStdString();
}

}  // namespace

namespace {

// The viewer in the platform's help look: the system font in the page and on the
// buttons (push buttons on the window's grey, no tool bar), headings not much larger
// than the text, black on white, green links.
TEST_F(UiWinHelp, TheViewerHasThePeriodLook) {
  testsupport::TestMachine machine;
  ASSERT_TRUE(ui::WinHelp(nullptr, kHelpFile, ui::HELP_CONTENTS));
  QWidget* viewer = ui::HelpViewer();
  ASSERT_NE(viewer, nullptr);
  auto* browser = viewer->findChild<QTextBrowser*>();
  ASSERT_NE(browser, nullptr);
  EXPECT_EQ(viewer->findChild<QToolBar*>(), nullptr);
  const QList<QPushButton*> buttons = viewer->findChildren<QPushButton*>();
  ASSERT_EQ(buttons.size(), 5);
  // QFontInfo tells which font is really used, where QFont would only repeat the one asked for, so
  // a silent substitute shows up here.
  for (QPushButton* b : buttons) EXPECT_EQ(QFontInfo(b->font()).family(), "IPAGothic") << b->text().toStdString();
  EXPECT_EQ(QFontInfo(browser->document()->defaultFont()).family(), "IPAGothic");
  EXPECT_EQ(browser->palette().color(QPalette::Base), QColor(Qt::white));

  // Each kind of text block, as the document lays it out: the font, a heading's size
  // and a link's colour.
  const int textSize = QFontInfo(browser->document()->defaultFont()).pixelSize();
  // Record that the loop met at least one heading and one link; without them a page that had
  // neither would pass.
  bool heading = false, link = false;
  for (QTextBlock block = browser->document()->begin(); block.isValid(); block = block.next()) {
    // A fragment is a run of text in one format, so a link inside a paragraph is checked apart
    // from the words around it.
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextCharFormat f = it.fragment().charFormat();
      const QFont font = f.font();
      EXPECT_EQ(QFontInfo(font).family(), "IPAGothic") << it.fragment().text().toStdString();
      if (block.blockFormat().headingLevel() > 0) {
        heading = true;
        // With 12-pixel text, for example, a heading may be up to 16 pixels high.
        EXPECT_LE(QFontInfo(font).pixelSize(), textSize + 4) << it.fragment().text().toStdString();
      }
      // Named targets are anchors too but have no address, so only real links have to be green.
      if (f.isAnchor() && !f.anchorHref().isEmpty()) {
        link = true;
        EXPECT_EQ(f.foreground().color(), QColor(0, 0x80, 0)) << it.fragment().text().toStdString();
      }
    }
  }
  EXPECT_TRUE(heading);
  EXPECT_TRUE(link);
  testui::TempDir dir;
  QApplication::processEvents();
  EXPECT_FALSE(testui::SaveImage(viewer->grab().toImage(), dir.path(), "help_look.png").empty());
}

}  // namespace
