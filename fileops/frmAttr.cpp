/*
 * Reads one file's attributes into four check boxes when the dialog is built and writes them back
 * on "ＯＫ". The constructor stores the full path in path_ and OnOk reuses it, so a row chosen later
 * does not redirect the write.
 */
#include "fileops/frmAttr.h"

#include <QCheckBox>
#include <QLabel>

#include "frame/registry.h"
#include "fileops/namelist.h"
#include "platform/dosfs.h"
#include "ui/twips.h"

namespace fileops {

frmAttr::frmAttr(QWidget* parent) : OpDialog("frmAttr", "属性の変更", parent) {
  Label1 = AddLabel("Label1", "ファイル名", {240, 270, 1200, 240});
  lblFileName = AddLabel("lblFileName", "", {1500, 270, 2400, 240});
  for (int i = 0; i < 4; ++i) {
    chkAttr[i] = new QCheckBox(QString::fromUtf8(kAttrBoxes[i].caption), this);
    chkAttr[i]->setObjectName(QString("chkAttr_%1").arg(i));
    chkAttr[i]->setGeometry(ui::TwipsToPixels(QRect(480, 660 + 360 * i, 3120, 300)));
  }
  AddButtons(480, 2220);
  Finish(4200, 2760);

  const app::ChildForm* window = app::ActiveChild();
  std::string name;
  if (GetCurrentName(window, name) != 0) return;
  SetText(lblFileName, name);
  path_ = WindowDirectory(window) + name;
  int attr = 0;
  if (int err = dosfs::GetAttr(path_, attr)) {
    ReportFileError(err);
    return;
  }
  for (int i = 0; i < 4; ++i) chkAttr[i]->setChecked((attr & kAttrBoxes[i].bit) != 0);
  // Reached only past both early returns, so true means the boxes show attributes really read.
  loaded_ = true;
}

void frmAttr::OnOk() {
  int attr = 0;
  // The four bits are distinct, so adding works like OR: read-only and archive checked give 1 + 32
  // = 33.
  for (int i = 0; i < 4; ++i)
    if (chkAttr[i]->isChecked()) attr += kAttrBoxes[i].bit;
  if (int err = dosfs::SetAttr(path_, attr)) ReportFileError(err);
  accept();
  app::RefreshAllWindows();
}

}  // namespace fileops
