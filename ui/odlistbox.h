// The owner-drawn list: a list box whose lines carry a text, a picture from the list's
// picture strip and an indent in pixels, drawn at one line height. Single or multiple
// selection, current row (ListIndex), top row (TopIndex), horizontal scroll extent, and
// the mouse, key and drag events the owner windows build on. Lines live in a model and
// are drawn on demand: 100 000 lines cost no widget and no layout per line.
//
// Positions in the signals and in RowAt are pixels relative to the list's drawing area.
#pragma once

#include <QListView>
#include <QPixmap>
#include <QTimer>
#include <string>
#include <vector>

namespace ui {

class ODListModel;

class ODListBox : public QListView {
  Q_OBJECT
 public:
  struct Line {
    std::string text;  // UTF-8
    int picture = 0;   // cell of the picture strip; outside the strip: no picture
    int indent = 0;    // pixels from the left edge to the picture
  };
  // Selection styles, numbered as the platform numbers them.
  enum : int { SELECT_SINGLE = 0, SELECT_SIMPLE = 1, SELECT_EXTENDED = 2 };

  explicit ODListBox(QWidget* parent = nullptr);
  ~ODListBox() override;

  // Lines. AddItem appends one line; the view learns of appended lines in batches, so
  // appending line by line with pending messages let through in between stays fast.
  // SetItems replaces every line at once. Clear removes them all; afterwards there is
  // no current row and no selection.
  void AddItem(const std::string& text, int picture = 0, int indent = 0);
  void SetItems(std::vector<Line> lines);
  void Clear();
  int ListCount() const;
  const std::string& List(int row) const;  // empty text for a row outside the list
  int ItemPicture(int row) const;           // -1 outside the list
  int ItemIndent(int row) const;            // 0 outside the list

  // The picture strip: `count` pictures side by side in one bitmap.
  void SetPictures(const QPixmap& strip, int count);
  int PictureCount() const { return static_cast<int>(pictures_.size()); }
  int PictureWidth() const { return pictureSize_.width(); }

  // Line height in pixels; 0 (the default) means the font's height + 2, at least 16.
  void SetLineHeight(int pixels);
  int LineHeight() const;

  // Width in pixels over which the list scrolls horizontally (0: no horizontal scroll).
  void SetHorizontalExtent(int pixels);
  int HorizontalExtent() const { return extent_; }

  // Selection style (SELECT_*): single, simple multiple (a click toggles a line) or
  // extended multiple (Ctrl+click toggles, Shift+click selects a range).
  void SetMultiSelect(int style);
  int MultiSelect() const { return multiSelect_; }

  // Current row, -1 for none. Setting it scrolls it into view; with single selection it
  // also selects it (and only it), with multiple selection the selection is unchanged.
  int ListIndex() const;
  void SetListIndex(int row);

  // Selection of a row. With single selection, selecting a row makes it the current row.
  bool Selected(int row) const;
  void SetSelected(int row, bool on);
  int SelCount() const;
  std::vector<int> SelectedRows() const;  // ascending
  void ClearSelection();

  // The first visible row. Setting it scrolls so that the row is at the top, as far as
  // the lines below it allow.
  int TopIndex() const;
  void SetTopIndex(int row);
  // Number of whole lines the drawing area shows.
  int VisibleRows() const;
  // The row at a position of the drawing area, -1 when no line is there.
  int RowAt(QPoint pos) const;

  // Starts dragging this list (ui::BeginDrag) with a drag picture; the list's own
  // mouse handling stops until the drag ends.
  void BeginDrag(const QPixmap& picture, QPoint hotSpot = QPoint(0, 0));

  // Internal: the line of a row the view knows.
  const Line& LineAt(int row) const;
  const QPixmap& PictureAt(int index) const;

 signals:
  void lineClicked(int row);        // left click released on a line
  void lineDoubleClicked(int row);  // left double-click; row -1 when below the last line
  void enterPressed();              // Enter or Return
  void currentRowChanged(int row);
  void mouseDown(Qt::MouseButton button, Qt::MouseButtons buttons, QPoint pos);
  void mouseMove(Qt::MouseButtons buttons, QPoint pos);
  void mouseUp(Qt::MouseButton button, Qt::MouseButtons buttons, QPoint pos);
  void gotFocus();
  void lostFocus();
  // A drag (ui::BeginDrag) passes over the list (state ui::DRAG_ENTER, DRAG_OVER,
  // DRAG_LEAVE) or is dropped on it.
  void dragOver(QWidget* source, QPoint pos, int state);
  void dragDrop(QWidget* source, QPoint pos);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void Flush() const;  // tells the view of appended lines
  void Relayout();
  QModelIndex IndexOf(int row) const;

  ODListModel* model_;
  QTimer* flushTimer_;
  std::vector<QPixmap> pictures_;
  QSize pictureSize_{0, 0};
  int lineHeight_ = 0;
  int extent_ = 0;
  int multiSelect_ = SELECT_SINGLE;
};

}  // namespace ui
