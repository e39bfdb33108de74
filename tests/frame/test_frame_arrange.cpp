// Cascading and tiling the child windows, and the main window's scroll bars.
#include <QScrollBar>
#include <functional>

#include "tests/frame/FrameFixture.h"

namespace {

using frametest::FrameTest;
using frametest::TestChild;

class ArrangeTest : public FrameTest {
 protected:
  QMdiArea* Area() const { return main->MdiArea(); }
  // The client area of the main window, where the child windows are arranged.
  QSize Room() const { return Area()->contentsRect().size(); }
  static QRect Frame(const TestChild* w) { return w->SubWindow()->geometry(); }
  // The height of a window's caption and the upper edge of its frame: where its client
  // area starts.
  static int CaptionOf(const TestChild* w) { return w->SubWindow()->widget()->y(); }
  // Gives every window a small size somewhere, as a user might leave them.
  void Scatter(const std::vector<TestChild*>& windows) {
    int i = 0;
    for (TestChild* w : windows) {
      w->SubWindow()->setGeometry(300 - 90 * i, 40 + 70 * i, 130, 100);
      ++i;
    }
  }
  bool ScrollBarsShown() const {
    return Area()->horizontalScrollBar()->isVisible() || Area()->verticalScrollBar()->isVisible();
  }
};

// The three ways to cascade leave every window at the same usable size: the client area
// less the stagger of a third of its height, as the platform's frame cascades. The
// windows step down by one caption each, the active one last and on top, so that every
// caption shows.
TEST_F(ArrangeTest, CascadeLeavesEveryWindowAtTheFramesUsualSizeStaggeredByOneCaption) {
  TestChild* a = Add(app::Kind::File, "A");
  TestChild* b = Add(app::Kind::File, "B");
  TestChild* c = Add(app::Kind::Pm, "C");
  ShowActive();
  const std::vector<TestChild*> windows = {a, b, c};
  const std::pair<const char*, std::function<void()>> ways[] = {
      {"Shift+F5", [&] { QTest::keyClick(main.get(), Qt::Key_F5, Qt::ShiftModifier); }},
      {"button 14", [&] { QTest::mouseClick(main->picButton[14], Qt::LeftButton, {}, QPoint(16, 10)); }},
      {"Window menu", [&] { main->mnuAlignment->trigger(); }},
  };
  for (const auto& [name, cascade] : ways) {
    SCOPED_TRACE(name);
    Activate(b);
    Scatter(windows);
    cascade();
    QApplication::processEvents();

    const int step = CaptionOf(a);
    ASSERT_GT(step, 10);
    const int staggers = Room().height() / (3 * step);
    ASSERT_GE(staggers, 2);
    const QSize size(Room().width() - staggers * step, Room().height() - staggers * step);
    EXPECT_GE(size.height(), Room().height() * 3 / 5);
    // Bottom of the stacking order first, the active window b last.
    const std::vector<TestChild*> order = {a, c, b};
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(Frame(order[k]), QRect(QPoint(k * step, k * step), size)) << k;
      EXPECT_EQ(order[k]->size(), order[k]->SubWindow()->contentsRect().size());
    }
    EXPECT_EQ(app::ActiveChild(), b);
    EXPECT_EQ(Area()->subWindowList(QMdiArea::StackingOrder).back(), b->SubWindow());
    EXPECT_FALSE(ScrollBarsShown());
  }
}

