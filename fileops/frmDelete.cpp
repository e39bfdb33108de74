#include "fileops/frmDelete.h"

#include <QLabel>
#include <QLineEdit>

#include "frame/registry.h"
#include "fileops/copymove.h"
#include "fileops/namelist.h"
#include "names/longname.h"
#include "platform/dosfs.h"
#include "platform/profile_after.h"
#include "platform/winapi.h"

namespace fileops {

frmDelete::frmDelete(QWidget* parent) : OpDialog("frmDelete", "ファイルの削除", parent) {
  Label1[0] = AddLabel("Label1_0", "削除するファイル", {240, 270, 1680, 240});
  txtFile = AddTextBox("txtFile", {1980, 240, 4380, 300});
  Label1[1] = AddLabel("Label1_1", "現在のディレクトリ：", {240, 690, 2040, 240});
  lblDir = AddLabel("lblDir", "ディレクトリ", {2280, 690, 4080, 240});
  AddButtons(1920, 1080);
  Finish(6600, 1620);
}

void frmDelete::Fill(const std::string& names, const std::string& directory) {
  SetText(txtFile, names);
  std::string dir = directory;
  names::EnsureTrailingBackslash(dir);
  SetText(lblDir, dir);
}

void frmDelete::OnOk() {
  const std::string list = TrimBlanks(TextOf(txtFile));
  if (list.empty()) {
    ShowMessage(kBadFileName);
    return;
  }
  std::string dir = TrimBlanks(TextOf(lblDir));
  names::EnsureTrailingBackslash(dir);
  const int n = CountWords(list);
  FileBatch batch;
  for (int i = 1; i <= n; ++i) {
    const std::string path = dir + NthWord(list, i);
    profile::WriteWaiting();  // every earlier file is gone, or its failure shown, before the question
    if (winapi::MsgBox(path + kAskDelete, winapi::MB_YESNO | winapi::MB_ICONEXCLAMATION, kTitle) != winapi::IDYES)
      continue;
    // The entry goes first and the file once that edit is on disk (inside the batch at
    // its next write): a kill in between leaves the file without its name rather than a
    // stale entry that would label the next file coming under the name.
    std::string name, longName;
    const std::string directory = SplitPath(path, name);
    names::LookupLongName(directory, name, longName);
    names::SetLongName(directory, name, "*");
    profile::AfterWritten([path, directory, name, longName] {
      if (int err = dosfs::DeleteFile(path)) {
        if (longName != name) names::SetLongName(directory, name, longName);  // the file stays with its name
        ReportFileError(err);
      }
    });
  }
  batch.End();
  app::RefreshAllWindows();
  accept();
}

}  // namespace fileops
