#include "fileops/copymove.h"

#include <algorithm>
#include <utility>

#include "frame/registry.h"
#include "state/messages.h"
#include "fileops/namelist.h"
#include "fileops/progress.h"
#include "platform/cp932.h"
#include "platform/dospath.h"
#include "platform/profile.h"
#include "platform/winapi.h"

namespace fileops {

void WindowOperation::RefreshNow() {
  if (!gathered_.empty()) app::RefreshChangedWindows(std::exchange(gathered_, {}));
  app::RunDueRefresh();
}

bool WindowOperation::Ask(const std::string& question) {
  RefreshNow();
  return winapi::MsgBox(question, winapi::MB_YESNO | winapi::MB_ICONEXCLAMATION, kTitle) == winapi::IDYES;
}

void WindowOperation::ReportError(int number) {
  RefreshNow();
  ReportFileError(number);
}

void WindowOperation::ReportWriteFailure() {
  RefreshNow();
  app::ShowWriteFailure();
}

bool WindowOperation::Progress(const OperationProgress& progress) { return !watch_ || watch_->Step(progress); }

bool WindowOperation::WantsBytes() { return watch_ && watch_->Due(); }

void WindowOperation::Changed(const std::vector<std::string>& directories) {
  if (!watch_ || !watch_->Shown()) {
    app::RefreshChangedWindows(directories);
    return;
  }
  for (const std::string& dir : directories)
    if (std::find(gathered_.begin(), gathered_.end(), dir) == gathered_.end()) gathered_.push_back(dir);
}

void WindowOperation::Ended(bool writeFailed) {
  if (!gathered_.empty()) app::RefreshChangedWindows(std::exchange(gathered_, {}));
  // The windows may show names the map never got: they are read again.
  if (writeFailed) app::RefreshAllWindows();
}

int RunWithWindows(const FileOperation& operation) {
  // The hold outlives the deferral: the windows take no command before they are read
  // again at the end. The progress window closes before that read.
  InputHold hold;
  app::RefreshDeferral deferral;
  ProgressWatch watch(operation.kind, hold);
  WindowOperation windows(&watch);
  const int done = RunFileOperation(operation, windows, windows);
  watch.Close();
  deferral.End();
  return done;
}

namespace {

// The handler of the single-file routines: it keeps nothing of its own, and a move's
// removal of its source may run after the call has returned (at the batch's next write).
WindowOperation& Windows() {
  static WindowOperation windows;
  return windows;
}

}  // namespace

void CopyOneFile(const std::string& source, const std::string& target) {
  fileops::CopyOneFile(source, target, Windows(), Windows());
}

void MoveOneFile(const std::string& source, const std::string& target) {
  fileops::MoveOneFile(source, target, Windows(), Windows());
}

struct FileBatch::Scope {
  profile::WriteBatch batch;
  app::RefreshDeferral refresh;
  bool open = true;
};

FileBatch::FileBatch() : scope_(std::make_unique<Scope>()) {}

FileBatch::~FileBatch() { End(); }

void FileBatch::End() {
  if (!scope_->open) return;
  scope_->open = false;
  WindowOperation windows;
  const bool written = scope_->batch.End();
  if (!written) windows.ReportWriteFailure();
  windows.Ended(!written || scope_->batch.Failed());
  scope_->refresh.End();
}

void DropSelectedFiles(std::string targetDirectory, const FileDrag& drag) {
  if (targetDirectory.empty()) return;
  targetDirectory = dospath::WithBackslash(targetDirectory);
  if (cp932::EqualNoCaseUtf8(targetDirectory, drag.sourceDirectory)) return;
  if (drag.mode != kDragCopy && drag.mode != kDragMove) return;
  std::string list;
  GetSelectedNames(list);
  // Dragging no line at all names no file.
  if (list.empty()) return;
  FileOperation op;
  op.kind = drag.mode == kDragCopy ? OperationKind::kCopy : OperationKind::kMove;
  op.sourceDirectory = drag.sourceDirectory;
  op.target = targetDirectory;
  const int n = CountWords(list);
  for (int i = 1; i <= n; ++i) op.names.push_back(NthWord(list, i));
  RunWithWindows(op);
}

const char* OperationCaption(OperationKind kind) {
  switch (kind) {
    case OperationKind::kCopy: return "ファイルのコピー";
    case OperationKind::kMove: return "ファイルの移動";
    case OperationKind::kDelete: return "ファイルの削除";
  }
  return "";
}

}  // namespace fileops
