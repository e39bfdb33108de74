// The display-settings dialog frmType ("表示情報の設定"): one check box chkType(i) per
// display flag i, boxes 0 to 4 inside the frame "表示する情報" and box 5 below it, and
// the buttons cmdSyori(0) "ＯＫ" and cmdSyori(1) "ｷｬﾝｾﾙ". "ＯＫ" copies the boxes into
// the display flags, sets the display marks of the main window's menu and re-reads
// every child window; "ｷｬﾝｾﾙ" closes the dialog and changes nothing.
#pragma once

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QPushButton;

namespace filewin {

class frmType : public QDialog {
  Q_OBJECT
 public:
  explicit frmType(QWidget* parent = nullptr);

  QGroupBox* Frame1 = nullptr;
  QCheckBox* chkType[6] = {};
  QPushButton* cmdSyori[2] = {};

  void cmdSyori_Click(int index);

 private:
  void Form_Load();
};

}  // namespace filewin
