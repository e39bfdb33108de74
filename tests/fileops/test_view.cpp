// The text viewer: the limit of 50000 bytes, CP932 text, the record "ChildView" and the
// layout, driven through the modal window.
#include "fileops/frmView.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <unistd.h>

#include "state/settings.h"
#include "platform/cp932.h"
#include "platform/dosfs.h"
#include "platform/profile.h"
#include "ui/twips.h"
#include "tests/fileops/FileOpsFixture.h"

namespace {

using fileopstest::FileOpsTest;

std::string Sjis(const std::string& utf8) {
  std::string out;
  EXPECT_TRUE(cp932::FromUtf8(utf8, out));
  return out;
}

struct Shown {
  bool shown = false;
  std::string caption, text;
  app::Geometry geometry;
};

class ViewTest : public FileOpsTest {
 protected:
  // Views a file; the viewer, once shown, is read and closed with "閉じる" (after
  // `inside` has run on it).
  Shown View(const std::string& path, std::function<void(fileops::frmView*)> inside = {}) {
    Shown s;
    // Polls for the viewer from inside its event loop; the timer goes with this call, so
    // a file that shows no viewer leaves nothing behind for the next one.
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto* viewer = qobject_cast<fileops::frmView*>(QApplication::activeModalWidget());
      if (!viewer || !viewer->isVisible()) return;
      poll.stop();
      s.shown = true;
      s.caption = viewer->windowTitle().toStdString();
      s.text = viewer->txtView->toPlainText().toStdString();
      if (inside) inside(viewer);
      s.geometry = viewer->GetGeometry();
      QTest::mouseClick(viewer->cmdSyori, Qt::LeftButton);
    });
    poll.start();
    fileops::ViewFile(path);
    return s;
  }
};

// The limit is on the file's length in bytes; a double-byte character across it is left
// out whole.
TEST_F(ViewTest, FiftyThousandBytes) {
  const std::string a = Sjis("あ");
  struct Case {
    std::string bytes;
    bool part;
    std::string tail;  // the end of the text shown
    size_t length;     // characters shown
  } cases[] = {
      {std::string(49998, 'a') + a, false, "aあ", 49999},
      {std::string(49999, 'a') + a, true, "aaa", 49999},
      {std::string(49998, 'a') + a + "b", true, "aあ", 49999},
      {std::string(50001, 'b'), true, "bbb", 50000},
  };
  for (const Case& c : cases) {
    Put("C:\\WORK\\LIMIT.TXT", c.bytes);
    const Shown s = View("c:\\work\\limit.txt");
    ASSERT_TRUE(s.shown);
    EXPECT_EQ(s.caption, c.part ? "C:\\WORK\\LIMIT.TXT(一部)" : "C:\\WORK\\LIMIT.TXT") << c.bytes.size();
    const QString text = QString::fromStdString(s.text);
    EXPECT_EQ(static_cast<size_t>(text.size()), c.length) << c.bytes.size();
    EXPECT_TRUE(text.endsWith(QString::fromStdString(c.tail))) << c.bytes.size();
    EXPECT_FALSE(text.contains(QChar(0xFFFD)));
  }
}

TEST_F(ViewTest, JapaneseTextAndItsLines) {
  Put("C:\\WORK\\見積.TXT", Sjis("見積書（第２版）\r\n表示・ソフト\r\n\r\n末尾"));
  testui::TempDir out;
  const Shown s = View("C:\\WORK\\見積.TXT", [&](fileops::frmView* viewer) {
    viewer->resize(360, 160);
    const QImage picture = viewer->grab().toImage();
    testui::SaveImage(picture, out.path(), "fileops_view.png");
    testui::SaveImage(picture.scaled(picture.size() * 2), out.path(), "fileops_view_x2.png");
  });
  EXPECT_EQ(s.caption, "C:\\WORK\\見積.TXT");
  EXPECT_EQ(s.text, "見積書（第２版）\n表示・ソフト\n\n末尾");
}

TEST_F(ViewTest, AFileThatCannotBeOpened) {
  machine.MakeDir("C:\\WORK");
  boxes.Answer(winapi::IDOK).Answer(winapi::IDOK);
  EXPECT_FALSE(View("C:\\WORK\\NONE.TXT").shown);
  EXPECT_FALSE(View("C:\\WORK\\").shown);
  ASSERT_EQ(boxes.Count(), 2u);
  EXPECT_EQ(boxes.Boxes()[0].text, "ファイルが開けません。C:\\WORK\\NONE.TXT");
  EXPECT_EQ(boxes.Boxes()[0].style, winapi::MB_OK | winapi::MB_ICONEXCLAMATION);
  EXPECT_EQ(boxes.Boxes()[0].title, "フォルベイン");
  EXPECT_EQ(boxes.Boxes()[1].text, "ファイルが開けません。C:\\WORK\\");
}

// A file that opens but fails while it is read (the memory file of a process fails at
// its first byte, which is not mapped) is not reported: the viewer shows what could be
// read, here nothing, under the file's caption.
TEST_F(ViewTest, AFileThatFailsWhileItIsReadShowsWhatCouldBeRead) {
  machine.MakeDir("C:\\WORK");
  ASSERT_EQ(::symlink("/proc/self/mem", machine.HostPath("C:\\WORK\\MEM.TXT").c_str()), 0);
  std::string bytes = "x";
  int64_t length = -1;
  ASSERT_NE(dosfs::ReadFileBytes("C:\\WORK\\MEM.TXT", bytes, fileops::kViewLimit, &length), 0);
  ASSERT_GE(length, 0);  // it was opened
  const Shown s = View("C:\\WORK\\mem.txt");
  EXPECT_TRUE(s.shown);
  EXPECT_EQ(s.caption, "C:\\WORK\\MEM.TXT");
  EXPECT_EQ(s.text, "");
  EXPECT_EQ(boxes.Count(), 0u);
}

