// The copy dialog frmCopy ("ファイルのコピー") and the part it shares with the move
// dialog (frmMove.h): the name list txtFrom, the destination txtTo, the source
// directory lblDir, the captions Label1(0..2) and the buttons cmdSyori(0) "ＯＫ" and
// cmdSyori(1) "ｷｬﾝｾﾙ". Every caption uses the font "FixedSys".
//
// The opening command fills txtFrom with the selected names, leaves txtTo empty, puts
// the source directory (ending with "\") in lblDir and shows the dialog modal.
#pragma once

#include <string>

#include "fileops/opdialog.h"

namespace fileops {

class CopyMoveForm : public OpDialog {
  Q_OBJECT
 public:
  QLineEdit* txtFrom = nullptr;
  QLineEdit* txtTo = nullptr;
  QLabel* lblDir = nullptr;
  QLabel* Label1[3] = {};

  // The opening command's filling: names, empty destination, the directory with "\".
  void Fill(const std::string& names, const std::string& directory);

 protected:
  CopyMoveForm(const char* objectName, const char* caption, const char* fromCaption, const char* toCaption,
               QWidget* parent);
  // "ＯＫ": an empty field is refused and the dialog stays open; otherwise Run, then the
  // dialog closes.
  void OnOk() override;
  // The work over the names: list is the trimmed name list.
  virtual void Run(const std::string& list) = 0;
};

class frmCopy : public CopyMoveForm {
  Q_OBJECT
 public:
  explicit frmCopy(QWidget* parent = nullptr);

 protected:
  // One name and a destination without a trailing "\": the destination is the complete
  // target path (a copy under another name). Otherwise the destination is a directory.
  void Run(const std::string& list) override;
};

}  // namespace fileops
