#include "filewin/filedrag.h"

#include "state/state.h"
#include "platform/dospath.h"
#include "ui/drag.h"
#include "ui/odlistbox.h"

namespace filewin {

bool StartFileDrag(ui::ODListBox* list, const QPixmap (&picCursor)[2], Qt::MouseButtons buttons,
                   QPoint pos, QPoint downPoint, const std::string& sourceDirectory) {
  if (ui::Dragging() || list->ListCount() == 0) return false;
  const int state = ui::ButtonBits(buttons);
  if (state != app::kDragCopy && state != app::kDragMove) return false;
  if (pos == downPoint) return false;
  app::State& s = app::Global();
  s.dragButton = state;
  s.dragSourceDir = dospath::WithBackslash(sourceDirectory);
  list->BeginDrag(picCursor[state == app::kDragCopy ? 1 : 0]);
  return true;
}

}  // namespace filewin
