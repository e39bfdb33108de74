// The picture box of the windowing layer: a plain area filled light grey (RGB C0C0C0)
// that may show one picture (a cell of a picture strip) at its top left, draws its line
// controls, keeps a tag text, and reports its mouse events. Tool-bar buttons, drive
// icons, the drive bar, splitters and status bars are picture boxes.
#pragma once

#include <QPixmap>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

class QMouseEvent;

namespace ui {

// A line control, in twips relative to the picture box that draws it.
struct LineControl {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

class PictureBox : public QWidget {
  Q_OBJECT
 public:
  explicit PictureBox(QWidget* parent = nullptr);

  // The tag text the window keeps in the control.
  std::string Tag() const;
  void SetTag(const std::string& tag);

  // Shows a picture (cell `cell` of a strip); Cell() is the cell shown, -1 for none.
  void ShowCell(int cell, const QPixmap& picture);
  int Cell() const { return cell_; }

  // Draws the line (owned by the caller) on top of the picture.
  void AddLine(const LineControl* line) { lines_.push_back(line); }

  // Run on every change of size, and on every mouse event over the control.
  std::function<void()> onResize;
  std::function<void(QMouseEvent*)> onPress, onMove, onRelease;

 signals:
  // The left button went down and came up again over the control.
  void clicked();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  std::vector<const LineControl*> lines_;
  int cell_ = -1;
  QPixmap picture_;
  bool pressed_ = false;
};

}  // namespace ui
