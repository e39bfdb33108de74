// The new-directory dialog frmDirectory ("ディレクトリの作成"): the name txtFile, the
// parent lblDir, the captions Label1(0..1) and the buttons cmdSyori. Opened from a file
// window's tree it creates one directory level under lblDir; opened from the Program
// Manager window txtFile is the title of a new program group, created through the
// group-creation hook below.
#pragma once

#include <functional>
#include <string>

#include "fileops/opdialog.h"

namespace fileops {

inline constexpr const char* kBadDirectoryName = "ディレクトリ名に誤りがあります。";
// lblDir when the dialog is opened from the Program Manager window.
inline constexpr const char* kProgmanDir = "プログラムマネージャ";

// Creates a Program Manager group from the dialog's title (txtFile trimmed, not
// validated). Installed by the Program Manager part; without it nothing is created.
using GroupCreator = std::function<void(const std::string& title)>;
void SetGroupCreator(GroupCreator creator);

class frmDirectory : public OpDialog {
  Q_OBJECT
 public:
  explicit frmDirectory(QWidget* parent = nullptr);

  QLineEdit* txtFile = nullptr;
  QLabel* lblDir = nullptr;
  QLabel* Label1[2] = {};

  // The opening command's filling: txtFile empty, lblDir as given.
  void Fill(const std::string& directory);

 protected:
  // By the kind of the active child window: DIR creates lblDir + "\" + txtFile (an
  // empty name keeps the dialog open with the directory-name message; a refusal is
  // reported), PM runs the group-creation hook, any other kind creates nothing. Then
  // every child window is re-read and the dialog closes.
  void OnOk() override;
};

}  // namespace fileops
