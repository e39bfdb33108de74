#include "filewin/reread.h"

#include <QPointer>
#include <string>

#include "frame/childform.h"
#include "platform/dospath.h"
#include "platform/vberror.h"
#include "state/messages.h"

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
    if (err != vberror::kPathNotFound) return err;
  }
}

}  // namespace

bool RereadDirectoryWindow(app::ChildForm& window) {
  QPointer<app::ChildForm> self(&window);
  std::string p = window.DirListPath();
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

}  // namespace filewin
