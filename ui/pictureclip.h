// A picture strip: one bitmap cut into rows x columns of equal cells, numbered row by
// row from 0 (cell i is at row i / columns, column i % columns).
#pragma once

#include <QPixmap>

namespace ui {

class PictureClip {
 public:
  PictureClip() = default;
  PictureClip(const QPixmap& picture, int rows, int cols);

  void SetPicture(const QPixmap& picture) { picture_ = picture; }
  void SetRows(int rows) { rows_ = rows < 1 ? 1 : rows; }
  void SetCols(int cols) { cols_ = cols < 1 ? 1 : cols; }
  const QPixmap& Picture() const { return picture_; }
  int Rows() const { return rows_; }
  int Cols() const { return cols_; }
  int CellCount() const { return rows_ * cols_; }
  int CellWidth() const { return picture_.width() / cols_; }
  int CellHeight() const { return picture_.height() / rows_; }

  // The picture of cell i; a null pixmap for a cell number outside the strip.
  QPixmap GraphicCell(int i) const;

 private:
  QPixmap picture_;
  int rows_ = 1;
  int cols_ = 1;
};

}  // namespace ui
