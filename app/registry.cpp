/*
 * Finds, opens, refreshes and lays out the child windows, and scales forms and controls to the
 * chosen font. There is no list of windows of its own: each walk asks the main window's MDI area,
 * and a window's tag tells its kind. Windows are made by factories that must be set beforehand.
 * Handling events in the middle of a walk can close windows, so the walks that do so hold guarded
 * pointers and check them again. RecordLayout and ReopenLayout are a pair that share the window
 * flags in the global state.
 */
#include "app/registry.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTextEdit>
#include <QWindow>
#include <cmath>
#include <map>

#include "app/frmMDI.h"
#include "app/messages.h"
#include "app/settings.h"
#include "app/state.h"
#include "platform/dospath.h"
#include "platform/vberror.h"
#include "platform/winapi.h"
#include "ui/fonts.h"
#include "ui/sspanel.h"
#include "ui/twips.h"

namespace app {
namespace {

// Height of "あ" in the font every window was laid out for, in twips.
constexpr double kDesignCharHeight = 195;

// Created on first use, so a factory can be set at any time without depending on the order in
// which static objects are built.
std::map<ChildKind, ChildFactory>& Factories() {
  static std::map<ChildKind, ChildFactory> factories;
  return factories;
}

// A file window carries one of two tags, depending on which of its lists counts, so both have to
// be accepted.
bool IsFileTag(const std::string& tag) { return tag == kTagFile || tag == kTagDir; }

// Turns a snapshot of the windows into pointers that become null when a window is destroyed, so
// that a walk can go on after events have been handled.
std::vector<QPointer<ChildForm>> Guarded(const std::vector<ChildForm*>& windows) {
  return {windows.begin(), windows.end()};
}

// Moves the window's directory list to the parent of p (p becomes it), and further up
// while that directory is gone too: one level per failure. Returns 0 or the error that
// ended the climb.
int ClimbOneLevel(ChildForm* w, std::string& p) {
  // If C:\A\B is gone and C:\A too, the first pass tries C:\A and the second C:\. Only "path not
  // found" climbs further; success or another error ends the loop.
  for (;;) {
    const std::string parent = dospath::ParentDirectory(p);
    if (parent == p) return vberror::kPathNotFound;  // the root itself is gone
    p = parent;
    // The window ignores the change of its directory list while it is tagged "NO".
    const std::string tag = w->Tag();
    w->SetTag(kTagNo);
    const int err = w->SetDirListPath(p);
    // The tag is put back whether or not the change succeeded; left at "NO", the window would no
    // longer be recognised as a file window.
    w->SetTag(tag);
    if (err != vberror::kPathNotFound) return err;
  }
}

// Re-reads one file window. A step that fails because the directory is gone is
// repeated after the directory list has moved up. Returns false when the refresh must
// end (an error has been shown).
bool RefreshFileWindow(const QPointer<ChildForm>& w) {
  std::string p = w->DirListPath();
  // The step advances only at the end of the body, so continue runs the same step again. If step 2
  // fails on C:\A\B, the climb sets p to C:\A and step 2 then runs with that.
  for (int step = 0; step < 4;) {
    // A window that has gone is no error: true lets the caller carry on with the next one.
    if (!w) return true;
    int err = 0;
    switch (step) {
      case 0: err = w->RefreshDirList(); break;
      case 1: p = w->DirListPath(); break;
      case 2: err = w->SetFileListPath(p); break;
      default: err = w->RefreshFileList(); break;
    }
    if (err == vberror::kPathNotFound) {
      err = ClimbOneLevel(w, p);
      if (err == 0) continue;  // repeat the failed step
    }
    if (err != 0) {
      ShowError(err);
      return false;
    }
    ++step;
  }
  winapi::DoEvents();
  // Handling events may have closed the window, hence the new check.
  if (w) w->PressRefresh();
  return true;
}

// None marks a widget that AdaptControlToFont leaves as it is.
enum class ControlKind { None, Label, CheckBox, Button, TextBox, Frame, Option, ListBox, DirList, DriveList, Line };

bool IsLine(const QWidget* w) {
  const QFrame* f = qobject_cast<const QFrame*>(w);
  return f && (f->frameShape() == QFrame::HLine || f->frameShape() == QFrame::VLine);
}

// A kind stated in the "controlKind" property wins over the widget's class. An unknown name there
// gives None and does not fall back to the class.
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
  // Tested late because labels, text boxes and lists are frames too in Qt and have to be
  // recognised as themselves first.
  if (IsLine(w)) return ControlKind::Line;
  return ControlKind::None;
}

// Containers whose children are controls of the form: frames, plain widgets and
// frames, and widgets that say so.
bool IsContainer(const QWidget* w) {
  if (w->property("container").toBool()) return true;
  if (qobject_cast<const QGroupBox*>(w)) return true;
  // Compares the exact class, not the base class: a label is also a QFrame, but its children are
  // not controls of the form. Lines and widgets with a stated kind are not searched either.
  const QMetaObject* m = w->metaObject();
  return (m == &QWidget::staticMetaObject || m == &QFrame::staticMetaObject) && !IsLine(w) &&
         w->property("controlKind").toString().isEmpty();
}

// Lists the controls depth first, each container before its children. Children that are windows of
// their own, such as dialogs, are left out.
void CollectControls(QWidget* parent, std::vector<QWidget*>& out) {
  for (QObject* o : parent->children()) {
    QWidget* w = qobject_cast<QWidget*>(o);
    if (!w || w->isWindow()) continue;
    out.push_back(w);
    if (IsContainer(w)) CollectControls(w, out);
  }
}

// Keeps a kind of window to one instance: an open one is restored if minimised and activated,
// otherwise the factory makes it. The open one is found by its tag, so the factory's window must
// carry the same tag. Returns null without a main window or a factory.
ChildForm* ShowSingle(ChildKind kind, const char* tag) {
  frmMDI* main = MainForm();
  if (!main) return nullptr;
  if (ChildForm* open = FindChild(tag)) {
    if (QMdiSubWindow* frame = open->SubWindow()) {
      if (frame->isMinimized()) frame->showNormal();
      main->MdiArea()->setActiveSubWindow(frame);
    }
    return open;
  }
  auto it = Factories().find(kind);
  if (it == Factories().end() || !it->second) return nullptr;
  ChildForm* w = it->second();
  if (!w) return nullptr;
  main->AddChild(w);
  return w;
}

// Centres a window again when it is first shown, once its frame is known, unless it has
// been moved since it was centred.
class CentreWhenShown : public QObject {
 public:
  // Owned by the window, so it goes with the window if that is never shown. The position is noted
  // to recognise a later move.
  CentreWhenShown(QWidget* window, bool overMain) : QObject(window), overMain_(overMain), placed_(window->pos()) {
    window->installEventFilter(this);
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show) {
      QWidget* window = static_cast<QWidget*>(watched);
      window->removeEventFilter(this);
      // Before the first showing the frame's size is unknown, so the earlier centring was off by
      // half the frame. A window that has been moved since stays where it was put.
      if (window->pos() == placed_) Centre(window, overMain_);
      // The work is done after one showing; a later show must not centre the window again.
      deleteLater();
    }
    // The event is only watched, never held back.
    return false;
  }
  static void Centre(QWidget* window, bool overMain);

