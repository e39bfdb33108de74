// The rename dialog frmChange ("ファイル名の変更"): the current real file name txtFrom,
// the new name txtTo, the directory lblDir, the captions Label1(0..2) and the buttons
// cmdSyori. "ＯＫ" hands both names to RenameFile (fileops/rename.h).
#pragma once

#include <string>

#include "fileops/opdialog.h"

namespace fileops {

class frmChange : public OpDialog {
  Q_OBJECT
 public:
  explicit frmChange(QWidget* parent = nullptr);

  QLineEdit* txtFrom = nullptr;
  QLineEdit* txtTo = nullptr;
  QLabel* lblDir = nullptr;
  QLabel* Label1[3] = {};

  // The opening command's filling: the real file name, the name it is shown under
  // (its long name, or the real file name) and the directory as the window has it.
  void Fill(const std::string& realName, const std::string& displayName, const std::string& directory);

 protected:
  // Both names are needed (otherwise the file-name message, the dialog stays open); the
  // rename itself reports its own failures, and the dialog closes.
  void OnOk() override;
};

}  // namespace fileops
