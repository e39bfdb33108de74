// The attributes dialog frmAttr ("属性の変更"): the real file name lblFileName with its
// caption Label1, the four check boxes chkAttr(0..3) and the buttons cmdSyori. When it
// loads it reads the file of the active child window's current row; "ＯＫ" writes the
// checked attributes and re-reads every child window.
#pragma once

#include <string>

#include "fileops/opdialog.h"

class QCheckBox;

namespace fileops {

// The check boxes: captions and the attribute bit of each.
struct AttrBox {
  const char* caption;
  int bit;
};
inline constexpr AttrBox kAttrBoxes[4] = {
    {"読み出し専用ファイル", 1}, {"隠しファイル", 2}, {"システムファイル", 4}, {"アーカイブ属性", 32}};

class frmAttr : public OpDialog {
  Q_OBJECT
 public:
  // Loads the dialog for the current entry of the active child window. Without a
  // current entry, or when the file's attributes cannot be read (the error has then
  // been reported), the dialog is not loaded and must not be shown.
  explicit frmAttr(QWidget* parent = nullptr);

  bool Loaded() const { return loaded_; }
  // The full path of the file, kept from loading until "ＯＫ".
  const std::string& Path() const { return path_; }

  QLabel* Label1 = nullptr;
  QLabel* lblFileName = nullptr;
  QCheckBox* chkAttr[4] = {};

 protected:
  // Writes the sum of the checked boxes' bits (every other bit 0), reports a refusal,
  // closes the dialog and re-reads every child window.
  void OnOk() override;

 private:
  std::string path_;
  bool loaded_ = false;
};

}  // namespace fileops