 private:
  bool overMain_;
  QPoint placed_;
};

// Centres over the main window or, if that is not wanted or does not exist, on the primary screen.
// Without a screen the window stays put. A window 400 wide over an area 640 wide that starts at
// 100 goes to 100 + 240 / 2 = 220.
void CentreWhenShown::Centre(QWidget* window, bool overMain) {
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
  window->move(area.x() + (area.width() - own.width()) / 2, area.y() + (area.height() - own.height()) / 2);
}

void CentreAndKeepCentred(QWidget* window, bool overMain) {
  CentreWhenShown::Centre(window, overMain);
  // Only a top-level window not yet shown needs the second centring. The new object belongs to the
  // window and is not leaked.
  if (window->isWindow() && !window->isVisible()) new CentreWhenShown(window, overMain);
}

}  // namespace

void SetChildFactory(ChildKind kind, ChildFactory factory) { Factories()[kind] = std::move(factory); }

// Lists the windows in the order they were created, which decides what FindChild returns first and
// which file window RecordLayout takes as the first. Sub-windows that hold something other than a
// ChildForm are skipped.
std::vector<ChildForm*> ChildWindows() {
  std::vector<ChildForm*> out;
  frmMDI* main = MainForm();
  if (!main) return out;
  for (QMdiSubWindow* frame : main->MdiArea()->subWindowList(QMdiArea::CreationOrder))
    if (ChildForm* w = qobject_cast<ChildForm*>(frame->widget())) out.push_back(w);
  return out;
}

