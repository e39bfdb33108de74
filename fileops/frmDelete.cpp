/*
 * Turns the names typed or filled into txtFile into one delete FileOperation and hands it to
 * RunWithWindows. Fill prepares the two fields, and OnOk reads them back, so edits to the name
 * list made in the dialog count.
 */
#include "fileops/frmDelete.h"

#include <QLabel>
#include <QLineEdit>

#include "fileops/copymove.h"
#include "fileops/namelist.h"
#include "names/longname.h"

namespace fileops {

frmDelete::frmDelete(QWidget* parent) : OpDialog("frmDelete", OperationCaption(OperationKind::kDelete), parent) {
  Label1[0] = AddLabel("Label1_0", "削除するファイル", {240, 270, 1680, 240});
  txtFile = AddTextBox("txtFile", {1980, 240, 4380, 300});
  Label1[1] = AddLabel("Label1_1", "現在のディレクトリ：", {240, 690, 2040, 240});
  lblDir = AddLabel("lblDir", "ディレクトリ", {2280, 690, 4080, 240});
  AddButtons(1920, 1080);
  Finish(6600, 1620);
}

void frmDelete::Fill(const std::string& names, const std::string& directory) {
  SetText(txtFile, names);
  // A copy, because EnsureTrailingBackslash changes its argument in place.
  std::string dir = directory;
  names::EnsureTrailingBackslash(dir);
  SetText(lblDir, dir);
}

void frmDelete::OnOk() {
  const std::string list = TrimBlanks(TextOf(txtFile));
  if (list.empty()) {
    ShowMessage(kBadFileName);
    return;
  }
  FileOperation op;
  op.kind = OperationKind::kDelete;
  op.sourceDirectory = TrimBlanks(TextOf(lblDir));
  names::EnsureTrailingBackslash(op.sourceDirectory);
  const int n = CountWords(list);
  // NthWord counts from 1, hence the loop bounds.
  for (int i = 1; i <= n; ++i) op.names.push_back(NthWord(list, i));
  RunWithWindows(op);
  // Closed only after the operation has returned, so the dialog stays open while it runs.
  accept();
}

}  // namespace fileops
