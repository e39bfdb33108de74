// Extraction through LHA.DLL against `lhasa x` (package lhasa) on the same archive in
// the same run: 100 MiB in ten files, text and random bytes taking turns, packed once
// with -lh5- by `jlha` (package jlha-utils) when the benchmark starts.
//
//   build/bench/bench_lha
//
// Each iteration runs both extractions, taking turns at going first, each into an empty
// directory whose files are removed again before the other starts, so both meet the
// same state of the page cache. The iteration time is LHA's; the counters give lhasa's
// time and the ratio. The data lives in a temporary machine under TMPDIR (default
// /tmp), removed at exit.
#include <benchmark/benchmark.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "tests/support/TestMachine.h"

extern char** environ;

namespace {

constexpr int kFiles = 10;
constexpr size_t kFileSize = 10u << 20;

// Runs a program with its arguments in a directory; true when it exits with 0.
bool Spawn(std::vector<std::string> args, const std::string& dir) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid;
  const bool started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  if (!started) return false;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

struct Fixture {
  testsupport::TestMachine machine;
  std::string archive, ours, theirs;  // host paths
  int (*lha)(const char*, char*, int) = nullptr;
  std::string error;

  Fixture() {
    const std::string src = machine.MakeDir("C:\\SRC");
    ours = machine.MakeDir("C:\\OURS");
    theirs = machine.MakeDir("C:\\THEIRS");
    machine.MakeDir("C:\\DL");
    archive = machine.HostPath("C:\\DL\\BIG.LZH");
    std::mt19937 random(7);
    std::vector<std::string> args{"jlha", "c0o5", archive};
    for (int i = 0; i < kFiles; ++i) {
      std::string data;
      data.reserve(kFileSize);
      if (i % 2 == 0) {
        for (long line = 0; data.size() < kFileSize; ++line)
          data += "Line " + std::to_string(line) + ": " + std::to_string(random()) + " the quick brown fox\r\n";
      } else {
        while (data.size() < kFileSize) data += static_cast<char>(random() & 0x7F);
      }
      data.resize(kFileSize);
      const std::string name = "FILE" + std::to_string(i) + (i % 2 == 0 ? ".TXT" : ".BIN");
      testsupport::TestMachine::WriteHostFile(src + "/" + name, data);
      args.push_back(name);
    }
    if (!Spawn(args, src)) error = "cannot pack the archive with jlha (package jlha-utils)";
    void* so = dlopen(LHA_DLL, RTLD_NOW | RTLD_LOCAL);
    if (so) lha = reinterpret_cast<int (*)(const char*, char*, int)>(dlsym(so, "LHA"));
    if (!lha) error = "cannot load " LHA_DLL;
    sync();
  }
};

Fixture& Data() {
  static Fixture f;
  return f;
}

double Seconds(const std::function<bool()>& work, bool& ok) {
  const auto t0 = std::chrono::steady_clock::now();
  ok = work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void RemoveFilesIn(const std::string& dir) {
  for (const auto& e : std::filesystem::directory_iterator(dir)) unlink(e.path().c_str());
}

void BM_Lha100MiBAgainstLhasa(benchmark::State& state) {
  Fixture& f = Data();
  if (!f.error.empty()) {
    state.SkipWithError(f.error.c_str());
    return;
  }
  std::error_code ec;
  state.counters["archive_MiB"] = static_cast<double>(std::filesystem::file_size(f.archive, ec)) / (1 << 20);
  auto ours = [&] { return f.lha("E C:\\DL\\BIG.LZH C:\\OURS\\", nullptr, 0) == 0; };
  auto theirs = [&] { return Spawn({"lhasa", "x", f.archive}, f.theirs); };
  double total = 0, totalLhasa = 0;
  bool first = true;
  for (auto _ : state) {
    double a = 0, c = 0;
    bool okA = true, okC = true;
    if (first) {
      a = Seconds(ours, okA);
      RemoveFilesIn(f.ours);
      c = Seconds(theirs, okC);
      RemoveFilesIn(f.theirs);
    } else {
      c = Seconds(theirs, okC);
      RemoveFilesIn(f.theirs);
      a = Seconds(ours, okA);
      RemoveFilesIn(f.ours);
    }
    if (!okA || !okC) {
      state.SkipWithError(okA ? "lhasa x failed (package lhasa)" : "LHA failed");
      return;
    }
    first = !first;
    total += a;
    totalLhasa += c;
    state.SetIterationTime(a);
  }
  state.counters["lhasa_ms"] = totalLhasa * 1000 / static_cast<double>(state.iterations());
  state.counters["ratio"] = total / totalLhasa;
}
BENCHMARK(BM_Lha100MiBAgainstLhasa)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(6);

}  // namespace

BENCHMARK_MAIN();
