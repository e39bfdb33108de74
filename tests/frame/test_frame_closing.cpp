// The start with the windows and the stop: what the settings file receives when the
// main window closes, and how a saved layout is reopened.
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>

#include "frame/frmFukidashi.h"
#include "state/settings.h"
#include "frame/windowstart.h"
#include "names/longname.h"
#include "platform/profile.h"
#include "tests/frame/FrameFixture.h"
#include "ui/fonts.h"
#include "ui/sspanel.h"
#include "ui/twips.h"

namespace {

using frametest::FrameTest;
using frametest::TestChild;

class SettingsTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    app::Global().programDir = "C:\\FOLVANE\\";
    app::Global().helpFile = "C:\\FOLVANE\\FOLVANE.HLP";
    names::SetSettingsFile("C:\\FOLVANE\\FOLVANE.INI");
    iniHost = machine.HostPath("C:\\FOLVANE\\FOLVANE.INI");
    // Every case starts without a settings file (a new machine's holds template names).
    std::remove(iniHost.c_str());
  }

  std::string Entry(const char* key) {
    std::string value;
    profile::GetPrivateProfileString("Folvane", key, "*", value, 512, names::SettingsFile());
    return value;
  }

  // The keys of the settings file, in the order of their lines.
  std::vector<std::string> Keys() {
    std::vector<std::string> keys;
    std::istringstream in(testsupport::TestMachine::ReadHostFile(iniHost));
    for (std::string line; std::getline(in, line);) {
      const size_t eq = line.find('=');
      if (eq != std::string::npos) keys.push_back(line.substr(0, eq));
    }
    return keys;
  }

  void WriteSettings(const std::string& lines) { testsupport::TestMachine::WriteHostFile(iniHost, lines); }

  std::string iniHost;
};

TestChild* Placed(app::ChildForm* w, app::Geometry g, double splitter = 0) {
  auto* t = static_cast<TestChild*>(w);
  t->SetGeometry(g);
  t->splitter = splitter;
  return t;
}

