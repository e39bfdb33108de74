// Aliases for names that all share one stem and extension ("DSC_000001 holiday.jpeg",
// ...), more of them than the stem's 46 656 aliases: the alias table alone, and a cold
// listing of a directory of such host files. Both should grow in proportion to the
// number of names.
//
//   build/bench/bench_alias
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/dosfs.h"
#include "platform/dosfs_alias.h"
#include "tests/support/Must.h"
#include "tests/support/TestMachine.h"

namespace {

std::vector<std::string> Colliding(int n) {
  std::vector<std::string> names;
  names.reserve(static_cast<size_t>(n));
  char name[64];
  for (int i = 0; i < n; ++i) {
    std::snprintf(name, sizeof name, "DSC_%06d holiday.jpeg", i);
    names.emplace_back(name);
  }
  return names;
}

void BM_AliasTable(benchmark::State& state) {
  const std::vector<std::string> names = Colliding(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    dosfs::detail::AliasTable t = dosfs::detail::MakeTable(names);
    if (t.byKey.size() != names.size()) state.SkipWithError("a name without an alias");
    benchmark::DoNotOptimize(t);
  }
  state.SetComplexityN(state.range(0));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AliasTable)
    ->Arg(25000)
    ->Arg(50000)
    ->Arg(100000)
    ->Arg(200000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

constexpr int kHostFiles = 200000;
const char kDir[] = "C:\\PHOTOS";

struct Fixture {
  testsupport::TestMachine machine;
  Fixture() {
    Must(dosfs::MakeDirectory(kDir), "dosfs::MakeDirectory");
    std::string host;
    Must(dosfs::ToHost(kDir, host), "dosfs::ToHost");
    for (const std::string& n : Colliding(kHostFiles)) {
      int fd = open((host + "/" + n).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
      if (fd >= 0) close(fd);
    }
  }
};

// A first listing of the directory: read, aliased and each entry's status taken.
void BM_ListCollidingDirectoryCold(benchmark::State& state) {
  static Fixture f;
  std::vector<dosfs::Entry> entries;
  for (auto _ : state) {
    dosfs::ClearCache();
    Must(dosfs::ListDirectory(kDir, entries), "dosfs::ListDirectory");
  }
  if (entries.size() != kHostFiles) state.SkipWithError("wrong number of entries");
  state.SetItemsProcessed(state.iterations() * kHostFiles);
}
BENCHMARK(BM_ListCollidingDirectoryCold)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
