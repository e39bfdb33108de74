/*
 * A list view over a vector of lines, built so that adding many lines stays cheap. AddItem only
 * stores the line; the view learns of it at the next Flush, run by a short timer or by the methods
 * that need view rows, selection or positions. ListCount, List and the other plain readers take
 * the vector directly and so include waiting lines. Painting goes through the delegate, which asks
 * the list for line, picture and sizes, while mouse, key and drag events are passed on to the
 * owner as signals.
 */
#include "ui/odlistbox.h"

#include <QAbstractListModel>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <algorithm>

#include "ui/drag.h"

namespace ui {

// The lines of one list. `shown_` lines are known to the view; lines appended after
// them wait for the next Flush.
class ODListModel : public QAbstractListModel {
 public:
  using QAbstractListModel::QAbstractListModel;

  // Gives the announced rows, not the stored ones: the view must not meet a row before its
  // insertion is signalled.
  int rowCount(const QModelIndex& parent = QModelIndex()) const override { return parent.isValid() ? 0 : shown_; }

  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || index.row() >= shown_) return QVariant();
    if (role == Qt::DisplayRole) return QString::fromStdString(lines_[index.row()].text);
    return QVariant();
  }

  Qt::ItemFlags flags(const QModelIndex& index) const override {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
  }

  void Append(ODListBox::Line line) { lines_.push_back(std::move(line)); }

  // Waiting lines are dropped with the old ones. The reset also makes the view forget its current
  // row and selection.
  void Replace(std::vector<ODListBox::Line> lines) {
    beginResetModel();
    lines_ = std::move(lines);
    shown_ = static_cast<int>(lines_.size());
    endResetModel();
  }

  bool Flush() {
    const int n = static_cast<int>(lines_.size());
    if (shown_ >= n) return false;
    // With 3 lines shown and 5 stored, rows 3 to 4 are inserted. The count may change only between
    // the begin and end calls.
    beginInsertRows(QModelIndex(), shown_, n - 1);
    shown_ = n;
    endInsertRows();
    return true;
  }

  const std::vector<ODListBox::Line>& Lines() const { return lines_; }

 private:
  std::vector<ODListBox::Line> lines_;
  int shown_ = 0;
};

namespace {

constexpr int kFlushMs = 50;     // appended lines reach the view at least this often
constexpr int kTextGap = 2;      // pixels between the picture and the text

class ODListDelegate : public QStyledItemDelegate {
 public:
  explicit ODListDelegate(ODListBox* list) : QStyledItemDelegate(list), list_(list) {}

  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
    // The width sets how far the list scrolls sideways; an extent of 0 gives one pixel and so no
    // sideways scrolling.
    return QSize(std::max(1, list_->HorizontalExtent()), list_->LineHeight());
  }

  void paint(QPainter* p, const QStyleOptionViewItem& opt, const QModelIndex& index) const override {
    const ODListBox::Line& line = list_->LineAt(index.row());
    const bool selected = opt.state & QStyle::State_Selected;
    // Treats an inactive window like an active one, so the colours change only when the list is
    // disabled.
    const QPalette::ColorGroup group = (opt.state & QStyle::State_Enabled) ? QPalette::Active : QPalette::Disabled;
    const QRect r = opt.rect;
    p->fillRect(r, opt.palette.brush(group, selected ? QPalette::Highlight : QPalette::Base));
    int x = r.left() + line.indent;
    const QPixmap& picture = list_->PictureAt(line.picture);
    if (!picture.isNull()) p->drawPixmap(x, r.top() + (r.height() - picture.height()) / 2, picture);
    // Added even when the line has no picture, so texts of equal indent line up. Indent 8 and
    // picture width 16 start the text at 8 + 16 + 2 = 26.
    x += list_->PictureWidth() + kTextGap;
    p->setFont(opt.font);
    p->setPen(opt.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
    p->drawText(QRect(x, r.top(), std::max(0, r.right() - x + 1), r.height()),
                Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, QString::fromStdString(line.text));
    if (opt.state & QStyle::State_HasFocus) {
      QStyleOptionFocusRect focus;
      // Copies only the part that all style options share.
      focus.QStyleOption::operator=(opt);
      focus.rect = r;
      // Without this state Qt's Windows style can leave out the focus frame.
      focus.state |= QStyle::State_KeyboardFocusChange;
      focus.backgroundColor = opt.palette.color(group, selected ? QPalette::Highlight : QPalette::Base);
      list_->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, p, list_);
    }
  }

