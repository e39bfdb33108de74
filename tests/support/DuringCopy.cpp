/*
 * Keeps one pending step in a function-local static and defines copy_file_range over the raw
 * system call, so that the first call that really copies data runs the step.
 */
#include "tests/support/DuringCopy.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <utility>

namespace {

std::function<void()>& Step() {
  static std::function<void()> step;
  return step;
}

}  // namespace

extern "C" ssize_t copy_file_range(int in, off64_t* inOff, int out, off64_t* outOff, size_t len, unsigned flags) {
  ssize_t n = syscall(SYS_copy_file_range, in, inOff, out, outOff, len, flags);
  if (n > 0 && Step()) {
    // Emptied before the call, so a copy made inside the step does not run it again.
    auto step = std::move(Step());
    Step() = nullptr;
    step();
  }
  return n;
}

namespace testsupport {

void DuringNextCopy(std::function<void()> step) { Step() = std::move(step); }
bool CopyStepPending() { return static_cast<bool>(Step()); }

}  // namespace testsupport
