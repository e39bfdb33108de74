// The child-window registry: opening and numbering file windows, the last file window,
// the refresh and repaint walks, and the adaptation of dialogs to the display font.
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <filesystem>

#include "platform/vberror.h"
#include "tests/frame/FrameFixture.h"
#include "ui/label.h"
#include "ui/odlistbox.h"
#include "ui/sspanel.h"
#include "ui/twips.h"

namespace {

using frametest::FrameTest;
using frametest::TestChild;

TEST_F(FrameTest, AtMostTwoFileWindowsEachWithAFreeNumber) {
  app::ChildForm* one = app::OpenFileWindow();
  app::ChildForm* two = app::OpenFileWindow();
  ASSERT_TRUE(one && two);
  EXPECT_EQ(app::OpenFileWindow(), nullptr);
  EXPECT_EQ(app::CountFileWindows(), 2);
  EXPECT_EQ(app::WindowNumber(one), 1);
  EXPECT_EQ(app::WindowNumber(two), 2);

  // Number 1 is free again once its window has closed; the new window starts with
  // sort mode 0 under it, while window 2 keeps its own.
  app::Global().sortMode[1] = 5;
  app::Global().sortMode[2] = 4;
  one->SubWindow()->close();
  QApplication::processEvents();
  ASSERT_EQ(app::CountFileWindows(), 1);
  app::ChildForm* again = app::OpenFileWindow();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(app::WindowNumber(again), 1);
  EXPECT_EQ(app::Global().sortMode[1], 0);
  EXPECT_EQ(app::Global().sortMode[2], 4);

  EXPECT_EQ(app::WindowNumber(nullptr), 0);
  EXPECT_EQ(app::WindowNumber(Add(app::Kind::Pm)), 0);
}

TEST_F(FrameTest, TheLastFileWindowCannotBeClosedWhileTheProgramRuns) {
  app::ChildForm* one = app::OpenFileWindow();
  app::ShowProgman();
  one->SubWindow()->close();
  QApplication::processEvents();
  EXPECT_EQ(app::CountFileWindows(), 1);
  EXPECT_TRUE(one->isVisible());

  // With two, either may go; the one left stays.
  app::ChildForm* two = app::OpenFileWindow();
  two->SetKind(app::Kind::Dir);
  one->SubWindow()->close();
  QApplication::processEvents();
  ASSERT_EQ(app::CountFileWindows(), 1);
  EXPECT_EQ(app::ChildWindows().back(), two);
  two->SubWindow()->close();
  QApplication::processEvents();
  EXPECT_EQ(app::CountFileWindows(), 1);

  // When the main window closes, every window closes.
  main->close();
  QApplication::processEvents();
  EXPECT_TRUE(app::ChildWindows().empty());
}

class RefreshTest : public FrameTest {
 protected:
  std::string HostDir(const char* dos) { return machine.HostPath(dos); }
};

TEST_F(RefreshTest, EveryKindIsRefreshedItsOwnWayMaximisedOnesToo) {
  TestChild* file = static_cast<TestChild*>(app::OpenFileWindow());
  TestChild* temp = static_cast<TestChild*>(app::ShowWorkArea());
  TestChild* pm = static_cast<TestChild*>(app::ShowProgman());
  TestChild* other = Add(app::Kind::No);
  file->SubWindow()->showMaximized();
  for (TestChild* w : {file, temp, pm, other}) w->log.clear();
  app::RefreshAllWindows();
  EXPECT_EQ(file->log, (std::vector<std::string>{"RefreshDirList", "SetFileListPath C:\\", "RefreshFileList",
                                                 "cmdEnhance"}));
  EXPECT_EQ(temp->log, (std::vector<std::string>{"RefreshFileList", "cmdEnhance"}));
  EXPECT_EQ(pm->log, (std::vector<std::string>{"cmdEnhance"}));
  EXPECT_TRUE(other->log.empty());
}

// Inside a deferral the windows are re-read at once, then at most once per 250 ms, and
// once more at the end when a refresh was deferred since the last one.
TEST_F(RefreshTest, ADeferralReReadsAtMostEvery250MsAndOnceAtTheEnd) {
  TestChild* w = static_cast<TestChild*>(app::OpenFileWindow());
  using Clock = std::chrono::steady_clock;
  Clock::time_point now{};
  app::SetRefreshClock([&now] { return now; });
  struct Case {
    const char* name;
    std::vector<int> askAtMs;  // RefreshAllWindows calls inside the deferral
    int duringLoop, atEnd;
  } cases[] = {
      {"none", {}, 0, 0},
      {"one", {0}, 1, 0},
      {"burst", {0, 10, 20, 249}, 1, 1},
      {"spread", {0, 250, 500}, 3, 0},
      {"mixed", {0, 100, 260, 300, 520}, 3, 0},
      {"mixed, deferred last", {0, 100, 260, 300}, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    w->refreshes = 0;
    {
      app::RefreshDeferral deferral;
      {
        app::RefreshDeferral nested;  // an inner one ends without a refresh of its own
        for (int ms : c.askAtMs) {
          now = Clock::time_point{} + std::chrono::milliseconds(ms);
          app::RefreshAllWindows();
        }
      }
      EXPECT_EQ(w->refreshes, c.duringLoop);
    }
    EXPECT_EQ(w->refreshes, c.duringLoop + c.atEnd);
  }
  // Outside a deferral every call re-reads.
  w->refreshes = 0;
  app::RefreshAllWindows();
  app::RefreshAllWindows();
  EXPECT_EQ(w->refreshes, 2);
  app::SetRefreshClock({});
}

// Any error other than a vanished directory is shown with the platform's text and ends
// the refresh: later windows are not read.
TEST_F(RefreshTest, OtherErrorIsShownAndEndsTheRefresh) {
  machine.AddDrive('D');
  TestChild* first = static_cast<TestChild*>(app::OpenFileWindow());
  TestChild* second = static_cast<TestChild*>(app::OpenFileWindow());
  first->Show("D:\\");
  machine.RemoveDrive('D');
  second->log.clear();
  boxes.Answer(winapi::IDOK);
  app::RefreshAllWindows();
  ASSERT_EQ(boxes.Count(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].text, vberror::Text(vberror::kDeviceUnavailable));
  EXPECT_EQ(boxes.Boxes()[0].style, 48);
  EXPECT_EQ(boxes.Boxes()[0].title, "フォルベイン");
  EXPECT_TRUE(second->log.empty());
}

TEST_F(RefreshTest, SameDirectoryRefreshesTheFileWindowsShowingTheActiveOnesDirectory) {
  machine.MakeDir("C:\\A");
  machine.MakeDir("C:\\B");
  TestChild* a = static_cast<TestChild*>(app::OpenFileWindow());
  TestChild* b = static_cast<TestChild*>(app::OpenFileWindow());
  TestChild* temp = static_cast<TestChild*>(app::ShowWorkArea());
  for (TestChild* w : {a, b, temp}) w->Show("C:\\A");
  Activate(b);
  for (TestChild* w : {a, b, temp}) w->log.clear();
  app::RefreshSameDirectory();
  const std::vector<std::string> refreshed = {"RefreshFileList", "cmdEnhance"};
  EXPECT_EQ(a->log, refreshed);
  EXPECT_EQ(b->log, refreshed);
  EXPECT_TRUE(temp->log.empty());

  a->Show("C:\\B");
  a->log.clear();
  b->log.clear();
  app::RefreshSameDirectory();
  EXPECT_TRUE(a->log.empty());
  EXPECT_EQ(b->log, refreshed);
}

TEST_F(FrameTest, RepaintSkipsMinimisedAndMaximisedWindowsAndRelaysOutTheOthers) {
  main->show();
  TestChild* normal = static_cast<TestChild*>(app::OpenFileWindow());
  TestChild* maxed = static_cast<TestChild*>(app::OpenFileWindow());
  TestChild* mini = static_cast<TestChild*>(app::ShowProgman());
  TestChild* temp = static_cast<TestChild*>(app::ShowWorkArea());
  mini->SubWindow()->showMinimized();
  maxed->SubWindow()->showMaximized();
  QApplication::processEvents();
  ASSERT_EQ(normal->WindowState(), app::kStateNormal);
  ASSERT_EQ(temp->WindowState(), app::kStateNormal);
  ASSERT_EQ(maxed->WindowState(), app::kStateMaximized);
  ASSERT_EQ(mini->WindowState(), app::kStateMinimized);
  const QSize size = normal->SubWindow()->size();
  for (TestChild* w : {normal, maxed, mini, temp}) {
    w->log.clear();
    w->relayouts = 0;
  }
  app::RepaintChildWindows();
  EXPECT_EQ(normal->log, std::vector<std::string>{"RepaintPanes"});
  EXPECT_EQ(temp->log, std::vector<std::string>{"RepaintPanes"});
  EXPECT_GE(normal->relayouts, 1);
  EXPECT_EQ(normal->SubWindow()->size(), size);
  EXPECT_TRUE(maxed->log.empty());
  EXPECT_TRUE(mini->log.empty());
}

// Child geometry is kept in twips relative to the main window's client area.
TEST_F(FrameTest, ChildGeometryIsInTwips) {
  app::ChildForm* w = app::OpenFileWindow();
  w->SetGeometry({1500, 600, 4500, 3000});
  EXPECT_EQ(w->SubWindow()->geometry(), QRect(100, 40, 300, 200));
  EXPECT_EQ(w->GetGeometry(), (app::Geometry{1500, 600, 4500, 3000}));
  w->SubWindow()->showMaximized();
  EXPECT_EQ(w->WindowState(), app::kStateMaximized);
  w->MakeNormal();
  EXPECT_EQ(w->WindowState(), app::kStateNormal);
  EXPECT_EQ(w->GetGeometry(), (app::Geometry{1500, 600, 4500, 3000}));
}

// A display font whose full-width character is 16 x 16 pixels: ratios 4/3 and 16/13.
class FontTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    app::State& s = app::Global();
    s.fontName = "ＭＳ ゴシック";
    s.fontSize = 12;
    s.widthRatio = 4.0f / 3.0f;
    s.heightRatio = 16.0f / 13.0f;
  }
  static QRect Twips(const QWidget* w) { return ui::PixelsToTwips(w->geometry()); }
  static void Place(QWidget* w, int left, int top, int width, int height) {
    w->setGeometry(ui::TwipsToPixels(QRect(left, top, width, height)));
  }
};

