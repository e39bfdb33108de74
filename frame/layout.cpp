#include "frame/layout.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <algorithm>
#include <functional>
#include <vector>

#include "frame/frmMDI.h"
#include "frame/registry.h"
#include "state/settings.h"
#include "state/state.h"
#include "platform/winapi.h"
#include "ui/twips.h"

namespace app {

ScreenSize Screen() {
  QScreen* screen = QGuiApplication::primaryScreen();
  const QSize size = screen ? screen->geometry().size() : QSize(640, 480);
  return {double(ui::PixelsToTwipsX(size.width())), double(ui::PixelsToTwipsY(size.height()))};
}

namespace {

// While the start restores the layout: the windows (by window flag) it has still to
// restore, and the one it is restoring. A close meanwhile records the windows restored
// and leaves the saved records of the others as they are, their flags set.
struct Restore {
  bool pending[4] = {};
  QPointer<ChildForm> current;
} gRestore;

// The file-window record (1 or 2) the exit may write as its k-th (1, then 2): the
// record of a window the start has not restored yet stays as it was.
int FileRecordFree(int k) {
  for (int n = k; n <= 2; ++n)
    if (!gRestore.pending[n == 1 ? kFlagFileWindow1 : kFlagFileWindow2]) return n;
  return 0;
}

// The windows of which there is one: the window flag and the record of each kind.
struct SingleRecord {
  Kind kind;
  int flag;
  void (*write)(ChildForm& window);
};
const SingleRecord kSingleRecords[] = {
    {Kind::Pm, kFlagProgman, [](ChildForm& w) { WritePmRecord(w); }},
    {Kind::Temp, kFlagWorkArea, [](ChildForm& w) { WriteTempRecord(w); }},
};

}  // namespace

void RecordLayout() {
  frmMDI* main = MainForm();
  State& s = Global();
  for (int f = 0; f < 4; ++f) s.windowFlags[f] = gRestore.pending[f] ? 1 : 0;
  // The k-th file window found is recorded as file window k with its own sort mode.
  int modes[3];
  std::copy(std::begin(s.sortMode), std::end(s.sortMode), modes);
  int k = FileRecordFree(1);
  for (const QPointer<ChildForm>& w : GuardedChildWindows()) {
    if (!w || w == gRestore.current) continue;
    if (w->IsFileWindow()) {
      if (k == 0) continue;
      s.windowFlags[k == 1 ? kFlagFileWindow1 : kFlagFileWindow2] = 1;
      const int n = WindowNumber(w);
      s.sortMode[k] = modes[n >= 0 && n <= 2 ? n : 0];
      WriteWindowRecord(*w, k);
      k = FileRecordFree(2);
    } else {
      for (const SingleRecord& r : kSingleRecords) {
        if (w->WindowKind() != r.kind || gRestore.pending[r.flag]) continue;
        s.windowFlags[r.flag] = 1;
        r.write(*w);
      }
    }
  }
  WriteDisplayFlags();
  if (main) WriteMainEntries(*main);
}

void ReopenLayout() {
  QPointer<frmMDI> main = MainForm();
  if (!main) return;
  const State& s = Global();
  const ScreenSize screen = Screen();
  // Pending messages run during the restore (after each file window, and inside the
  // reads): a close of the main window among them ends the start here, and what it
  // deleted is never touched again.
  for (int f = 0; f < 4; ++f) gRestore.pending[f] = s.windowFlags[f] == 1;
  struct Done {
    ~Done() { gRestore = Restore{}; }
  } done;
  auto closed = [&main] { return !main || main->Tag() == kTagEnd; };
  // Restores one window: while its record is read it counts as not restored.
  auto restore = [&](int flag, ChildForm* opened, const std::function<void(ChildForm&)>& read) {
    QPointer<ChildForm> w = opened;
    gRestore.current = w;
    if (w && !closed()) read(*w);
    gRestore.current = nullptr;
    gRestore.pending[flag] = false;
    return w;
  };
  std::vector<QPointer<ChildForm>> read;  // the file windows the start has just read
  for (int n = 1; n <= 2; ++n) {
    const int flag = n == 1 ? kFlagFileWindow1 : kFlagFileWindow2;
    if (s.windowFlags[flag] == 1) {
      QPointer<ChildForm> w = restore(flag, OpenFileWindow(), [&](ChildForm& c) {
        QPointer<ChildForm> self = &c;
        ReadWindowRecord(c, n, *main, screen, [&] { return !self || closed(); });
      });
      if (w && !w->FileListPath().empty()) read.push_back(w);
    }
    if (closed()) return;
    winapi::DoEvents();
    if (closed()) return;
  }
  if (s.windowFlags[kFlagWorkArea] == 1)
    restore(kFlagWorkArea, ShowWorkArea(), [&](ChildForm& c) { ReadTempRecord(c, screen); });
  if (closed()) return;
  if (s.windowFlags[kFlagProgman] == 1)
    restore(kFlagProgman, ShowProgman(), [&](ChildForm& c) { ReadPmRecord(c, screen); });
  if (closed()) return;
  RepaintChildWindows();
  std::vector<ChildForm*> justRead;
  for (const QPointer<ChildForm>& w : read)
    if (w) justRead.push_back(w);
  RefreshAllWindowsAfterStart(justRead);
}

}  // namespace app
