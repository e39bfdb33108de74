// The windows' side of a long list operation: the progress window that opens once the
// operation has run for a second (kProgressDelay), and the hold that keeps the program's
// windows from taking commands while it runs.
#pragma once

#include <QObject>
#include <QPointer>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "fileops/service.h"

namespace fileops {

class frmProgress;

inline constexpr std::chrono::milliseconds kProgressDelay{1000};

// The clock the delay is measured by (tests); an empty function restores the steady
// clock.
using ProgressClock = std::function<std::chrono::steady_clock::time_point()>;
void SetProgressClock(ProgressClock clock);

// While one lives, the windows that were there when it began take no input: keys, mouse
// buttons, the wheel, drops and context menus sent to them are dropped, so that no
// command starts inside a running one (pending messages are let through while it runs).
// Windows opened since (the progress window, message boxes) are not held. A close of a
// held window asks the operation to stop (stopAsked) and is done once the hold ends.
class InputHold : public QObject {
 public:
  InputHold();
  ~InputHold() override;
  InputHold(const InputHold&) = delete;
  InputHold& operator=(const InputHold&) = delete;

  bool StopAsked() const { return stopAsked_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::vector<QPointer<QWidget>> held_, closeLater_;
  bool stopAsked_ = false;
};

// The progress of one list operation (OperationQuestions::Progress of the windows).
class ProgressWatch {
 public:
  ProgressWatch(OperationKind kind, const InputHold& hold);
  ~ProgressWatch();  // Close()
  ProgressWatch(const ProgressWatch&) = delete;
  ProgressWatch& operator=(const ProgressWatch&) = delete;

  // Once the operation has run for kProgressDelay the window opens over the main window
  // and from then on shows each step, letting pending messages through (at most every
  // 50 ms of the clock, so that it paints and takes the ｷｬﾝｾﾙ click). False once the
  // user has asked to stop (the window's ｷｬﾝｾﾙ, Esc, its close box, or a close of a held
  // window).
  bool Step(const OperationProgress& progress);
  // The delay has passed (the window opens at the next step, or has opened).
  bool Due();
  // The window is open.
  bool Shown() const { return window_ != nullptr; }
  frmProgress* Window() const { return window_.get(); }
  // Closes the window (at the operation's end).
  void Close();

 private:
  OperationKind kind_;
  const InputHold& hold_;
  std::chrono::steady_clock::time_point start_, lastShown_;
  bool due_ = false;
  std::unique_ptr<frmProgress> window_;
};

}  // namespace fileops
