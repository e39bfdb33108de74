/*
 * Keeps the windows responsive during a long operation without letting a second command start.
 * InputHold filters the application's events and notes a close as a wish to stop. ProgressWatch
 * reads that wish at each Step, opens the window after the delay and pumps messages. The hold must
 * outlive the watch, which keeps a reference to it.
 */
#include "fileops/progress.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <algorithm>

#include "fileops/frmProgress.h"
#include "frame/frmMDI.h"
#include "frame/registry.h"
#include "platform/winapi.h"

namespace fileops {
namespace {

ProgressClock& TheClock() {
  static ProgressClock clock;
  return clock;
}

// An empty clock function falls back to the steady clock.
std::chrono::steady_clock::time_point Now() {
  return TheClock() ? TheClock()() : std::chrono::steady_clock::now();
}

constexpr std::chrono::milliseconds kRepaintEvery{50};

bool IsInput(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
      return true;
    default:
      return false;
  }
}

}  // namespace

void SetProgressClock(ProgressClock clock) { TheClock() = std::move(clock); }

// The list is taken once, so a window created later is not in it and stays usable.
InputHold::InputHold() {
  for (QWidget* w : QApplication::topLevelWidgets()) held_.emplace_back(w);
  qApp->installEventFilter(this);
}

// The filter goes first, or it would swallow the closes too. They are queued to run from the event
// loop, not inside this destructor, and the QPointer is tested again then because a window may
// have been deleted meanwhile.
InputHold::~InputHold() {
  qApp->removeEventFilter(this);
  for (const QPointer<QWidget>& w : closeLater_)
    if (w) QMetaObject::invokeMethod(w, [w] { if (w) w->close(); }, Qt::QueuedConnection);
}

bool InputHold::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::Close && !IsInput(type)) return false;
  // A shortcut goes to its action, whose window is the one it belongs to, or the active
  // window.
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget && type == QEvent::Shortcut) widget = qobject_cast<QWidget*>(watched->parent());
  if (!widget && type == QEvent::Shortcut) widget = QApplication::activeWindow();
  if (!widget) return false;
  QWidget* window = widget->window();
  // Held windows are compared at top level, so input to a child control is stopped along with its
  // window.
  if (std::find(held_.begin(), held_.end(), window) == held_.end()) return false;
  if (type == QEvent::Close) {
    // Only the close of the top-level window counts; a child widget closing itself goes through.
    if (widget != window) return false;
    stopAsked_ = true;
    // Repeated closes of one window are noted once.
    if (std::find(closeLater_.begin(), closeLater_.end(), window) == closeLater_.end())
      closeLater_.emplace_back(window);
  }
  // Ignoring a close event keeps the window open; returning true keeps the event from its
  // receiver.
  event->ignore();
  return true;
}

ProgressWatch::ProgressWatch(OperationKind kind, const InputHold& hold)
    : kind_(kind), hold_(hold), start_(Now()) {}

ProgressWatch::~ProgressWatch() { Close(); }

void ProgressWatch::Close() {
  if (window_) window_->Finish();
  window_.reset();
}

// Once true it stays true, without asking the clock again.
bool ProgressWatch::Due() {
  if (!due_) due_ = Now() - start_ >= kProgressDelay;
  return due_;
}

bool ProgressWatch::Step(const OperationProgress& progress) {
  if (!window_) {
    if (!Due()) return !hold_.StopAsked();
    window_ = std::make_unique<frmProgress>(kind_, app::MainForm());
    window_->Show(progress);
    window_->Open();
    lastShown_ = Now();
    winapi::DoEvents();
  } else if (const auto now = Now(); now - lastShown_ >= kRepaintEvery) {
    // With the last showing at 1000 ms, a step at 1030 is skipped and one at 1050 is shown.
    window_->Show(progress);
    lastShown_ = now;
    winapi::DoEvents();
  }
  // Read after DoEvents, so a click or close handled just now stops the operation at this step.
  return !hold_.StopAsked() && !window_->CancelAsked();
}

}  // namespace fileops
