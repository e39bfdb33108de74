/*
 * Starts a splitter drag on a left press and turns the drop position into a new left edge in
 * twips.
 */
#include "ui/splitter.h"

#include <QMouseEvent>
#include <QVariant>
#include <algorithm>

#include "ui/drag.h"
#include "ui/odlistbox.h"
#include "ui/twips.h"

namespace ui {

SplitterBar::SplitterBar(QWidget* parent) : PictureBox(parent) { setCursor(Qt::SizeHorCursor); }

// The base handler is not called, so a press here runs no onPress and leads to no clicked signal.
void SplitterBar::mousePressEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() == Qt::LeftButton) BeginDrag(this);
}

bool IsSplitterTagged(const QWidget* source, const std::string& tag) {
  if (!source || qobject_cast<const ODListBox*>(source)) return false;
  const QVariant value = source->property("Tag");
  return value.isValid() && value.toString().toStdString() == tag;
}

int SplitterDropLeft(const ODListBox* list, QPoint pos, bool onLeft, const SplitPanes& panes) {
  // pos counts from the viewport, the panes from the list's outer edge; the viewport offset
  // bridges the two.
  const int x = PixelsToTwipsX(pos.x() + list->viewport()->x());
  // With leftStart 0, x = 150 is raised to 480, while x = 900 stays 900.
  if (onLeft) return std::max(panes.leftStart + x, panes.leftStart + kSplitterLimit);
  return std::min(panes.rightStart + x, panes.rightStart + panes.rightWidth - kSplitterLimit);
}

}  // namespace ui
