/*
 * The edit commands branch on the kind of the active child window, collect the names or directory
 * they need from it, and hand these to a modal dialog. Removing a tree directory is the exception:
 * it needs only a yes/no question and acts at once. InstallEditCommands registers the four
 * handlers with the main window.
 */
#include "fileops/dircommands.h"

#include "frame/frmMDI.h"
#include "frame/registry.h"
#include "fileops/frmAttr.h"
#include "fileops/frmChange.h"
#include "fileops/frmDelete.h"
#include "fileops/frmDirectory.h"
#include "fileops/namelist.h"
#include "names/longname.h"
#include "platform/dosfs.h"
#include "platform/vberror.h"
#include "platform/winapi.h"

namespace fileops {

void mnuDelete() {
  const app::ChildForm* window = app::ActiveChild();
  // A tree window has its own path and returns here; file and temp windows share the dialog below,
  // and other kinds do nothing.
  if (app::IsKind(window, app::Kind::Dir)) {
    RemoveTreeDirectory(window);
    return;
  }
  if (!app::IsKind(window, app::Kind::File) && !app::IsKind(window, app::Kind::Temp)) return;
  std::string list;
  GetSelectedNames(window, list);
  frmDelete dialog(app::MainForm());
  dialog.Fill(list, WindowDirectory(window));
  dialog.exec();
}

void mnuChange() {
  const app::ChildForm* window = app::ActiveChild();
  std::string name;
  if (GetCurrentName(window, name) != 0) return;
  const std::string dir = window->FileListPath();
  std::string display;
  names::LookupLongName(dir, name, display);
  // This must follow the lookup and precede Fill, or the dialog would offer the marker itself as a
  // name.
  if (display == "*") display.clear();
  frmChange dialog(app::MainForm());
  dialog.Fill(name, display, dir);
  dialog.exec();
}

void mnuAttr() {
  frmAttr dialog(app::MainForm());
  // The constructor does the loading, so a dialog that reports not Loaded is dropped without being
  // shown.
  if (dialog.Loaded()) dialog.exec();
}

void mnuDirectory() {
  const app::ChildForm* window = app::ActiveChild();
  std::string parent;
  if (app::IsKind(window, app::Kind::Dir)) {
    parent = window->CurrentTreeDirectory();
  } else if (app::IsKind(window, app::Kind::Pm)) {
    // A program group has no parent in a tree; this constant takes the place of the path.
    parent = kProgmanDir;
  } else {
    return;
  }
  frmDirectory dialog(app::MainForm());
  dialog.Fill(parent);
  dialog.exec();
}

void RemoveTreeDirectory(const app::ChildForm* window) {
  if (!window) return;
  const std::string p = window->CurrentTreeDirectory();
  // An empty path ends here, before a question that would name no directory.
  if (p.empty()) return;
  if (winapi::MsgBox(p + kAskRemoveDirectory, winapi::MB_YESNO | winapi::MB_ICONEXCLAMATION, kTitle) !=
      winapi::IDYES)
    return;
  // Zero means removed. A nonzero code picks the message and returns before the refresh, as
  // nothing on disk has changed.
  if (int err = dosfs::RemoveDirectory(p)) {
    ShowMessage(err == vberror::kPathNotFound ? std::string(kBadFileName) : vberror::Text(err));
    return;
  }
  app::RefreshAllWindows();
}

void InstallEditCommands(app::frmMDI& main) {
  using app::Command;
  main.SetCommandWork({{Command::Delete, mnuDelete},
                       {Command::Change, mnuChange},
                       {Command::Attr, mnuAttr},
                       {Command::Directory, mnuDirectory}});
}

}  // namespace fileops
