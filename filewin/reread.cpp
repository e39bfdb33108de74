/*
 * Re-reads a window's two lists in order, climbing to a surviving ancestor when the directory has
 * gone, and can put the user's selection back afterwards by file name. Both public functions make
 * calls that may destroy the window, so each keeps a QPointer and tests it before using the window
 * again. The path travels from the directory list through a local string to the file list.
 */
#include "filewin/reread.h"

#include <QPointer>
#include <algorithm>
#include <string>
#include <vector>

#include "filewin/frmFm.h"
#include "frame/childform.h"
#include "platform/dospath.h"
#include "platform/vberror.h"
#include "state/messages.h"
#include "ui/odlistbox.h"

namespace filewin {
namespace {

// Moves the directory list from p to the nearest existing ancestor (p becomes it):
// 0, or the error that ended the climb.
int ClimbOneLevel(app::ChildForm& window, std::string& p) {
  for (;;) {
    const std::string parent = dospath::ParentDirectory(p);
    if (parent == p) return vberror::kPathNotFound;  // the root itself is gone
    p = parent;
    app::ChildForm::QuietTag quiet(&window);
    const int err = window.SetDirListPath(p);
    // Only path-not-found climbs again. From C:\A\B\C with just C:\A left, C:\A\B fails, C:\A
    // succeeds and p ends as C:\A.
    if (err != vberror::kPathNotFound) return err;
  }
}

}  // namespace

bool RereadDirectoryWindow(app::ChildForm& window) {
  QPointer<app::ChildForm> self(&window);
  std::string p = window.DirListPath();
  // The header has no increment, so a continue repeats the step that failed.
  for (int step = 0; step < 4;) {
    int err = 0;
    switch (step) {
      case 0: err = window.RefreshDirList(); break;
      case 1: p = window.DirListPath(); break;
      case 2: err = window.SetFileListPath(p); break;
      default: err = window.RefreshFileList(); break;
    }
    if (!self) return true;
    if (err == vberror::kPathNotFound) {
      err = ClimbOneLevel(window, p);
      if (!self) return true;
      if (err == 0) continue;  // repeat the failed step
    }
    if (err != 0) {
      app::ShowError(err);
      return false;
    }
    ++step;
  }
  app::PressRefreshAfterPending(&window);
  return true;
}

bool RereadKeepingSelection(frmFm& window) {
  QPointer<frmFm> self(&window);
  ui::ODListBox* list = window.lstFile;
  const std::string directory = window.filFile.Path();
  std::vector<std::string> chosen;
  // Names are taken before the read, since row numbers may mean other files afterwards.
  for (int row : list->SelectedRows()) chosen.push_back(window.FileNameOfRow(row));
  const int current = list->ListIndex(), top = list->TopIndex();
  const std::string currentName = current >= 0 ? window.FileNameOfRow(current) : std::string();
  const std::string topName = top >= 0 ? window.FileNameOfRow(top) : std::string();
  const bool ok = window.Reread();
  if (!self || window.filFile.Path() != directory || chosen.empty()) return ok;
  auto rowOf = [&](const std::string& name) { return name.empty() ? -1 : LineOfFile(window.Files(), name); };
  list->ClearSelection();
  if (const int row = rowOf(currentName); row >= 0) list->SetListIndex(row);
  for (const std::string& name : chosen)
    if (const int row = rowOf(name); row >= 0) list->SetSelected(row, true);
  // ListIndex may be -1, which the clamp turns into row 0; the ListCount test keeps its upper
  // bound from dropping below 0.
  if (list->SelCount() == 0 && list->ListCount() > 0)
    list->SetSelected(std::clamp(list->ListIndex(), 0, list->ListCount() - 1), true);
  if (const int row = rowOf(topName); row >= 0) list->SetTopIndex(row);
  return ok;
}

}  // namespace filewin
