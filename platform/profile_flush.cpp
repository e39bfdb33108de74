// Writing the pending edits of one file of a write batch (FlushFile, profile_batch.h).
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <string>
#include <vector>

#include "platform/profile_batch.h"
#include "platform/profile_replace.h"

namespace profile::detail {
namespace {

// One write of a file's pending edits, in its steps: Claim (the cache's lock held),
// Write (without it, under the directory's lock), Finish (the lock held again, at the
// rename or after a failure).
class Flush {
 public:
  Flush(std::unique_lock<std::mutex>& lock, const std::string& path, bool final)
      : lock_(lock), path_(path), final_(final) {}

  // Waits for another thread's write of the file, then takes its pending edits for this
  // write (and, fromCache, what the cached file was made from). False when the file has
  // no pending edits.
  bool Claim(bool fromCache) {
    auto it = gPending.find(path_);
    for (; it != gPending.end() && it->second.flushing; it = gPending.find(path_)) gBatch.flushed.wait(lock_);
    if (it == gPending.end()) return false;
    Pending& p = it->second;  // nobody removes it while it is flushing
    p.flushing = true;
    p.inFlight = p.changes.size();
    started_ = BatchNow();
    lockTarget_ = p.target;
    changes_ = p.changes;
    if (auto c = gCache.find(path_); fromCache && c != gCache.end() && c->second.edited) TakeCached(c->second);
    return true;
  }

  // Reads the file, makes its new bytes and replaces it, under the directory's lock.
  // Called with the cache's lock released; returns with it held.
  void Write() {
    {
      DirLock dirLock(lockTarget_);
      std::string target;
      readable_ = ReadAll(path_, bytes_, st_, &readAt_);
      const bool missing = !readable_ && errno == ENOENT && access(path_.c_str(), F_OK) != 0;
      if (WritableTarget(path_, target) && (readable_ || missing)) {  // never overwrite what we cannot keep
        if (missing) bytes_.clear();
        Compose();
        if (out_ == bytes_ && readable_) {
          ok_ = unchanged_ = true;
        } else {
          Replace(target);
        }
      }
    }
    lock_.lock();
    if (!done_) Finish();
  }

  bool ok() const { return ok_; }

 private:
  // What the cached file was made from, and the file with the edits, made now.
  void TakeCached(const Entry& e) {
    known_.dev = e.dev;
    known_.ino = e.ino;
    known_.size = e.size;
    known_.mtime = e.mtime;
    known_.absent = e.absent;
    known_.disk = e.disk;
    cachedBytes_ = Materialize(e.doc);
    haveCached_ = true;
  }

  // The new bytes: the cached file as it is where the disk still has what it was made
  // from, otherwise the edits replayed onto the bytes on disk.
  void Compose() {
    if (haveCached_ && known_.disk == bytes_ && (readable_ ? SameStamp(st_, known_) : known_.absent)) {
      out_ = std::move(cachedBytes_);
      return;
    }
    Doc d;
    d.bytes = bytes_;
    Parse(d);
    Replay(d, changes_);
    out_ = Materialize(d);
  }

  // Replaces the file by the new bytes; the rename itself happens with the cache's lock
  // held, so that the edits written are done with in one step with it (no read meanwhile
  // has to read the new file again). The rename is flushed without the lock.
  void Replace(const std::string& target) {
    ok_ = ReplaceFile(target, out_, written_, writtenAt_, [&](tempfile::Rename step) {
      if (step == tempfile::Rename::kBefore) {
        lock_.lock();
        return;
      }
      if (step == tempfile::Rename::kDone) {
        ok_ = true;
        Finish();
      }
      lock_.unlock();
    });
  }

  // The edits written are done with, and the cache learns what the disk has now; after
  // a failure they stay pending (or are dropped, final). Called with the cache's lock held.
  void Finish() {
    done_ = true;
    auto it = gPending.find(path_);
    Pending& q = it->second;
    q.flushing = false;
    if (ok_) {
      q.changes.erase(q.changes.begin(), q.changes.begin() + static_cast<std::ptrdiff_t>(q.inFlight));
      gEditCounts[path_].written += q.inFlight;  // the steps waiting for them may run
      q.inFlight = 0;
      q.oldest = started_;  // no edit left is older
      const bool more = !q.changes.empty();
      if (!more) gPending.erase(it);
      LearnDisk(more);
    } else {
      q.inFlight = 0;
      if (final_) {
        gPending.erase(it);
        gCache.erase(path_);
      } else {
        q.retry = BatchNow() + kBatchDelay;
      }
    }
    gBatch.flushed.notify_all();
  }

  // The cached file is the bytes it was made from with every pending edit: where those
  // are the bytes the edits were replayed onto, it already is what the disk has now with
  // the edits made since (more), and only learns the new file's status. Otherwise it is
  // what was written.
  void LearnDisk(bool more) {
    auto c = gCache.find(path_);
    if (c != gCache.end() && c->second.edited && (readable_ ? SameStamp(st_, c->second) : c->second.absent) &&
        c->second.disk == bytes_) {
      Entry& e = c->second;
      const struct stat& now = unchanged_ ? st_ : written_;
      e.dev = now.st_dev;
      e.ino = now.st_ino;
      e.size = now.st_size;
      e.mtime = now.st_mtim;
      e.racy = Recent(now.st_mtim, unchanged_ ? readAt_ : writtenAt_);
      e.absent = false;
      e.edited = more;
      e.disk = more ? std::move(out_) : std::string();
    } else if (unchanged_) {
      Store(path_, std::move(out_), &st_, readAt_);
    } else {
      Store(path_, std::move(out_), &written_, writtenAt_);
    }
  }

  std::unique_lock<std::mutex>& lock_;
  const std::string path_;
  const bool final_;
  Clock::time_point started_;
  std::string lockTarget_;
  std::vector<Change> changes_;
  Entry known_;  // what the cached file was made from (fromCache)
  std::string cachedBytes_;
  bool haveCached_ = false;
  bool ok_ = false, unchanged_ = false, readable_ = false, done_ = false;
  std::string bytes_, out_;  // the file on disk, and its new bytes
  struct stat st_{}, written_{};
  Nanos readAt_ = 0, writtenAt_ = 0;
};

}  // namespace

bool FlushFile(std::unique_lock<std::mutex>& lock, const std::string& path, bool final, bool fromCache) {
  Flush flush(lock, path, final);
  if (!flush.Claim(fromCache)) return true;
  lock.unlock();
  flush.Write();
  return flush.ok();
}

}  // namespace profile::detail
