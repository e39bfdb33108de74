/*
 * Runs one drag at a time by filtering the whole application's events. BeginDrag puts the
 * controller in front of the event flow; mouse moves then look up the registered target under the
 * pointer and report enter, over or leave to it, and a button release or Escape ends the drag. The
 * table of targets and the single controller are shared by the free functions at the end. A
 * control has to be registered with SetDropTarget before a drag can find it.
 */
#include "ui/drag.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <map>

namespace ui {
namespace {

std::map<QWidget*, DropTarget>& Targets() {
  static std::map<QWidget*, DropTarget> targets;
  return targets;
}

// The drop target under a screen point: the widget there or its nearest ancestor that
// accepts drops.
QWidget* TargetAt(QPoint global) {
  QWidget* w = QApplication::widgetAt(global);
  if (!w) {
    // Some platforms cannot tell which window lies under a point; look ourselves,
    // the active window first.
    QWidgetList tops = QApplication::topLevelWidgets();
    // The active window ends up in the list twice, which is harmless because the loop stops at the
    // first window containing the point.
    if (QWidget* active = QApplication::activeWindow()) tops.prepend(active);
    for (QWidget* top : tops) {
      if (!top->isVisible() || !top->geometry().contains(global)) continue;
      w = top->childAt(top->mapFromGlobal(global));
      // childAt gives null where the window shows no child, so the window itself is then the
      // candidate.
      if (!w) w = top;
      break;
    }
  }
  for (; w; w = w->parentWidget())
    if (Targets().count(w)) return w;
  return nullptr;
}

class DragController : public QObject {
 public:
  void Begin(QWidget* source, const QPixmap& picture, QPoint hotSpot) {
    // Ending a running drag first keeps one event filter and one override cursor per drag, since
    // Qt stacks override cursors.
    if (active_) End();
    source_ = source;
    target_ = nullptr;
    active_ = true;
    qApp->installEventFilter(this);
    QApplication::setOverrideCursor(picture.isNull() ? QCursor(Qt::ArrowCursor) : QCursor(picture, hotSpot.x(), hotSpot.y()));
  }

  // Ends the drag: events go their normal way again and the pointer is restored.
  void End() {
    if (!active_) return;
    active_ = false;
    qApp->removeEventFilter(this);
    QApplication::restoreOverrideCursor();
  }

  void Cancel() {
    if (!active_) return;
    QPointer<QWidget> target = target_, source = source_;
    End();
    // The drag has already ended here, so Dragging() is false inside the target's leave handler.
    if (target) Notify(target, source, QCursor::pos(), DRAG_LEAVE);
    source_ = nullptr;
    target_ = nullptr;
  }

  bool active() const { return active_; }
  QWidget* source() const { return source_; }

 protected:
  // Returning true consumes the event before its receiver sees it, so widgets get no mouse input
  // during a drag. Keys other than Escape pass through.
  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::MouseMove: {
        Move(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
        return true;
      }
      case QEvent::MouseButtonRelease: {
        Drop(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
        return true;
      }
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
        return true;
      case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
          Cancel();
          return true;
        }
        return false;
      default:
        return false;
    }
  }

 private:
  static void Notify(QWidget* target, QWidget* source, QPoint global, int state) {
    auto it = Targets().find(target);
    if (it == Targets().end() || !it->second.over) return;
    it->second.over(source, target->mapFromGlobal(global), state);
  }

  void Move(QPoint global) {
    // Weak pointers, because a handler called below may destroy any of these widgets; each is
    // tested again before use.
    QPointer<QWidget> now = TargetAt(global);
    QPointer<QWidget> source = source_;
    if (now != target_) {
      QPointer<QWidget> old = target_;
      // Updated before the handlers run. Going from target A to B sends A DRAG_LEAVE and B
      // DRAG_ENTER; the next move over B sends DRAG_OVER.
      target_ = now;
      if (old) Notify(old, source, global, DRAG_LEAVE);
      if (now) Notify(now, source, global, DRAG_ENTER);
    } else if (now) {
      Notify(now, source, global, DRAG_OVER);
    }
  }

  void Drop(QPoint global) {
    QPointer<QWidget> source = source_;
    QPointer<QWidget> target = TargetAt(global);
    // The state is cleared before the handler runs, so the handler may start a new drag without
    // losing it. DragSource() is null by then; the source comes as an argument.
    End();
    source_ = nullptr;
    target_ = nullptr;
    if (!target) return;
    auto it = Targets().find(target);
    if (it != Targets().end() && it->second.drop) it->second.drop(source, target->mapFromGlobal(global));
  }

  bool active_ = false;
  QPointer<QWidget> source_;
  QPointer<QWidget> target_;
};

DragController& Controller() {
  static DragController* c = new DragController;  // lives as long as the program
  return *c;
}

}  // namespace

// Combines the held buttons: left and middle together give 1 | 4 = 5. Other buttons add nothing.
int ButtonBits(Qt::MouseButtons buttons) {
  return (buttons & Qt::LeftButton ? kButtonLeft : 0) | (buttons & Qt::RightButton ? kButtonRight : 0) |
         (buttons & Qt::MiddleButton ? kButtonMiddle : 0);
}

void SetDropTarget(QWidget* target, DropTarget handlers) {
  if (!target) return;
  auto& targets = Targets();
  const bool known = targets.count(target) > 0;
  if (!handlers.over && !handlers.drop) {
    targets.erase(target);
    return;
  }
  targets[target] = std::move(handlers);
  // Connected only for a target not in the table, so replacing its handlers adds no further
  // connection.
  if (!known) QObject::connect(target, &QObject::destroyed, [target] { Targets().erase(target); });
}

void BeginDrag(QWidget* source, const QPixmap& picture, QPoint hotSpot) { Controller().Begin(source, picture, hotSpot); }
bool Dragging() { return Controller().active(); }
QWidget* DragSource() { return Dragging() ? Controller().source() : nullptr; }
void CancelDrag() { Controller().Cancel(); }

}  // namespace ui
