// CopyOneFile against `cp` on the same data in the same run: one file of 1 GiB, and
// 1 000 small files (4 KiB, every other one with a long name) copied one by one into
// another directory, against one `cp` of the same files into a third directory.
//
//   build-copy/bench/bench_copy --benchmark_filter=Small
//
// No main window is open, so the window refresh that ends every copy does nothing: the
// figures are the file work and the long-name map. Each iteration runs both copies,
// taking turns at going first, each removed again before the other starts (the target
// directory's map section too), so both meet the same state of the page cache, the disk
// and the map. The iteration time is CopyOneFile's; the counters give cp's time and the
// ratio. BM_CopyOneFile1000SmallSteps times the steps of the small-file copy apart
// (ms per 1 000 files): the overwrite test, the file copy, the long-name lookup and the
// store. On a disk the store is mostly its two flushes (the new settings file, then its
// directory), the price of a settings file that a crash never leaves half-written.
//
// The data lives in a temporary machine under TMPDIR (default /tmp), removed at exit:
// TMPDIR=/dev/shm shows the figures without a disk.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include "frame/registry.h"
#include "fileops/copymove.h"
#include "names/longname.h"
#include "platform/dosfs.h"
#include "platform/profile.h"
#include "bench/SideBySide.h"
#include "tests/support/TestMachine.h"
#include "tests/support/Must.h"

extern char** environ;

namespace {

using benchsupport::Seconds;

constexpr int kSmallFiles = 1000;
constexpr size_t kSmallSize = 4096;
constexpr const char* kSettings = "C:\\FOLVANE\\FOLVANE.INI";

struct Fixture {
  testsupport::TestMachine machine;
  std::string big, small, smallTarget, cpTarget;  // host paths
  std::vector<std::string> smallNames;

  Fixture() {
    machine.MakeDir("C:\\FOLVANE");
    names::SetSettingsFile(kSettings);
    small = machine.MakeDir("C:\\SMALL");
    smallTarget = machine.MakeDir("C:\\DEST");
    cpTarget = machine.MakeDir("C:\\CPDEST");
    const std::string data(kSmallSize, 'x');
    for (int i = 0; i < kSmallFiles; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "F%05d.TXT", i);
      smallNames.push_back(name);
      std::ofstream(small + "/" + name, std::ios::binary) << data;
      if (i % 2 == 0) names::SetLongName("C:\\SMALL", name, "見積書その" + std::to_string(i));
    }
    sync();  // no write-back of the sources during the measured copies
  }

  // The big file is made by the first benchmark that copies it.
  const std::string& Big() {
    if (!big.empty()) return big;
    big = machine.HostPath("C:\\BIG.DAT");
    int fd = open(big.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    std::vector<char> block(1 << 20);
    for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 31);
    for (int i = 0; i < 1024; ++i) (void)!write(fd, block.data(), block.size());
    close(fd);
    sync();
    return big;
  }
};

Fixture& Data() {
  static Fixture f;
  return f;
}

void Spawn(benchmark::State& state, std::vector<std::string> args) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
    state.SkipWithError("cannot start cp");
    return;
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("cp failed");
}

void RemoveFilesIn(const std::string& dir) {
  for (const auto& e : std::filesystem::directory_iterator(dir)) unlink(e.path().c_str());
}

// The copies and their map entries go, so the next copy starts from the same state (the
// reports of the removals taken in too, which a copy would otherwise pay for).
void CleanSmallTarget(Fixture& f) {
  RemoveFilesIn(f.smallTarget);
  profile::WritePrivateProfileString("C:\\DEST", nullptr, nullptr, kSettings);
  (void)dosfs::FileExists("C:\\DEST\\NONE");
}

// Both copies per iteration, turn about; `clean...` removes what a copy made.
void Compare(benchmark::State& state, const std::function<void()>& ours, const std::function<void()>& cp,
             const std::function<void()>& cleanOurs, const std::function<void()>& cleanCp) {
  benchsupport::Compare(state, ours, cp, cleanOurs, cleanCp, "cp_ms");
}

