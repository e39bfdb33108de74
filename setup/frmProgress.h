// The progress window frmProgress "処理中..." (centred on the screen): three fields,
// lblFrom, lblTo and lblAction, with the fixed "を" (lblWo) between the first and the
// second: "C:\SRC\A.EXE を C:\DEST\A.EXE にコピーしています。".
#pragma once

#include <QWidget>
#include <string>

class QLabel;

namespace setupapp {

class frmProgress : public QWidget {
  Q_OBJECT
 public:
  explicit frmProgress(QWidget* parent = nullptr);

  QLabel* lblFrom = nullptr;
  QLabel* lblWo = nullptr;
  QLabel* lblTo = nullptr;
  QLabel* lblAction = nullptr;

  void SetFields(const std::string& from, const std::string& to, const std::string& action);
};

}  // namespace setupapp
