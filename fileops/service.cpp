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
// A copy the user stopped (OperationQuestions::Progress) is no failure to report.
int CopyAsking(const std::string& source, const std::string& target, bool durable, const char* question,
               OperationQuestions& questions, const dosfs::CopyProgress* data) {
  int err = dosfs::CopyFileIfNew(source, target, durable, data);
  if (err == vberror::kFileExists) {
    profile::WriteWaiting();  // the question comes after every earlier file's removal
    if (!questions.Ask(question)) return -1;
    err = dosfs::CopyFile(source, target, durable, data);
  }
  if (err > 0 && err != vberror::kUserInterrupt) questions.ReportError(err);
  return err;
}

// Where a list operation stands, told to questions.Progress before each file and
// between the parts of a file's data.
class Tracker {
 public:
  Tracker(const FileOperation& op, const std::string& from, const std::string& to, OperationQuestions& questions)
      : op_(op), to_(to), questions_(questions) {
    now_.directory = from;
    now_.filesTotal = static_cast<int>(op.names.size());
    if (op.kind != OperationKind::kDelete)
      data_ = [this](int64_t copied, int64_t) { return Tell(copied); };
  }

  // Before the list's file i: false when the operation is to stop.
  bool Before(size_t i) {
    index_ = i;
    now_.name = op_.names[i];
    now_.filesDone = static_cast<int>(i);
    return Tell(0);
  }
  // What the data copy of a copy or move tells (nullptr for a delete).
  const dosfs::CopyProgress* Data() const { return data_ ? &data_ : nullptr; }
  bool Stopped() const { return stopped_; }

 private:
  bool Tell(int64_t copied) {
    if (data_ && before_.empty() && questions_.WantsBytes()) Measure();
    if (!before_.empty()) now_.bytesDone = before_[index_] + copied;
    if (!questions_.Progress(now_)) stopped_ = true;
    return !stopped_;
  }
  // The sizes of the list's files as sums of those before each: a file moved already is
  // measured at its target, one that is not there counts nothing.
  void Measure() {
    before_.assign(1, 0);
    for (size_t i = 0; i < op_.names.size(); ++i) {
      int64_t size = 0;
      if (dosfs::FileLength(now_.directory + op_.names[i], size) != 0 &&
          (op_.kind != OperationKind::kMove || i >= index_ || dosfs::FileLength(to_ + op_.names[i], size) != 0))
        size = 0;
      before_.push_back(before_.back() + size);
    }
    now_.bytesTotal = before_.back();
  }

  const FileOperation& op_;
  const std::string& to_;
  OperationQuestions& questions_;
  OperationProgress now_;
  dosfs::CopyProgress data_;
  std::vector<int64_t> before_;
  size_t index_ = 0;
  bool stopped_ = false;
};

bool CopyStep(const std::string& source, const std::string& target, OperationQuestions& questions,
              OperationChanges& changes, const dosfs::CopyProgress* data) {
  if (CopyAsking(source, target, false, kAskOverwriteCopy, questions, data)) return false;
  std::string sourceName, targetName;
  const std::string sourceDir = Split(source, sourceName);
  const std::string targetDir = Split(target, targetName);
  if (!names::CopyLongName(sourceDir, sourceName, targetDir, targetName)) questions.ReportWriteFailure();
  changes.Changed(ChangedDirectories({targetDir}));
  return true;
}

bool MoveStep(const std::string& source, const std::string& target, OperationQuestions& questions,
              OperationChanges& changes, const dosfs::CopyProgress* data) {
  // The source goes only once its copy is on the disk, so that no crash can lose both.
  if (CopyAsking(source, target, true, kAskOverwriteMove, questions, data)) return false;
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

}  // namespace

bool CopyOneFile(const std::string& source, const std::string& target, OperationQuestions& questions,
                 OperationChanges& changes) {
  return CopyStep(source, target, questions, changes, nullptr);
}

bool MoveOneFile(const std::string& source, const std::string& target, OperationQuestions& questions,
                 OperationChanges& changes) {
  return MoveStep(source, target, questions, changes, nullptr);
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
  Tracker tracker(op, from, to, questions);
  for (size_t i = 0; i < op.names.size() && tracker.Before(i); ++i) {
    const std::string& name = op.names[i];
    switch (op.kind) {
      case OperationKind::kCopy:
        done += CopyStep(from + name, op.targetIsPath ? to : to + name, questions, changes, tracker.Data());
        break;
      case OperationKind::kMove:
        done += MoveStep(from + name, to + name, questions, changes, tracker.Data());
        break;
      case OperationKind::kDelete:
        done += DeleteOneFile(from + name, questions);
        break;
    }
    if (tracker.Stopped()) break;
  }
  const bool written = batch.End();
  if (!written) questions.ReportWriteFailure();
  if (op.kind == OperationKind::kDelete) changes.Changed(ChangedDirectories({from}));
  changes.Ended(!written || batch.Failed());
  return done;
}

}  // namespace fileops
