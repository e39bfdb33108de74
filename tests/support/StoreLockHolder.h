// Another program in the middle of a Program Manager conversation: a child process that
// holds the service's store lock from construction until destruction, for tests of
// time-outs. The current machine is the one the child locks.
#pragma once

#include <sys/types.h>

namespace testsupport {

class StoreLockHolder {
 public:
  StoreLockHolder();   // returns once the child holds the lock (Held() tells)
  ~StoreLockHolder();  // lets go and waits for the child
  StoreLockHolder(const StoreLockHolder&) = delete;
  StoreLockHolder& operator=(const StoreLockHolder&) = delete;

  bool Held() const { return held_; }

 private:
  pid_t pid_ = -1;
  int release_ = -1;
  bool held_ = false;
};

}  // namespace testsupport
