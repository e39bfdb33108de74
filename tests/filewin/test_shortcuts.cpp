// The main window's shortcuts after each way the user moves the focus between the tree,
// the file list and the file windows: a shortcut acts on the window, the list and the
// row of the moment it is pressed, and is refused only when the rule for that moment
// says so.
#include <QClipboard>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <functional>
#include <set>

#include "tests/filewin/FileWindowFixture.h"

namespace {

using fmtest::FileWindowTest;

// The shortcuts of the main window, each with what shows that its handler ran.
enum class Effect { Hook, Tile, Cascade, Refresh };
struct Shortcut {
  const char* name;
  QKeyCombination key;
  Effect effect;
};
const Shortcut kShortcuts[] = {
    {"F7", Qt::Key_F7, Effect::Hook},
    {"F8", Qt::Key_F8, Effect::Hook},
    {"Del", Qt::Key_Delete, Effect::Hook},
    {"Ctrl+N", Qt::CTRL | Qt::Key_N, Effect::Hook},
    {"Ctrl+C", Qt::CTRL | Qt::Key_C, Effect::Hook},
    {"Shift+F4", Qt::SHIFT | Qt::Key_F4, Effect::Tile},
    {"Shift+F5", Qt::SHIFT | Qt::Key_F5, Effect::Cascade},
    {"F5", Qt::Key_F5, Effect::Refresh},
};

// What runs in a file window whose list has the focus with a current row, and in one
// whose tree has the focus below its top line (there Del removes the directory).
const std::set<std::string> kAllRun = {"F7", "F8", "Del", "Ctrl+N", "Ctrl+C", "Shift+F4", "Shift+F5", "F5"};
const std::set<std::string> kTreeRun = {"Del", "Shift+F4", "Shift+F5", "F5"};
const std::set<std::string> kTreeTopRun = {"Shift+F4", "Shift+F5", "F5"};

class ShortcutTest : public FileWindowTest {
 protected:
  const QRect kOneRect{0, 0, 440, 380}, kTwoRect{450, 0, 440, 380};

  void SetUp() override {
    FileWindowTest::SetUp();
    machine.MakeDir("C:\\WORK\\SUB");
    for (const char* f : {"C:\\WORK\\A.TXT", "C:\\WORK\\B.TXT", "C:\\WORK\\SUB\\S.TXT", "C:\\WORK\\SUB\\T.TXT"})
      machine.WriteFile(f);
    machine.WriteFile("C:\\DOCS\\D.TXT");
    one = Open("C:\\WORK", kOneRect);
    two = Open("C:\\DOCS", kTwoRect);
    ASSERT_TRUE(one && two);
    // The commands whose work lies elsewhere record the window they reach.
    auto record = [this](const char* key) {
      return [this, key] {
        app::ChildForm* w = app::ActiveChild();
        ran.push_back({key, w, w ? w->Tag() : ""});
      };
    };
    main->SetCommandWork(app::Command::Move, record("F7"));
    main->SetCommandWork(app::Command::Copy, record("F8"));
    main->SetCommandWork(app::Command::Delete, record("Del"));
    main->SetCommandWork(app::Command::Change, record("Ctrl+N"));
    main->SetCommandWork(app::Command::Clip, record("Ctrl+C"));
  }

  void Click(ui::ODListBox* list, int row) {
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, LinePoint(list, row));
  }

  void ClickCaption(filewin::frmFm* w) {
    QMdiSubWindow* frame = w->SubWindow();
    const int title = frame->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, frame);
    QTest::mouseClick(frame, Qt::LeftButton, Qt::NoModifier, QPoint(frame->width() / 2, title / 2));
  }

  void PressInFocus(QKeyCombination key) {
    QWidget* focus = QApplication::focusWidget();
    ASSERT_TRUE(focus);
    QTest::keyClick(focus, key.key(), key.keyboardModifiers());
  }

  // Chooses the entry of a window in the Window menu, opened with the mouse.
  void ChooseInWindowMenu(filewin::frmFm* w) {
    QMenuBar* bar = main->menuBar();
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(main->mnuWindow->menuAction()).center());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main->mnuWindow));
    const QString caption = w->SubWindow()->windowTitle();
    for (QAction* a : main->mnuWindow->actions())
      if (a->objectName() == "mnuWindowList" && a->text().endsWith(" " + caption)) {
        QTest::mouseClick(main->mnuWindow, Qt::LeftButton, Qt::NoModifier, main->mnuWindow->actionGeometry(a).center());
        return;
      }
    ADD_FAILURE() << "no entry for " << caption.toStdString();
  }

  static bool Lists(filewin::frmFm* w, const std::string& name) {
    for (int i = 0; i < w->filFile.ListCount(); ++i)
      if (w->filFile.List(i) == name) return true;
    return false;
  }

  struct Ran {
    std::string key;
    app::ChildForm* window;
    std::string tag;
  };

  filewin::frmFm* one = nullptr;
  filewin::frmFm* two = nullptr;
  std::vector<Ran> ran;
};

