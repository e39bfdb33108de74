// Write batches of profile files: their state, the writer thread that writes the edits
// as they become due, the fork handlers, and WriteBatch.
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/profile.h"
#include "platform/profile_batch.h"

namespace profile {
namespace detail {

BatchState gBatch;

void NoteFailure() {
  ++gBatch.failures;
  if (!gBatch.reported) gBatch.unreported = true;
}

bool TakeFailure() {
  if (!gBatch.unreported) return false;
  gBatch.unreported = false;
  gBatch.reported = true;
  return true;
}

namespace {

std::atomic<BatchClock> gClock{nullptr};

// When the pending edits of a file are due: 250 ms after the oldest; after a failed
// replace not before its retry time.
Clock::time_point DueAt(const Pending& p) { return std::max(p.oldest + kBatchDelay, p.retry); }

}  // namespace

void SetBatchClock(BatchClock clock) {
  gClock = clock;
  WakeWriter();
}

Clock::time_point BatchNow() {
  const BatchClock clock = gClock;
  return clock ? clock() : Clock::now();
}

void WakeWriter() {
  { std::lock_guard<std::mutex> lock(gMutex); }  // a writer between its look and its wait sees the new time
  gBatch.wake.notify_all();
}

Clock::time_point FlushDue(std::unique_lock<std::mutex>& lock) {
  std::vector<std::string> due;
  const Clock::time_point now = BatchNow();
  for (const auto& [path, p] : gPending)
    if (!p.flushing && DueAt(p) <= now) due.push_back(path);
  for (const std::string& path : due)
    if (!FlushFile(lock, path, false)) NoteFailure();
  Clock::time_point next = Clock::time_point::max();
  for (const auto& [path, p] : gPending)
    if (!p.flushing) next = std::min(next, DueAt(p));
  return next;
}

namespace {

// The batch's background writer: writes the edits as they become due, so that the
// program neither waits for the disk nor loses more than the last 250 ms of edits in a
// crash.
void* Flusher(void* arg) {
  const auto generation = static_cast<unsigned>(reinterpret_cast<uintptr_t>(arg));
  std::unique_lock<std::mutex> lock(gMutex);
  while (gBatch.generation == generation) {
    Clock::time_point next = FlushDue(lock);
    if (gBatch.generation != generation) break;  // the batch ended while a file was written
    // The wait is measured on the batch clock's time (a test clock moves when the test
    // says so, and wakes the writer then).
    if (next == Clock::time_point::max()) gBatch.wake.wait(lock);
    else gBatch.wake.wait_for(lock, next - BatchNow());
  }
  return nullptr;
}

// A fork while the writer holds the lock would leave the child a lock nobody
// releases: every fork waits for the lock. The child has no writer thread, and no
// thread of its own is writing a file.
void RegisterForkHandlers() {
  static std::once_flag once;
  std::call_once(once, [] {
    pthread_atfork([] { gMutex.lock(); }, [] { gMutex.unlock(); },
                   [] {
                     for (auto& [path, p] : gPending) {
                       p.flushing = false;
                       p.inFlight = 0;
                     }
                     gMutex.unlock();
                     gBatch.flusherRunning = false;
                   });
  });
}

}  // namespace

bool WaitUntilWritten(const std::string& path, unsigned long long count, std::chrono::milliseconds limit) {
  std::unique_lock<std::mutex> lock(gMutex);
  return gBatch.flushed.wait_for(lock, limit, [&] { return gEditCounts[path].written >= count; });
}

int BatchFailure() {
  NoteFailure();
  return TakeFailure() ? 0 : 1;
}

}  // namespace detail

using namespace detail;

// ---- write batches ----

WriteBatch::WriteBatch() {
  RegisterForkHandlers();
  std::lock_guard<std::mutex> lock(gMutex);
  failuresAtStart_ = gBatch.failures;
  if (gBatch.depth++ == 0) {
    gBatch.reported = false;
    gBatch.unreported = false;
    void* generation = reinterpret_cast<void*>(static_cast<uintptr_t>(gBatch.generation));
    gBatch.flusherRunning = pthread_create(&gBatch.flusher, nullptr, Flusher, generation) == 0;
  }
}

WriteBatch::~WriteBatch() { End(); }

unsigned WriteBatch::Current() {
  std::lock_guard<std::mutex> lock(gMutex);
  return gBatch.depth > 0 ? gBatch.generation + 1 : 0;
}

bool WriteBatch::End() {
  if (!open_) return true;
  open_ = false;
  pthread_t flusher{};
  bool join = false;
  bool reportNow = false;
  {
    std::unique_lock<std::mutex> lock(gMutex);
    const bool outermost = gBatch.depth == 1;
    // Other threads may write while a file is being written: the outermost batch ends
    // only when nothing is pending (a final flush that fails drops its edits).
    do {
      std::vector<std::string> paths;
      for (const auto& entry : gPending) paths.push_back(entry.first);
      for (const std::string& path : paths)
        if (!FlushFile(lock, path, outermost, true)) NoteFailure();
    } while (outermost && !gPending.empty());
    reportNow = TakeFailure();
    failed_ = gBatch.failures != failuresAtStart_;
    if (--gBatch.depth == 0) {
      ++gBatch.generation;
      join = gBatch.flusherRunning;
      flusher = gBatch.flusher;
      gBatch.flusherRunning = false;
      gBatch.reported = false;
      gBatch.unreported = false;
    }
  }
  if (join) {
    gBatch.wake.notify_all();
    pthread_join(flusher, nullptr);
  }
  // The steps waiting for the edits just written (profile_after.h); after the outermost
  // batch nothing is pending, and a step still waiting waits for edits that were dropped.
  std::unique_lock<std::mutex> lock(gMutex);
  RunDueSteps(lock, join || gBatch.depth == 0);
  return !reportNow;
}

bool WriteBatch::Failed() const {
  if (!open_) return failed_;
  std::lock_guard<std::mutex> lock(gMutex);
  return gBatch.failures != failuresAtStart_;
}

}  // namespace profile