ChildForm* ActiveChild() {
  frmMDI* main = MainForm();
  if (!main) return nullptr;
  // The current sub-window stays current while a dialog of the program is active.
  QMdiSubWindow* frame = main->MdiArea()->currentSubWindow();
  return frame ? qobject_cast<ChildForm*>(frame->widget()) : nullptr;
}

// Null gives an empty tag. UpdateMenuState relies on that matching none of the window kinds.
std::string KindTag(const ChildForm* window) { return window ? window->Tag() : std::string(); }

// The number is read from the start of the number tag; 0 means no window or no number.
int WindowNumber(const ChildForm* window) {
  if (!window) return 0;
  const std::string text = window->NumberTag();
  return text.empty() ? 0 : ToInteger(LeadingNumber(text));
}

int CountFileWindows() {
  int n = 0;
  for (ChildForm* w : ChildWindows())
    if (IsFileTag(w->Tag())) ++n;
  return n;
}

ChildForm* FindChild(const std::string& tag) {
  for (ChildForm* w : ChildWindows())
    if (w->Tag() == tag) return w;
  return nullptr;
}

// Opens a file window if fewer than two are open; otherwise, or without a main window or factory,
// returns null.
ChildForm* OpenFileWindow() {
  frmMDI* main = MainForm();
  auto it = Factories().find(ChildKind::FileWindow);
  if (!main || it == Factories().end() || !it->second || CountFileWindows() >= 2) return nullptr;
  // Each file window has a number of its own, so that its sort mode is its own.
  bool used[3] = {false, false, false};
  for (ChildForm* w : ChildWindows()) {
    const int n = WindowNumber(w);
    if (w->IsFileWindow() && n >= 1 && n <= 2) used[n] = true;
  }
  // The lowest free number is taken: if window 1 was closed while 2 is open, the new one becomes 1
  // again.
  const int number = used[1] ? 2 : 1;
  ChildForm* w = it->second();
  if (!w) return nullptr;
  // The number may have belonged to a closed window, whose sort mode must not pass to the new one.
  Global().sortMode[number] = 0;
  // Set before AddChild, because the activation there already looks up the sort mode by this
  // number.
  w->SetNumber(number);
  main->AddChild(w);
  return w;
}

ChildForm* ShowWorkArea() { return ShowSingle(ChildKind::WorkArea, kTagTemp); }

ChildForm* ShowProgman() { return ShowSingle(ChildKind::Progman, kTagPm); }

// Refreshes the windows one after another, each according to its tag. The first error is shown and
// ends the whole run, so later windows keep their old contents.
void RefreshAllWindows() {
  for (const QPointer<ChildForm>& w : Guarded(ChildWindows())) {
    if (!w) continue;
    const std::string tag = w->Tag();
    if (IsFileTag(tag)) {
      if (!RefreshFileWindow(w)) return;
    } else if (tag == kTagTemp) {
      if (int err = w->RefreshFileList()) {
        ShowError(err);
        return;
      }
      winapi::DoEvents();
      if (w) w->PressRefresh();
    } else if (tag == kTagPm) {
      winapi::DoEvents();
      if (w) w->PressRefresh();
    }
  }
}

