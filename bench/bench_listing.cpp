// Reading a directory of 10 000 files with every column on and a long name for each
// file in the central map, against `ls -l` of the same directory in the same run.
//
//   build-listing/bench/bench_listing --benchmark_min_time=1
//
// The parts of a read are measured on their own as well (the file listing, the
// long-name lookups, the association queries), to show where the time goes.
#include <benchmark/benchmark.h>

#include <chrono>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "fileops/extensions.h"
#include "filewin/listing.h"
#include "names/longname.h"
#include "platform/cp932.h"
#include "platform/dosfs.h"
#include "platform/profile.h"
#include "platform/shell.h"
#include "platform/winapi.h"
#include "bench/SideBySide.h"
#include "tests/support/TestMachine.h"
#include "tests/support/Must.h"

extern char** environ;

namespace {

constexpr int kFiles = 10000;
const char kDir[] = "C:\\BENCH";
const char kSettings[] = "C:\\FOLVANE\\FOLVANE.INI";

std::string NameOf(int i) {
  static const char* exts[] = {"TXT", "DOC", "BMP", "EXE", "DAT", "HLP", "WAV", "LZH"};
  char name[16];
  std::snprintf(name, sizeof name, "F%07d.%s", i, exts[i % 8]);
  return name;
}

// One machine for the whole run: 10 000 files, their long names written into the
// settings file in one write.
struct Fixture {
  testsupport::TestMachine machine;
  std::string hostDir;

  Fixture() {
    if (!dosfs::DirectoryExists("C:\\FOLVANE")) Must(dosfs::MakeDirectory("C:\\FOLVANE"), "dosfs::MakeDirectory");
    Must(dosfs::MakeDirectory(kDir), "dosfs::MakeDirectory");
    Must(dosfs::ToHost(kDir, hostDir), "dosfs::ToHost");
    names::SetSettingsFile(kSettings);
    for (const char* ext : {"txt", "doc", "bmp", "hlp", "wav"})
      profile::WriteProfileString("Extensions", ext, "notepad.exe ^.txt");
    profile::WriteProfileString("windows", "Programs", "com exe bat pif");
    fileops::LoadAssociatedExtensions();
    fileops::LoadProgramExtensions();

    std::string ini = "[Folvane]\r\nDspType=1,1,1,1,1,1\r\n[C:\\BENCH]\r\n";
    for (int i = 0; i < kFiles; ++i) {
      std::string name = NameOf(i);
      std::ofstream(hostDir + "/" + name, std::ios::binary) << name;
      ini += name + "=" + cp932::FromUtf8Lossy("長い名前の書類その" + std::to_string(i)) + "\r\n";
    }
    std::string hostIni, hostWinIni;
    Must(dosfs::ToHost(kSettings, hostIni), "dosfs::ToHost");
    std::ofstream(hostIni, std::ios::binary) << ini;
    // A profile file written in the last moments is compared with its cached copy at
    // every read (its time stamp cannot yet tell a later change apart); the files are
    // dated back as if written a while before the reads.
    Must(dosfs::ToHost("C:\\WINDOWS\\WIN.INI", hostWinIni), "dosfs::ToHost");
    Age(hostIni);
    Age(hostWinIni);
  }

