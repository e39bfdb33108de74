// The splitter bar between the two lists of a window (the file window's tree and file
// list, the Program Manager window's groups and items): a picture box 7 pixels wide
// that the left button drags and that is dropped on one of the two lists, and the rule
// that places it where it was dropped.
#pragma once

#include <QPoint>
#include <string>

#include "ui/picturebox.h"

class QMouseEvent;

namespace ui {

class ODListBox;

inline constexpr int kSplitterPixels = 7;
// The left edge of the splitter in a new window, and the nearest it comes to a list's
// outer edge, in twips.
inline constexpr int kSplitterStart = 2560;
inline constexpr int kSplitterLimit = 480;

class SplitterBar : public PictureBox {
  Q_OBJECT
 public:
  explicit SplitterBar(QWidget* parent);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
};

// Whether a drag source is a splitter (any picture box, not a list) tagged `tag`.
bool IsSplitterTagged(const QWidget* source, const std::string& tag);

// Where the two lists lie, in twips: the left list's outer left edge, the right list's
// outer left edge and its width.
struct SplitPanes {
  int leftStart, rightStart, rightWidth;
};

// The splitter's new left edge (twips) for a drop at `pos` in the drawing area of
// `list`, the left list when `onLeft`: the drop point, measured from the list's outer
// edge, but at least the limit right of the left list's left edge, or at most the limit
// left of the right list's right edge.
int SplitterDropLeft(const ODListBox* list, QPoint pos, bool onLeft, const SplitPanes& panes);

}  // namespace ui