void RepaintChildWindows() {
  for (const QPointer<ChildForm>& w : Guarded(ChildWindows())) {
    // Minimised and maximised windows are passed over, since the resizing below is meant for a
    // window of normal size.
    if (!w || w->WindowState() != kStateNormal) continue;
    const std::string tag = w->Tag();
    if (!IsFileTag(tag) && tag != kTagTemp && tag != kTagPm) continue;
    w->RepaintPanes();
    winapi::DoEvents();
    // The window may have been closed while events were handled.
    if (!w) continue;
    // One pixel lower and back at once: the window lays out its panes again.
    QWidget* frame = w->SubWindow() ? static_cast<QWidget*>(w->SubWindow()) : w.data();
    const QSize size = frame->size();
    frame->resize(size.width(), size.height() - 1);
    frame->resize(size);
  }
}

// Reads the file list again in each file window that shows the same directory as the active
// window, the active one included if it is a file window. Paths are compared as plain text.
void RefreshSameDirectory() {
  ChildForm* active = ActiveChild();
  if (!active) return;
  // Copied before the loop, because the active window may change or vanish while events are
  // handled.
  const std::string path = active->FileListPath();
  for (const QPointer<ChildForm>& w : Guarded(ChildWindows())) {
    if (!w || !w->IsFileWindow() || w->FileListPath() != path) continue;
    if (int err = w->RefreshFileList()) {
      ShowError(err);
      return;
    }
    winapi::DoEvents();
    if (w) w->PressRefresh();
  }
}

// Scales the form's position and size by the font ratios. It starts from the present geometry, so
// a second call would scale the form again.
void AdaptFormToFont(QWidget* form) {
  const State& s = Global();
  const QRect outer = form->frameGeometry();
  const QRect client = form->geometry();
  // The frame (caption and borders) keeps its size; the client area is scaled.
  const int frameWidth = outer.width() - client.width();
  const int left = ui::TwipsToPixelsX(ui::Round(ui::PixelsToTwipsX(outer.x()) * s.widthRatio));
  const int top = ui::TwipsToPixelsY(ui::Round(ui::PixelsToTwipsY(outer.y()) * s.heightRatio));
  const int width = ui::TwipsToPixelsX(ui::Round(ui::PixelsToTwipsX(outer.width()) * s.widthRatio));
  const int height = ui::TwipsToPixelsY(ui::Round(ui::PixelsToTwipsY(client.height()) * s.heightRatio));
  form->move(left, top);
  // A form not yet shown has no known frame, so frameWidth is 0 and nothing is taken off.
  form->resize(width - frameWidth, height);
}