  static void Age(const std::string& host) {
    struct timespec times[2] = {{time(nullptr) - 60, 0}, {time(nullptr) - 60, 0}};
    utimensat(AT_FDCWD, host.c_str(), times, 0);
  }
};

Fixture& Machine() {
  static Fixture f;
  return f;
}

void BM_ReadFileList(benchmark::State& state) {
  Fixture& f = Machine();
  const int mode = static_cast<int>(state.range(0));
  filewin::FileList list;
  for (auto _ : state) {
    filewin::ReadFileList(kDir, {1, 1, 1, 1, 1, 1}, mode, 13, list);
    benchmark::DoNotOptimize(list.lines.data());
  }
  if (list.lines.size() != kFiles) state.SkipWithError("wrong number of lines");
  (void)f;
}
BENCHMARK(BM_ReadFileList)->Arg(0)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same read with a message loop that takes 0.2 ms for each pass: the reader lets
// it run every 10 ms at most, so it adds about 2 %, however many lines there are.
void BM_ReadFileListPumping(benchmark::State& state) {
  Machine();
  int passes = 0;
  winapi::PumpHandler previous = winapi::SetPumpHandler([&] {
    ++passes;
    auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(200);
    while (std::chrono::steady_clock::now() < until) {
    }
  });
  filewin::FileList list;
  for (auto _ : state) filewin::ReadFileList(kDir, {1, 1, 1, 1, 1, 1}, 4, 13, list);
  winapi::SetPumpHandler(previous);
  state.counters["passes"] = benchmark::Counter(passes, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ReadFileListPumping)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same read right after a long name was written: the first seconds after a write
// of the settings file.
void BM_ReadFileListAfterWrite(benchmark::State& state) {
  Machine();
  filewin::FileList list;
  int n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    names::SetLongName(kDir, NameOf(0), "書き換えた名前" + std::to_string(++n));
    state.ResumeTiming();
    filewin::ReadFileList(kDir, {1, 1, 1, 1, 1, 1}, 0, 13, list);
  }
  std::string hostIni;
  Must(dosfs::ToHost(kSettings, hostIni), "dosfs::ToHost");
  Fixture::Age(hostIni);
}
BENCHMARK(BM_ReadFileListAfterWrite)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// `ls -l dir > /dev/null`, spawned without a shell.
void BM_LsLong(benchmark::State& state) {
  Fixture& f = Machine();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  std::string dir = f.hostDir;
  char* argv[] = {const_cast<char*>("ls"), const_cast<char*>("-l"), dir.data(), nullptr};
  for (auto _ : state) {
    pid_t pid;
    if (posix_spawnp(&pid, "ls", &actions, nullptr, argv, environ) != 0) {
      state.SkipWithError("ls cannot be started");
      break;
    }
    int status = 0;
    waitpid(pid, &status, 0);
  }
  posix_spawn_file_actions_destroy(&actions);
}
BENCHMARK(BM_LsLong)->Unit(benchmark::kMillisecond)->UseRealTime();

// ReadFileList against `ls -l` of the same directory in the same run, taking turns, at
// 10 000 and 100 000 files, each with a long name in the central map; every column on,
// sorted by display name. The iteration time is ReadFileList's; the counters give
// ls's time and the ratio.
//
//   build/bench/bench_listing --benchmark_filter=AgainstLs
std::string SizedDirectory(int files) {
  Machine();
  const std::string dir = "C:\\L" + std::to_string(files);
  if (dosfs::DirectoryExists(dir)) return dir;
  Must(dosfs::MakeDirectory(dir), "dosfs::MakeDirectory");
  std::string hostDir, hostIni;
  Must(dosfs::ToHost(dir, hostDir), "dosfs::ToHost");
  {
    profile::WriteBatch batch;
    for (int i = 0; i < files; ++i) {
      const std::string name = NameOf(i);
      close(open((hostDir + "/" + name).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
      names::SetLongName(dir, name, "長い名前の書類その" + std::to_string(i));
    }
  }
  Must(dosfs::ToHost(kSettings, hostIni), "dosfs::ToHost");
  Fixture::Age(hostIni);
  return dir;
}

void Ls(const std::string& hostDir) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  std::string dir = hostDir;
  char* argv[] = {const_cast<char*>("ls"), const_cast<char*>("-l"), dir.data(), nullptr};
  pid_t pid;
  int status = 0;
  if (posix_spawnp(&pid, "ls", &actions, nullptr, argv, environ) == 0) waitpid(pid, &status, 0);
  posix_spawn_file_actions_destroy(&actions);
}

// ReadFileList of a directory of `files` files, sorted by display name, taking turns
// with `ls -l` of it; the list of the last read.
filewin::FileList CompareWithLs(benchmark::State& state, const std::string& dir, int files) {
  std::string hostDir;
  Must(dosfs::ToHost(dir, hostDir), "dosfs::ToHost");
  filewin::FileList list;
  benchsupport::Compare(
      state, [&] { filewin::ReadFileList(dir, {1, 1, 1, 1, 1, 1}, 1, 13, list); }, [&] { Ls(hostDir); }, [] {},
      [] {}, "ls_ms");
  if (static_cast<int>(list.lines.size()) != files) state.SkipWithError("wrong number of lines");
  return list;
}

void BM_ReadFileListAgainstLs(benchmark::State& state) {
  const int files = static_cast<int>(state.range(0));
  CompareWithLs(state, SizedDirectory(files), files);
}
BENCHMARK(BM_ReadFileListAgainstLs)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(6);

// The same against `ls -l`, where the files have no long names but host names that are
// no 8.3 names, which they show instead (the home drive of a new user).
//
//   build/bench/bench_listing --benchmark_filter=HostNamesAgainstLs
std::string SizedHostNameDirectory(int files) {
  Machine();
  const std::string dir = "C:\\H" + std::to_string(files);
  if (dosfs::DirectoryExists(dir)) return dir;
  Must(dosfs::MakeDirectory(dir), "dosfs::MakeDirectory");
  std::string hostDir;
  Must(dosfs::ToHost(dir, hostDir), "dosfs::ToHost");
  static const char* exts[] = {"txt", "docx", "png", "pdf"};
  for (int i = 0; i < files; ++i) {
    const std::string name = "長い名前の書類 その" + std::to_string(i) + "." + exts[i % 4];
    close(open((hostDir + "/" + name).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
  }
  return dir;
}

void BM_ReadFileListHostNamesAgainstLs(benchmark::State& state) {
  const int files = static_cast<int>(state.range(0));
  const filewin::FileList list = CompareWithLs(state, SizedHostNameDirectory(files), files);
  if (list.lines.empty() || list.lines[0].text.find("長い名前の書類 その") == std::string::npos)
    state.SkipWithError("host names not shown");
}
BENCHMARK(BM_ReadFileListHostNamesAgainstLs)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(6);

// The parts of one read.
void BM_FileListing(benchmark::State& state) {
  Machine();
  for (auto _ : state) {
    dosfs::FileListing files;
    files.SetShowHidden(true);
    files.SetShowSystem(true);
    Must(files.SetPath(kDir), "files.SetPath");
    benchmark::DoNotOptimize(files.ListCount());
  }
}
BENCHMARK(BM_FileListing)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LookupLongNames(benchmark::State& state) {
  Machine();
  std::string display;
  for (auto _ : state)
    for (int i = 0; i < kFiles; ++i) names::LookupLongName(kDir, NameOf(i), display);
}
BENCHMARK(BM_LookupLongNames)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FindExecutables(benchmark::State& state) {
  Machine();
  std::string answer;
  for (auto _ : state)
    for (int i = 0; i < kFiles; ++i) shell::FindExecutable(filewin::FullPath(kDir, NameOf(i)), kDir, answer);
}
BENCHMARK(BM_FindExecutables)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FormatLines(benchmark::State& state) {
  filewin::FileEntry e{"F0000001.TXT", "長い名前の書類その1", 1234, 819766800, dosfs::ATTR_ARCHIVE, 2, ""};
  for (auto _ : state)
    for (int i = 0; i < kFiles; ++i) benchmark::DoNotOptimize(filewin::FormatFileLine(e, {1, 1, 1, 1, 1, 1}));
}
BENCHMARK(BM_FormatLines)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
