// The file-operation service: copy, move and delete of files so that each file's long
// name travels with it, with no window of its own. It asks and reports through the
// caller's OperationQuestions (the windows show message boxes; a test answers from a
// script) and tells the caller's OperationChanges which directories changed, so that the
// caller decides what to show again. It uses the long-name store and the DOS file
// services below it and nothing above.
//
// Paths are DOS paths. Every question and report comes in the order the single-file
// routines give it, file after file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fileops {

inline constexpr const char* kAskOverwriteCopy = "同名のファイルが存在します。上書きコピーしてもよろしいですか？";
inline constexpr const char* kAskOverwriteMove = "同名のファイルが存在します。上書き移動してもよろしいですか？";
inline constexpr const char* kAskDelete = "を削除してもよろしいですか？";

// Where a list operation stands, for a progress display: the file being worked on (its
// directory with "\" and its real name; a display looks its long name up), how many
// files of the list are done (passed, whether copied or not) and how many bytes of the
// list's data. The bytes are counted only once the caller wants them (WantsBytes);
// until then, and always for a delete, bytesTotal is -1.
struct OperationProgress {
  std::string directory, name;
  int filesDone = 0, filesTotal = 0;
  int64_t bytesDone = 0, bytesTotal = -1;
};

// What an operation asks its caller and reports to it.
class OperationQuestions {
 public:
  virtual ~OperationQuestions() = default;
  // A yes/no question (replace an existing target, delete a file): true for yes.
  virtual bool Ask(const std::string& question) = 0;
  // A file step failed with the platform's error number; the operation goes on with
  // its next file.
  virtual void ReportError(int number) = 0;
  // A write of the long-name map failed (reported once per batch of writes).
  virtual void ReportWriteFailure() = 0;
  // Called before each file of a list operation and while a file's data is copied (a
  // copy or move of a file of more than 1 MiB, between its parts); false stops the
  // operation: a copy under way is abandoned, leaving nothing of it (a move keeps its
  // source), and no further file is begun. Every file done before stays done. The
  // default goes on.
  virtual bool Progress(const OperationProgress&) { return true; }
  // Asked before each Progress of a copy or move until it answers true: from then on
  // the progress counts bytes. The service then measures the list's files once (a
  // status each), which a short operation is spared. The default: no.
  virtual bool WantsBytes() { return false; }
};

// What an operation tells its caller about the directories it changed.
class OperationChanges {
 public:
  virtual ~OperationChanges() = default;
  // A file step is complete: the entries of these directories, or their long names,
  // have changed (the directory of a map file that was written is among them).
  virtual void Changed(const std::vector<std::string>& directories) = 0;
  // A list operation has ended. writeFailed: a write of the long-name map failed in it,
  // so what was shown while it ran may hold names the map does not.
  virtual void Ended(bool writeFailed) { (void)writeFailed; }
};

// Copies one file (replacing an existing target after kAskOverwriteCopy) and gives the
// target the source's long name, or its real name when it has none. A target that is
// the source itself fails in the copy step; the file stays as it was. Returns true when
// the file was copied.
bool CopyOneFile(const std::string& source, const std::string& target, OperationQuestions& questions,
                 OperationChanges& changes);

// Moves one file: copy (after kAskOverwriteMove for an existing target), flushed to the
// disk with its directory entry, then delete the source; the source's entry is removed
// and the target gets the long name. A failed copy changes nothing; a failed delete
// leaves the new copy without an entry and the source with its entry.
bool MoveOneFile(const std::string& source, const std::string& target, OperationQuestions& questions,
                 OperationChanges& changes);

// Deletes one file after the question path + kAskDelete, then its long-name entry. The
// change is reported by the caller of the list (a delete refreshes once at its end).
bool DeleteOneFile(const std::string& path, OperationQuestions& questions);

// A list operation: every name of `names` from sourceDirectory, in order.
enum class OperationKind { kCopy, kMove, kDelete };
struct FileOperation {
  OperationKind kind = OperationKind::kCopy;
  std::string sourceDirectory;  // with or without the trailing "\"
  std::vector<std::string> names;
  // The target directory (copy, move), with or without the trailing "\"; with
  // targetIsPath, the complete target path of a copy of a single name.
  std::string target;
  bool targetIsPath = false;
};

// Runs a list operation inside one write batch of the long-name maps, telling
// questions.Progress before each file. A copy or move reports its changes after each
// file; a delete reports them once the list is done (or stopped). At the end the pending
// map edits are written and a failure not yet reported is reported; then changes.Ended.
// Returns the number of files done.
int RunFileOperation(const FileOperation& operation, OperationQuestions& questions, OperationChanges& changes);

}  // namespace fileops
