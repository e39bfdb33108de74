// The signals that end a session close the main window through the event loop.
#include "ui/termination.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

#include "tests/ui/QtApp.h"

namespace {

class Window : public QWidget {
 public:
  int closes = 0;

 protected:
  void closeEvent(QCloseEvent* event) override {
    ++closes;
    event->accept();
  }
};

TEST(Termination, EachEndingSignalClosesTheWindowAsAUserDoes) {
  testui::EnsureApp();
  Window window;
  QWidget* target = nullptr;
  ui::CloseOnTermination([&target] { return target; });
  // Without a window a signal changes nothing, and the program is not ended by it.
  raise(SIGTERM);
  QCoreApplication::processEvents();
  for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(sig);
    window.show();
    target = &window;
    const int before = window.closes;
    raise(sig);
    while (window.closes == before) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    EXPECT_EQ(window.closes, before + 1);
    EXPECT_FALSE(window.isVisible());
  }
}

}  // namespace
