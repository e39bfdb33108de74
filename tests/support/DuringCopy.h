// A step of a test run at one exact moment in the middle of the next file copy: after
// its first piece of data has been copied. The support library's own copy_file_range
// runs the step; a program that calls DuringNextCopy links it in place of the C
// library's (it passes every call on to the system).
#pragma once

#include <functional>

namespace testsupport {

// Runs step once, in the middle of the next copy (nullptr: none).
void DuringNextCopy(std::function<void()> step);
// Whether the step is still waiting for a copy.
bool CopyStepPending();

}  // namespace testsupport
