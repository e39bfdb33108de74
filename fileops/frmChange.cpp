#include "fileops/frmChange.h"

#include <QLabel>
#include <QLineEdit>

#include "fileops/namelist.h"
#include "fileops/rename.h"
#include "names/longname.h"

namespace fileops {

frmChange::frmChange(QWidget* parent) : OpDialog("frmChange", "ファイル名の変更", parent) {
  Label1[0] = AddLabel("Label1_0", "元の名前", {240, 270, 1200, 240});
  txtFrom = AddTextBox("txtFrom", {1500, 240, 4860, 300});
  Label1[1] = AddLabel("Label1_1", "新しい名前", {240, 690, 1200, 240});
  txtTo = AddTextBox("txtTo", {1500, 660, 4860, 300});
  Label1[2] = AddLabel("Label1_2", "現在のディレクトリ：", {240, 1110, 2040, 240});
  lblDir = AddLabel("lblDir", "ディレクトリ", {2280, 1110, 4080, 240});
  AddButtons(1920, 1500);
  Finish(6600, 2040);
  // The new name is what the user types: the dialog opens with the focus there.
  txtTo->setFocus();
}

void frmChange::Fill(const std::string& realName, const std::string& displayName, const std::string& directory) {
  SetText(txtFrom, realName);
  SetText(txtTo, displayName);
  SetText(lblDir, directory);
  // Selected, so that typing replaces the name and the arrow keys edit it.
  txtTo->selectAll();
}

void frmChange::OnOk() {
  const std::string from = TrimBlanks(TextOf(txtFrom));
  const std::string to = TrimBlanks(TextOf(txtTo));
  if (from.empty() || to.empty()) {
    ShowMessage(kBadFileName);
    return;
  }
  std::string dir = TrimBlanks(TextOf(lblDir));
  names::EnsureTrailingBackslash(dir);
  RenameFile(from, to, dir);
  accept();
}

}  // namespace fileops
