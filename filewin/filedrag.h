// Starting a drag of the selected files of a file list: the rule that the file window and
// the work-area window share.
#pragma once

#include <QPixmap>
#include <QPoint>
#include <string>

namespace ui {
class ODListBox;
}

namespace filewin {

// Called while the pointer moves over a file list with `buttons` held. A drag starts when
// no drag is running, the list is not empty, the left button alone (copy) or the left and
// right buttons together (move) are held, and the pointer is elsewhere than where the left
// button went down. The drag mode and the drag source directory (with a trailing
// backslash) are then set, and the list drags picCursor[1] for copying, picCursor[0] for
// moving. Returns whether a drag started.
bool StartFileDrag(ui::ODListBox* list, const QPixmap (&picCursor)[2], Qt::MouseButtons buttons,
                   QPoint pos, QPoint downPoint, const std::string& sourceDirectory);

}  // namespace filewin
