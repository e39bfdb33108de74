#include "fileops/copymove.h"

#include "app/registry.h"
#include "app/state.h"
#include "fileops/namelist.h"
#include "names/longname.h"
#include "platform/cp932.h"
#include "platform/dosfs.h"
#include "platform/dospath.h"
#include "platform/winapi.h"

namespace fileops {
namespace {

// True when the target does not exist or the user agrees to replace it.
bool MayWrite(const std::string& target, const char* question) {
  if (names::FileExists(target) != 0) return true;
  return winapi::MsgBox(question, winapi::MB_YESNO | winapi::MB_ICONEXCLAMATION, kTitle) == winapi::IDYES;
}

}  // namespace

void CopyOneFile(const std::string& source, const std::string& target) {
  if (!MayWrite(target, kAskOverwriteCopy)) return;
  if (int err = dosfs::CopyFile(source, target)) {
    ReportFileError(err);
    return;
  }
  std::string sourceName, targetName;
  const std::string sourceDir = SplitPath(source, sourceName);
  const std::string targetDir = SplitPath(target, targetName);
  names::CopyLongName(sourceDir, sourceName, targetDir, targetName);
  app::RefreshAllWindows();
}

void MoveOneFile(const std::string& source, const std::string& target) {
  if (!MayWrite(target, kAskOverwriteMove)) return;
  // The source goes only once its copy is on the disk, so that no crash can lose both.
  if (int err = dosfs::CopyFile(source, target, true)) {
    ReportFileError(err);
    return;
  }
  if (int err = dosfs::DeleteFile(source)) {
    ReportFileError(err);
    return;
  }
  // The file is gone; its entry is still there until it is removed here.
  std::string sourceName, targetName, displayName;
  const std::string sourceDir = SplitPath(source, sourceName);
  names::LookupLongName(sourceDir, sourceName, displayName);
  names::SetLongName(sourceDir, sourceName, "*");
  const std::string targetDir = SplitPath(target, targetName);
  names::SetLongName(targetDir, targetName, displayName);
  app::RefreshAllWindows();
}

void DropSelectedFiles(std::string targetDirectory) {
  if (targetDirectory.empty()) return;
  targetDirectory = dospath::WithBackslash(targetDirectory);
  const app::State& s = app::Global();
  const std::string sourceDirectory = s.dragSourceDir;
  const int mode = s.dragButton;
  if (cp932::EqualNoCaseUtf8(targetDirectory, sourceDirectory)) return;
  std::string names;
  GetSelectedNames(names);
  // Dragging no line at all names no file.
  if (names.empty()) return;
  const int n = CountWords(names);
  FileBatch batch;
  for (int i = 1; i <= n; ++i) {
    const std::string name = NthWord(names, i);
    if (mode == app::kDragCopy)
      CopyOneFile(sourceDirectory + name, targetDirectory + name);
    else if (mode == app::kDragMove)
      MoveOneFile(sourceDirectory + name, targetDirectory + name);
  }
}

void FileBatch::End() {
  if (!batch_.End()) names::ReportWriteFailure();
  refresh_.End();
}

}  // namespace fileops
