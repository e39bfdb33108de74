// The version dialog: the program icon, the version text and a button that closes it.
// Centred on the screen.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace app {

class frmAbout : public QDialog {
  Q_OBJECT
 public:
  explicit frmAbout(QWidget* parent = nullptr);

  QLabel* picIcon = nullptr;
  QLabel* lblVersion = nullptr;
  QPushButton* cmdClose = nullptr;
};

}  // namespace app
