/*
 * Shows a hint in a frameless tool-tip window that is resized around its label at each new text.
 */
#include "frame/frmFukidashi.h"

#include <QLabel>
#include <QPainter>

#include "ui/fonts.h"

namespace app {

frmFukidashi::frmFukidashi(QWidget* parent)
    : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  setObjectName("frmFukidashi");
  setAttribute(Qt::WA_ShowWithoutActivating);
  // A thin single-line border around a light yellow face.
  setStyleSheet("app--frmFukidashi { background: #FFFFE1; border: 1px solid black; }");
  // A QWidget subclass paints its style sheet's background and border only with this attribute.
  setAttribute(Qt::WA_StyledBackground);
  lblGuide = new QLabel(this);
  lblGuide->setObjectName("lblGuide");
  lblGuide->setFont(ui::MapFont("FixedSys"));
  lblGuide->move(1, 1);
  SetGuide("");
}

void frmFukidashi::SetGuide(const std::string& text) {
  lblGuide->setText(QString::fromStdString(text));
  lblGuide->adjustSize();
  // One pixel of border on each side: a label of 60 x 16 gives 62 x 18.
  resize(lblGuide->width() + 2, lblGuide->height() + 2);
}

}  // namespace app
