/*
 * Starts file drags and reads them back at the drop. Mode and source directory travel as dynamic
 * properties of the dragged list, so the receiver needs only the widget.
 */
#include "filewin/filedrag.h"

#include <QVariant>

#include "platform/dospath.h"
#include "ui/drag.h"
#include "ui/odlistbox.h"

namespace filewin {
namespace {

// The properties of a list that carry its drag.
constexpr const char* kDragDirectory = "FileDragDirectory";
constexpr const char* kDragMode = "FileDragMode";

}  // namespace

bool StartFileDrag(ui::ODListBox* list, const QPixmap (&picCursor)[2], Qt::MouseButtons buttons,
                   QPoint pos, QPoint downPoint, const std::string& sourceDirectory) {
  if (ui::Dragging() || list->ListCount() == 0) return false;
  const int state = ui::ButtonBits(buttons);
  if (state != fileops::kDragCopy && state != fileops::kDragMove) return false;
  if (pos == downPoint) return false;
  // Both properties are set before BeginDrag, so a drop cannot read the previous drag's values.
  list->setProperty(kDragMode, state);
  list->setProperty(kDragDirectory, QString::fromStdString(dospath::WithBackslash(sourceDirectory)));
  list->BeginDrag(picCursor[state == fileops::kDragCopy ? 1 : 0]);
  return true;
}

fileops::FileDrag FileDragOf(const QWidget* source) {
  fileops::FileDrag drag;
  if (!source) return drag;
  // A property that was not set gives an invalid QVariant, which converts to 0.
  drag.mode = source->property(kDragMode).toInt();
  drag.sourceDirectory = source->property(kDragDirectory).toString().toStdString();
  return drag;
}

}  // namespace filewin
