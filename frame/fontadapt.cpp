/*
 * Scales windows and their controls by the width and height ratios kept in the global state, and
 * centres dialogs. Controls are gathered recursively, each is sorted into a kind, and the kind
 * decides how its font and rectangle change. The scaling starts from the current geometry, so a
 * second pass over the same window would scale it twice. For a dialog the form is scaled before
 * its controls, and centring follows because it needs the final size.
 */
#include "frame/fontadapt.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTextEdit>
#include <map>

#include "frame/frmMDI.h"
#include "frame/registry.h"
#include "state/state.h"
#include "platform/winapi.h"
#include "ui/fonts.h"
#include "ui/label.h"
#include "ui/sspanel.h"
#include "ui/twips.h"

namespace app {
namespace {

// Height of "あ" in the font every window was laid out for, in twips.
constexpr double kDesignCharHeight = 195;

enum class ControlKind { None, Label, CheckBox, Button, TextBox, Frame, Option, ListBox, DirList, DriveList, Line };

bool IsLine(const QWidget* w) {
  const QFrame* f = qobject_cast<const QFrame*>(w);
  return f && (f->frameShape() == QFrame::HLine || f->frameShape() == QFrame::VLine);
}

// A stated kind wins over the Qt class. A stated name that is not in the table, such as
// "PictureBox", gives None, so that widget keeps its font and geometry.
ControlKind KindOf(const QWidget* w) {
  const QString stated = w->property("controlKind").toString();
  if (!stated.isEmpty()) {
    static const std::map<QString, ControlKind> kinds = {
        {"Label", ControlKind::Label},         {"CheckBox", ControlKind::CheckBox},
        {"CommandButton", ControlKind::Button}, {"TextBox", ControlKind::TextBox},
        {"Frame", ControlKind::Frame},         {"OptionButton", ControlKind::Option},
        {"ListBox", ControlKind::ListBox},     {"DirListBox", ControlKind::DirList},
        {"DriveListBox", ControlKind::DriveList}, {"Line", ControlKind::Line},
    };
    auto it = kinds.find(stated);
    return it == kinds.end() ? ControlKind::None : it->second;
  }
  // Tested ahead of the classes below, so that a panel is left alone whatever it derives from.
  if (qobject_cast<const ui::SSPanel*>(w)) return ControlKind::None;
  if (const QLabel* l = qobject_cast<const QLabel*>(w)) {
    // A label showing a picture is an image control: left alone.
    return l->pixmap().isNull() ? ControlKind::Label : ControlKind::None;
  }
  if (qobject_cast<const QCheckBox*>(w)) return ControlKind::CheckBox;
  if (qobject_cast<const QRadioButton*>(w)) return ControlKind::Option;
  if (qobject_cast<const QPushButton*>(w)) return ControlKind::Button;
  if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w))
    return ControlKind::TextBox;
  if (qobject_cast<const QGroupBox*>(w)) return ControlKind::Frame;
  if (qobject_cast<const QListView*>(w)) return ControlKind::ListBox;
  // Comes after the label, text and list tests because those Qt classes are frames too.
  if (IsLine(w)) return ControlKind::Line;
  return ControlKind::None;
}

// Containers whose children are controls of the form: frames, plain widgets and
// frames, and widgets that say so.
bool IsContainer(const QWidget* w) {
  if (w->property("container").toBool()) return true;
  if (qobject_cast<const QGroupBox*>(w)) return true;
  const QMetaObject* m = w->metaObject();
  // The exact class is compared, not the inheritance: a subclass of QWidget or QFrame is not
  // searched unless it sets "container", which keeps the inner widgets of compound controls out of
  // the list.
  return (m == &QWidget::staticMetaObject || m == &QFrame::staticMetaObject) && !IsLine(w) &&
         w->property("controlKind").toString().isEmpty();
}

void CollectControls(QWidget* parent, std::vector<QWidget*>& out) {
  for (QObject* o : parent->children()) {
    QWidget* w = qobject_cast<QWidget*>(o);
    // Windows owned by the form, such as a child dialog, are not its controls.
    if (!w || w->isWindow()) continue;
    // A container is listed ahead of its children. Their geometry is relative to it, so scaling
    // both does not compound.
    out.push_back(w);
    if (IsContainer(w)) CollectControls(w, out);
  }
}

// Centres a window again when it is first shown, once its frame is known, unless it has
// been moved since it was centred.
class CentreWhenShown : public QObject {
 public:
  // Must be created after the window has been centred, since the position recorded here is the one
  // compared at the first show. The window owns this object, so it also goes if the window is
  // never shown.
  CentreWhenShown(QWidget* window, bool overMain) : QObject(window), overMain_(overMain), placed_(window->pos()) {
    window->installEventFilter(this);
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show) {
      QWidget* window = static_cast<QWidget*>(watched);
      // One show is enough: the filter is taken off before the move, and the object is deleted
      // later because it is still running its own handler.
      window->removeEventFilter(this);
      if (window->pos() == placed_) Centre(window, overMain_);
      deleteLater();
    }
    // The show event still goes on to the window.
    return false;
  }
  static void Centre(QWidget* window, bool overMain);

 private:
  bool overMain_;
  QPoint placed_;
};