// Gives a control the chosen font and scales its place and size within its parent. Like
// AdaptFormToFont it works from the present geometry and must run once per control.
void AdaptControlToFont(QWidget* control) {
  const ControlKind kind = KindOf(control);
  if (kind == ControlKind::None) return;
  const State& s = Global();
  if (s.fontSize > 0 && kind != ControlKind::Line) control->setFont(ui::MapFont(s.fontName, s.fontSize));

  const QRect g = ui::PixelsToTwips(control->geometry());
  const double left = g.x() * s.widthRatio, width = g.width() * s.widthRatio;
  const double top = g.y() * s.heightRatio;
  double height = g.height() * s.heightRatio;
  // The drive list keeps the height it was designed with.
  if (kind == ControlKind::DriveList) height = g.height();
  // The height of a text box follows the character height, not its own: with a height ratio of 1.2
  // it becomes 1.2 * 195 = 234 twips.
  if (kind == ControlKind::TextBox) height = s.heightRatio * kDesignCharHeight;
  if (kind == ControlKind::Line) {
    // Both ends move: x by the width ratio, y by the height ratio.
    const int x1 = ui::Round(left), x2 = ui::Round(left + width), y1 = ui::Round(top), y2 = ui::Round(top + height);
    // The ends are rounded, not the length. From 100.4 with a width of 50.4 the line runs from 100
    // to 151, so it still meets controls placed at those points.
    control->setGeometry(ui::TwipsToPixels(QRect(x1, y1, x2 - x1, y2 - y1)));
    return;
  }
  control->setGeometry(ui::TwipsToPixels(QRect(ui::Round(left), ui::Round(top), ui::Round(width), ui::Round(height))));
  if (kind == ControlKind::Label && control->property("AutoSize").toBool()) {
    // Automatic sizing off and on again: the label fits its text in the new font.
    winapi::DoEvents();
    control->adjustSize();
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
  // The size has to be final before the dialog is centred, so scaling comes first.
  AdaptFormToFont(dialog);
  for (QWidget* control : FormControls(dialog)) AdaptControlToFont(control);
  CentreOverMainWindow(dialog);
}

// Sets the font of a child window and its controls but leaves the window's own size alone. Without
// a valid font size nothing is changed.
void SetUpChildWindow(ChildForm* window, bool skipLabels) {
  const State& s = Global();
  if (s.fontSize <= 0) return;
  window->setFont(ui::MapFont(s.fontName, s.fontSize));
  for (QWidget* control : FormControls(window)) {
    if (skipLabels && KindOf(control) == ControlKind::Label) continue;
    AdaptControlToFont(control);
  }
}

// The size in twips; without a screen 640 x 480 pixels are assumed.
ScreenSize Screen() {
  QScreen* screen = QGuiApplication::primaryScreen();
  const QSize size = screen ? screen->geometry().size() : QSize(640, 480);
  return {double(ui::PixelsToTwipsX(size.width())), double(ui::PixelsToTwipsY(size.height()))};
}

void RecordLayout() {
  frmMDI* main = MainForm();
  State& s = Global();
  // Entries 0 and 1 stand for the file windows, 2 for the Progman window and 3 for the work area.
  // Clearing them first makes sure that a window no longer open is not reopened.
  for (int& f : s.windowFlags) f = 0;
  // The k-th file window found is recorded as file window k with its own sort mode.
  int modes[3];
  // Read from a copy because the loop overwrites the modes. If window 2 with mode 4 is found first
  // and window 1 with mode 0 second, writing entry 1 would otherwise destroy the 0 before it is
  // read.
  std::copy(std::begin(s.sortMode), std::end(s.sortMode), modes);
  int k = 1;
  for (const QPointer<ChildForm>& w : Guarded(ChildWindows())) {
    if (!w) continue;
    const std::string tag = w->Tag();
    if (IsFileTag(tag)) {
      s.windowFlags[k - 1] = 1;
      const int n = WindowNumber(w);
      s.sortMode[k] = modes[n >= 0 && n <= 2 ? n : 0];
      WriteWindowRecord(*w, k);
      // Stays at 2 from now on, which keeps the indexes inside the arrays.
      k = 2;
    } else if (tag == kTagPm) {
      s.windowFlags[2] = 1;
      WritePmRecord(*w);
    } else if (tag == kTagTemp) {
      s.windowFlags[3] = 1;
      WriteTempRecord(*w);
    }
  }
  WriteDisplayFlags();
  if (main) WriteMainEntries(*main);
}

// Opens the windows flagged by RecordLayout and gives each its recorded state. A window that
// cannot be opened is skipped. AddChild activates each window in turn, so the order here decides
// which one ends up active.
void ReopenLayout() {
  frmMDI* main = MainForm();
  if (!main) return;
  const State& s = Global();
  const ScreenSize screen = Screen();
  for (int n = 1; n <= 2; ++n) {
    if (s.windowFlags[n - 1] == 1) {
      if (ChildForm* w = OpenFileWindow()) ReadWindowRecord(*w, n, *main, screen);
    }
    winapi::DoEvents();
  }
  if (s.windowFlags[3] == 1) {
    if (ChildForm* w = ShowWorkArea()) ReadTempRecord(*w, screen);
  }
  if (s.windowFlags[2] == 1) {
    if (ChildForm* w = ShowProgman()) ReadPmRecord(*w, screen);
  }
  // Done after all windows have their recorded places: first the panes are laid out, then the
  // contents are read again.
  RepaintChildWindows();
  RefreshAllWindows();
}

}  // namespace app
