// The background window frmSetup: the whole screen, captioned with the application
// name + " セットアップ", showing the same text three times in "ＭＳ ゴシック" (lblTitle(0)
// and, two pixels further right and down each, lblTitle(1) and lblTitle(2)), which
// gives a shadowed title. It owns the endpoint of the conversation with the Program
// Manager service (lnkProgman).
#pragma once

#include <QWidget>
#include <memory>
#include <string>

#include "setup/shellchannel.h"

class QLabel;

namespace setupapp {

class frmSetup : public QWidget {
  Q_OBJECT
 public:
  explicit frmSetup(const std::string& appName, QWidget* parent = nullptr);
  ~frmSetup() override;

  QLabel* lblTitle[3] = {};
  std::unique_ptr<ShellChannel> lnkProgman;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace setupapp
