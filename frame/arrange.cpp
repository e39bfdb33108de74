#include "frame/arrange.h"

#include <QList>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <algorithm>

namespace app {
namespace {

// The smallest size a window can be given and still be used.
QSize MinimumOf(const QMdiSubWindow* frame) { return frame->minimumSize().expandedTo(frame->minimumSizeHint()); }

// The distance from the top of a window to its client area: its caption and the upper
// edge of its frame.
int CaptionStep(const QMdiSubWindow* frame) {
  if (frame->contentsMargins().top() > 0) return frame->contentsMargins().top();
  QStyleOptionTitleBar option;
  option.initFrom(frame);
  const QStyle* style = frame->style();
  const int step = style->pixelMetric(QStyle::PM_TitleBarHeight, &option, frame) +
                   style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, frame);
  return std::max(step, 1);
}

struct Arrangement {
  QList<QMdiSubWindow*> windows;  // bottom of the stacking order first
  QRect room;                     // the client area less the row of icons
};

// The windows to arrange (shown, not minimised; maximised ones restored) and the room
// they get: the whole client area, scrolled back to its origin, less the row of the
// minimised windows' icons when there are any and enough room is left.
Arrangement Prepare(QMdiArea* area) {
  Arrangement a;
  int iconRow = 0;
  for (QMdiSubWindow* frame : area->subWindowList(QMdiArea::StackingOrder)) {
    if (frame->isHidden()) continue;
    if (frame->isMinimized()) {
      iconRow = std::max(iconRow, frame->height());
      continue;
    }
    a.windows.push_back(frame);
  }
  for (QMdiSubWindow* frame : a.windows)
    if (frame->isMaximized()) frame->showNormal();
  // Child positions are relative to what the scroll bars show; the arrangement starts
  // from the top left corner of the client area.
  area->horizontalScrollBar()->setValue(0);
  area->verticalScrollBar()->setValue(0);
  a.room = QRect(QPoint(0, 0), area->contentsRect().size());
  if (iconRow > 0 && !a.windows.isEmpty() && a.room.height() - iconRow >= CaptionStep(a.windows.front()))
    a.room.setHeight(a.room.height() - iconRow);
  return a;
}

}  // namespace

void CascadeSubWindows(QMdiArea* area) {
  const Arrangement a = Prepare(area);
  if (a.windows.isEmpty()) return;
  const int step = CaptionStep(a.windows.back());
  // The stagger takes a third of the height; every window is the client area less it.
  const int steps = a.room.height() / (3 * step);
  const QSize size(a.room.width() - steps * step, a.room.height() - steps * step);
  int n = 0;
  for (QMdiSubWindow* frame : a.windows) {
    const int offset = step * (n++ % (steps + 1));
    frame->setGeometry(QRect(QPoint(offset, offset), size.expandedTo(MinimumOf(frame))));
  }
}

void TileSubWindows(QMdiArea* area, bool sideBySide) {
  Arrangement a = Prepare(area);
  if (a.windows.isEmpty()) return;
  std::reverse(a.windows.begin(), a.windows.end());  // the top-most window first
  const int n = static_cast<int>(a.windows.size());
  const QRect& room = a.room;
  int at = 0;  // where the next strip starts
  for (int i = 0; i < n; ++i) {
    QMdiSubWindow* frame = a.windows[i];
    const QSize least = MinimumOf(frame);
    if (sideBySide) {
      const int end = room.width() * (i + 1) / n;
      const int width = std::max(end - at, least.width());
      frame->setGeometry(at, 0, width, std::max(room.height(), least.height()));
      at += width;
    } else {
      const int end = room.height() * (i + 1) / n;
      const int height = std::max(end - at, least.height());
      frame->setGeometry(0, at, std::max(room.width(), least.width()), height);
      at += height;
    }
  }
}

}  // namespace app
