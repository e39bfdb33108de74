#include "fileops/service.h"

#include <memory>

#include "names/longname.h"
#include "platform/cp932.h"
#include "platform/dosfs.h"
#include "platform/dospath.h"
#include "platform/profile.h"
#include "platform/profile_after.h"
#include "platform/vberror.h"

namespace fileops {
namespace {

// The directory part of a file's path (everything before its last "\") and its name.
std::string Split(const std::string& path, std::string& name) {
  const std::string::size_type slash = path.rfind('\\');
  if (slash == std::string::npos) {
    name = path;
    return {};
  }
  name = path.substr(slash + 1);
  return path.substr(0, slash);
}

// The directories a file step changed: the directories of the files, with "\", and the
// directories of the maps their long names live in, each once.
std::vector<std::string> ChangedDirectories(std::initializer_list<std::string> fileDirectories) {
  std::vector<std::string> out;
  auto add = [&out](const std::string& dir) {
    if (dir.empty()) return;
    for (const std::string& d : out)
      if (cp932::EqualNoCaseUtf8(d, dir)) return;
    out.push_back(dir);
  };
  for (const std::string& dir : fileDirectories) add(dospath::WithBackslash(dir));
  for (const std::string& dir : fileDirectories) add(names::MapFileDirectory(dir));
  return out;
}

// Copies onto a target that is not there yet, or asks whether the file there may be
// replaced and replaces it then: 0, an error number, or -1 when the user says no. The
// question comes before the source is looked at, as it came when the target's existence
// was checked first.
int CopyAsking(const std::string& source, const std::string& target, bool durable, const char* question,
               OperationQuestions& questions) {
  int err = dosfs::CopyFileIfNew(source, target, durable);
  if (err != vberror::kFileExists) return err;
  profile::WriteWaiting();  // the question comes after every earlier file's removal
  if (!questions.Ask(question)) return -1;
  return dosfs::CopyFile(source, target, durable);
}

}  // namespace

bool CopyOneFile(const std::string& source, const std::string& target, OperationQuestions& questions,
                 OperationChanges& changes) {
  if (int err = CopyAsking(source, target, false, kAskOverwriteCopy, questions)) {
    if (err > 0) questions.ReportError(err);
    return false;
  }
  std::string sourceName, targetName;
  const std::string sourceDir = Split(source, sourceName);
  const std::string targetDir = Split(target, targetName);
  if (!names::CopyLongName(sourceDir, sourceName, targetDir, targetName)) questions.ReportWriteFailure();
  changes.Changed(ChangedDirectories({targetDir}));
  return true;
}

bool MoveOneFile(const std::string& source, const std::string& target, OperationQuestions& questions,
                 OperationChanges& changes) {
  // The source goes only once its copy is on the disk, so that no crash can lose both.
  if (int err = CopyAsking(source, target, true, kAskOverwriteMove, questions)) {
    if (err > 0) questions.ReportError(err);
    return false;
  }
  // The map gives the name to the copy and takes it from the source first; the source
  // goes once those edits are on disk (inside a batch at its next write), so that a kill
  // at any moment leaves the file named in one place or the other, and no entry behind
  // for a file that is gone.
  std::string sourceName, targetName, displayName, targetBefore;
  const std::string sourceDir = Split(source, sourceName);
  const std::string targetDir = Split(target, targetName);
  names::LookupLongName(sourceDir, sourceName, displayName);
  names::LookupLongName(targetDir, targetName, targetBefore);
  if (!names::MoveLongName(sourceDir, sourceName, targetDir, targetName)) questions.ReportWriteFailure();
  const std::vector<std::string> changed = ChangedDirectories({sourceDir, targetDir});
  // A step that runs later than this call (inside a batch) tells the changes once more,
  // as the source has gone since.
  auto later = std::make_shared<bool>(false);
  OperationQuestions* q = &questions;
  OperationChanges* c = &changes;
  profile::AfterWritten([=] {
    if (int err = dosfs::DeleteFile(source)) {
      // The source stays with its entry; the copy's entry is what it was before.
      if (displayName != sourceName && !names::StoreLongName(sourceDir, sourceName, displayName))
        q->ReportWriteFailure();
      if (!names::StoreLongName(targetDir, targetName, targetBefore != targetName ? targetBefore : "*"))
        q->ReportWriteFailure();
      q->ReportError(err);
    }
    if (*later) c->Changed(changed);
  });
  *later = true;
  changes.Changed(changed);
  return true;
}

bool DeleteOneFile(const std::string& path, OperationQuestions& questions) {
  profile::WriteWaiting();  // every earlier file is gone, or its failure shown, before the question
  if (!questions.Ask(path + kAskDelete)) return false;
  // The entry goes first and the file once that edit is on disk (inside the batch at its
  // next write): a kill in between leaves the file without its name rather than a stale
  // entry that would label the next file coming under the name.
  std::string name, longName;
  const std::string directory = Split(path, name);
  names::LookupLongName(directory, name, longName);
  if (!names::SetLongName(directory, name, "*")) questions.ReportWriteFailure();
  OperationQuestions* q = &questions;
  profile::AfterWritten([path, directory, name, longName, q] {
    if (int err = dosfs::DeleteFile(path)) {
      // The file stays with its name.
      if (longName != name && !names::StoreLongName(directory, name, longName)) q->ReportWriteFailure();
      q->ReportError(err);
    }
  });
  return true;
}

int RunFileOperation(const FileOperation& op, OperationQuestions& questions, OperationChanges& changes) {
  const std::string from = dospath::WithBackslash(op.sourceDirectory);
  const std::string to = op.targetIsPath ? op.target : dospath::WithBackslash(op.target);
  int done = 0;
  profile::WriteBatch batch;
  for (const std::string& name : op.names) {
    switch (op.kind) {
      case OperationKind::kCopy:
        done += CopyOneFile(from + name, op.targetIsPath ? to : to + name, questions, changes);
        break;
      case OperationKind::kMove:
        done += MoveOneFile(from + name, to + name, questions, changes);
        break;
      case OperationKind::kDelete:
        done += DeleteOneFile(from + name, questions);
        break;
    }
  }
  const bool written = batch.End();
  if (!written) questions.ReportWriteFailure();
  if (op.kind == OperationKind::kDelete) changes.Changed(ChangedDirectories({from}));
  changes.Ended(!written || batch.Failed());
  return done;
}

}  // namespace fileops
