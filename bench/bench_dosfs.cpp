// The DOS file services on a directory of 10 000 host files, 5 000 of which need an
// alias (long ASCII names with blanks, long Japanese names), against `ls -l` of the same
// directory in the same run; and a copy of 1 GiB against `cp`.
//
//   build-dosfs/bench/bench_dosfs --benchmark_min_time=1
//
// "Cold" reads the directory and makes its 8.3 view anew each time (the view cache
// cleared); the others use the cached view, kept current with the directory.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <vector>

#include "platform/dosfs.h"
#include "tests/support/TestMachine.h"
#include "tests/support/Must.h"

extern char** environ;

namespace {

constexpr int kFiles = 10000;
const char kDir[] = "C:\\BENCH";

void Age(const std::string& host) {
  timespec times[2] = {{time(nullptr) - 60, 0}, {time(nullptr) - 60, 0}};
  utimensat(AT_FDCWD, host.c_str(), times, 0);
}

struct Fixture {
  testsupport::TestMachine machine;
  std::string hostDir;
  std::vector<std::string> names;  // 8.3 names, as listed

  Fixture() {
    Must(dosfs::MakeDirectory(kDir), "dosfs::MakeDirectory");
    Must(dosfs::ToHost(kDir, hostDir), "dosfs::ToHost");
    for (int i = 0; i < kFiles; ++i) {
      char name[64];
      if (i % 2 == 0)
        std::snprintf(name, sizeof name, "F%07d.TXT", i);
      else if (i % 4 == 1)
        std::snprintf(name, sizeof name, "Project report %05d (final).txt", i);
      else
        std::snprintf(name, sizeof name, "長い名前の書類その%05d.doc", i);
      std::ofstream(hostDir + "/" + name, std::ios::binary) << name;
    }
    // Dated back as if written a while ago: a directory changed in the last moments
    // is read anew at every call.
    Age(hostDir);
    std::vector<dosfs::Entry> entries;
    Must(dosfs::ListDirectory(kDir, entries), "dosfs::ListDirectory");
    for (const auto& e : entries) names.push_back(e.name);
  }
};

Fixture& Machine() {
  static Fixture f;
  return f;
}

void Spawn(benchmark::State& state, std::vector<std::string> args) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
    state.SkipWithError("cannot start the program");
  } else {
    int status = 0;
    waitpid(pid, &status, 0);
  }
  posix_spawn_file_actions_destroy(&actions);
}

void BM_LsLong(benchmark::State& state) {
  Fixture& f = Machine();
  for (auto _ : state) Spawn(state, {"ls", "-l", f.hostDir});
}
BENCHMARK(BM_LsLong)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ListDirectory(benchmark::State& state) {
  Machine();
  std::vector<dosfs::Entry> entries;
  for (auto _ : state) benchmark::DoNotOptimize(dosfs::ListDirectory(kDir, entries));
  if (entries.size() != kFiles) state.SkipWithError("wrong number of entries");
}
BENCHMARK(BM_ListDirectory)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ListDirectoryCold(benchmark::State& state) {
  Machine();
  std::vector<dosfs::Entry> entries;
  for (auto _ : state) {
    dosfs::ClearCache();
    Must(dosfs::ListDirectory(kDir, entries), "dosfs::ListDirectory");
  }
  if (entries.size() != kFiles) state.SkipWithError("wrong number of entries");
}
BENCHMARK(BM_ListDirectoryCold)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FileListingRefresh(benchmark::State& state) {
  Machine();
  dosfs::FileListing files;
  Must(files.SetPath(kDir), "files.SetPath");
  for (auto _ : state) benchmark::DoNotOptimize(files.Refresh());
  if (files.ListCount() != kFiles) state.SkipWithError("wrong number of files");
}
BENCHMARK(BM_FileListingRefresh)->Unit(benchmark::kMillisecond)->UseRealTime();

// One attribute query per listed file, as a reader of the listing makes them.
void BM_GetAttrOfEveryFile(benchmark::State& state) {
  Fixture& f = Machine();
  std::string prefix = std::string(kDir) + "\\";
  int attr = 0;
  for (auto _ : state)
    for (const auto& n : f.names) benchmark::DoNotOptimize(dosfs::GetAttr(prefix + n, attr));
}
BENCHMARK(BM_GetAttrOfEveryFile)->Unit(benchmark::kMillisecond)->UseRealTime();

