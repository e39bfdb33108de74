// Steps that must wait until the profile edits made before them are on disk.
//
// A file operation changes a file and a long-name map together. Where its file work
// destroys something (a move's removal of its source, a delete's unlink), doing it
// before the map edits that go with it reach the disk would let a crash or a kill in
// between leave a moved file without its long name and a stale entry labelling
// whatever later comes under the old name. Such a step is given to AfterWritten: it
// runs once every profile edit recorded before it is on disk, so that after a kill at
// any moment either the map on disk still describes the files as they were (the step
// has not run) or it already describes them as they will be (the step is due or done).
//
// Inside a write batch the step waits for the batch's next write of those edits (the
// writer thread's, every 250 ms, or the end's), so a loop of many files still costs one
// rewrite of each map per 250 ms; outside a batch, or with nothing pending, it runs at
// once. Waiting steps run in the order given, in the thread that calls AfterWritten,
// WriteWaiting or WriteBatch::End, without any lock held, so they may show messages and
// write profile entries themselves. A step whose edits could not be written (the batch's
// failure has been reported then) is dropped: things stay as the disk describes them.
#pragma once

#include <functional>

namespace profile {

// Runs step once every profile edit recorded so far in the process is on disk (see
// above); steps that have become due since the last call run first.
void AfterWritten(std::function<void()> step);

// Writes every pending edit now and runs the steps waiting for them: before a question
// or message of a file operation, so that the user sees every earlier step done.
void WriteWaiting();

}  // namespace profile
