// The command handlers of the main window. Menu items, their shortcuts and the
// tool-bar buttons run the same handler. The guarded commands return at once while
// their menu item is disabled, so a shortcut or a button never runs a command that the
// active child window does not allow.
//
// The commands whose work belongs to other parts of the program (the file operations,
// the display settings, the sort order) run the hook those parts register in
// frmMDI::Hooks(); without a hook they do nothing.
#include <QApplication>
#include <QMdiArea>

#include "frame/arrange.h"
#include "frame/frmAbout.h"
#include "frame/frmMDI.h"
#include "frame/registry.h"
#include "state/state.h"
#include "ui/winhelp.h"

namespace app {
namespace {

void Run(const std::function<void()>& hook) {
  if (hook) hook();
}

}  // namespace

// ---- File menu ----

void frmMDI::mnuNewFile_Click() { Run(hooks_.newFile); }

void frmMDI::mnuOpen_Click() {
  if (!mnuOpen->isEnabled()) return;
  Run(hooks_.open);
}

void frmMDI::mnuMove_Click() {
  if (!mnuMove->isEnabled()) return;
  Run(hooks_.move);
}

void frmMDI::mnuCopy_Click() {
  if (!mnuCopy->isEnabled()) return;
  Run(hooks_.copy);
}

void frmMDI::mnuDelete_Click() {
  if (!mnuDelete->isEnabled()) return;
  Run(hooks_.remove);
}

void frmMDI::mnuChange_Click() {
  if (!mnuChange->isEnabled()) return;
  Run(hooks_.change);
}

void frmMDI::mnuAttr_Click() {
  if (!mnuAttr->isEnabled()) return;
  Run(hooks_.attr);
}

void frmMDI::mnuView_Click() {
  if (!mnuView->isEnabled()) return;
  Run(hooks_.view);
}

void frmMDI::mnuDirectory_Click() {
  if (!mnuDirectory->isEnabled()) return;
  Run(hooks_.directory);
}

void frmMDI::mnuClip_Click() {
  if (!mnuClip->isEnabled()) return;
  Run(hooks_.clip);
}

void frmMDI::mnuKaitou_Click() {
  if (!mnuKaitou->isEnabled()) return;
  Run(hooks_.kaitou);
}

// Closes the main window (its closing steps run) and ends the program.
void frmMDI::mnuEnd_Click() {
  close();
  QCoreApplication::quit();
}

// ---- Display menu ----

void frmMDI::mnuName_Click() { Run(hooks_.name); }

void frmMDI::mnuAllInfo_Click() { Run(hooks_.allInfo); }

void frmMDI::mnuType_Click() { Run(hooks_.type); }

void frmMDI::mnuSort_Click(int index) {
  if (index == 3) return;  // the separator
  if (hooks_.sort) hooks_.sort(index);
}

// ---- Options menu ----

void frmMDI::mnuSave_Click() {
  State& s = Global();
  s.saveAtExit = s.saveAtExit == 0 ? 1 : 0;
  mnuSave->setCheckable(s.saveAtExit == 1);
  mnuSave->setChecked(s.saveAtExit == 1);
}

// ---- Window menu ----

// On opening: a new file window can be opened while fewer than two are open; the
// window list shows the open child windows with the active one checked.
void frmMDI::mnuWindow_Click() {
  mnuNewWindow->setEnabled(CountFileWindows() < 2);
  BuildWindowList();
}

void frmMDI::mnuNewWindow_Click() {
  OpenFileWindow();
  RepaintChildWindows();
}

void frmMDI::mnuAlignment_Click() { CascadeSubWindows(mdiArea_); }

void frmMDI::mnuAlignmentUD_Click() { TileSubWindows(mdiArea_, false); }

void frmMDI::mnuAlignmentLR_Click() { TileSubWindows(mdiArea_, true); }

void frmMDI::mnuRefresh_Click() { RefreshAllWindows(); }

void frmMDI::mnuProgman_Click() {
  ShowProgman();
  RepaintChildWindows();
}

void frmMDI::mnuTemp_Click() {
  ShowWorkArea();
  RepaintChildWindows();
}

// ---- Help menu ----

void frmMDI::mnuMokuji_Click() { ui::WinHelp(this, Global().helpFile, ui::HELP_CONTENTS, 0); }

void frmMDI::mnuHelpOnHelp_Click() { ui::WinHelp(this, Global().helpFile, ui::HELP_HELPONHELP, 0); }

void frmMDI::mnuAbout_Click() {
  frmAbout about(this);
  about.exec();
}

}  // namespace app