// One existence test per listed file, against one stat call per host file: the
// spellings as listed (half are aliases), in lower case, and names that are not there.
void BM_FileExistsOfEveryFile(benchmark::State& state) {
  Fixture& f = Machine();
  std::vector<std::string> paths;
  for (size_t i = 0; i < f.names.size(); ++i) {
    std::string p = std::string(kDir) + "\\" + f.names[i];
    if (state.range(0) == 1)
      for (char& c : p)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (state.range(0) == 2) {
      char name[32];
      std::snprintf(name, sizeof name, "M%07zu.TXT", i);
      p = std::string(kDir) + "\\" + name;
    }
    paths.push_back(p);
  }
  size_t found = 0;
  for (auto _ : state) {
    found = 0;
    for (const auto& p : paths) found += dosfs::FileExists(p);
  }
  if (found != (state.range(0) == 2 ? 0 : paths.size())) state.SkipWithError("wrong existence answers");
}
BENCHMARK(BM_FileExistsOfEveryFile)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StatEveryFile(benchmark::State& state) {
  Fixture& f = Machine();
  std::vector<std::string> hosts;
  for (const auto& n : f.names) {
    std::string h;
    Must(dosfs::ToHost(std::string(kDir) + "\\" + n, h), "dosfs::ToHost");
    hosts.push_back(h);
  }
  struct stat st;
  for (auto _ : state)
    for (const auto& h : hosts) benchmark::DoNotOptimize(stat(h.c_str(), &st));
}
BENCHMARK(BM_StatEveryFile)->Unit(benchmark::kMillisecond)->UseRealTime();

// New entries made one after another in the directory of 10 000, each after a test that
// it is not there yet, as a copy of many files does: the directory changes faster than
// its time stamp can tell. Kept current by the host's change notifications (1), or by
// time stamps alone (0), where every look within the time stamp's granularity reads the
// directory's names again. The entries are removed and the directory dated back after.
void BM_NewEntriesInAChangingDirectory(benchmark::State& state) {
  Fixture& f = Machine();
  dosfs::UseChangeNotifications(state.range(0) != 0);
  int n = 0;
  for (auto _ : state) {
    const std::string dos = std::string(kDir) + "\\N" + std::to_string(n++) + ".NEW";
    if (dosfs::DirectoryExists(dos) || dosfs::MakeDirectory(dos) != 0) state.SkipWithError("cannot make a directory");
  }
  for (int i = 0; i < n; ++i) rmdir((f.hostDir + "/N" + std::to_string(i) + ".NEW").c_str());
  Age(f.hostDir);
  dosfs::UseChangeNotifications(true);
}
BENCHMARK(BM_NewEntriesInAChangingDirectory)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

// 1 GiB copied by the file services and by cp (the target removed between runs).
struct BigFile {
  std::string host;
  BigFile() {
    Machine();
    Must(dosfs::ToHost("C:\\BIG.DAT", host), "dosfs::ToHost");
    int fd = open(host.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    std::vector<char> block(1 << 20);
    for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 31);
    for (int i = 0; i < 1024; ++i) (void)!write(fd, block.data(), block.size());
    fsync(fd);  // no write-back of the source during the measured copies
    close(fd);
  }
};

BigFile& Big() {
  static BigFile b;
  return b;
}

// Each iteration copies with the file services and with cp, taking turns at going
// first, each copy removed before the other starts (its dirty pages would slow the
// other down): both meet the same state of the page cache and the disk. The iteration
// time is the file services' copy; the counters give cp's time and the ratio.
void BM_CopyFile1GiBAgainstCp(benchmark::State& state) {
  BigFile& b = Big();
  std::string target, cpTarget = b.host + ".cp";
  Must(dosfs::ToHost("C:\\COPY.DAT", target), "dosfs::ToHost");
  auto ours = [&] {
    auto t0 = std::chrono::steady_clock::now();
    if (dosfs::CopyFile("C:\\BIG.DAT", "C:\\COPY.DAT") != 0) state.SkipWithError("copy failed");
    auto t1 = std::chrono::steady_clock::now();
    unlink(target.c_str());
    return std::chrono::duration<double>(t1 - t0).count();
  };
  auto cp = [&] {
    auto t0 = std::chrono::steady_clock::now();
    Spawn(state, {"cp", b.host, cpTarget});
    auto t1 = std::chrono::steady_clock::now();
    unlink(cpTarget.c_str());
    return std::chrono::duration<double>(t1 - t0).count();
  };
  double total = 0, totalCp = 0;
  bool first = true;
  for (auto _ : state) {
    double a, c;
    if (first) {
      a = ours();
      c = cp();
    } else {
      c = cp();
      a = ours();
    }
    first = !first;
    total += a;
    totalCp += c;
    state.SetIterationTime(a);
  }
  state.counters["cp_ms"] = totalCp * 1000 / static_cast<double>(state.iterations());
  state.counters["ratio"] = total / totalCp;
}
BENCHMARK(BM_CopyFile1GiBAgainstCp)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(6);

}  // namespace

BENCHMARK_MAIN();
