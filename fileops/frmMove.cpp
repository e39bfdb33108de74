#include "fileops/frmMove.h"

#include "fileops/copymove.h"
#include "fileops/namelist.h"

namespace fileops {

frmMove::frmMove(QWidget* parent) : CopyMoveForm("frmMove", "ファイルの移動", "移動元", "移動先", parent) {}

void frmMove::Run(const std::string& list) {
  const std::string dir = TextOf(lblDir);
  std::string to = TextOf(txtTo);
  if (to.back() != '\\') {
    to += '\\';
    SetText(txtTo, to);
  }
  const int n = CountWords(list);
  FileBatch batch;
  for (int i = 1; i <= n; ++i) {
    const std::string name = NthWord(list, i);
    MoveOneFile(dir + name, to + name);
  }
}

}  // namespace fileops
