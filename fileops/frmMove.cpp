/*
 * Builds a move FileOperation from the shared copy and move controls and runs it.
 */
#include "fileops/frmMove.h"

#include "fileops/copymove.h"
#include "fileops/namelist.h"

namespace fileops {

frmMove::frmMove(QWidget* parent) : CopyMoveForm("frmMove", OperationCaption(OperationKind::kMove), "移動元", "移動先", parent) {}

void frmMove::Run(const std::string& list) {
  FileOperation op;
  op.kind = OperationKind::kMove;
  op.sourceDirectory = TextOf(lblDir);
  op.target = TextOf(txtTo);
  // Even a single name gets a directory target: "D:\NEW" becomes "D:\NEW\", and txtTo shows the
  // change.
  if (op.target.back() != '\\') {
    op.target += '\\';
    SetText(txtTo, op.target);
  }
  const int n = CountWords(list);
  for (int i = 1; i <= n; ++i) op.names.push_back(NthWord(list, i));
  RunWithWindows(op);
}

}  // namespace fileops
