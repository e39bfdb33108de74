/*
 * Cuts single cells out of a strip; both counts stay at least 1, so the cell-size divisions are
 * defined.
 */
#include "ui/pictureclip.h"

namespace ui {

PictureClip::PictureClip(const QPixmap& picture, int rows, int cols) : picture_(picture) {
  SetRows(rows);
  SetCols(cols);
}

QPixmap PictureClip::GraphicCell(int i) const {
  if (picture_.isNull() || i < 0 || i >= CellCount()) return QPixmap();
  const int w = CellWidth(), h = CellHeight();
  // With 4 columns, cell 6 is column 2 of row 1.
  return picture_.copy((i % cols_) * w, (i / cols_) * h, w, h);
}

}  // namespace ui
