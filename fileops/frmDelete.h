// The delete dialog frmDelete ("ファイルの削除"): the name list txtFile of the files to
// delete, the directory lblDir (ending with "\"), the captions Label1(0..1) and the
// buttons cmdSyori. "ＯＫ" asks once per file, deletes it and removes its long name,
// then re-reads every child window.
#pragma once

#include <string>

#include "fileops/opdialog.h"
#include "fileops/service.h"

namespace fileops {

class frmDelete : public OpDialog {
  Q_OBJECT
 public:
  explicit frmDelete(QWidget* parent = nullptr);

  QLineEdit* txtFile = nullptr;
  QLabel* lblDir = nullptr;
  QLabel* Label1[2] = {};

  // The opening command's filling: the names and the directory, "\" appended.
  void Fill(const std::string& names, const std::string& directory);

 protected:
  // An empty list keeps the dialog open with the file-name message. Otherwise each file
  // is asked about in turn: Yes deletes it and then removes its map entry, No keeps it.
  // A file the file system refuses to delete is reported and keeps its entry; the loop
  // goes on. Every child window is re-read once at the end.
  void OnOk() override;
};

}  // namespace fileops
