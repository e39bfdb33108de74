// The destination dialog frmDest (caption application name + " セットアップ", centred on
// the screen): the caption lblDest "インストール先", the text box txtDest and the
// buttons cmdStart "開始" and cmdCancel "中止". It opens with the drive of the Windows
// directory, "\" and the default destination; "開始" confirms the directory (creating it
// with all its levels after a question; a text that names no place for it is reported
// and stays in the box to be corrected), "中止" ends the program after a question.
#pragma once

#include <QDialog>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace setupapp {

class frmDest : public QDialog {
  Q_OBJECT
 public:
  explicit frmDest(QWidget* parent = nullptr);

  QLabel* lblDest = nullptr;
  QLineEdit* txtDest = nullptr;
  QPushButton* cmdStart = nullptr;
  QPushButton* cmdCancel = nullptr;

  void cmdStart_Click();
  void cmdCancel_Click();
  // Closing the window (its close box, Esc) asks as "中止" does.
  void reject() override;

 private:
  bool busy_ = false;
};

}  // namespace setupapp
