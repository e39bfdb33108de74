// The frame's own keys for its child windows, pressed where the focus is: Ctrl+F6
// activates the next child window, Ctrl+F4 closes the active one.
#include <QLineEdit>
#include <QMenu>
#include <QPointer>

#include "tests/frame/FrameFixture.h"

namespace {

using frametest::FrameTest;
using frametest::TestChild;

class FrameKeysTest : public FrameTest {
 protected:
  // A child window holding a text box, the control that has the focus in it.
  TestChild* AddWithText(app::Kind kind, const char* caption) {
    TestChild* w = Add(kind, caption);
    auto* text = new QLineEdit(w);
    text->setObjectName("txtTest");
    text->show();
    text->setFocus();
    return w;
  }

  // The key, pressed in the control that has the focus.
  static void Press(QKeyCombination key) {
    QWidget* focus = QApplication::focusWidget();
    ASSERT_TRUE(focus);
    QTest::keyClick(focus, key.key(), key.keyboardModifiers());
    QApplication::processEvents();
  }

  std::vector<app::ChildForm*> Open() const {
    std::vector<app::ChildForm*> out;
    for (QMdiSubWindow* frame : main->MdiArea()->subWindowList(QMdiArea::CreationOrder))
      out.push_back(qobject_cast<app::ChildForm*>(frame->widget()));
    return out;
  }
};

TEST_F(FrameKeysTest, CtrlF6ActivatesTheChildWindowsInTurnWithTheFocusInEach) {
  TestChild* a = AddWithText(app::Kind::File, "A");
  TestChild* b = AddWithText(app::Kind::Temp, "B");
  TestChild* c = AddWithText(app::Kind::Pm, "C");
  ShowActive();
  Activate(a);
  QApplication::processEvents();
  ASSERT_TRUE(a->isAncestorOf(QApplication::focusWidget()));

  std::vector<app::ChildForm*> active;
  for (int i = 0; i < 4; ++i) {
    Press(Qt::CTRL | Qt::Key_F6);
    active.push_back(app::ActiveChild());
    EXPECT_TRUE(active.back() && active.back()->isAncestorOf(QApplication::focusWidget())) << i;
  }
  EXPECT_EQ(active, (std::vector<app::ChildForm*>{b, c, a, b}));
  EXPECT_EQ(Open().size(), 3u);
  // The commands follow the window made active: the Program Manager window opens nothing.
  Press(Qt::CTRL | Qt::Key_F6);
  EXPECT_EQ(app::ActiveChild(), c);
  EXPECT_FALSE(main->mnuOpen->isEnabled());
}

TEST_F(FrameKeysTest, CtrlF4ClosesTheActiveChildWindowButNotTheLastFileWindow) {
  TestChild* a = AddWithText(app::Kind::File, "A");
  TestChild* b = AddWithText(app::Kind::File, "B");
  QPointer<TestChild> c = AddWithText(app::Kind::Temp, "C");
  ShowActive();
  Activate(c);
  QApplication::processEvents();

  Press(Qt::CTRL | Qt::Key_F4);
  EXPECT_TRUE(c.isNull() || !c->isVisible());
  EXPECT_EQ(Open(), (std::vector<app::ChildForm*>{a, b}));
  ASSERT_NE(app::ActiveChild(), nullptr);
  EXPECT_TRUE(main->isVisible());

  // Again from the next window, made active by the key.
  Press(Qt::CTRL | Qt::Key_F6);
  app::ChildForm* next = app::ActiveChild();
  ASSERT_NE(next, nullptr);
  Press(Qt::CTRL | Qt::Key_F4);
  ASSERT_EQ(Open().size(), 1u);
  EXPECT_NE(Open()[0], next);
  EXPECT_EQ(app::ActiveChild(), Open()[0]);

  // The last file window stays, as it does for its close button; so does the frame.
  Press(Qt::CTRL | Qt::Key_F4);
  EXPECT_EQ(Open().size(), 1u);
  EXPECT_TRUE(main->isVisible());
}

TEST_F(FrameKeysTest, TheKeysWorkWithTheFocusOnAChildWindowWithoutControls) {
  TestChild* a = Add(app::Kind::File, "A");
  TestChild* b = Add(app::Kind::Temp, "B");
  ShowActive();
  Activate(a);
  QApplication::processEvents();
  if (!QApplication::focusWidget()) main->setFocus();
  Press(Qt::CTRL | Qt::Key_F6);
  EXPECT_EQ(app::ActiveChild(), b);
  Press(Qt::CTRL | Qt::Key_F4);
  EXPECT_EQ(Open(), (std::vector<app::ChildForm*>{a}));
}

}  // namespace

TEST_F(FrameKeysTest, WithTheFocusOnTheFrameAndWithoutChildWindows) {
  Add(app::Kind::Temp, "A");
  ShowActive();
  main->setFocus();
  Press(Qt::CTRL | Qt::Key_F4);
  EXPECT_TRUE(Open().empty());
  // Nothing left: the keys do nothing.
  Press(Qt::CTRL | Qt::Key_F4);
  Press(Qt::CTRL | Qt::Key_F6);
  EXPECT_TRUE(main->isVisible());
  EXPECT_TRUE(Open().empty());
}

// The keys belong to the frame once, not to every child window's own menu: with two
// claims on a key neither would run.
TEST_F(FrameKeysTest, NoChildWindowsMenuClaimsTheKeys) {
  AddWithText(app::Kind::File, "A");
  AddWithText(app::Kind::File, "B");
  for (QMdiSubWindow* frame : main->MdiArea()->subWindowList())
    for (QAction* item : frame->systemMenu()->actions())
      for (const QKeySequence& key : item->shortcuts()) {
        EXPECT_NE(key, QKeySequence(Qt::CTRL | Qt::Key_F4)) << item->text().toStdString();
        EXPECT_NE(key, QKeySequence(Qt::CTRL | Qt::Key_F6)) << item->text().toStdString();
      }
}
