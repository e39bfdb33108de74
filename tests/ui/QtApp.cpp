#include "tests/ui/QtApp.h"

#include <QApplication>
#include <QDir>
#include <QTest>
#include <QInputMethodEvent>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <unistd.h>

#include <QDialog>
#include <gtest/gtest.h>

#include "ui/look.h"

namespace testui {
namespace {

// Closes every modal window still open, so that the event loops that show them return
// (a test whose modal action failed an assertion must end, not wait for its time-out).
void CloseModals() {
  for (int i = 0; i < 32; ++i) {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) return;
    if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
    else modal->close();
    if (QApplication::activeModalWidget() == modal) modal->hide();
  }
}

std::string MakeTemp() {
  std::string pattern = (std::filesystem::temp_directory_path() / "folvane-ui-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return std::string();
  return pattern;
}

std::string& HomeDir() {
  static std::string dir;
  return dir;
}

void RemoveHome() {
  std::error_code ec;
  if (!HomeDir().empty()) std::filesystem::remove_all(HomeDir(), ec);
}

}  // namespace

void EnsureApp() {
  if (QApplication::instance()) return;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  HomeDir() = MakeTemp();
  if (!HomeDir().empty()) {
    for (const char* var : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"}) {
      const std::string dir = HomeDir() + "/" + var;
      std::filesystem::create_directories(dir);
      std::filesystem::permissions(dir, std::filesystem::perms::owner_all);
      setenv(var, dir.c_str(), 1);
    }
    std::atexit(RemoveHome);
  }
  static int argc = 1;
  static char name[] = "folvane-ui-test";
  static char* argv[] = {name, nullptr};
  auto* app = new QApplication(argc, argv);  // lives until the process ends
  // The windows look as in the program.
  ui::ApplyPeriodLook(*app);
}

void WhenModal(std::function<void(QWidget*)> action, int timeoutMs) {
  auto* timer = new QTimer;
  auto left = std::make_shared<int>(timeoutMs / 10);
  // The window system activates a shown window a little later, and only then has it the
  // keyboard focus; on a slow run (sanitizers, a loaded machine) that can take a while.
  auto activation = std::make_shared<int>(timeoutMs / 10);
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, [timer, left, activation, action] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal->isVisible() && !modal->isActiveWindow() && --*activation > 0) return;
    if (modal && modal->isVisible()) {
      timer->stop();
      timer->deleteLater();
      const bool failedBefore = ::testing::Test::HasFatalFailure();
      action(modal);
      if (!failedBefore && ::testing::Test::HasFatalFailure()) CloseModals();
    } else if (--*left <= 0) {
      timer->stop();
      timer->deleteLater();
    }
  });
  timer->start();
}

QWidget* FocusInside(QWidget* window, int timeoutMs) {
  for (int waited = 0; window; waited += 10) {
    QWidget* f = QApplication::focusWidget();
    if (f && window->isAncestorOf(f)) return f;
    if (waited >= timeoutMs) break;
    QTest::qWait(10);
  }
  return nullptr;
}

TempDir::TempDir() : path_(MakeTemp()) {}

TempDir::~TempDir() {
  std::error_code ec;
  if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

std::string SaveImage(const QImage& image, const std::string& dir, const std::string& name) {
  std::string out = dir;
  const QByteArray env = qgetenv("FOLVANE_TEST_OUTPUT");
  if (!env.isEmpty() && QDir(QString::fromLocal8Bit(env)).exists()) out = env.toStdString();
  const std::string path = out + "/" + name;
  return image.save(QString::fromStdString(path)) ? path : std::string();
}

void TypeText(QLineEdit* box, const QString& text) {
  box->setFocus();
  box->selectAll();
  QTest::keyClick(box, Qt::Key_Delete);
  bool ascii = true;
  for (QChar c : text) ascii = ascii && c.unicode() < 0x80;
  if (ascii) {
    QTest::keyClicks(box, text);
  } else {
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(box, &commit);
  }
}

}  // namespace testui
