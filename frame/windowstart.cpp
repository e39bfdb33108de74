#include "frame/windowstart.h"

#include <QApplication>
#include <QMenu>
#include <cmath>
#include <memory>

#include "state/archivelib.h"
#include "frame/frmMDI.h"
#include "frame/registry.h"
#include "frame/reports.h"
#include "state/settings.h"
#include "state/startup.h"
#include "state/state.h"
#include "platform/winapi.h"
#include "ui/fonts.h"
#include "ui/msgbox.h"
#include "ui/sspanel.h"
#include "ui/termination.h"
#include "ui/twips.h"

namespace app {
namespace {

std::function<void()>& ExtensionLoader() {
  static std::function<void()> loader;
  return loader;
}

std::function<void(frmMDI&)>& MainWindowSetup() {
  static std::function<void(frmMDI&)> setup;
  return setup;
}

// Width and height of "あ" in the font every window was laid out for, in twips.
constexpr double kDesignCharWidth = 180, kDesignCharHeight = 195;

int ScaledHeight(int pixels, double ratio) {
  return ui::TwipsToPixelsY(ui::Round(ui::PixelsToTwipsY(pixels) * ratio));
}

}  // namespace

void SetExtensionLoader(std::function<void()> loader) { ExtensionLoader() = std::move(loader); }
void SetMainWindowSetup(std::function<void(frmMDI&)> setup) { MainWindowSetup() = std::move(setup); }

frmMDI* OpenMainWindow() {
  State& s = Global();
  s.twipsPerPixelX = ui::TwipsPerPixelX();
  s.twipsPerPixelY = ui::TwipsPerPixelY();

  // 7. The main window, not shown yet.
  auto* main = new frmMDI;
  ui::SetMainWindow(main);
  if (MainWindowSetup()) MainWindowSetup()(*main);

  // 8.-10. The status bar takes the display font; the ratios come from it.
  if (s.fontSize != 0) main->picStatusBar->setFont(ui::MapFont(s.fontName, s.fontSize));
  const QSize a = ui::TextSize(main->picStatusBar->font(), std::string("あ"));
  s.widthRatio = static_cast<float>(ui::PixelsToTwipsX(a.width()) / kDesignCharWidth);
  s.heightRatio = static_cast<float>(ui::PixelsToTwipsY(a.height()) / kDesignCharHeight);
  main->picStatusBar->setFixedHeight(ScaledHeight(main->picStatusBar->height(), s.heightRatio));
  main->pnlStatusBar->resize(main->pnlStatusBar->width(), ScaledHeight(main->pnlStatusBar->height(), s.heightRatio));

  // 11.-14. Session values, extension lists, display flags, main entries.
  ResetSessionState();
  if (ExtensionLoader()) ExtensionLoader()();
  ReadDisplayFlags(*main);
  ReadMainEntries(*main, Screen());

  // 15.-18. File windows, work area, Program Manager window; repaint and refresh.
  ReopenLayout();
  // From now on another program's change in a shown directory shows by itself.
  ListenToChangeReports(main);

  // 19. The save-at-exit mark.
  main->mnuSave->setCheckable(s.saveAtExit == 1);
  main->mnuSave->setChecked(s.saveAtExit == 1);

  // 20. Extraction only with a usable archive library (its button follows the item).
  s.archiveStatus = CheckArchiveLibrary();
  if (s.archiveStatus > 0) main->mnuKaitou->setEnabled(false);

  // 21.-22. The hint balloon (hidden), then the main window, unless it was closed
  // while pending messages ran during the start.
  main->LoadFukidashi();
  if (main->Tag() != kTagEnd) main->show();
  return main;
}

int RunWindowed(int argc, char** argv) {
  std::unique_ptr<QApplication> owned;
  if (!QApplication::instance()) owned = std::make_unique<QApplication>(argc, argv);
  ui::InstallHandlers();
  // A logout, a closed terminal or Ctrl+C closes the main window as the user's close does.
  ui::CloseOnTermination([]() -> QWidget* { return MainForm(); });
  std::unique_ptr<frmMDI> main(OpenMainWindow());
  const int code = main->Tag() == kTagEnd ? 0 : QApplication::exec();
  main.reset();
  return code;
}

}  // namespace app
