/*
 * Paints a grey area with an optional picture and line controls, and hands mouse and resize events
 * to the callbacks its owner sets. ShowCell stores what the next paintEvent draws, while the press
 * and release handlers share pressed_ to decide whether clicked is emitted.
 */
#include "ui/picturebox.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVariant>

#include "ui/twips.h"

namespace ui {

PictureBox::PictureBox(QWidget* parent) : QWidget(parent) {
  // The attribute tells Qt not to erase the background, so paintEvent must cover the whole
  // rectangle itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Picture boxes keep their size and font when a window adapts to the display font.
  setProperty("controlKind", "PictureBox");
}

std::string PictureBox::Tag() const { return property("Tag").toString().toStdString(); }

void PictureBox::SetTag(const std::string& tag) { setProperty("Tag", QString::fromStdString(tag)); }

void PictureBox::ShowCell(int cell, const QPixmap& picture) {
  // Equal cache keys mean the same pixmap contents, so repeating the current cell causes no
  // repaint.
  if (cell == cell_ && picture.cacheKey() == picture_.cacheKey()) return;
  cell_ = cell;
  picture_ = picture;
  update();
}

void PictureBox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), QColor(0xC0, 0xC0, 0xC0));
  if (!picture_.isNull()) p.drawPixmap(0, 0, picture_);
  p.setPen(Qt::black);
  for (const LineControl* l : lines_)
    p.drawLine(TwipsToPixelsX(l->x1), TwipsToPixelsY(l->y1), TwipsToPixelsX(l->x2), TwipsToPixelsY(l->y2));
}

void PictureBox::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (onResize) onResize();
}

void PictureBox::mousePressEvent(QMouseEvent* event) {
  // Pressing another button while the left one is held clears pressed_, which cancels the click.
  pressed_ = event->button() == Qt::LeftButton;
  event->accept();
  if (onPress) onPress(event);
}

void PictureBox::mouseMoveEvent(QMouseEvent* event) {
  event->accept();
  if (onMove) onMove(event);
}

void PictureBox::mouseReleaseEvent(QMouseEvent* event) {
  const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  pressed_ = false;
  event->accept();
  if (onRelease) onRelease(event);
  if (click) emit clicked();
}

}  // namespace ui
