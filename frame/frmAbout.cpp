/*
 * Lays out the version dialog at its designed size in twips, then scales form and controls by the
 * font ratios, fixes the result and centres it, all in the constructor.
 */
#include "frame/frmAbout.h"

#include <QLabel>
#include <QPushButton>

#include "frame/registry.h"
#include "ui/artwork.h"
#include "ui/fonts.h"
#include "ui/twips.h"
#include "ui/look.h"

namespace app {
namespace {

QRect Twips(int left, int top, int width, int height) { return ui::TwipsToPixels(QRect(left, top, width, height)); }

}  // namespace

frmAbout::frmAbout(QWidget* parent) : QDialog(parent) {
  setObjectName("frmAbout");
  setWindowTitle(QString::fromUtf8("バージョン情報"));
  setWindowFlags(ui::kDialogFlags);
  setModal(true);
  setFont(ui::DesignFont());

  picIcon = new QLabel(this);
  picIcon->setObjectName("picIcon");
  // Once it holds a picture the label counts as an image control, so the adaptation neither moves
  // nor scales it. At a width ratio of 1.25 the version text moves from 1080 to 1350 twips.
  picIcon->setPixmap(ui::ProgramIcon());
  picIcon->setGeometry(Twips(240, 240, 480, 480));

  lblVersion = new QLabel(QString::fromUtf8("フォルベイン V1.1A"), this);
  lblVersion->setObjectName("lblVersion");
  lblVersion->setGeometry(Twips(1080, 360, 2400, 255));

  cmdClose = new QPushButton(QString::fromUtf8("閉じる"), this);
  cmdClose->setObjectName("cmdClose");
  cmdClose->setGeometry(Twips(1320, 1080, 1200, 375));
  cmdClose->setDefault(true);
  connect(cmdClose, &QPushButton::clicked, this, &QDialog::accept);

  resize(ui::TwipsToPixelsX(3840), ui::TwipsToPixelsY(1740));
  // The common set-up, but centred on the screen rather than over the main window.
  AdaptFormToFont(this);
  for (QWidget* control : FormControls(this)) AdaptControlToFont(control);
  // Follows the scaling, which could not resize a window of fixed size.
  setFixedSize(size());
  CentreOnScreen(this);
}

}  // namespace app