 private:
  ODListBox* list_;
};

// A lasting empty line, so that lookups outside the list can still return a reference.
const ODListBox::Line& NoLine() {
  static const ODListBox::Line line;
  return line;
}

}  // namespace

ODListBox::ODListBox(QWidget* parent) : QListView(parent), model_(new ODListModel(this)), flushTimer_(new QTimer(this)) {
  setModel(model_);
  setItemDelegate(new ODListDelegate(this));
  // The view measures one line and uses that size for the rest, so line height has to be the same
  // for every row.
  setUniformItemSizes(true);
  setViewMode(QListView::ListMode);
  setFlow(QListView::TopToBottom);
  setWrapping(false);
  setMovement(QListView::Static);
  setLayoutMode(QListView::SinglePass);
  // The scroll bar then counts rows instead of pixels; TopIndex and SetTopIndex depend on it.
  setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  // The list's own drag and drop stays off: the owner windows drag with BeginDrag.
  setDragDropMode(QAbstractItemView::NoDragDrop);
  // The selection keeps its colour when the list does not have the focus.
  QPalette pal = palette();
  for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
    pal.setColor(QPalette::Inactive, role, pal.color(QPalette::Active, role));
  setPalette(pal);

  flushTimer_->setSingleShot(true);
  flushTimer_->setInterval(kFlushMs);
  connect(flushTimer_, &QTimer::timeout, this, [this] { Flush(); });
  // Has to follow setModel, which creates the selection model connected here. No current row is
  // reported as -1.
  connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current, const QModelIndex&) { emit currentRowChanged(current.isValid() ? current.row() : -1); });
  connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
    if (index.isValid()) emit lineClicked(index.row());
  });

  DropTarget target;
  // Drag positions arrive relative to the whole list; they are mapped to the viewport, the
  // coordinates RowAt expects. With the viewport at (2, 2), (10, 10) becomes (8, 8).
  target.over = [this](QWidget* source, QPoint pos, int state) { emit dragOver(source, viewport()->mapFrom(this, pos), state); };
  target.drop = [this](QWidget* source, QPoint pos) { emit dragDrop(source, viewport()->mapFrom(this, pos)); };
  SetDropTarget(this, std::move(target));
}

ODListBox::~ODListBox() = default;

// Const so that readers such as ListIndex can call it; it changes only the objects behind the
// pointers.
void ODListBox::Flush() const {
  flushTimer_->stop();
  model_->Flush();
}

void ODListBox::Relayout() {
  // The layout is put off, so several setters in a row cost one. Methods that ask for positions
  // run it first with executeDelayedItemsLayout.
  scheduleDelayedItemsLayout();
  viewport()->update();
}

QModelIndex ODListBox::IndexOf(int row) const {
  // Makes a row added a moment ago valid for the view before the range check.
  Flush();
  if (row < 0 || row >= model_->rowCount()) return QModelIndex();
  return model_->index(row, 0);
}

void ODListBox::AddItem(const std::string& text, int picture, int indent) {
  model_->Append(Line{text, picture, indent});
  // A running timer is not restarted; otherwise a steady stream of lines would keep putting off
  // the flush.
  if (!flushTimer_->isActive()) flushTimer_->start();
}

void ODListBox::SetItems(std::vector<Line> lines) {
  flushTimer_->stop();
  model_->Replace(std::move(lines));
}

void ODListBox::Clear() { SetItems({}); }

int ODListBox::ListCount() const { return static_cast<int>(model_->Lines().size()); }

// The reference points into the line vector, so copy the text if it has to outlive the next
// AddItem or SetItems.
const std::string& ODListBox::List(int row) const {
  if (row < 0 || row >= ListCount()) return NoLine().text;
  return model_->Lines()[row].text;
}

