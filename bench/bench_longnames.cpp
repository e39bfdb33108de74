// LookupLongName for every file of a directory of 10 000 files whose section holds
// 10 000 long names, from the central map and from a drive map, against one stat call
// per file: what a directory listing costs beyond reading the directory.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <utime.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "names/longname.h"
#include "platform/cp932.h"
#include "tests/support/TestMachine.h"

namespace {

constexpr int kFiles = 10000;

// An old time stamp, so that the profile cache trusts the file's identity and time.
void Age(const std::string& host) {
  struct utimbuf t {1000000000, 1000000000};
  utime(host.c_str(), &t);
}

struct Fixture {
  testsupport::TestMachine machine;
  std::vector<std::string> names;      // real file names
  std::vector<std::string> hostPaths;  // their host paths

  Fixture() {
    machine.AddDrive('D');
    names::SetSettingsFile("C:\\FOLVANE\\FOLVANE.INI");
    std::string central = "[Folvane]\r\nSave=1\r\n[C:\\BIG]\r\n";
    std::string drive = "[\\BIG]\r\n";
    for (int i = 0; i < kFiles; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "F%07d.TXT", i);
      names.push_back(name);
      std::string longName;
      cp932::FromUtf8("報告書その" + std::to_string(i) + "（第二版）", longName);
      central += std::string(name) + "=" + longName + "\r\n";
      drive += std::string(name) + "=" + longName + "\r\n";
      machine.WriteFile("D:\\BIG\\" + std::string(name), "x");
      hostPaths.push_back(machine.WriteFile("C:\\BIG\\" + std::string(name), "x"));
    }
    Age(machine.WriteFile("C:\\FOLVANE\\FOLVANE.INI", central));
    Age(machine.WriteFile("D:\\FOLVANE.INI", drive));
  }
};

Fixture& Shared() {
  static auto fixture = std::make_unique<Fixture>();
  return *fixture;
}

void BM_StatEachFile(benchmark::State& state) {
  Fixture& f = Shared();
  for (auto _ : state) {
    struct stat st;
    for (const auto& p : f.hostPaths) benchmark::DoNotOptimize(stat(p.c_str(), &st));
  }
  state.SetItemsProcessed(state.iterations() * kFiles);
}

void Lookups(benchmark::State& state, const std::string& dir) {
  Fixture& f = Shared();
  std::string display;
  names::LookupLongName(dir, f.names[0], display);
  if (display == f.names[0]) state.SkipWithError("long names not found");
  for (auto _ : state) {
    for (const auto& name : f.names) {
      names::LookupLongName(dir, name, display);
      benchmark::DoNotOptimize(display);
    }
  }
  state.SetItemsProcessed(state.iterations() * kFiles);
}

void BM_LookupCentralMap(benchmark::State& state) { Lookups(state, "C:\\BIG"); }
void BM_LookupDriveMap(benchmark::State& state) { Lookups(state, "D:\\BIG\\"); }

BENCHMARK(BM_StatEachFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LookupCentralMap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LookupDriveMap)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
