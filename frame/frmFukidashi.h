// The hint balloon shown under a tool-bar button while the right mouse button is held
// on it: a small window with a thin single-line border and no caption, holding one
// label that sizes itself to its text.
#pragma once

#include <QWidget>
#include <string>

class QLabel;

namespace app {

class frmFukidashi : public QWidget {
  Q_OBJECT
 public:
  explicit frmFukidashi(QWidget* parent = nullptr);

  // Sets the hint text; the label and the balloon fit it (label + 2 pixels each way).
  void SetGuide(const std::string& text);

  QLabel* lblGuide = nullptr;
};

}  // namespace app