// Without a record the viewer is centred on the main window at 70 % of its size; the
// record is written on closing only while the save-at-exit option is on, and read at
// the next opening.
TEST_F(ViewTest, ChildViewRecord) {
  Put("C:\\WORK\\A.TXT", "a");
  const app::Geometry m = Main().GetGeometry();
  std::string stored;

  Shown s = View("C:\\WORK\\A.TXT");
  EXPECT_NEAR(s.geometry.width, 0.7 * m.width, 15);
  EXPECT_NEAR(s.geometry.height, 0.7 * m.height, 15);
  EXPECT_NEAR(s.geometry.left, m.left + (m.width - 7200) / 2, 15);
  EXPECT_NEAR(s.geometry.top, m.top + (m.height - 4800) / 2, 15);
  EXPECT_FALSE(app::ReadSetting("ChildView", app::kRecordEntrySize, stored));  // save-at-exit off

  app::Global().saveAtExit = 1;
  s = View("C:\\WORK\\A.TXT", [](fileops::frmView* viewer) { viewer->SetGeometry({1500, 1200, 6000, 4500}); });
  ASSERT_TRUE(app::ReadSetting("ChildView", app::kRecordEntrySize, stored));
  EXPECT_EQ(stored, "1500,1200,6000,4500");

  s = View("C:\\WORK\\A.TXT");
  EXPECT_EQ(s.geometry, (app::Geometry{1500, 1200, 6000, 4500}));
}

// A viewer whose rectangle reaches past the main window's client area, as recorded or
// as computed for a wide main window, opens moved inside it, as large as recorded when
// that fits, so that "閉じる" is on the screen.
TEST_F(ViewTest, AViewerReachingPastTheMainWindowOpensInsideIt) {
  Put("C:\\WORK\\A.TXT", "a");
  app::frmMDI& main = Main();
  main.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
  auto twips = [](const QRect& px) {
    const QRect t = ui::PixelsToTwips(px);
    return std::to_string(t.x()) + "," + std::to_string(t.y()) + "," + std::to_string(t.width()) + "," +
           std::to_string(t.height());
  };
  auto room = [&main] {
    const QWidget* client = main.centralWidget();
    return QRect(client->mapToGlobal(QPoint(0, 0)), client->size());
  };
  struct Case {
    const char* what;
    QRect mainWindow;     // pixels
    QRect record;         // pixels, relative to the main window's client area; empty: none
    QSize size;           // the viewer's size as it opens
  };
  const Case cases[] = {
      {"past the lower right corner", {40, 30, 800, 600}, {650, 450, 400, 300}, {400, 300}},
      {"past the upper left corner", {200, 150, 800, 600}, {-300, -250, 400, 300}, {400, 300}},
      {"larger than the main window", {40, 30, 800, 600}, {0, 0, 1200, 900}, {}},
      {"computed for a wide main window", {0, 20, 1400, 500}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    main.setGeometry(c.mainWindow);
    QApplication::processEvents();
    if (c.record.isEmpty()) {
      profile::WritePrivateProfileString("Folvane", "ChildView", nullptr, opstest::kSettings);
    } else {
      app::WriteSetting("ChildView", twips(c.record.translated(room().topLeft())));
    }
    QRect opened, button;
    View("C:\\WORK\\A.TXT", [&](fileops::frmView* viewer) {
      opened = viewer->frameGeometry();
      button = QRect(viewer->cmdSyori->mapToGlobal(QPoint(0, 0)), viewer->cmdSyori->size());
    });
    EXPECT_TRUE(room().contains(opened)) << opened.x() << "," << opened.y() << " " << opened.width() << "x"
                                         << opened.height();
    EXPECT_TRUE(room().contains(button));
    if (c.size.isValid()) {
      EXPECT_EQ(opened.size(), c.size);
    } else if (!c.record.isEmpty()) {
      EXPECT_EQ(opened, room());
    }
  }
}

// The text box and the panel reach one pixel beyond the client area; the button is
// centred in the panel.
TEST_F(ViewTest, ResizeLayout) {
  fileops::frmView viewer;
  viewer.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
  viewer.resize(400, 300);
  EXPECT_EQ(viewer.txtView->geometry(), QRect(-1, -1, 402, 272));
  EXPECT_EQ(viewer.picView->geometry(), QRect(-1, 270, 402, 32));
  EXPECT_EQ(viewer.cmdSyori->geometry(), QRect(164, 4, 73, 23));
  EXPECT_EQ(viewer.cmdSyori->text().toStdString(), "閉じる");
  EXPECT_EQ(viewer.windowTitle().toStdString(), "内容");
}

TEST_F(ViewTest, ViewCommandShowsTheFirstSelectedName) {
  Put("C:\\WORK\\A.TXT", "first");
  Put("C:\\WORK\\B.TXT", "second");
  Put("C:\\WORK\\C.TXT", "third");
  auto* w = AddWindow(app::Kind::File, "C:\\WORK", {"A.TXT", "B.TXT", "C.TXT"});
  w->selected = {1, 2, 0};  // display order is the window's: B, C, A
  w->current = 0;
  Shown s;
  testui::WhenModal([&](QWidget* modal) {
    auto* viewer = qobject_cast<fileops::frmView*>(modal);
    ASSERT_NE(viewer, nullptr);
    s.caption = viewer->windowTitle().toStdString();
    s.text = viewer->txtView->toPlainText().toStdString();
    viewer->cmdSyori->click();
  });
  Main().RunCommand(app::Command::View);
  EXPECT_EQ(s.caption, "C:\\WORK\\B.TXT");
  EXPECT_EQ(s.text, "second");
}

}  // namespace