int ODListBox::ItemPicture(int row) const { return row < 0 || row >= ListCount() ? -1 : model_->Lines()[row].picture; }
int ODListBox::ItemIndent(int row) const { return row < 0 || row >= ListCount() ? 0 : model_->Lines()[row].indent; }

const ODListBox::Line& ODListBox::LineAt(int row) const {
  return row < 0 || row >= ListCount() ? NoLine() : model_->Lines()[row];
}

const QPixmap& ODListBox::PictureAt(int index) const {
  static const QPixmap none;
  return index < 0 || index >= PictureCount() ? none : pictures_[index];
}

void ODListBox::SetPictures(const QPixmap& strip, int count) {
  pictures_.clear();
  pictureSize_ = QSize(0, 0);
  if (!strip.isNull() && count > 0) {
    // Whole pixels per picture: a strip 100 wide with 6 pictures gives 16 each, and the last 4
    // columns are unused.
    const int w = strip.width() / count;
    pictureSize_ = QSize(w, strip.height());
    for (int i = 0; i < count; ++i) pictures_.push_back(strip.copy(i * w, 0, w, strip.height()));
  }
  // A repaint is enough, as line size does not depend on the pictures.
  viewport()->update();
}

void ODListBox::SetLineHeight(int pixels) {
  lineHeight_ = std::max(0, pixels);
  Relayout();
}

int ODListBox::LineHeight() const {
  if (lineHeight_ > 0) return lineHeight_;
  // Used when no height is set: a font 13 pixels high gives 16, one of 20 gives 22.
  return std::max(16, fontMetrics().height() + 2);
}

void ODListBox::SetHorizontalExtent(int pixels) {
  extent_ = std::max(0, pixels);
  Relayout();
}

void ODListBox::SetMultiSelect(int style) {
  multiSelect_ = style;
  switch (style) {
    case SELECT_SIMPLE: setSelectionMode(QAbstractItemView::MultiSelection); break;
    case SELECT_EXTENDED: setSelectionMode(QAbstractItemView::ExtendedSelection); break;
    default:
      // An unknown style is stored as single selection, so the field matches the view's mode for
      // SetListIndex and SetSelected.
      multiSelect_ = SELECT_SINGLE;
      setSelectionMode(QAbstractItemView::SingleSelection);
      break;
  }
}

int ODListBox::ListIndex() const {
  Flush();
  const QModelIndex current = currentIndex();
  return current.isValid() ? current.row() : -1;
}

void ODListBox::SetListIndex(int row) {
  const QModelIndex index = IndexOf(row);
  if (!index.isValid()) {
    selectionModel()->clearCurrentIndex();
    if (multiSelect_ == SELECT_SINGLE) selectionModel()->clearSelection();
    return;
  }
  // In the multiple modes only the current row moves and the selection stays as it is.
  selectionModel()->setCurrentIndex(
      index, multiSelect_ == SELECT_SINGLE ? QItemSelectionModel::ClearAndSelect : QItemSelectionModel::NoUpdate);
}

bool ODListBox::Selected(int row) const {
  const QModelIndex index = IndexOf(row);
  return index.isValid() && selectionModel()->isSelected(index);
}

