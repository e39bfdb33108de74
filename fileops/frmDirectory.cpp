/*
 * Takes one name and, by the kind of window active when "ＯＫ" is pressed, makes a directory or
 * calls an installed hook. The hook lives in a function-local static, set through SetGroupCreator
 * and read by OnOk.
 */
#include "fileops/frmDirectory.h"

#include <QLabel>
#include <QLineEdit>

#include "frame/registry.h"
#include "fileops/namelist.h"
#include "names/longname.h"
#include "platform/dosfs.h"

namespace fileops {
namespace {

// Built on first use, so a hook can be installed even during static initialisation.
GroupCreator& Creator() {
  static GroupCreator creator;
  return creator;
}

}  // namespace

void SetGroupCreator(GroupCreator creator) { Creator() = std::move(creator); }

frmDirectory::frmDirectory(QWidget* parent) : OpDialog("frmDirectory", "ディレクトリの作成", parent) {
  Label1[0] = AddLabel("Label1_0", "ディレクトリ名", {240, 270, 1680, 240});
  txtFile = AddTextBox("txtFile", {1980, 240, 4380, 300});
  Label1[1] = AddLabel("Label1_1", "現在のディレクトリ：", {240, 690, 2040, 240});
  lblDir = AddLabel("lblDir", "ディレクトリ", {2280, 690, 4080, 240});
  AddButtons(1920, 1080);
  Finish(6600, 1620);
}

void frmDirectory::Fill(const std::string& directory) {
  txtFile->clear();
  SetText(lblDir, directory);
}

void frmDirectory::OnOk() {
  const app::ChildForm* window = app::ActiveChild();
  const std::string name = TrimBlanks(TextOf(txtFile));
  if (app::IsKind(window, app::Kind::Dir)) {
    if (name.empty()) {
      ShowMessage(kBadDirectoryName);
      return;
    }
    std::string parent = TrimBlanks(TextOf(lblDir));
    names::EnsureTrailingBackslash(parent);
    // "C:\WORK" and "NEW" give "C:\WORK\NEW". After a refusal the dialog still refreshes the
    // windows and closes.
    if (int err = dosfs::MakeDirectory(parent + name)) ReportFileError(err);
  } else if (app::IsKind(window, app::Kind::Pm)) {
    // Calling an empty std::function would throw, so the hook is tested first.
    if (Creator()) Creator()(name);
  }
  app::RefreshAllWindows();
  accept();
}

}  // namespace fileops