// Windows of the kinds FILE, DIR and PM (in two orders of creation): the file windows
// become Child1 and Child2 in the order found, the flags are 1,1,1,0, and the entries
// follow in the order records, DspType, Save, MDI, Window.
TEST_F(SettingsTest, ClosingRecordsFileWindowsInOrderAndTheFlags) {
  for (bool pmBetween : {false, true}) {
    SCOPED_TRACE(pmBetween ? "FILE PM DIR" : "FILE DIR PM");
    std::remove(iniHost.c_str());
    main = std::make_unique<app::frmMDI>();
    main->setGeometry(40, 30, 800, 600);
    app::Global().saveAtExit = 1;
    TestChild* one = Placed(app::OpenFileWindow(), {0, 0, 6000, 4000}, 2560);
    if (pmBetween) Placed(app::ShowProgman(), {6000, 0, 3600, 4000}, 1800);
    TestChild* two = Placed(app::OpenFileWindow(), {300, 450, 4500, 3000}, 1200);
    if (!pmBetween) Placed(app::ShowProgman(), {6000, 0, 3600, 4000}, 1800);
    machine.MakeDir("C:\\WORK");
    two->Show("C:\\WORK");
    two->SetKind(app::Kind::Dir);
    app::Global().sortMode[2] = 4;
    (void)one;

    const QRect frame = main->frameGeometry();
    main->close();

    EXPECT_EQ(Entry("Child1"), "0,0,6000,4000,2560,C:\\,0");
    EXPECT_EQ(Entry("Child2"), "300,450,4500,3000,1200,C:\\WORK,4");
    EXPECT_EQ(Entry("ChildPm"), "6000,0,3600,4000,1800");
    EXPECT_EQ(Entry("ChildTemp"), "*");
    EXPECT_EQ(Entry("Window"), "1,1,1,0");
    EXPECT_EQ(Entry("DspType"), "1,1,1,1,1,1");
    EXPECT_EQ(Entry("Save"), "1");
    const QRect outer = ui::PixelsToTwips(frame);
    EXPECT_EQ(Entry("MDI"), std::to_string(outer.x()) + "," + std::to_string(outer.y()) + "," +
                                std::to_string(outer.width()) + "," + std::to_string(outer.height()));
    const std::vector<std::string> order =
        pmBetween ? std::vector<std::string>{"Child1", "ChildPm", "Child2", "DspType", "Save", "MDI", "Window"}
                  : std::vector<std::string>{"Child1", "Child2", "ChildPm", "DspType", "Save", "MDI", "Window"};
    EXPECT_EQ(Keys(), order);
    EXPECT_EQ(main->Tag(), "END");
    EXPECT_TRUE(app::ChildWindows().empty());
  }
  EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(SettingsTest, ClosingWithSaveAtExitOffWritesNothing) {
  const std::string before = "[Folvane]\r\nWindow=0,0,0,0\r\n";
  WriteSettings(before);
  app::OpenFileWindow();
  app::ShowWorkArea();
  app::Global().saveAtExit = 0;
  main->close();
  EXPECT_EQ(testsupport::TestMachine::ReadHostFile(iniHost), before);

  std::remove(iniHost.c_str());
  main = std::make_unique<app::frmMDI>();
  app::OpenFileWindow();
  main->close();
  EXPECT_FALSE(std::filesystem::exists(iniHost));
}

TEST_F(SettingsTest, ClosingWhileMaximisedRecordsTheNormalRectangle) {
  app::Global().saveAtExit = 1;
  main->setGeometry(100, 80, 400, 300);
  main->show();
  QApplication::processEvents();
  const QRect normal = main->frameGeometry();
  main->showMaximized();
  QApplication::processEvents();
  ASSERT_TRUE(main->isMaximized());
  ASSERT_NE(main->frameGeometry(), normal);
  main->close();
  const std::string expected = std::to_string(normal.x() * 15) + "," + std::to_string(normal.y() * 15) + "," +
                               std::to_string(normal.width() * 15) + "," + std::to_string(normal.height() * 15);
  EXPECT_EQ(Entry("MDI"), expected);
  EXPECT_EQ(Entry("Window"), "0,0,0,0");
}

// A window manager often frames a maximised window with thinner borders or none. The
// rectangle recorded at a maximised exit is the normal one with the normal window's
// frame, so that maximised exits one after another leave it where it is (here the frame
// goes away as the window is maximised).
TEST_F(SettingsTest, ClosingWhileMaximisedInAThinnerFrameKeepsTheNormalOuterRectangle) {
  app::Global().saveAtExit = 1;
  main->SetGeometry({1500, 1200, 6000, 4500});
  main->show();
  QApplication::processEvents();
  ASSERT_FALSE(main->windowHandle()->frameMargins().isNull());
  ASSERT_EQ(main->frameGeometry(), QRect(100, 80, 400, 300));
  main->setWindowFlag(Qt::FramelessWindowHint, true);
  main->showMaximized();
  QApplication::processEvents();
  ASSERT_TRUE(main->isMaximized());
  ASSERT_TRUE(main->windowHandle()->frameMargins().isNull());
  main->close();
  EXPECT_EQ(Entry("MDI"), "1500,1200,6000,4500");
}

// A window manager frames the main window only after it is shown. The rectangle of the
// settings is the outer one: when the frame turns up, the window shrinks into it, so the
// status bar stays on the screen and the rectangle written back is the one read (here
// the window is first shown frameless and then given its frame).
TEST_F(SettingsTest, FrameArrivingAfterTheShowKeepsTheOuterRectangle) {
  app::Global().saveAtExit = 1;
  main->setWindowFlag(Qt::FramelessWindowHint, true);
  main->SetGeometry({1500, 1200, 6000, 4500});
  main->show();
  QApplication::processEvents();
  ASSERT_TRUE(main->windowHandle()->frameMargins().isNull());
  // The window manager takes the window into its frame: the frame appears as the
  // window is placed.
  main->setWindowFlag(Qt::FramelessWindowHint, false);
  main->show();
  main->windowHandle()->setPosition(main->windowHandle()->position() + QPoint(2, 2));
  QApplication::processEvents();
  ASSERT_FALSE(main->windowHandle()->frameMargins().isNull());
  EXPECT_EQ(main->frameGeometry(), QRect(100, 80, 400, 300));
  main->close();
  EXPECT_EQ(Entry("MDI"), "1500,1200,6000,4500");
}

TEST_F(SettingsTest, MaximisedChildWindowsAreRecordedNormal) {
  app::Global().saveAtExit = 1;
  main->show();
  Placed(app::OpenFileWindow(), {1500, 1500, 4500, 3000});
  TestChild* temp = Placed(app::ShowWorkArea(), {0, 0, 3000, 1500});
  temp->SubWindow()->showMaximized();
  main->close();
  EXPECT_EQ(Entry("Child1"), "1500,1500,4500,3000,0,C:\\,0");
  EXPECT_EQ(Entry("ChildTemp"), "0,0,3000,1500");
  EXPECT_EQ(Entry("Window"), "1,0,0,1");
}

// Each file window's sort mode is its own and is the one recorded for it, also when the
// windows were opened while the program ran and their numbers are no longer in order.
TEST_F(SettingsTest, EachFileWindowIsRecordedWithItsOwnSortMode) {
  app::Global().saveAtExit = 1;
  app::ChildForm* first = app::OpenFileWindow();
  app::OpenFileWindow();
  first->SubWindow()->close();  // number 1 is free
  QApplication::processEvents();
  app::OpenFileWindow();  // number 1, created after number 2
  ASSERT_EQ(app::WindowNumber(app::ChildWindows()[0]), 2);
  ASSERT_EQ(app::WindowNumber(app::ChildWindows()[1]), 1);
  app::Global().sortMode[2] = 5;
  app::Global().sortMode[1] = 1;
  main->close();
  auto sortOf = [](const std::string& record) { return record.substr(record.rfind(',') + 1); };
  EXPECT_EQ(sortOf(Entry("Child1")), "5");
  EXPECT_EQ(sortOf(Entry("Child2")), "1");
}

class StartTest : public SettingsTest {
 protected:
  void Start() {
    main.reset();
    main.reset(app::OpenMainWindow());
    ASSERT_NE(main, nullptr);
  }
};

// A saved layout reopens in the order file windows, work area, Program Manager window.
TEST_F(StartTest, SavedLayoutReopensInOrderAndTheStateRoundTrips) {
  WriteSettings(
      "[Folvane]\r\n"
      "DspType=0,0,0,0,0,1\r\n"
      "Save=1\r\n"
      "MDI=1500,1200,9000,6000\r\n"
      "Window=1,1,1,1\r\n"
      "Child1=0,0,6000,4000,2000,C:\\FOLVANE,4\r\n"
      "Child2=300,300,6000,4000,2560,C:\\,2\r\n"
      "ChildTemp=600,0,3000,3000\r\n"
      "ChildPm=900,0,3000,3000,1800\r\n");
  std::filesystem::remove(machine.HostPath(machine::GetSystemDirectory() + "\\LHA.DLL"));
  Start();
  std::vector<std::string> tags;
  for (app::ChildForm* w : app::ChildWindows()) tags.push_back(w->Tag());
  EXPECT_EQ(tags, (std::vector<std::string>{"FILE", "FILE", "TEMP", "PM"}));
  const std::vector<app::ChildForm*> w = app::ChildWindows();
  ASSERT_EQ(w.size(), 4u);
  EXPECT_EQ(w[0]->GetGeometry(), (app::Geometry{0, 0, 6000, 4000}));
  EXPECT_EQ(w[0]->Splitter(), 2000);
  EXPECT_EQ(w[0]->DirListPath(), "C:\\FOLVANE");
  EXPECT_EQ(w[1]->DirListPath(), "C:\\");
  EXPECT_EQ(app::WindowNumber(w[0]), 1);
  EXPECT_EQ(app::WindowNumber(w[1]), 2);
  EXPECT_EQ(app::Global().sortMode[1], 4);
  EXPECT_EQ(app::Global().sortMode[2], 2);
  EXPECT_EQ(w[2]->GetGeometry(), (app::Geometry{600, 0, 3000, 3000}));
  EXPECT_EQ(w[3]->GetGeometry(), (app::Geometry{900, 0, 3000, 3000}));
  // Every window was repainted and then refreshed.
  for (app::ChildForm* c : w) {
    const std::vector<std::string>& log = static_cast<TestChild*>(c)->log;
    EXPECT_NE(std::find(log.begin(), log.end(), "RepaintPanes"), log.end());
    EXPECT_EQ(log.back(), "cmdEnhance");
  }

  EXPECT_TRUE(main->isVisible());
  EXPECT_EQ(main->GetGeometry(), (app::Geometry{1500, 1200, 9000, 6000}));
  EXPECT_TRUE(main->mnuSave->isChecked());
  EXPECT_TRUE(main->mnuName->isChecked());
  EXPECT_FALSE(main->mnuAllInfo->isChecked());
  EXPECT_EQ(app::Global().archiveStatus, app::kArchiveMissing);  // no LHA.DLL on this machine
  EXPECT_FALSE(main->mnuKaitou->isEnabled());
  ASSERT_NE(main->Fukidashi(), nullptr);
  EXPECT_FALSE(main->Fukidashi()->isVisible());

  // The next close writes the same state back.
  main->close();
  EXPECT_EQ(Entry("Child1"), "0,0,6000,4000,2000,C:\\FOLVANE,4");
  EXPECT_EQ(Entry("Child2"), "300,300,6000,4000,2560,C:\\,2");
  EXPECT_EQ(Entry("ChildTemp"), "600,0,3000,3000");
  EXPECT_EQ(Entry("ChildPm"), "900,0,3000,3000,0");  // the splitter is the window's, not the one read
  EXPECT_EQ(Entry("Window"), "1,1,1,1");
  EXPECT_EQ(Entry("DspType"), "0,0,0,0,0,1");
  EXPECT_EQ(Entry("MDI"), "1500,1200,9000,6000");
  EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(StartTest, WithoutSettingsOneFileWindowShowsTheProgramsDriveOverTheWholeScreen) {
  Start();
  const std::vector<app::ChildForm*> w = app::ChildWindows();
  ASSERT_EQ(w.size(), 1u);
  const app::ScreenSize screen = app::Screen();
  EXPECT_EQ(w[0]->GetGeometry(), (app::Geometry{0, 0, screen.width, screen.height}));
  EXPECT_EQ(w[0]->DirListPath(), "C:\\");
  EXPECT_EQ(app::WindowNumber(w[0]), 1);
  EXPECT_EQ(main->GetGeometry(), (app::Geometry{0, 0, screen.width, screen.height}));
  EXPECT_EQ(app::Global().saveAtExit, 0);
  EXPECT_FALSE(main->mnuSave->isChecked());
  EXPECT_TRUE(main->mnuAllInfo->isChecked());
  main->close();
  EXPECT_FALSE(std::filesystem::exists(iniHost));
}

TEST_F(StartTest, WindowFlagsZeroOpenNoChildWindow) {
  WriteSettings("[Folvane]\r\nWindow=0,0,0,0\r\n");
  Start();
  EXPECT_TRUE(app::ChildWindows().empty());
  EXPECT_TRUE(main->isVisible());
}

// The status bar is laid out for "あ" of 12 x 13 pixels; a larger display font scales
// its height and gives the ratios.
TEST_F(StartTest, DisplayFontSetsTheRatiosAndTheStatusBarHeight) {
  WriteSettings("[Folvane]\r\nWindow=0,0,0,0\r\n");
  app::ReadFontSettings();
  Start();
  EXPECT_FLOAT_EQ(app::Global().widthRatio, 1.0f);
  EXPECT_FLOAT_EQ(app::Global().heightRatio, 1.0f);
  EXPECT_EQ(main->picStatusBar->height(), 23);
  EXPECT_EQ(main->pnlStatusBar->height(), 21);
  main->close();

  WriteSettings("[Folvane]\r\nWindow=0,0,0,0\r\nFontName=ＭＳ ゴシック\r\nFontSize=12\r\n");
  app::ReadFontSettings();
  Start();
  const app::State& s = app::Global();
  const QSize a = ui::TextSize(ui::MapFont("ＭＳ ゴシック", 12), std::string("あ"));
  EXPECT_EQ(a.width(), 16);
  EXPECT_FLOAT_EQ(s.widthRatio, 4.0f / 3.0f);
  EXPECT_FLOAT_EQ(s.heightRatio, a.height() * 15 / 195.0f);
  EXPECT_EQ(main->picStatusBar->font().pixelSize(), 16);
  // The 3-D panel inside keeps its design font.
  EXPECT_EQ(main->pnlStatusBar->font().pixelSize(), ui::DesignFont().pixelSize());
  EXPECT_EQ(main->pnlStatusBar->font().family(), ui::DesignFont().family());
  EXPECT_EQ(main->picStatusBar->height(), ui::TwipsToPixelsY(static_cast<int>(std::lround(345 * s.heightRatio))));
  EXPECT_EQ(main->pnlStatusBar->height(), ui::TwipsToPixelsY(static_cast<int>(std::lround(315 * s.heightRatio))));
}

// The program runs until the exit command has closed the main window.
TEST_F(StartTest, RunWindowedRunsUntilTheExitCommand) {
  WriteSettings("[Folvane]\r\nSave=1\r\nWindow=1,0,0,0\r\n");
  main.reset();
  bool ran = false;
  // Once the start has run to its end (the balloon is its last but one step).
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    app::frmMDI* m = app::MainForm();
    if (!m || !m->Fukidashi() || !m->isVisible()) return;
    poll.stop();
    ran = app::CountFileWindows() == 1;
    m->mnuEnd->trigger();
  });
  poll.start(10);
  char name[] = "folvane";
  char* argv[] = {name, nullptr};
  EXPECT_EQ(app::RunWindowed(1, argv), 0);
  EXPECT_TRUE(ran);
  EXPECT_EQ(app::MainForm(), nullptr);
  EXPECT_EQ(Entry("Window"), "1,0,0,0");
  EXPECT_EQ(Entry("Child1"), "0,0," + app::NumberText(app::Screen().width) + "," +
                                 app::NumberText(app::Screen().height) + ",0,C:\\,0");
}

TEST_F(FrameTest, AboutDialogShowsTheVersionCentredOnTheScreen) {
  ShowActive();
  bool seen = false;
  testui::WhenModal([&](QWidget* modal) {
    seen = true;
    EXPECT_EQ(modal->windowTitle().toStdString(), "バージョン情報");
    auto* icon = modal->findChild<QLabel*>("picIcon");
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->pixmap().size(), QSize(32, 32));
    EXPECT_EQ(modal->findChild<QLabel*>("lblVersion")->text().toStdString(), "フォルベイン V1.1A");
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_NEAR(modal->frameGeometry().center().x(), screen.center().x(), 1);
    EXPECT_NEAR(modal->frameGeometry().center().y(), screen.center().y(), 1);
    testui::TempDir dir;
    testui::SaveImage(modal->grab().toImage(), dir.path(), "frame_about.png");
    auto* close = modal->findChild<QPushButton*>("cmdClose");
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->text().toStdString(), "閉じる");
    QTest::mouseClick(close, Qt::LeftButton);
  });
  main->mnuAbout->trigger();
  EXPECT_TRUE(seen);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

}  // namespace
