/*
 * Gives child windows their shared handling of kind, geometry, closing and re-reading. Recorded
 * twips pass through FitGeometry and TwipsGeometry to become the pixel rectangle of the framing
 * sub-window, or of the widget itself while it has no frame. A re-read can be skipped only after
 * NoteReports has kept a directory's stamp, which later checks compare with the current one.
 * QuietTag changes the kind through SetKind, so its end can also update the menus.
 */
#include "frame/childform.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QResizeEvent>
#include <algorithm>
#include <cmath>

#include "frame/frmMDI.h"
#include "state/messages.h"
#include "frame/registry.h"
#include "platform/cp932.h"
#include "platform/dosfs.h"
#include "platform/dospath.h"
#include "platform/vberror.h"
#include "platform/winapi.h"
#include "ui/twips.h"

namespace app {

const char* KindText(Kind kind) {
  switch (kind) {
    case Kind::File: return "FILE";
    case Kind::Dir: return "DIR";
    case Kind::Temp: return "TEMP";
    case Kind::Pm: return "PM";
    case Kind::No: break;
  }
  return "NO";
}

ChildForm::ChildForm(Kind kind, QWidget* parent) : QWidget(parent), kind_(kind) {}

ChildForm::~ChildForm() = default;

void ChildForm::SetKind(Kind kind) {
  if (kind == kind_) return;
  kind_ = kind;
  // A lasting kind (not the passing No) on the active window changes what the commands
  // may do.
  frmMDI* main = MainForm();
  // Going to No skips the update, but coming back counts as a change: a QuietTag on the active
  // file window ends with one menu update.
  if (main && kind != Kind::No && ActiveChild() == this) main->UpdateMenuState();
}

void ChildForm::SetNumber(int number) { numberTag_ = std::to_string(number); }

QMdiSubWindow* ChildForm::SubWindow() const { return qobject_cast<QMdiSubWindow*>(parentWidget()); }

int ChildForm::WindowState() const {
  const QWidget* frame = SubWindow() ? static_cast<const QWidget*>(SubWindow()) : this;
  if (frame->isMinimized()) return kStateMinimized;
  if (frame->isMaximized()) return kStateMaximized;
  return kStateNormal;
}

QRect TwipsGeometry::Set(const Geometry& g) {
  set_ = true;
  twips_ = g;
  pixels_ = ui::TwipsToPixels(QRect(ui::Round(g.left), ui::Round(g.top), ui::Round(g.width), ui::Round(g.height)));
  return pixels_;
}

// At 15 twips per pixel a left of 100 falls between pixels and would convert back as 90 or 105;
// while the frame has not moved, 100 is returned. A change to any one side converts all four anew.
Geometry TwipsGeometry::Get(const QRect& pixels) const {
  if (set_ && pixels == pixels_) return twips_;
  const QRect r = ui::PixelsToTwips(pixels);
  return {double(r.x()), double(r.y()), double(r.width()), double(r.height())};
}

Geometry FitGeometry(const Geometry& g, const QRect& room, const QSize& minimum) {
  const QRect r = ui::PixelsToTwips(room);
  // The minimum is capped at the room so that no length can exceed it; otherwise the upper bound
  // of the clamp below would fall under its lower one.
  const QRect m = ui::PixelsToTwips(QRect(QPoint(0, 0), minimum.boundedTo(room.size())));
  // One side: its length at least the minimum and at most the room, then its start
  // where the whole side lies in the room. Text that was no number reads as NaN here.
  auto fit = [](double start, double length, double roomStart, double roomLength, double least, double& outStart,
                double& outLength) {
    if (!std::isfinite(length) || length > roomLength) length = roomLength;
    if (length < least) length = least;
    if (!std::isfinite(start)) start = roomStart;
    // In a room from 0 to 12000, a side of length 3000 starting at 11000 is moved back to 9000.
    outStart = std::clamp(start, roomStart, roomStart + roomLength - length);
    outLength = length;
  };
  Geometry out;
  fit(g.left, g.width, r.x(), r.width(), m.width(), out.left, out.width);
  fit(g.top, g.height, r.y(), r.height(), m.height(), out.top, out.height);
  return out;
}

void ChildForm::SetGeometry(const Geometry& g) {
  QWidget* frame = SubWindow() ? static_cast<QWidget*>(SubWindow()) : this;
  // The room of a child window is the main window's client area as the screen allows
  // it: the area may not be laid out yet while the layout is reopened at start.
  const QRect screen = ui::AvailableScreen();
  // The fitted rectangle is what geometry_ keeps, so GetGeometry later reports the corrected
  // values and not g.
  frame->setGeometry(geometry_.Set(FitGeometry(g, QRect(QPoint(0, 0), screen.size()), frame->minimumSizeHint())));
}

Geometry ChildForm::GetGeometry() const {
  const QWidget* frame = SubWindow() ? static_cast<const QWidget*>(SubWindow()) : this;
  return geometry_.Get(frame->geometry());
}

void ChildForm::MakeNormal() {
  QWidget* frame = SubWindow() ? static_cast<QWidget*>(SubWindow()) : this;
  // showNormal also makes a hidden window visible, so a window already in its normal state is left
  // alone.
  if (frame->isMinimized() || frame->isMaximized()) frame->showNormal();
}

int ChildForm::SetDirectory(char, const std::string& directory) { return SetDirListPath(directory); }

bool ChildForm::IsLastFileWindow() const {
  if (!IsFileWindow()) return false;
  for (ChildForm* w : ChildWindows())
    if (w != this && w->IsFileWindow()) return false;
  return true;
}

bool ChildForm::QueryClose() {
  const frmMDI* main = MainForm();
  const bool ending = !main || main->Tag() == kTagEnd;
  return ending || !IsLastFileWindow();
}

// Tags can nest: an inner one remembers No and puts No back, and the outer one then restores the
// real kind.
ChildForm::QuietTag::QuietTag(ChildForm* window) : window_(window), kind_(window->WindowKind()) {
  window->SetKind(Kind::No);
}

ChildForm::QuietTag::~QuietTag() {
  if (window_) window_->SetKind(kind_);
}

bool ChildForm::ShowsOneOf(const std::vector<std::string>& directories) const {
  const std::string shown = dospath::WithBackslash(FileListPath());
  for (const std::string& dir : directories)
    if (cp932::EqualNoCaseUtf8(shown, dir)) return true;
  return false;
}

// The stamp is compared last, only when the given directories do not already call for a read.
bool ChildForm::RereadAfterChange(const std::vector<std::string>& directories) {
  if (noted_ && !ShowsOneOf(directories) && !ReportedSinceRead()) return true;
  return Reread();
}

// The stamp must be taken before the listing: a change reported during the listing then differs
// from it and leads to another read, while a later stamp would hide that change.
void ChildForm::NoteReports(const std::string& directory) {
  noted_ = true;
  reportDirectory_ = directory;
  reportStamp_ = dosfs::ReportStamp(directory);
}

bool ChildForm::ReportedSinceRead() const {
  return noted_ && dosfs::ReportStamp(reportDirectory_) != reportStamp_;
}

void PressRefreshAfterPending(ChildForm* window) {
  QPointer<ChildForm> self(window);
  winapi::DoEvents();
  if (self) self->PressRefresh();
}

void ChildForm::closeEvent(QCloseEvent* event) {
  if (QueryClose())
    event->accept();
  else
    event->ignore();
}

void ChildForm::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Relayout();
}

}  // namespace app
