// Write batches of profile files (internal to the profile files, platform/profile.h).
//
// Inside a write batch a write changes the cached file at once and is recorded as an
// edit (profile_cache.h); the recorded edits are replayed onto the file as it is on
// disk then (FlushFile), at the end of the batch and, by the batch's writer thread,
// whenever the oldest of them is 250 ms old. The deadline counts from the oldest edit
// not yet written, so edits that keep arriving never put a write off; and only the
// deadline does: a replace is flushed to the disk, and flushes in the middle of a fast
// loop (one per few hundred edits) slow the loop's own file work down by a third.
#pragma once

#include <pthread.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>

#include "platform/profile_cache.h"

namespace profile::detail {

constexpr auto kBatchDelay = std::chrono::milliseconds(250);

// The clock of the batches' deadlines: the steady clock, or the one a test sets
// (nullptr: the steady clock again). The writer thread is woken by SetBatchClock and
// by WakeWriter, so that it looks at a test clock's new time.
using BatchClock = Clock::time_point (*)();
void SetBatchClock(BatchClock clock);
Clock::time_point BatchNow();
void WakeWriter();
// Waits until at least `count` edits of the file were written in all since the
// process started, or until `limit` has passed; true when they were (tests).
bool WaitUntilWritten(const std::string& path, unsigned long long count, std::chrono::milliseconds limit);

// The open batches of the process (nested scopes count one each). Held under gMutex.
struct BatchState {
  int depth = 0;
  unsigned failures = 0;   // replaces that failed while a batch was open
  bool reported = false;   // a failure of the outermost batch has been reported
  bool unreported = false; // a failure has happened that nobody reported yet
  unsigned generation = 0;  // the writer of an earlier outermost batch ends when it changes
  bool flusherRunning = false;
  pthread_t flusher{};
  std::condition_variable wake;     // the writer: an edit came, or the batch ended
  std::condition_variable flushed;  // a file's flush has ended
};
extern BatchState gBatch;

// ---- writing a file's pending edits (profile_flush.cpp) ----

// Writes the pending edits of one file: under the directory's lock the file is read
// as it is now, the edits are replayed onto it and the result replaces it. The disk
// work runs with the cache's lock released (lock holds it on entry and on return), so
// that reads and writes go on meanwhile; edits made in that time stay pending for the
// next write of the file. One thread writes a file at a time: another waits for it. On
// success the edits written are done with; on failure the file is left as it was and
// they stay pending (final: every edit of the file is dropped, and the cache forgets
// it). fromCache: where the disk still has the bytes the cached file was made from, the
// cached file is written as it is, made while the lock is held (for the end of a batch,
// which nobody waits for; the writer thread replays the edits instead).
bool FlushFile(std::unique_lock<std::mutex>& lock, const std::string& path, bool final, bool fromCache = false);

// ---- steps waiting for edits (profile_after.cpp, profile_after.h) ----

// How many edits of a file were ever recorded and written; a step waits until the
// edits recorded before it are written (see profile_after.h).
struct EditCount {
  unsigned long long recorded = 0, written = 0;
};
extern std::unordered_map<std::string, EditCount> gEditCounts;

// Runs the steps that are due, in order (lock held on entry and on return, released
// while they run). dropWaiting: steps whose edits are still not written are dropped
// (the end of the outermost batch, after which nothing is left pending but what failed).
void RunDueSteps(std::unique_lock<std::mutex>& lock, bool dropWaiting);

// ---- the batch and its writer (profile_batch.cpp) ----

// Notes a failed replace of batched edits.
void NoteFailure();
// Takes an unreported failure for reporting: true once per outermost batch.
bool TakeFailure();
// A failure of a write inside a batch: reported (0) once per batch, later ones not.
int BatchFailure();
// Writes the pending edits that are due (see FlushFile for the lock). The time of the
// next one due, or max when none.
Clock::time_point FlushDue(std::unique_lock<std::mutex>& lock);

}  // namespace profile::detail
