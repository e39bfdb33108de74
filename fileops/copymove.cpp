#include "fileops/copymove.h"

#include <memory>

#include "frame/registry.h"
#include "state/state.h"
#include "fileops/namelist.h"
#include "names/longname.h"
#include "platform/cp932.h"
#include "platform/dosfs.h"
#include "platform/dospath.h"
#include "platform/profile_after.h"
#include "platform/vberror.h"
#include "platform/winapi.h"

namespace fileops {
namespace {

// Copies onto a target that is not there yet, or asks whether the file there may be
// replaced and replaces it then: 0, an error number, or -1 when the user says no. The
// question comes before the source is looked at, as it came when the target's existence
// was checked first.
int CopyAsking(const std::string& source, const std::string& target, bool durable, const char* question) {
  int err = dosfs::CopyFileIfNew(source, target, durable);
  if (err != vberror::kFileExists) return err;
  profile::WriteWaiting();  // the question comes after every earlier file's removal
  if (winapi::MsgBox(question, winapi::MB_YESNO | winapi::MB_ICONEXCLAMATION, kTitle) != winapi::IDYES) return -1;
  return dosfs::CopyFile(source, target, durable);
}

}  // namespace

void CopyOneFile(const std::string& source, const std::string& target) {
  if (int err = CopyAsking(source, target, false, kAskOverwriteCopy)) {
    if (err > 0) ReportFileError(err);
    return;
  }
  std::string sourceName, targetName;
  const std::string sourceDir = SplitPath(source, sourceName);
  const std::string targetDir = SplitPath(target, targetName);
  names::CopyLongName(sourceDir, sourceName, targetDir, targetName);
  app::RefreshAllWindows();
}

void MoveOneFile(const std::string& source, const std::string& target) {
  // The source goes only once its copy is on the disk, so that no crash can lose both.
  if (int err = CopyAsking(source, target, true, kAskOverwriteMove)) {
    if (err > 0) ReportFileError(err);
    return;
  }
  // The map gives the name to the copy and takes it from the source first; the source
  // goes once those edits are on disk (inside a batch at its next write), so that a kill
  // at any moment leaves the file named in one place or the other, and no entry behind
  // for a file that is gone.
  std::string sourceName, targetName, displayName, targetBefore;
  const std::string sourceDir = SplitPath(source, sourceName);
  const std::string targetDir = SplitPath(target, targetName);
  names::LookupLongName(sourceDir, sourceName, displayName);
  names::LookupLongName(targetDir, targetName, targetBefore);
  names::MoveLongName(sourceDir, sourceName, targetDir, targetName);
  // A step that runs later than this call (inside a batch) re-reads the windows once
  // more, as the source has gone since the refresh below.
  auto later = std::make_shared<bool>(false);
  profile::AfterWritten([=] {
    if (int err = dosfs::DeleteFile(source)) {
      // The source stays with its entry; the copy's entry is what it was before.
      if (displayName != sourceName) names::StoreLongName(sourceDir, sourceName, displayName);
      names::StoreLongName(targetDir, targetName, targetBefore != targetName ? targetBefore : "*");
      ReportFileError(err);
    }
    if (*later) app::RefreshAllWindows();
  });
  *later = true;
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