void CentreWhenShown::Centre(QWidget* window, bool overMain) {
  // Without a main window the primary screen is used, and without a screen the window stays where
  // it is.
  frmMDI* main = overMain ? MainForm() : nullptr;
  QRect area;
  if (main) {
    area = main->frameGeometry();
  } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
    area = screen->geometry();
  } else {
    return;
  }
  const QRect own = window->frameGeometry();
  // An area at x 100, 800 wide, puts a window 300 wide at 100 + 250 = 350. A window larger than
  // the area sticks out about equally on both sides.
  window->move(area.x() + (area.width() - own.width()) / 2, area.y() + (area.height() - own.height()) / 2);
}

void CentreAndKeepCentred(QWidget* window, bool overMain) {
  CentreWhenShown::Centre(window, overMain);
  // An embedded widget has no frame to wait for, and a visible window has its frame already, so
  // both are centred just once.
  if (window->isWindow() && !window->isVisible()) new CentreWhenShown(window, overMain);
}

}  // namespace

void AdaptFormToFont(QWidget* form) {
  const State& s = Global();
  const QRect outer = form->frameGeometry();
  const QRect client = form->geometry();
  // The frame (caption and borders) keeps its size; the client area is scaled.
  const int frameWidth = outer.width() - client.width();
  // The outer corner is scaled because move() places a window by its frame.
  const int left = ui::TwipsToPixelsX(ui::Round(ui::PixelsToTwipsX(outer.x()) * s.widthRatio));
  const int top = ui::TwipsToPixelsY(ui::Round(ui::PixelsToTwipsY(outer.y()) * s.heightRatio));
  // The width is scaled with the borders included, and their unscaled width comes off in the
  // resize: 408 outside with borders of 8 at a ratio of 1.25 gives 510 - 8 = 502, apart from
  // rounding.
  const int width = ui::TwipsToPixelsX(ui::Round(ui::PixelsToTwipsX(outer.width()) * s.widthRatio));
  const int height = ui::TwipsToPixelsY(ui::Round(ui::PixelsToTwipsY(client.height()) * s.heightRatio));
  form->move(left, top);
  form->resize(width - frameWidth, height);
}

void AdaptControlToFont(QWidget* control) {
  const ControlKind kind = KindOf(control);
  if (kind == ControlKind::None) return;
  const State& s = Global();
  // The geometry below is scaled even when no display font size is set.
  if (s.fontSize > 0 && kind != ControlKind::Line) control->setFont(ui::MapFont(s.fontName, s.fontSize));

  const QRect g = ui::PixelsToTwips(control->geometry());
  const double left = g.x() * s.widthRatio, width = g.width() * s.widthRatio;
  const double top = g.y() * s.heightRatio;
  double height = g.height() * s.heightRatio;
  if (kind == ControlKind::DriveList) height = g.height();
  // The laid-out height is ignored: at a height ratio of 1.2 a text box becomes 1.2 * 195 = 234
  // twips high.
  if (kind == ControlKind::TextBox) height = s.heightRatio * kDesignCharHeight;
  if (kind == ControlKind::Line) {
    // Both ends move: x by the width ratio, y by the height ratio.
    const int x1 = ui::Round(left), x2 = ui::Round(left + width), y1 = ui::Round(top), y2 = ui::Round(top + height);
    control->setGeometry(ui::TwipsToPixels(QRect(x1, y1, x2 - x1, y2 - y1)));
    return;
  }
  control->setGeometry(ui::TwipsToPixels(QRect(ui::Round(left), ui::Round(top), ui::Round(width), ui::Round(height))));
  // A widget may state the kind "Label" without being a QLabel; the cast then fails and the sizing
  // step is skipped.
  if (kind == ControlKind::Label) {
    // Automatic sizing off and on again: the label fits its text in the new font, and
    // any text it is given later.
    if (auto* label = qobject_cast<QLabel*>(control)) {
      ui::SetAutoSize(label, false);
      winapi::DoEvents();
      ui::SetAutoSize(label, true);
    }
  }
}

std::vector<QWidget*> FormControls(QWidget* form) {
  std::vector<QWidget*> out;
  CollectControls(form, out);
  return out;
}

void CentreOverMainWindow(QWidget* window) { CentreAndKeepCentred(window, true); }

void CentreOnScreen(QWidget* window) { CentreAndKeepCentred(window, false); }

void SetUpDialog(QWidget* dialog) {
  AdaptFormToFont(dialog);
  for (QWidget* control : FormControls(dialog)) AdaptControlToFont(control);
  CentreOverMainWindow(dialog);
}

void SetUpChildWindow(ChildForm* window, bool skipLabels) {
  const State& s = Global();
  // Leaves the whole window unscaled, whereas a dialog is scaled by the ratios even then.
  if (s.fontSize <= 0) return;
  window->setFont(ui::MapFont(s.fontName, s.fontSize));
  for (QWidget* control : FormControls(window)) {
    // Skipped labels keep their geometry but inherit the window's font set above, unless they were
    // given their own.
    if (skipLabels && KindOf(control) == ControlKind::Label) continue;
    AdaptControlToFont(control);
  }
}

}  // namespace app
