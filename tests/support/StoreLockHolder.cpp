/*
 * Forks a child that opens the conversation, reports the outcome as one byte through a pipe, and
 * keeps the conversation open until the parent writes to the other pipe or closes it.
 */
#include "tests/support/StoreLockHolder.h"

#include <sys/wait.h>
#include <unistd.h>

#include "platform/progman.h"

namespace testsupport {

StoreLockHolder::StoreLockHolder() {
  int toChild[2], toParent[2];
  if (pipe(toChild) != 0) return;
  if (pipe(toParent) != 0) {
    close(toChild[0]);
    close(toChild[1]);
    return;
  }
  pid_ = fork();
  if (pid_ == 0) {
    // Each process closes the ends it does not use, so that a read meets end of file when the
    // other one dies instead of waiting forever.
    close(toChild[1]);
    close(toParent[0]);
    progman::Conversation c;
    char b = c.Open(5000) == progman::kDone ? 'y' : 'n';
    (void)!write(toParent[1], &b, 1);
    (void)!read(toChild[0], &b, 1);  // until the parent writes or goes
    _exit(0);
  }
  close(toChild[0]);
  close(toParent[1]);
  release_ = toChild[1];
  char b = 0;
  held_ = pid_ > 0 && read(toParent[0], &b, 1) == 1 && b == 'y';
  close(toParent[0]);
}

StoreLockHolder::~StoreLockHolder() {
  if (release_ >= 0) {
    (void)!write(release_, "x", 1);
    close(release_);
  }
  if (pid_ > 0) {
    int status = 0;
    waitpid(pid_, &status, 0);
  }
}

}  // namespace testsupport