TEST_F(FontTest, TouchedControlsScaleByTheRatiosAndTakeTheFont) {
  QDialog dialog;
  auto* label = new QLabel("名前", &dialog);
  auto* button = new QPushButton("ＯＫ", &dialog);
  auto* text = new QLineEdit(&dialog);
  auto* drive = new QListWidget(&dialog);
  drive->setProperty("controlKind", "DriveListBox");
  auto* list = new ui::ODListBox(&dialog);
  auto* frame = new QGroupBox("属性", &dialog);
  auto* check = new QCheckBox("読み取り専用", frame);
  auto* line = new QFrame(&dialog);
  line->setFrameShape(QFrame::HLine);
  auto* combo = new QComboBox(&dialog);
  auto* panel = new ui::SSPanel(&dialog);
  auto* picture = new QLabel(&dialog);
  picture->setPixmap(QPixmap(16, 16));
  for (QWidget* w : std::initializer_list<QWidget*>{label, button, text, drive, list, frame, line, combo, panel,
                                                    picture})
    Place(w, 1800, 390, 900, 390);
  Place(check, 1800, 390, 900, 390);
  const QFont before = combo->font();

  for (QWidget* w : app::FormControls(&dialog)) app::AdaptControlToFont(w);

  // left 1800 -> 2400, width 900 -> 1200, top 390 -> 480, height 390 -> 480
  for (QWidget* w : std::initializer_list<QWidget*>{label, button, list, frame, check}) {
    if (w != label) {
      EXPECT_EQ(Twips(w), QRect(2400, 480, 1200, 480)) << w->metaObject()->className();
    }
    EXPECT_EQ(w->font().family(), "IPAGothic");
    EXPECT_EQ(w->font().pixelSize(), 16);
  }
  // A label moves the same way, then sizes itself to its text in the new font.
  EXPECT_EQ(Twips(label).topLeft(), QPoint(2400, 480));
  EXPECT_EQ(label->size(), label->sizeHint());
  EXPECT_EQ(label->width(), QFontMetrics(label->font()).horizontalAdvance(label->text()));
  EXPECT_EQ(Twips(text), QRect(2400, 480, 1200, 240));   // text box: one line of the font
  EXPECT_EQ(Twips(drive), QRect(2400, 480, 1200, 390));  // drive list box keeps its height
  EXPECT_EQ(Twips(line), QRect(2400, 480, 1200, 480));
  EXPECT_EQ(line->font(), dialog.font());  // a line takes no font
  for (QWidget* w : std::initializer_list<QWidget*>{combo, panel, picture})
    EXPECT_EQ(Twips(w), QRect(1800, 390, 900, 390)) << w->metaObject()->className();
  EXPECT_EQ(combo->font(), before);
}

