// Starting a drag of the selected files of a file list: the rule that the file window and
// the work-area window share.
#pragma once

#include <QPixmap>
#include <QPoint>
#include <string>

#include "fileops/copymove.h"

class QWidget;

namespace ui {
class ODListBox;
}

namespace filewin {

// Called while the pointer moves over a file list with `buttons` held. A drag starts when
// no drag is running, the list is not empty, the left button alone (copy) or the left and
// right buttons together (move) are held, and the pointer is elsewhere than where the left
// button went down. The list then carries the drag (its mode and source directory with a
// trailing backslash, FileDragOf) and drags picCursor[1] for copying, picCursor[0] for
// moving. Returns whether a drag started.
bool StartFileDrag(ui::ODListBox* list, const QPixmap (&picCursor)[2], Qt::MouseButtons buttons,
                   QPoint pos, QPoint downPoint, const std::string& sourceDirectory);

// The drag of files a dropped control carries (mode 0 and no directory for one that
// started none).
fileops::FileDrag FileDragOf(const QWidget* source);

}  // namespace filewin
