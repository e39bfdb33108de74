// The handlers of the main window's own commands (ending, the layout option, the window
// menu, help). The command table in frmMDI.cpp runs them from the menu items, their
// shortcuts and the tool-bar buttons, after its one guard.
#include <QApplication>
#include <QMdiArea>

#include "frame/arrange.h"
#include "frame/frmAbout.h"
#include "frame/frmMDI.h"
#include "frame/registry.h"
#include "state/state.h"
#include "ui/winhelp.h"

namespace app {

// ---- File menu ----

// Closes the main window (its closing steps run) and ends the program.
void frmMDI::mnuEnd_Click() {
  close();
  QCoreApplication::quit();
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