TEST_F(ShortcutTest, EveryShortcutActsOnTheStateOfTheMomentAfterEachWayOfMovingTheFocus) {
  struct Way {
    const char* name;
    std::function<void()> before, move;
    filewin::frmFm* active;
    app::Kind kind;
    const std::set<std::string>* runs;
  };
  const Way ways[] = {
      {"double-click a tree line, then click a file row",
       [&] { Click(one->lstFile, 0); },
       [&] {
         QTest::mouseDClick(one->lstDir->viewport(), Qt::LeftButton, Qt::NoModifier, LinePoint(one->lstDir, 2));
         Click(one->lstFile, 1);
       },
       one, app::Kind::File, &kAllRun},
      {"click a file row", [&] { Click(one->lstDir, 2); }, [&] { Click(one->lstFile, 0); }, one, app::Kind::File,
       &kAllRun},
      {"click a tree line", [&] { Click(one->lstFile, 0); }, [&] { Click(one->lstDir, 2); }, one, app::Kind::Dir,
       &kTreeRun},
      {"click the tree's top line", [&] { Click(one->lstDir, 2); }, [&] { Click(one->lstDir, 0); }, one,
       app::Kind::Dir, &kTreeTopRun},
      {"Tab from the file list to the tree",
       [&] {
         Click(one->lstDir, 2);
         Click(one->lstFile, 0);
       },
       [&] { PressInFocus(Qt::Key_Tab); }, one, app::Kind::Dir, &kTreeRun},
      {"Tab from the tree to the file list",
       [&] {
         Click(one->lstFile, 1);
         Click(one->lstDir, 0);
       },
       [&] { PressInFocus(Qt::Key_Tab); }, one, app::Kind::File, &kAllRun},
      {"click the caption of the other file window",
       [&] {
         Click(two->lstFile, 0);
         Click(one->lstDir, 0);
       },
       [&] { ClickCaption(two); }, two, app::Kind::File, &kAllRun},
      {"Ctrl+Tab to the other file window",
       [&] {
         Click(two->lstFile, 0);
         Click(one->lstDir, 0);
       },
       [&] { PressInFocus(Qt::CTRL | Qt::Key_Tab); }, two, app::Kind::File, &kAllRun},
      {"choose the other file window in the Window menu",
       [&] {
         Click(two->lstFile, 0);
         Click(one->lstDir, 0);
       },
       [&] { ChooseInWindowMenu(two); }, two, app::Kind::File, &kAllRun},
  };

  int newFiles = 0;
  for (const Way& way : ways) {
    for (const Shortcut& key : kShortcuts) {
      SCOPED_TRACE(std::string(way.name) + ", then " + key.name);
      // The same start for every key: both windows where they were put, the first one
      // on its directory and active.
      one->SubWindow()->setGeometry(kOneRect);
      two->SubWindow()->setGeometry(kTwoRect);
      ASSERT_EQ(one->SetDirectory('C', "C:\\WORK"), 0);
      Activate(one);
      QApplication::processEvents();
      way.before();
      way.move();
      QApplication::processEvents();
      filewin::frmFm* active = way.active;
      ASSERT_EQ(app::ActiveChild(), active);
      ASSERT_EQ(active->WindowKind(), way.kind);
      ASSERT_TRUE(active->isAncestorOf(QApplication::focusWidget()));

      // A file the next refresh shows.
      const std::string fresh = "NEW" + std::to_string(++newFiles) + ".TXT";
      machine.WriteFile("C:\\DOCS\\" + fresh);
      ran.clear();
      QGuiApplication::clipboard()->setText("unchanged");
      PressInFocus(key.key);
      QApplication::processEvents();

      const bool wanted = way.runs->count(key.name) > 0;
      bool didRun = false;
      switch (key.effect) {
        case Effect::Hook:
          didRun = !ran.empty();
          if (didRun) {
            ASSERT_EQ(ran.size(), 1u);
            EXPECT_EQ(ran[0].key, key.name);
            EXPECT_EQ(ran[0].window, active);
            EXPECT_EQ(ran[0].tag, app::KindText(way.kind));
          }
          break;
        case Effect::Tile: {
          const int width = main->MdiArea()->viewport()->width();
          didRun = one->SubWindow()->width() == width && two->SubWindow()->width() == width;
          break;
        }
        case Effect::Cascade:
          didRun = one->SubWindow()->y() != two->SubWindow()->y() && one->SubWindow()->x() != two->SubWindow()->x();
          break;
        case Effect::Refresh:
          didRun = Lists(two, fresh);
          break;
      }
      EXPECT_EQ(didRun, wanted) << (wanted ? "refused" : "ran against its rule");
      // A refused shortcut does nothing at all, neither does the focused list copy its line.
      if (!wanted) {
        EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "unchanged");
      }
    }
  }
}

}  // namespace
