// The move dialog frmMove ("ファイルの移動"): the controls of the copy dialog; the
// destination is always a directory.
#pragma once

#include "fileops/frmCopy.h"

namespace fileops {

class frmMove : public CopyMoveForm {
  Q_OBJECT
 public:
  explicit frmMove(QWidget* parent = nullptr);

 protected:
  void Run(const std::string& list) override;
};

}  // namespace fileops
