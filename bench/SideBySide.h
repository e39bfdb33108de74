// Two pieces of work timed side by side in one run: ours against a standard tool on the
// same data, taking turns at going first so that both meet the same state of the page
// cache, the disk and the maps.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <string>

namespace benchsupport {

inline double Seconds(const std::function<void()>& work) {
  const auto t0 = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Runs both per iteration, turn about; `clean...` removes what each made before the
// other starts. The iteration time is ours (manual time); the counter `theirName` gives
// the other's time in ms and "ratio" ours over theirs.
inline void Compare(benchmark::State& state, const std::function<void()>& ours, const std::function<void()>& theirs,
                    const std::function<void()>& cleanOurs, const std::function<void()>& cleanTheirs,
                    const std::string& theirName) {
  double total = 0, totalTheirs = 0;
  bool first = true;
  for (auto _ : state) {
    double a = 0, c = 0;
    if (first) {
      a = Seconds(ours);
      cleanOurs();
      c = Seconds(theirs);
      cleanTheirs();
    } else {
      c = Seconds(theirs);
      cleanTheirs();
      a = Seconds(ours);
      cleanOurs();
    }
    first = !first;
    total += a;
    totalTheirs += c;
    state.SetIterationTime(a);
  }
  state.counters[theirName] = totalTheirs * 1000 / static_cast<double>(state.iterations());
  state.counters["ratio"] = total / totalTheirs;
}

}  // namespace benchsupport
