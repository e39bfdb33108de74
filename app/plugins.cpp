/*
 * Connects the feature modules to the frame: it registers the child windows at once, then hands
 * over two functions, one that loads the extension lists and one that attaches the command work to
 * the main window, to run when the frame calls them.
 */
#include "app/plugins.h"

#include "frame/frmMDI.h"
#include "frame/windowstart.h"
#include "fileops/commands.h"
#include "fileops/dircommands.h"
#include "fileops/extensions.h"
#include "filewin/commands.h"
#include "filewin/frmFm.h"
#include "newfile/frmNewFile.h"
#include "progman/frmPm.h"
#include "workarea/extract.h"
#include "workarea/frmTemp.h"

namespace app {

void PlugInWindows() {
  filewin::RegisterFileWindow();
  workarea::RegisterWorkArea();
  pm::RegisterProgmanWindow();
  SetExtensionLoader([] {
    fileops::LoadProgramExtensions();
    fileops::LoadAssociatedExtensions();
  });
  SetMainWindowSetup([](frmMDI& main) {
    fileops::InstallFileCommands(main);
    fileops::InstallEditCommands(main);
    filewin::InstallDisplayCommands(main);
    workarea::InstallWorkAreaCommands(main);
    main.SetCommandWork(Command::NewFile, std::function<void()>(names::ShowNewFileDialog));
  });
}

}  // namespace app
