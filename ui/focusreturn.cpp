#include "ui/focusreturn.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <vector>

namespace ui {
namespace {

class FocusReturn : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Show && event->type() != QEvent::Hide) return false;
    if (!watched->isWidgetType()) return false;
    auto* w = static_cast<QWidget*>(watched);
    if (!w->isWindow() || !w->isModal()) return false;
    if (event->type() == QEvent::Show)
      Opened(w);
    else
      Closed(w);
    return false;
  }

 private:
  struct Opening {
    QPointer<QWidget> modal;
    QPointer<QWidget> window;  // active when the modal window opened
    QPointer<QWidget> focus;   // the control of that window that had the focus
  };

  void Opened(QWidget* modal) {
    for (const Opening& o : open_)
      if (o.modal == modal) return;
    // Without a window manager no window may be active (the focus fell to the root at
    // an earlier close): the window the modal one belongs to is the one to go back to.
    QWidget* window = QApplication::activeWindow();
    if (!window || window == modal) window = modal->parentWidget() ? modal->parentWidget()->window() : nullptr;
    QWidget* focus = QApplication::focusWidget();
    if (window && (!focus || focus->window() != window)) focus = window->focusWidget();
    open_.push_back({modal, window, focus});
  }

  void Closed(QWidget* modal) {
    Opening back;
    for (auto it = open_.begin(); it != open_.end();) {
      if (!it->modal || it->modal == modal) {
        if (it->modal == modal) back = *it;
        it = open_.erase(it);
      } else {
        ++it;
      }
    }
    QWidget* window = back.window;
    if (!window || !window->isVisible() || window == modal) return;
    // Another modal window still open keeps the focus.
    if (QWidget* still = QApplication::activeModalWidget(); still && still != modal && still != window) return;
    window->activateWindow();
    QWidget* focus = back.focus;
    if (focus && focus->window() == window && focus->isVisible() && focus->isEnabled())
      focus->setFocus(Qt::ActiveWindowFocusReason);
  }

  std::vector<Opening> open_;
};

}  // namespace

void InstallFocusReturn(QApplication& app) {
  static QPointer<FocusReturn> installed;
  if (installed && installed->parent() == &app) return;
  installed = new FocusReturn(&app);
  app.installEventFilter(installed);
}

}  // namespace ui
