/*
 * Finds, opens and rereads the child windows in the main window's MDI area. No list of windows is
 * kept: each lookup goes through the sub-windows afresh, and only the factories that make windows
 * are stored, by kind. Refresh requests gather in one shared deferral record. Outside a
 * RefreshDeferral they run at once; inside one, a request too soon after the last refresh waits
 * for RunDueRefresh or the end of the outermost deferral. Since a reread can let messages run, the
 * walks hold guarded pointers and are counted, which keeps RereadReportedWindows out of them.
 */
#include "frame/registry.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <algorithm>
#include <map>

#include "frame/frmMDI.h"
#include "state/messages.h"
#include "state/settings.h"
#include "state/state.h"
#include "platform/winapi.h"

namespace app {
namespace {

// Built at the first call, so a factory can be registered whatever the order in which static
// objects are initialised.
std::map<ChildKind, ChildFactory>& Factories() {
  static std::map<ChildKind, ChildFactory> factories;
  return factories;
}

// The refreshes of the open deferrals.
constexpr auto kRefreshInterval = std::chrono::milliseconds(250);
struct Deferral {
  int depth = 0;
  bool ran = false;  // a refresh has run inside the outermost deferral, at `last`
  bool due = false;  // a refresh was asked for since then and deferred
  std::chrono::steady_clock::time_point last;
  RefreshClock clock;
  // What the refresh that is due reads: every window, or those that show one of the
  // changed directories.
  bool all = false;
  std::vector<std::string> changed;
};
Deferral& TheDeferral() {
  static Deferral d;
  return d;
}

// The walks over the windows under way (a window read within one lets messages run).
int gWalks = 0;
// Counts down on every way out of a walk, early returns included. It is a count, not a flag, so
// that the end of a nested walk does not make the outer one look finished.
struct Walk {
  Walk() { ++gWalks; }
  ~Walk() { --gWalks; }
  Walk(const Walk&) = delete;
  Walk& operator=(const Walk&) = delete;
};
std::chrono::steady_clock::time_point Now() {
  const Deferral& d = TheDeferral();
  return d.clock ? d.clock() : std::chrono::steady_clock::now();
}

void RereadAll() {
  Walk walk;
  for (const QPointer<ChildForm>& w : GuardedChildWindows())
    if (w && !w->Reread()) return;
}

// The refresh that was asked for: every window, or after a change of directories.
void RereadAsked() {
  Deferral& d = TheDeferral();
  const bool all = d.all;
  std::vector<std::string> changed;
  // Taken out before the reading starts: directories reported meanwhile go into a fresh list and
  // cannot alter the one being walked with.
  changed.swap(d.changed);
  d.all = false;
  if (all) {
    RereadAll();
    return;
  }
  Walk walk;
  for (const QPointer<ChildForm>& w : GuardedChildWindows())
    if (w && !w->RereadAfterChange(changed)) return;
}

// Keeps each spelling once, in the order of first report: A, B, A leaves A, B.
void AddChanged(const std::vector<std::string>& directories) {
  Deferral& d = TheDeferral();
  for (const std::string& dir : directories)
    if (std::find(d.changed.begin(), d.changed.end(), dir) == d.changed.end()) d.changed.push_back(dir);
}


// Brings the one window of its kind to the front, restoring it if minimized, or makes it. The
// result is null without a main window or a factory, or when the factory makes nothing.
ChildForm* ShowSingle(ChildKind kind, Kind windowKind) {
  frmMDI* main = MainForm();
  if (!main) return nullptr;
  if (ChildForm* open = FindChild(windowKind)) {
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

}  // namespace

void SetChildFactory(ChildKind kind, ChildFactory factory) { Factories()[kind] = std::move(factory); }

std::vector<ChildForm*> ChildWindows() {
  std::vector<ChildForm*> out;
  frmMDI* main = MainForm();
  if (!main) return out;
  for (QMdiSubWindow* frame : main->MdiArea()->subWindowList(QMdiArea::CreationOrder))
    if (ChildForm* w = qobject_cast<ChildForm*>(frame->widget())) out.push_back(w);
  return out;
}

std::vector<QPointer<ChildForm>> GuardedChildWindows() {
  const std::vector<ChildForm*> windows = ChildWindows();
  return {windows.begin(), windows.end()};
}

ChildForm* ActiveChild() {
  frmMDI* main = MainForm();
  if (!main) return nullptr;
  // The current sub-window stays current while a dialog of the program is active.
  QMdiSubWindow* frame = main->MdiArea()->currentSubWindow();
  return frame ? qobject_cast<ChildForm*>(frame->widget()) : nullptr;
}

std::string KindTag(const ChildForm* window) { return window ? window->Tag() : std::string(); }

bool IsKind(const ChildForm* window, Kind kind) { return window && window->WindowKind() == kind; }

int WindowNumber(const ChildForm* window) {
  if (!window) return 0;
  const std::string text = window->NumberTag();
  return text.empty() ? 0 : ToInteger(LeadingNumber(text));
}

int CountFileWindows() {
  int n = 0;
  for (ChildForm* w : ChildWindows())
    if (w->IsFileWindow()) ++n;
  return n;
}

ChildForm* FindChild(Kind kind) {
  for (ChildForm* w : ChildWindows())
    if (w->WindowKind() == kind) return w;
  return nullptr;
}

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
  // The lowest free number is taken: with only window 2 open the new one becomes 1. The limit of
  // two file windows above guarantees that one is free.
  const int number = used[1] ? 2 : 1;
  ChildForm* w = it->second();
  if (!w) return nullptr;
  // A number is reused after its window closes, so the sort mode left under it is cleared first.
  Global().sortMode[number] = 0;
  w->SetNumber(number);
  main->AddChild(w);
  return w;
}

ChildForm* ShowWorkArea() { return ShowSingle(ChildKind::WorkArea, Kind::Temp); }

ChildForm* ShowProgman() { return ShowSingle(ChildKind::Progman, Kind::Pm); }

void RefreshAllWindows() {
  // This flag outranks collected directories in RereadAsked, so the empty list passed next does
  // not narrow the refresh.
  TheDeferral().all = true;
  RefreshChangedWindows({});
}

void RefreshChangedWindows(const std::vector<std::string>& directories) {
  Deferral& d = TheDeferral();
  AddChanged(directories);
  if (d.depth > 0) {
    // The first request in a deferral runs at once. After a refresh that ended at 1000 ms, a
    // request at 1100 waits and one at 1250 runs.
    if (d.ran && Now() - d.last < kRefreshInterval) {
      d.due = true;
      return;
    }
  }
  RereadAsked();
  if (d.depth > 0) {
    // Measured from the end of the refresh, so that the loop gets on between refreshes
    // however long one takes.
    d.ran = true;
    d.due = false;
    d.last = Now();
  }
}

void RefreshAllWindowsAfterStart(const std::vector<ChildForm*>& justRead) {
  Walk walk;
  for (const QPointer<ChildForm>& w : GuardedChildWindows()) {
    if (!w) continue;
    // The pointers in justRead are only compared, never followed, so an entry whose window is gone
    // does no harm.
    if (std::find(justRead.begin(), justRead.end(), w.data()) == justRead.end()) {
      if (!w->Reread()) return;
      continue;
    }
    PressRefreshAfterPending(w);
  }
}

RefreshDeferral::RefreshDeferral() {
  Deferral& d = TheDeferral();
  // Only the outermost deferral resets the timing; nested ones share it.
  if (d.depth++ == 0) {
    d.ran = false;
    d.due = false;
  }
}

RefreshDeferral::~RefreshDeferral() { End(); }

bool RereadReportedWindows() {
  // False means nothing was started because a walk, a deferral or a window's reading is under way;
  // true means the walk ran, even if a window ended it early.
  if (gWalks > 0 || TheDeferral().depth > 0) return false;
  const std::vector<QPointer<ChildForm>> windows = GuardedChildWindows();
  for (const QPointer<ChildForm>& w : windows)
    if (w && w->IsReading()) return false;
  Walk walk;
  for (const QPointer<ChildForm>& w : windows)
    if (w && !w->RereadIfReported()) break;
  return true;
}

void RefreshDeferral::End() {
  if (!open_) return;
  open_ = false;
  Deferral& d = TheDeferral();
  if (--d.depth > 0) return;
  if (!d.due) {
    d.all = false;
    d.changed.clear();
    return;
  }
  // The depth is already 0 here, so a request arriving during this reread runs at once.
  d.due = false;
  RereadAsked();
}

// Does not test the interval, but restarts it from the end of this refresh.
void RunDueRefresh() {
  Deferral& d = TheDeferral();
  if (d.depth == 0 || !d.due) return;
  RereadAsked();
  d.ran = true;
  d.due = false;
  d.last = Now();
}

void SetRefreshClock(RefreshClock clock) { TheDeferral().clock = std::move(clock); }

void RepaintChildWindows() {
  for (const QPointer<ChildForm>& w : GuardedChildWindows()) {
    if (!w || w->WindowState() != kStateNormal) continue;
    if (w->WindowKind() == Kind::No) continue;
    w->RepaintPanes();
    winapi::DoEvents();
    // The messages just run may have deleted the window.
    if (!w) continue;
    // One pixel lower and back at once: the window lays out its panes again.
    QWidget* frame = w->SubWindow() ? static_cast<QWidget*>(w->SubWindow()) : w.data();
    const QSize size = frame->size();
    frame->resize(size.width(), size.height() - 1);
    frame->resize(size);
  }
}

void RefreshSameDirectory() {
  ChildForm* active = ActiveChild();
  if (!active) return;
  // Copied before the walk, because the active window may be deleted during it and is not used
  // again.
  const std::string path = active->FileListPath();
  Walk walk;
  for (const QPointer<ChildForm>& w : GuardedChildWindows()) {
    if (!w || !w->IsFileWindow() || w->FileListPath() != path) continue;
    if (int err = w->RefreshFileList()) {
      ShowError(err);
      return;
    }
    PressRefreshAfterPending(w);
  }
}

}  // namespace app