void ODListBox::SetSelected(int row, bool on) {
  const QModelIndex index = IndexOf(row);
  if (!index.isValid()) return;
  // In single mode a selected row also becomes the current one, replacing the earlier choice.
  if (multiSelect_ == SELECT_SINGLE && on)
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
  else
    selectionModel()->select(index, on ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
}

int ODListBox::SelCount() const {
  Flush();
  int n = 0;
  for (const QItemSelectionRange& range : selectionModel()->selection()) n += range.height();
  return n;
}

std::vector<int> ODListBox::SelectedRows() const {
  Flush();
  std::vector<int> rows;
  for (const QItemSelectionRange& range : selectionModel()->selection())
    for (int r = range.top(); r <= range.bottom(); ++r) rows.push_back(r);
  // Ranges need not come in row order: 7, then 2 to 3, becomes 2, 3, 7.
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  return rows;
}

void ODListBox::ClearSelection() {
  Flush();
  selectionModel()->clearSelection();
}

int ODListBox::TopIndex() const {
  Flush();
  // Lines just flushed have no position until the pending layout has run.
  const_cast<ODListBox*>(this)->executeDelayedItemsLayout();
  if (model_->rowCount() == 0) return 0;
  const QModelIndex top = indexAt(QPoint(1, 1));
  return top.isValid() ? top.row() : verticalScrollBar()->value();
}

void ODListBox::SetTopIndex(int row) {
  Flush();
  executeDelayedItemsLayout();
  // The inner max keeps the upper bound at 0 for an empty list, since clamp needs ordered bounds.
  // The scroll bar's own maximum limits the row further.
  verticalScrollBar()->setValue(std::clamp(row, 0, std::max(0, model_->rowCount() - 1)));
}

// Counts whole lines only: 100 pixels at line height 16 give 6.
int ODListBox::VisibleRows() const { return viewport()->height() / std::max(1, LineHeight()); }

int ODListBox::RowAt(QPoint pos) const {
  Flush();
  const_cast<ODListBox*>(this)->executeDelayedItemsLayout();
  const QModelIndex index = indexAt(pos);
  return index.isValid() ? index.row() : -1;
}

void ODListBox::BeginDrag(const QPixmap& picture, QPoint hotSpot) {
  // The drag consumes the button release, so the view would not see it; its own selecting and
  // scrolling are therefore stopped here.
  setState(QAbstractItemView::NoState);
  stopAutoScroll();
  ui::BeginDrag(this, picture, hotSpot);
}

void ODListBox::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    // Accepting keeps the key from travelling on to the parent window.
    event->accept();
    emit enterPressed();
    return;
  }
  // A list box puts nothing on the clipboard: the copy key is left to the window
  // (where it may be a command's shortcut, refused at the moment).
  if (event->matches(QKeySequence::Copy)) {
    event->ignore();
    return;
  }
  // Lets End or Down reach lines that were still waiting.
  Flush();
  QListView::keyPressEvent(event);
}

void ODListBox::mousePressEvent(QMouseEvent* event) {
  Flush();
  // Only the left button selects; the others are reported to the owner alone.
  if (event->button() == Qt::LeftButton) QListView::mousePressEvent(event);
  event->accept();
  // Sent after the view has handled a left press, so the owner already finds the new selection.
  emit mouseDown(event->button(), event->buttons(), event->position().toPoint());
}

void ODListBox::mouseMoveEvent(QMouseEvent* event) {
  // Sent first because the owner may call BeginDrag in response; the view then gets no move that
  // would change the selection.
  emit mouseMove(event->buttons(), event->position().toPoint());
  if (Dragging()) return;
  if (event->buttons() & Qt::LeftButton) QListView::mouseMoveEvent(event);
}

void ODListBox::mouseReleaseEvent(QMouseEvent* event) {
  // The view emits its click from here, so lineClicked comes before mouseUp.
  if (event->button() == Qt::LeftButton) QListView::mouseReleaseEvent(event);
  event->accept();
  emit mouseUp(event->button(), event->buttons(), event->position().toPoint());
}

void ODListBox::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    event->accept();
    return;
  }
  QListView::mouseDoubleClickEvent(event);
  // The row is -1 when the double click lands below the last line.
  emit lineDoubleClicked(RowAt(event->position().toPoint()));
}

void ODListBox::focusInEvent(QFocusEvent* event) {
  Flush();
  // Noted before the base call, which may set a current row itself.
  const bool hadCurrent = currentIndex().isValid();
  QListView::focusInEvent(event);
  // The view makes the first line current when it gets the focus; a list box has no
  // current row until one is chosen.
  if (!hadCurrent && currentIndex().isValid() && !selectionModel()->hasSelection()) selectionModel()->clearCurrentIndex();
  emit gotFocus();
}

void ODListBox::focusOutEvent(QFocusEvent* event) {
  QListView::focusOutEvent(event);
  emit lostFocus();
}

void ODListBox::changeEvent(QEvent* event) {
  QListView::changeEvent(event);
  // The default line height comes from the font, so the rows need a new layout.
  if (event->type() == QEvent::FontChange) Relayout();
}

}  // namespace ui
