/*
 * Draws a one-line caption on a grey panel with a sunken edge. SetCaption stores the text and
 * requests a repaint; paintEvent does all the drawing itself, so the QFrame frame style has no
 * effect.
 */
#include "ui/sspanel.h"

#include <QPainter>

namespace ui {

SSPanel::SSPanel(QWidget* parent) : QFrame(parent) {
  QPalette p = palette();
  p.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
  p.setColor(QPalette::WindowText, Qt::black);
  setPalette(p);
  setAutoFillBackground(true);
}

void SSPanel::SetCaption(const std::string& utf8) {
  const QString text = QString::fromStdString(utf8);
  // An unchanged caption returns early, so frequent status updates with the same text cost no
  // repaint.
  if (text == caption_) return;
  caption_ = text;
  update();
}

QSize SSPanel::sizeHint() const {
  const QFontMetrics fm(font());
  return QSize(fm.horizontalAdvance(caption_) + 8, fm.height() + 6);
}

void SSPanel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRect r = rect();
  p.fillRect(r, palette().color(QPalette::Window));
  // Inset bevel: dark grey along the top and left edge, white along the bottom and right.
  p.setPen(QColor(0x80, 0x80, 0x80));
  p.drawLine(r.left(), r.top(), r.right(), r.top());
  p.drawLine(r.left(), r.top(), r.left(), r.bottom());
  p.setPen(Qt::white);
  // Both white lines start one pixel in, which leaves the bottom-left and top-right corners dark
  // grey.
  p.drawLine(r.left() + 1, r.bottom(), r.right(), r.bottom());
  p.drawLine(r.right(), r.top() + 1, r.right(), r.bottom());
  p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
  p.setFont(font());
  // The text keeps 4 pixels free on the left and 2 on the right, within the 8 that sizeHint adds
  // to its width.
  p.drawText(r.adjusted(4, 1, -2, -1), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, caption_);
}

}  // namespace ui
