// Extraction through LHA.DLL against `lhasa x` (package lhasa) and, where it is
// installed, `jlha x` (package jlha-utils, which brings a Java runtime and is therefore
// not among the build's dependencies) on the same archive in the same run.
//
//   build/bench/bench_lha
//
// With jlha the archive is 100 MiB in ten files, text and random bytes taking turns,
// packed once with -lh5- by jlha when the benchmark starts. Without it, the archive is
// made of the -lh5- files of the tests' fixture (tests/lha/data/lh5_level0.lzh, packed by
// jlha), repeated under new names: 2 000 files, 11 MiB.
//
// Each iteration runs every extraction, taking turns at going first, each into an empty
// directory whose files are removed again before the next starts, so all meet the same
// state of the page cache. The iteration time is LHA's; the counters give the medians of
// the iterations' times (ours_ms, lhasa_ms, jlha_ms) and their ratios (ratio: LHA over
// lhasa; ratio_jlha: LHA over jlha). LHA decodes several files at the same time;
// FOLVANE_LHA_WORKERS=1 makes it decode one after the other. The data lives
// in a temporary machine under TMPDIR (default /tmp), removed at exit.
#include <benchmark/benchmark.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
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

bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  for (size_t start = 0; start <= dirs.size();) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    const std::string file = dirs.substr(start, end - start) + "/" + program;
    if (access(file.c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

// The files of a level-0 archive, each repeated copies times under a new name
// ("F<copy>_<n>.<extension>"): every header is written again with its name, size and
// checksum; the compressed data stays as it is.
std::string Repeated(const std::string& archive, int copies) {
  struct Member {
    std::string before, after, data, extension;  // header bytes around the name
  };
  std::vector<Member> members;
  for (size_t at = 0; at + 24 <= archive.size() && archive[at] != 0;) {
    const size_t size = static_cast<unsigned char>(archive[at]);
    const size_t nameLength = static_cast<unsigned char>(archive[at + 21]);
    const auto* p = reinterpret_cast<const unsigned char*>(archive.data() + at + 7);
    const size_t packed = p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<size_t>(p[3]) << 24);
    const std::string name = archive.substr(at + 22, nameLength);
    const size_t dot = name.rfind('.');
    members.push_back({archive.substr(at + 2, 19), archive.substr(at + 22 + nameLength, size - 20 - nameLength),
                       archive.substr(at + 2 + size, packed), dot == std::string::npos ? "" : name.substr(dot)});
    at += 2 + size + packed;
  }
  std::string out;
  for (int c = 0; c < copies; ++c) {
    for (size_t i = 0; i < members.size(); ++i) {
      const Member& m = members[i];
      const std::string name = "F" + std::to_string(c) + "_" + std::to_string(i) + m.extension;
      std::string header = m.before + static_cast<char>(name.size()) + name + m.after;
      unsigned sum = 0;
      for (unsigned char b : header) sum += b;
      out += static_cast<char>(header.size());
      out += static_cast<char>(sum & 0xFF);
      out += header;
      out += m.data;
    }
  }
  return out + '\0';
}

struct Fixture {
  testsupport::TestMachine machine;
  std::string archive, ours, theirs, jlhaDir;  // host paths
  bool jlha = false;
  int (*lha)(const char*, char*, int) = nullptr;
  std::string error;

  Fixture() {
    const std::string src = machine.MakeDir("C:\\SRC");
    ours = machine.MakeDir("C:\\OURS");
    theirs = machine.MakeDir("C:\\THEIRS");
    jlhaDir = machine.MakeDir("C:\\JLHA");
    machine.MakeDir("C:\\DL");
    archive = machine.HostPath("C:\\DL\\BIG.LZH");
    jlha = OnPath("jlha");
    if (jlha) {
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
    } else {
      const std::string fixture = testsupport::TestMachine::ReadHostFile(LHA_DATA_DIR "/lh5_level0.lzh");
      testsupport::TestMachine::WriteHostFile(archive, Repeated(fixture, 500));
    }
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

// The median of the iterations' times: one iteration slowed by other work on the machine
// moves it less than the mean.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void RemoveFilesIn(const std::string& dir) {
  for (const auto& e : std::filesystem::directory_iterator(dir)) unlink(e.path().c_str());
}

void BM_LhaAgainstLhasaAndJlha(benchmark::State& state) {
  Fixture& f = Data();
  if (!f.error.empty()) {
    state.SkipWithError(f.error.c_str());
    return;
  }
  std::error_code ec;
  state.counters["archive_MiB"] = static_cast<double>(std::filesystem::file_size(f.archive, ec)) / (1 << 20);
  struct Run {
    const char* what;
    std::function<bool()> work;
    std::string dir;
    std::vector<double> seconds;
  };
  std::vector<Run> runs = {
      {"LHA failed", [&] { return f.lha("E C:\\DL\\BIG.LZH C:\\OURS\\", nullptr, 0) == 0; }, f.ours},
      {"lhasa x failed (package lhasa)", [&] { return Spawn({"lhasa", "x", f.archive}, f.theirs); }, f.theirs},
  };
  if (f.jlha) runs.push_back({"jlha x failed", [&] { return Spawn({"jlha", "x", f.archive}, f.jlhaDir); }, f.jlhaDir});
  size_t first = 0;
  for (auto _ : state) {
    for (size_t k = 0; k < runs.size(); ++k) {
      Run& r = runs[(first + k) % runs.size()];
      bool ok = false;
      const double seconds = Seconds(r.work, ok);
      RemoveFilesIn(r.dir);
      if (!ok) {
        state.SkipWithError(r.what);
        return;
      }
      r.seconds.push_back(seconds);
      if (&r == &runs[0]) state.SetIterationTime(seconds);
    }
    first = (first + 1) % runs.size();
  }
  const double ours = Median(runs[0].seconds);
  state.counters["ours_ms"] = ours * 1000;
  state.counters["lhasa_ms"] = Median(runs[1].seconds) * 1000;
  state.counters["ratio"] = ours / Median(runs[1].seconds);
  if (f.jlha) {
    state.counters["jlha_ms"] = Median(runs[2].seconds) * 1000;
    state.counters["ratio_jlha"] = ours / Median(runs[2].seconds);
  }
}
BENCHMARK(BM_LhaAgainstLhasaAndJlha)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(6);

}  // namespace

BENCHMARK_MAIN();
