/*
 * Carries out the display and sort menu commands by changing the menu marks and the global display
 * state that file windows read when they refill their lists. InstallDisplayCommands hands the
 * functions to the main window. Flags and sort mode are stored before the refresh, which would
 * otherwise show the old settings.
 */
#include "filewin/commands.h"

#include <QAction>

#include "frame/frmMDI.h"
#include "frame/registry.h"
#include "state/state.h"
#include "filewin/frmType.h"

namespace filewin {
namespace {

// Stops at flag 4 because flag 5 controls the listing of hidden files.
void SetColumns(int value) {
  for (int i = 0; i < 5; ++i) app::Global().displayFlags[i] = value;
}

bool Checked(const QAction* item) { return item && item->isChecked(); }

}  // namespace

void mnuName() {
  if (app::frmMDI* main = app::MainForm()) main->SetDisplayMarks(true, false, false);
  SetColumns(0);
  app::RefreshAllWindows();
}

void mnuAllInfo() {
  if (app::frmMDI* main = app::MainForm()) main->SetDisplayMarks(false, true, false);
  SetColumns(1);
  app::RefreshAllWindows();
}

void mnuType() {
  app::frmMDI* main = app::MainForm();
  if (main) main->SetDisplayMarks(false, false, true);
  frmType dialog(main);
  dialog.exec();
}

void mnuSort(int k) {
  if (k == 3 || k < 0 || k > 5) return;
  app::frmMDI* main = app::MainForm();
  if (!main) return;
  const int n = app::WindowNumber(app::ActiveChild());
  int& mode = app::Global().sortMode[n >= 0 && n <= 2 ? n : 0];
  int m = mode;
  // Modes 0 to 2 are the keys ascending, 3 to 5 the same keys descending: with descending checked,
  // k = 1 stores 4, and a later k = 4 stores 1.
  if (k <= 2) {
    m = Checked(main->mnuSort[4]) ? k : k + 3;
    for (int i = 0; i < 3; ++i) main->SetSortMark(i, i == k);
  } else {
    int key = -1;
    for (int i = 0; i < 3 && key < 0; ++i)
      if (Checked(main->mnuSort[i])) key = i;
    if (key >= 0) m = k == 4 ? key : key + 3;
    main->SetSortMark(4, k == 4);
    main->SetSortMark(5, k == 5);
  }
  mode = m;
  app::RefreshAllWindows();
}

void InstallDisplayCommands(app::frmMDI& main) {
  using app::Command;
  main.SetCommandWork({{Command::Name, mnuName}, {Command::AllInfo, mnuAllInfo}, {Command::Type, mnuType}});
  main.SetCommandWork(Command::Sort, app::CommandWork(mnuSort));
}

}  // namespace filewin
