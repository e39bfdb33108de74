// Drag and drop inside the program, the way the platform's windows drag controls: a
// window starts dragging a control (the source) while a mouse button is held; from then
// on the pointer shows the drag picture, the control under the pointer that accepts
// drops is told the drag is over it (enter, over, leave), and releasing a mouse button
// drops the source on it. Nothing leaves the program.
#pragma once

#include <QPixmap>
#include <QPoint>
#include <QWidget>
#include <functional>

namespace ui {

// States given to a target while a drag passes over it, as the platform numbers them.
enum : int { DRAG_ENTER = 0, DRAG_LEAVE = 1, DRAG_OVER = 2 };

// Mouse button bits as the platform's mouse events give them.
enum : int { kButtonLeft = 1, kButtonRight = 2, kButtonMiddle = 4 };
int ButtonBits(Qt::MouseButtons buttons);

// What a control does with drags. Positions are in pixels relative to the target.
struct DropTarget {
  std::function<void(QWidget* source, QPoint pos, int state)> over;
  std::function<void(QWidget* source, QPoint pos)> drop;
};

// Makes a control a drop target (handlers without functions remove it). The entry goes
// when the control is destroyed.
void SetDropTarget(QWidget* target, DropTarget handlers);

// Starts dragging `source`. The pointer shows `picture` (the default arrow when null) with
// its hot spot at `hotSpot`. The drag ends with a drop at the next release of a mouse
// button, or without one on Escape or CancelDrag. Returns at once; the drop handler runs
// from the release event, after the drag has ended.
void BeginDrag(QWidget* source, const QPixmap& picture = QPixmap(), QPoint hotSpot = QPoint(0, 0));
bool Dragging();
QWidget* DragSource();
void CancelDrag();

}  // namespace ui