// cp -p of the small files into its own directory: like CopyOneFile, it keeps each
// file's date and mode, so both do the same work.
std::vector<std::string> CpSmallArgs(const Fixture& f) {
  std::vector<std::string> args{"cp", "-p"};
  for (const auto& n : f.smallNames) args.push_back(f.small + "/" + n);
  args.push_back(f.cpTarget);
  return args;
}

void BM_CopyOneFile1GiBAgainstCp(benchmark::State& state) {
  Fixture& f = Data();
  const std::string target = f.machine.HostPath("C:\\COPY.DAT"), cpTarget = f.Big() + ".cp";
  Compare(
      state, [] { fileops::CopyOneFile("C:\\BIG.DAT", "C:\\COPY.DAT"); },
      [&] { Spawn(state, {"cp", f.big, cpTarget}); }, [&] { unlink(target.c_str()); },
      [&] { unlink(cpTarget.c_str()); });
}
BENCHMARK(BM_CopyOneFile1GiBAgainstCp)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(6);

void BM_CopyOneFile1000SmallAgainstCp(benchmark::State& state) {
  Fixture& f = Data();
  const std::vector<std::string> cpArgs = CpSmallArgs(f);
  Compare(
      state,
      [&] {
        for (const auto& n : f.smallNames) fileops::CopyOneFile("C:\\SMALL\\" + n, "C:\\DEST\\" + n);
      },
      [&] { Spawn(state, cpArgs); }, [&] { CleanSmallTarget(f); }, [&] { RemoveFilesIn(f.cpTarget); });
}
BENCHMARK(BM_CopyOneFile1000SmallAgainstCp)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(6);

// The same 1 000 small files through CopyOneFile inside one batch (as the copy dialog
// and the drops run them), against `cp -p` in the same run, with the map holding about
// state.range(0) entries before the copy (the sources' long names and others). Twenty
// rounds each: a disk shared with other machines gives single rounds that differ by a
// third.
//
//   build/bench/bench_copy --benchmark_filter=BatchAgainstCp
void FillMap(int entries) {
  profile::WritePrivateProfileString("C:\\FILL", nullptr, nullptr, kSettings);
  profile::WriteBatch batch;
  for (int i = 0; i < entries - kSmallFiles / 2; ++i)
    names::SetLongName("C:\\FILL", "G" + std::to_string(i) + ".TXT", "ほかの書類 " + std::to_string(i));
}