// A maximised window is restored and cascaded with the others; a minimised one keeps its
// icon where it is, and the cascade leaves the row of icons free.
TEST_F(ArrangeTest, CascadeRestoresAMaximisedWindowAndLeavesIconsAlone) {
  TestChild* a = Add(app::Kind::File, "A");
  TestChild* b = Add(app::Kind::File, "B");
  TestChild* c = Add(app::Kind::Temp, "C");
  ShowActive();
  c->SubWindow()->showMinimized();
  QApplication::processEvents();
  const QRect icon = Frame(c);
  Activate(b);
  b->SubWindow()->showMaximized();
  QApplication::processEvents();

  QTest::keyClick(main.get(), Qt::Key_F5, Qt::ShiftModifier);
  QApplication::processEvents();
  EXPECT_FALSE(b->SubWindow()->isMaximized());
  EXPECT_TRUE(c->SubWindow()->isMinimized());
  EXPECT_EQ(Frame(c), icon);
  const int step = CaptionOf(a);
  EXPECT_EQ(Frame(a).topLeft(), QPoint(0, 0));
  EXPECT_EQ(Frame(b).topLeft(), QPoint(step, step));
  EXPECT_EQ(Frame(a).size(), Frame(b).size());
  EXPECT_LE(Frame(b).bottom(), icon.top());
  EXPECT_GE(Frame(b).height(), (Room().height() - icon.height()) / 2);
}

// In a main window too small for the usual size, no window is cascaded or tiled below its
// minimum size; the windows reach past the client area and the scroll bars show.
TEST_F(ArrangeTest, NoArrangementMakesAWindowSmallerThanItsMinimum) {
  std::vector<TestChild*> windows;
  for (app::Kind kind : {app::Kind::File, app::Kind::File, app::Kind::Temp, app::Kind::Pm}) {
    TestChild* w = Add(kind, app::KindText(kind));
    w->setMinimumSize(260, 150);
    windows.push_back(w);
  }
  main->resize(420, 330);
  ShowActive();
  QApplication::processEvents();
  const QSize least = windows[0]->SubWindow()->minimumSizeHint();
  ASSERT_GE(least.height(), 150);
  ASSERT_GT(least.height() * 4, Room().height());

  QTest::keyClick(main.get(), Qt::Key_F4, Qt::ShiftModifier);  // one above the other
  QApplication::processEvents();
  int bottom = 0;
  for (TestChild* w : windows) {
    EXPECT_GE(Frame(w).height(), least.height());
    EXPECT_GE(Frame(w).width(), Room().width());
    bottom = std::max(bottom, Frame(w).bottom() + 1);
  }
  EXPECT_GT(bottom, Room().height());
  EXPECT_TRUE(Area()->verticalScrollBar()->isVisible());

  main->mnuAlignmentLR->trigger();  // side by side
  QApplication::processEvents();
  for (TestChild* w : windows) EXPECT_GE(Frame(w).width(), least.width());
  EXPECT_TRUE(Area()->horizontalScrollBar()->isVisible());

  main->resize(300, 240);
  QApplication::processEvents();
  QTest::keyClick(main.get(), Qt::Key_F5, Qt::ShiftModifier);  // cascade
  QApplication::processEvents();
  for (TestChild* w : windows) {
    EXPECT_GE(Frame(w).width(), least.width());
    EXPECT_GE(Frame(w).height(), least.height());
  }
  EXPECT_TRUE(ScrollBarsShown());
}

// The main window shows scroll bars while a child window reaches past its client area,
// and scrolling brings the window's far edge into view.
TEST_F(ArrangeTest, ScrollBarsShowWhileAChildWindowReachesPastTheClientArea) {
  TestChild* a = Add(app::Kind::File, "A");
  ShowActive();
  a->SubWindow()->setGeometry(0, 0, 200, 150);
  QApplication::processEvents();
  EXPECT_FALSE(ScrollBarsShown());

  a->SubWindow()->move(Room().width() - 50, Room().height() - 40);
  QApplication::processEvents();
  EXPECT_TRUE(Area()->horizontalScrollBar()->isVisible());
  EXPECT_TRUE(Area()->verticalScrollBar()->isVisible());
  QScrollBar* down = Area()->verticalScrollBar();
  down->setValue(down->maximum());
  QApplication::processEvents();
  EXPECT_LE(Frame(a).bottom(), Area()->viewport()->height());

  // Tiling brings it back; the scroll bars go.
  QTest::keyClick(main.get(), Qt::Key_F4, Qt::ShiftModifier);
  QApplication::processEvents();
  EXPECT_EQ(Frame(a), QRect(QPoint(0, 0), Room()));
  EXPECT_FALSE(ScrollBarsShown());
}

}  // namespace
