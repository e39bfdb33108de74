/*
 * Lays out a small fixed-size window of labels whose three variable texts start empty and are
 * later replaced together.
 */
#include "setup/frmProgress.h"

#include <QLabel>

#include "setup/windows.h"
#include "ui/controls.h"
#include "ui/fonts.h"
#include "ui/twips.h"

namespace setupapp {

// Qt::Dialog keeps this a window of its own even when it has a parent; naming only the title hint
// requests no close button.
frmProgress::frmProgress(QWidget* parent) : QWidget(parent, Qt::Dialog | Qt::WindowTitleHint) {
  setObjectName("frmProgress");
  setWindowTitle(QString::fromUtf8("処理中..."));
  setFont(ui::MapFont("ＭＳ ゴシック"));
  lblFrom = ui::AddLabel(this, "lblFrom", "", QRect(240, 240, 4560, 240));
  lblWo = ui::AddLabel(this, "lblWo", "を", QRect(4860, 240, 360, 240));
  lblTo = ui::AddLabel(this, "lblTo", "", QRect(240, 600, 4920, 240));
  lblAction = ui::AddLabel(this, "lblAction", "", QRect(2160, 960, 3000, 240));
  lblAction->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  resize(ui::TwipsToPixelsX(5460), ui::TwipsToPixelsY(1440));
  setFixedSize(size());
  CentreOnScreen(this);
}

// setText only schedules a repaint, so the caller has to let events run before the new texts show.
void frmProgress::SetFields(const std::string& from, const std::string& to, const std::string& action) {
  lblFrom->setText(QString::fromStdString(from));
  lblTo->setText(QString::fromStdString(to));
  lblAction->setText(QString::fromStdString(action));
}

}  // namespace setupapp
