/*
 * Each handler takes the active child window from the registry and reads names from it, then
 * passes them to a dialog or a helper. Move, copy and view start from the selected names, open and
 * clip from the current entry. InstallFileCommands registers all five with the main window.
 */
#include "fileops/commands.h"

#include <string>

#include "frame/frmMDI.h"
#include "frame/registry.h"
#include "fileops/frmCopy.h"
#include "fileops/frmMove.h"
#include "fileops/frmView.h"
#include "fileops/namelist.h"
#include "fileops/open.h"
#include "ui/clipboard.h"

namespace fileops {
namespace {

template <class Dialog>
void ShowCopyMoveDialog() {
  // Without an active child nothing is shown. Fill must precede exec, which blocks until the
  // dialog closes.
  const app::ChildForm* window = app::ActiveChild();
  if (!window) return;
  std::string list;
  GetSelectedNames(window, list);
  Dialog dialog(app::MainForm());
  dialog.Fill(list, WindowDirectory(window));
  dialog.exec();
}

}  // namespace

void mnuMove() { ShowCopyMoveDialog<frmMove>(); }

void mnuCopy() { ShowCopyMoveDialog<frmCopy>(); }

void mnuOpen() {
  const app::ChildForm* window = app::ActiveChild();
  std::string name;
  // window is dereferenced only after GetCurrentName has returned 0, so this test stays first.
  if (GetCurrentName(window, name) != 0) return;
  OpenFileByType(name, window->FileListPath());
}

void mnuView() {
  const app::ChildForm* window = app::ActiveChild();
  if (!window) return;
  std::string list;
  GetSelectedNames(window, list);
  ViewFile(WindowDirectory(window) + NthWord(list, 1));
}

void mnuClip() {
  const app::ChildForm* window = app::ActiveChild();
  std::string name;
  if (GetCurrentName(window, name) != 0) return;
  ui::SetClipboardText(WindowDirectory(window) + name);
}

void InstallFileCommands(app::frmMDI& main) {
  using app::Command;
  main.SetCommandWork({{Command::Move, mnuMove},
                       {Command::Copy, mnuCopy},
                       {Command::Open, mnuOpen},
                       {Command::View, mnuView},
                       {Command::Clip, mnuClip}});
}

}  // namespace fileops
