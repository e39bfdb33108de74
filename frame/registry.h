// The child-window registry: the routines every command and file operation uses to
// deal with the main window's child windows as a set. It keeps no list of its own: it
// walks the main window's sub-windows in the order they were created and recognises
// the children by their kind.
//
// The child windows are created through factories registered at start (the file
// window, the work-area window, the Program Manager window), so that this layer does
// not depend on them and tests can register small windows of their own.
#pragma once

#include <QPointer>
#include <QWidget>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "frame/childform.h"
#include "state/settingswindow.h"

namespace app {

class frmMDI;

// The main window (nullptr while there is none).
frmMDI* MainForm();

// Factories of the three kinds of child window. A factory returns a new window (not
// yet shown, without parent); the registry adds it to the main window and shows it.
enum class ChildKind { FileWindow, WorkArea, Progman };
using ChildFactory = std::function<ChildForm*()>;
void SetChildFactory(ChildKind kind, ChildFactory factory);

// Every open child window, in the order of creation.
std::vector<ChildForm*> ChildWindows();
// The same, each pointer cleared when its window closes while the caller walks them.
std::vector<QPointer<ChildForm>> GuardedChildWindows();
// The main window's active child window, or nullptr.
ChildForm* ActiveChild();
// The kind tag text of a window: "" for none.
std::string KindTag(const ChildForm* window);
// Whether there is a window and it is of that kind.
bool IsKind(const ChildForm* window, Kind kind);
// The number read from the window's number tag text; 0 when it is empty or there is
// no window.
int WindowNumber(const ChildForm* window);
// The number of open file windows (kind File or Dir).
int CountFileWindows();
// The open window of a kind (Temp, Pm), or nullptr.
ChildForm* FindChild(Kind kind);

// Opens another file window unless two are open. The new window gets the number 1 or
// 2 that no open file window carries, and starts with sort mode 0 for that number.
// Returns the new window, nullptr when none was opened.
ChildForm* OpenFileWindow();
// Shows the work-area or Program Manager window: the open one is activated, otherwise
// a new one is created. Returns it (nullptr without a factory).
ChildForm* ShowWorkArea();
ChildForm* ShowProgman();

// Re-reads every child window (ChildForm::Reread) in the order of creation; a window
// that shows an error ends the refresh. Inside a RefreshDeferral see there.
void RefreshAllWindows();

// RefreshAllWindows after file operations changed these directories (each with "\\"):
// each window is read again through ChildForm::RereadAfterChange, so that a window whose
// directory did not change is not read again. Inside a RefreshDeferral the directories
// gather until the refresh runs; a RefreshAllWindows among them reads every window.
void RefreshChangedWindows(const std::vector<std::string>& directories);

// Re-reads the windows whose directory the host has reported changed since they listed
// it (another program's change; ChildForm::RereadIfReported); the others stay as they
// are. Returns false, reading nothing, while a refresh or a window's own read is under
// way or a RefreshDeferral is open (an operation's refreshes take the reports in).
bool RereadReportedWindows();

// RefreshAllWindows at the end of the start: the windows in justRead, which the start
// has read a moment ago, are not read from the disk again; they only press cmdEnhance
// (their lists are rebuilt, with the sort modes the start has given them since).
void RefreshAllWindowsAfterStart(const std::vector<ChildForm*>& justRead);

// A loop that changes files one after another (copy, move or delete of many files)
// holds one while it runs, so that the windows are not re-read after every file. Inside
// it RefreshAllWindows re-reads the windows at once when its last refresh inside it
// ended 250 ms ago or more (or there was none), and otherwise only notes that a refresh
// is due; the end of the outermost deferral runs the refresh that is due. The user watching still sees the
// files appear while the loop runs, and the windows show the end result. Deferrals
// nest; the user-interface thread alone uses them.
class RefreshDeferral {
 public:
  RefreshDeferral();
  ~RefreshDeferral();  // End()
  RefreshDeferral(const RefreshDeferral&) = delete;
  RefreshDeferral& operator=(const RefreshDeferral&) = delete;
  // Closes the deferral; the outermost one runs a refresh that is due.
  void End();

 private:
  bool open_ = true;
};

// Inside a deferral, runs the refresh that is due now instead of at the end (before a
// question or message of a file operation, so that the user decides looking at current
// windows). Nothing happens when no refresh is due.
void RunDueRefresh();

// The clock the deferral measures its 250 ms by (tests); an empty function restores
// the steady clock.
using RefreshClock = std::function<std::chrono::steady_clock::time_point()>;
void SetRefreshClock(RefreshClock clock);
// Repaints every child window in normal state and makes it lay out its panes again.
void RepaintChildWindows();
// Re-reads every file window that shows the same directory as the active one.
void RefreshSameDirectory();

}  // namespace app

// The other concerns of the child windows, for the callers that use them all.
#include "frame/fontadapt.h"
#include "frame/layout.h"