void BM_CopyOneFile1000SmallBatchAgainstCp(benchmark::State& state) {
  Fixture& f = Data();
  FillMap(static_cast<int>(state.range(0)));
  const std::vector<std::string> cpArgs = CpSmallArgs(f);
  Compare(
      state,
      [&] {
        fileops::FileBatch batch;
        for (const auto& n : f.smallNames) fileops::CopyOneFile("C:\\SMALL\\" + n, "C:\\DEST\\" + n);
      },
      [&] { Spawn(state, cpArgs); }, [&] { CleanSmallTarget(f); }, [&] { RemoveFilesIn(f.cpTarget); });
  FillMap(0);
}
BENCHMARK(BM_CopyOneFile1000SmallBatchAgainstCp)
    ->Arg(1000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(20);

// The steps of CopyOneFile, timed apart.
void BM_CopyOneFile1000SmallSteps(benchmark::State& state) {
  Fixture& f = Data();
  double exists = 0, copy = 0, lookup = 0, store = 0;
  for (auto _ : state) {
    for (const auto& n : f.smallNames) {
      const std::string source = "C:\\SMALL\\" + n, target = "C:\\DEST\\" + n;
      std::string display;
      exists += Seconds([&] { names::FileExists(target); });
      copy += Seconds([&] { Must(dosfs::CopyFile(source, target), "dosfs::CopyFile"); });
      lookup += Seconds([&] { names::LookupLongName("C:\\SMALL", n, display); });
      store += Seconds([&] { names::SetLongName("C:\\DEST", n, display); });
    }
    CleanSmallTarget(f);
  }
  const double per = 1000 / static_cast<double>(state.iterations());
  state.counters["exists_ms"] = exists * per;
  state.counters["copy_ms"] = copy * per;
  state.counters["lookup_ms"] = lookup * per;
  state.counters["store_ms"] = store * per;
}
BENCHMARK(BM_CopyOneFile1000SmallSteps)->Unit(benchmark::kMillisecond)->Iterations(3);

// The steps of CopyOneFile inside one batch, timed apart (ms per 1 000 files), with the
// map holding about state.range(0) entries: the file copy (with its test for a file to
// replace), the long-name copy (lookup and store; the writer thread writes the due
// edits meanwhile), the window refresh, and the end of the batch.
//
//   build/bench/bench_copy --benchmark_filter=BatchSteps
void BM_CopyOneFile1000SmallBatchSteps(benchmark::State& state) {
  Fixture& f = Data();
  FillMap(static_cast<int>(state.range(0)));
  double copy = 0, names = 0, refresh = 0, end = 0;
  for (auto _ : state) {
    {
      fileops::FileBatch batch;
      for (const auto& n : f.smallNames) {
        const std::string target = "C:\\DEST\\" + n;
        copy += Seconds([&] { Must(dosfs::CopyFileIfNew("C:\\SMALL\\" + n, target), "dosfs::CopyFileIfNew"); });
        names += Seconds([&] { names::CopyLongName("C:\\SMALL", n, "C:\\DEST", n); });
        refresh += Seconds([] { app::RefreshAllWindows(); });
      }
      end += Seconds([&] { batch.End(); });
    }
    CleanSmallTarget(f);
  }
  FillMap(0);
  const double per = 1000 / static_cast<double>(state.iterations());
  state.counters["copy_ms"] = copy * per;
  state.counters["names_ms"] = names * per;
  state.counters["refresh_ms"] = refresh * per;
  state.counters["end_ms"] = end * per;
}
BENCHMARK(BM_CopyOneFile1000SmallBatchSteps)->Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(6);

// What a move pays for deleting its source only once the copy is on the disk: the same
// 1 000 small files copied plainly and copied durably (the file and its directory flushed,
// as MoveOneFile copies), taking turns; the counters give the milliseconds per 1 000 files
// of each and the flush's cost per file in microseconds.
//
//   build/bench/bench_copy --benchmark_filter=Durable
void BM_CopyFile1000SmallDurable(benchmark::State& state) {
  Fixture& f = Data();
  auto copyAll = [&](bool durable) {
    for (const auto& n : f.smallNames)
      Must(dosfs::CopyFile("C:\\SMALL\\" + n, "C:\\DEST\\" + n, durable), "dosfs::CopyFile");
  };
  double plain = 0, durable = 0;
  bool first = true;
  for (auto _ : state) {
    double p = 0, d = 0;
    if (first) {
      p = Seconds([&] { copyAll(false); });
      RemoveFilesIn(f.smallTarget);
      d = Seconds([&] { copyAll(true); });
      RemoveFilesIn(f.smallTarget);
    } else {
      d = Seconds([&] { copyAll(true); });
      RemoveFilesIn(f.smallTarget);
      p = Seconds([&] { copyAll(false); });
      RemoveFilesIn(f.smallTarget);
    }
    first = !first;
    plain += p;
    durable += d;
    state.SetIterationTime(d);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["plain_ms"] = plain * 1000 / n;
  state.counters["durable_ms"] = durable * 1000 / n;
  state.counters["flush_us_per_file"] = (durable - plain) * 1e6 / n / kSmallFiles;
}
BENCHMARK(BM_CopyFile1000SmallDurable)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(4);

}  // namespace

BENCHMARK_MAIN();
