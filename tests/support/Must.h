// A set-up step that must succeed (benchmarks, fixtures): a failure ends the program
// with the step and its error number, since nothing measured or checked after it would
// mean anything.
#pragma once

#include <cstdio>
#include <cstdlib>

inline void Must(int err, const char* step) {
  if (err == 0) return;
  std::fprintf(stderr, "%s failed: error %d\n", step, err);
  std::abort();
}
