/*
 * Collects names, a source directory and a destination, and turns them into a FileOperation for
 * RunWithWindows. The base class owns the controls, their filling and the check for empty fields;
 * the derived class supplies only Run. Fill has to come before the dialog is used, since lblDir
 * becomes the source directory.
 */
#include "fileops/frmCopy.h"

#include <QLineEdit>

#include "fileops/copymove.h"
#include "fileops/namelist.h"
#include "platform/dospath.h"

namespace fileops {
namespace {

// The design size of the dialogs' client area, in twips.
constexpr int kClientWidth = 5880, kClientHeight = 1980;

}  // namespace

CopyMoveForm::CopyMoveForm(const char* objectName, const char* caption, const char* fromCaption,
                           const char* toCaption, QWidget* parent)
    : OpDialog(objectName, caption, parent) {
  Label1[0] = AddLabel("Label1_0", fromCaption, QRect(240, 240, 960, 195));
  Label1[1] = AddLabel("Label1_1", toCaption, QRect(240, 660, 960, 195));
  Label1[2] = AddLabel("Label1_2", "現在のディレクトリ：", QRect(240, 1110, 2040, 195));
  txtFrom = AddTextBox("txtFrom", QRect(1260, 240, 4380, 300));
  txtTo = AddTextBox("txtTo", QRect(1260, 660, 4380, 300));
  lblDir = AddLabel("lblDir", "ディレクトリ", QRect(2280, 1110, 3360, 195));
  AddButtons(1500, 1500);
  Finish(kClientWidth, kClientHeight);
  // The destination is what the user types: the dialog opens with the focus there.
  txtTo->setFocus();
}

void CopyMoveForm::Fill(const std::string& names, const std::string& directory) {
  SetText(txtFrom, names);
  txtTo->clear();
  SetText(lblDir, dospath::WithBackslash(directory));
}

// Run may count on at least one name and a non-empty txtTo, because both are checked here first.
// The dialog closes after Run whatever came of it.
void CopyMoveForm::OnOk() {
  const std::string list = TrimBlanks(TextOf(txtFrom));
  if (list.empty() || TrimBlanks(TextOf(txtTo)).empty()) {
    ShowMessage(kBadFileName);
    return;
  }
  Run(list);
  accept();
}

frmCopy::frmCopy(QWidget* parent)
    : CopyMoveForm("frmCopy", OperationCaption(OperationKind::kCopy), "コピー元", "コピー先", parent) {}

void frmCopy::Run(const std::string& list) {
  FileOperation op;
  op.kind = OperationKind::kCopy;
  op.sourceDirectory = TextOf(lblDir);
  const int n = CountWords(list);
  for (int i = 1; i <= n; ++i) op.names.push_back(NthWord(list, i));
  op.target = TextOf(txtTo);
  // back() needs a non-empty string, which the check in OnOk ensures.
  if (op.target.back() != '\\') {
    // With "D:\B.TXT" typed, one name is copied to exactly that path, while two names go into the
    // directory "D:\B.TXT\".
    if (n == 1) {
      op.targetIsPath = true;
    } else {
      op.target += '\\';
      SetText(txtTo, op.target);
    }
  }
  RunWithWindows(op);
}

}  // namespace fileops
