// The application object of the GUI tests and helpers to drive windows from inside
// their event loops.
#pragma once

#include <QImage>
#include <QLineEdit>
#include <QWidget>
#include <functional>
#include <string>

namespace testui {

// Creates the application (offscreen platform unless one is chosen) on first use. The
// desktop's per-user directories point into a temporary directory removed at exit, so
// nothing of the user's own is touched.
void EnsureApp();

// Runs `action` with the modal widget as soon as one is shown and active (polling from a
// timer in the event loop that shows it). Gives up after `timeoutMs` without a modal
// widget; one that is shown but never activated gets the action after `timeoutMs`. An
// action that fails an assertion has every modal window closed after it, so that the
// test goes on to its end.
void WhenModal(std::function<void(QWidget*)> action, int timeoutMs = 5000);

// The widget with the keyboard focus inside `window`, waiting up to `timeoutMs` for the
// focus to arrive there (a loaded machine activates a dialog before its first control has
// the focus); nullptr when it does not come. For a modal action that must close its
// dialog on every path.
QWidget* FocusInside(QWidget* window, int timeoutMs = 2000);

// Replaces the text of a box by typing: ASCII through key presses, anything else
// committed by the input method, as Japanese text arrives.
void TypeText(QLineEdit* box, const QString& text);

// A fresh temporary directory, removed by the destructor.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Saves an image for looking at: into $FOLVANE_TEST_OUTPUT when that names a directory,
// else into `dir`. Returns the path written (empty on failure).
std::string SaveImage(const QImage& image, const std::string& dir, const std::string& name);

}  // namespace testui
