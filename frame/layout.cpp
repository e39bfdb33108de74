#include "frame/layout.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <algorithm>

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

void RecordLayout() {
  frmMDI* main = MainForm();
  State& s = Global();
  for (int& f : s.windowFlags) f = 0;
  // The k-th file window found is recorded as file window k with its own sort mode.
  int modes[3];
  std::copy(std::begin(s.sortMode), std::end(s.sortMode), modes);
  int k = 1;
  for (const QPointer<ChildForm>& w : GuardedChildWindows()) {
    if (!w) continue;
    const std::string tag = w->Tag();
    if (w->IsFileWindow()) {
      s.windowFlags[k == 1 ? kFlagFileWindow1 : kFlagFileWindow2] = 1;
      const int n = WindowNumber(w);
      s.sortMode[k] = modes[n >= 0 && n <= 2 ? n : 0];
      WriteWindowRecord(*w, k);
      k = 2;
    } else if (tag == kTagPm) {
      s.windowFlags[kFlagProgman] = 1;
      WritePmRecord(*w);
    } else if (tag == kTagTemp) {
      s.windowFlags[kFlagWorkArea] = 1;
      WriteTempRecord(*w);
    }
  }
  WriteDisplayFlags();
  if (main) WriteMainEntries(*main);
}

void ReopenLayout() {
  frmMDI* main = MainForm();
  if (!main) return;
  const State& s = Global();
  const ScreenSize screen = Screen();
  std::vector<ChildForm*> read;  // the file windows the start has just read
  for (int n = 1; n <= 2; ++n) {
    if (s.windowFlags[n == 1 ? kFlagFileWindow1 : kFlagFileWindow2] == 1) {
      if (ChildForm* w = OpenFileWindow()) {
        ReadWindowRecord(*w, n, *main, screen);
        if (!w->FileListPath().empty()) read.push_back(w);
      }
    }
    winapi::DoEvents();
  }
  if (s.windowFlags[kFlagWorkArea] == 1) {
    if (ChildForm* w = ShowWorkArea()) ReadTempRecord(*w, screen);
  }
  if (s.windowFlags[kFlagProgman] == 1) {
    if (ChildForm* w = ShowProgman()) ReadPmRecord(*w, screen);
  }
  RepaintChildWindows();
  RefreshAllWindowsAfterStart(read);
}

}  // namespace app