TEST_F(FontTest, WithoutAFontSizeControlsKeepTheirFontButStillScale) {
  app::Global().fontSize = 0;
  QDialog dialog;
  auto* label = new QLabel("名前", &dialog);
  Place(label, 1800, 0, 900, 195);
  const QFont before = label->font();
  app::AdaptControlToFont(label);
  EXPECT_EQ(label->font(), before);
  EXPECT_EQ(Twips(label).topLeft(), QPoint(2400, 0));
  EXPECT_EQ(label->size(), label->sizeHint());  // fits its text
  // and keeps fitting the texts it is given later
  ui::SetCaption(label, "もっと長い名前");
  EXPECT_EQ(label->width(), QFontMetrics(label->font()).horizontalAdvance(label->text()));
  EXPECT_EQ(Twips(label).topLeft(), QPoint(2400, 0));
}

TEST_F(FontTest, DialogClientAreaGrowsAndItsFrameKeepsItsHeight) {
  main->setGeometry(100, 100, 600, 500);
  main->show();
  QDialog dialog(main.get());
  dialog.setGeometry(ui::TwipsToPixels(QRect(1500, 1500, 3600, 1950)));
  dialog.show();
  QApplication::processEvents();
  const int frameHeight = dialog.frameGeometry().height() - dialog.geometry().height();
  const int outerWidth = dialog.frameGeometry().width();
  app::AdaptFormToFont(&dialog);
  QApplication::processEvents();
  EXPECT_EQ(dialog.frameGeometry().height() - dialog.geometry().height(), frameHeight);
  EXPECT_EQ(ui::PixelsToTwipsY(dialog.geometry().height()), 2400);  // 1950 x 16/13
  EXPECT_EQ(dialog.frameGeometry().width(), ui::TwipsToPixelsX(std::lround(ui::PixelsToTwipsX(outerWidth) * 4.0 / 3)));

  // The common set-up centres the dialog over the main window.
  app::SetUpDialog(&dialog);
  QApplication::processEvents();
  const QRect m = main->frameGeometry(), d = dialog.frameGeometry();
  EXPECT_NEAR(d.center().x(), m.center().x(), 1);
  EXPECT_NEAR(d.center().y(), m.center().y(), 1);
}

}  // namespace
