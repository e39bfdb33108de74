/*
 * Drives ui drags with synthetic mouse and key events and compares the calls that the drop targets
 * receive. The fixture lays out a source bar between two targets and registers callbacks that
 * append to one list, so the order of calls across both targets can be checked. A test presses the
 * button on the bar, calls ui::BeginDrag and then sends moves to the bar, since it remains the
 * receiver while the pointer is elsewhere.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <memory>
#include <vector>

#include "tests/ui/QtApp.h"
#include "ui/drag.h"

namespace {

// A window with a drag source (a splitter-like bar) and two plain drop targets.
class UiDrag : public ::testing::Test {
 protected:
  void SetUp() override {
    testui::EnsureApp();
    window_ = std::make_unique<QWidget>();
    window_->setGeometry(0, 0, 400, 200);
    // The window owns the bar and the targets; these pointers only refer to them.
    bar_ = new QWidget(window_.get());
    bar_->setGeometry(195, 0, 7, 200);
    left_ = new QWidget(window_.get());
    // The left target covers x 0 to 189, the bar 195 to 201 and the right target 210 to 399, so
    // the gaps belong to no target.
    left_->setGeometry(0, 0, 190, 200);
    right_ = new QWidget(window_.get());
    right_->setGeometry(210, 0, 190, 200);
    window_->show();
    // A fatal failure in SetUp keeps the test body from running with a window that is not there.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    for (QWidget* target : {left_, right_}) {
      ui::DropTarget t;
      // Each callback notes the widget it was registered for, so that a call sent to the wrong
      // target shows up.
      t.over = [this, target](QWidget* source, QPoint pos, int state) { events_.push_back({target, source, pos, state}); };
      t.drop = [this, target](QWidget* source, QPoint pos) { events_.push_back({target, source, pos, -1}); };
      ui::SetDropTarget(target, t);
    }
  }
  // A test that stopped halfway may leave a drag running; it is ended while the widgets still
  // exist.
  void TearDown() override { ui::CancelDrag(); }

  struct Event {
    QWidget* target;
    QWidget* source;
    QPoint pos;
    int state;  // ui::DRAG_*, -1 for the drop
  };
  std::unique_ptr<QWidget> window_;
  QWidget *bar_ = nullptr, *left_ = nullptr, *right_ = nullptr;
  std::vector<Event> events_;
};

TEST_F(UiDrag, TargetsHearEnterOverLeaveAndTheDropAtTheirOwnPositions) {
  QTest::mousePress(bar_, Qt::LeftButton, Qt::NoModifier, QPoint(3, 50));
  ui::BeginDrag(bar_);
  EXPECT_TRUE(ui::Dragging());
  // Positions are relative to the bar at x 195: -100 is x 95 of the window.
  QTest::mouseMove(bar_, QPoint(-100, 50));  // over left_, at x 95 of it
  QTest::mouseMove(bar_, QPoint(-90, 60));
  QTest::mouseMove(bar_, QPoint(3, 60));     // over the bar: no target
  QTest::mouseMove(bar_, QPoint(100, 70));   // over right_
  QTest::mouseRelease(bar_, Qt::LeftButton, Qt::NoModifier, QPoint(100, 70));
  EXPECT_FALSE(ui::Dragging());

  const QPoint inLeft1 = left_->mapFromGlobal(bar_->mapToGlobal(QPoint(-100, 50)));
  const QPoint inRight = right_->mapFromGlobal(bar_->mapToGlobal(QPoint(100, 70)));
  // Enter, over, leave, enter, drop: the drop takes the place of a leave on the last target. The
  // size is asserted first because the checks below index the list.
  ASSERT_EQ(events_.size(), 5u);
  EXPECT_EQ(events_[0].target, left_);
  EXPECT_EQ(events_[0].state, ui::DRAG_ENTER);
  EXPECT_EQ(events_[0].pos, inLeft1);
  EXPECT_EQ(events_[0].pos, QPoint(95, 50));
  EXPECT_EQ(events_[1].state, ui::DRAG_OVER);
  EXPECT_EQ(events_[2].target, left_);
  EXPECT_EQ(events_[2].state, ui::DRAG_LEAVE);
  EXPECT_EQ(events_[3].target, right_);
  EXPECT_EQ(events_[3].state, ui::DRAG_ENTER);
  EXPECT_EQ(events_[4].target, right_);
  EXPECT_EQ(events_[4].state, -1);
  EXPECT_EQ(events_[4].pos, inRight);
  for (const Event& e : events_) EXPECT_EQ(e.source, bar_);
}

TEST_F(UiDrag, EscapeEndsTheDragWithoutADrop) {
  QTest::mousePress(bar_, Qt::LeftButton, Qt::NoModifier, QPoint(3, 50));
  ui::BeginDrag(bar_);
  QTest::mouseMove(bar_, QPoint(100, 50));
  QTest::keyClick(bar_, Qt::Key_Escape);
  EXPECT_FALSE(ui::Dragging());
  // The button is still down after Escape, and its release must not count as a drop.
  QTest::mouseRelease(bar_, Qt::LeftButton, Qt::NoModifier, QPoint(100, 50));
  ASSERT_EQ(events_.size(), 2u);
  EXPECT_EQ(events_[0].state, ui::DRAG_ENTER);
  EXPECT_EQ(events_[1].state, ui::DRAG_LEAVE);
}

TEST_F(UiDrag, ADropOutsideEveryTargetDropsNothingAndAGoneTargetIsForgotten) {
  // The target is deleted while still registered, and the pointer then goes to where it was.
  delete right_;
  right_ = nullptr;
  QTest::mousePress(bar_, Qt::LeftButton, Qt::NoModifier, QPoint(3, 50));
  ui::BeginDrag(bar_);
  QTest::mouseMove(bar_, QPoint(100, 50));
  QTest::mouseRelease(bar_, Qt::LeftButton, Qt::NoModifier, QPoint(100, 50));
  EXPECT_FALSE(ui::Dragging());
  EXPECT_TRUE(events_.empty());
}

}  // namespace
