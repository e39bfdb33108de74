// The windows' side of the file operations (fileops/service.h): questions and reports as
// message boxes, changes as re-reads of the child windows, and the drops of dragged
// files. The copy, move and delete dialogs, the drops on file lists and trees, the
// work-area window and the Program Manager window go through these.
// A target under the source's own 8.3 name keeps the source's host name
// (dosfs::CopyFile), and the long name carried is the name the source shows.
#pragma once

#include <memory>
#include <string>

#include "fileops/service.h"

namespace fileops {
class ProgressWatch;
}

namespace fileops {

// The questions and reports of a file operation as the program's message boxes ("フォル
// ベイン", yes/no with an exclamation icon; a file error as ReportFileError, a failed
// map write as app::ShowWriteFailure), each shown after a refresh of the windows that
// is due, so that the user decides looking at current windows. Every completed file
// re-reads the child windows (at most every 250 ms inside a RefreshDeferral); an
// operation whose map writes failed has them read again at its end. With a
// ProgressWatch its progress goes there, and while the progress window is open the
// changed directories gather and are read once, before a message or at the end.
class WindowOperation : public OperationQuestions, public OperationChanges {
 public:
  explicit WindowOperation(ProgressWatch* watch = nullptr) : watch_(watch) {}
  bool Ask(const std::string& question) override;
  void ReportError(int number) override;
  void ReportWriteFailure() override;
  bool Progress(const OperationProgress& progress) override;
  bool WantsBytes() override;
  void Changed(const std::vector<std::string>& directories) override;
  void Ended(bool writeFailed) override;

 private:
  // The gathered directories to the refresh, then the refresh that is due.
  void RefreshNow();

  ProgressWatch* watch_;
  std::vector<std::string> gathered_;
};

// Runs a list operation with the windows: one refresh deferral around it, the progress
// window once it has run for a second (fileops/progress.h; ｷｬﾝｾﾙ stops it after the
// current file, or inside a large file's data), the windows held from taking commands
// until the windows have been read again at its end.
int RunWithWindows(const FileOperation& operation);

// One file, as the service's routines with a WindowOperation: questions, reports and
// the refresh of all windows after a completed file.
void CopyOneFile(const std::string& source, const std::string& target);
void MoveOneFile(const std::string& source, const std::string& target);

// The scope of a loop that calls CopyOneFile or MoveOneFile file after file: one write
// batch of the long-name maps and one refresh deferral for the whole loop, so that the
// maps are rewritten at most every 250 ms and the windows re-read at most every 250 ms.
// End() writes what is pending and, when a failure of the batch has not been reported
// yet, shows the message of a failed write ("データの書き込みに失敗しました", once per
// loop); then it re-reads the windows when a refresh is due or a write failed.
class FileBatch {
 public:
  FileBatch();
  ~FileBatch();  // End()
  FileBatch(const FileBatch&) = delete;
  FileBatch& operator=(const FileBatch&) = delete;
  void End();

 private:
  struct Scope;
  std::unique_ptr<Scope> scope_;
};

// A drag of files: the mouse buttons it began with (the left one alone copies, left and
// right together move) and the directory it started from, with a trailing "\".
enum : int { kDragCopy = 1, kDragMove = 3 };
struct FileDrag {
  std::string sourceDirectory;
  int mode = 0;
};

// Drops dragged files into a directory: every name selected in the active child window
// (the window the drag started from) is copied (kDragCopy) or moved (kDragMove) from the
// drag's source directory into targetDirectory, one list operation with the windows.
// Nothing happens for the directory the drag started from (without regard to letter
// case) or when no name is selected.
void DropSelectedFiles(std::string targetDirectory, const FileDrag& drag);

// The caption of an operation's dialog, which its progress window takes too:
// "ファイルのコピー", "ファイルの移動", "ファイルの削除".
const char* OperationCaption(OperationKind kind);

}  // namespace fileops
