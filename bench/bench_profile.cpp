// One profile read in a section of 10 000 keys: from the cache when the file is
// unchanged, and after another program changed the file. And 1 000 long names written
// one by one (each an fsynced rewrite of the map) against the same writes inside one
// write batch.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/cp932.h"
#include "platform/profile.h"

namespace {

class IniFile {
 public:
  // A section of keys keys, preceded by otherKeys keys in other sections.
  IniFile(int keys, int otherKeys) {
    const char* tmp = getenv("TMPDIR");
    std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/bench-profile-XXXXXX";
    dir_ = mkdtemp(templ.data());
    path_ = dir_ + "/FOLVANE.INI";
    for (int i = 0; i < otherKeys; ++i) {
      if (i % 1000 == 0) text_ += "[Other" + std::to_string(i / 1000) + "]\r\n";
      text_ += "name" + std::to_string(i) + "=some long name " + std::to_string(i) + "\r\n";
    }
    std::string longName;
    cp932::FromUtf8("長い名前 ", longName);
    text_ += "[Names]\r\n";
    for (int i = 0; i < keys; ++i) text_ += "FILE" + std::to_string(i) + ".TXT=" + longName + std::to_string(i) + "\r\n";
    Write(text_);
  }
  ~IniFile() { std::filesystem::remove_all(dir_); }

  const std::string& Path() const { return path_; }
  const std::string& Text() const { return text_; }

  // Rewrites the file in place, as an editor that does not rename would.
  void Write(const std::string& text) const {
    int fd = open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) abort();
    close(fd);
  }
  void SetMtime(time_t sec) const {
    timespec t[2] = {{sec, 0}, {sec, 0}};
    utimensat(AT_FDCWD, path_.c_str(), t, 0);
  }

 private:
  std::string dir_, path_, text_;
};

void Read(benchmark::State& state, const IniFile& ini) {
  std::string out;
  int n = profile::GetHostProfileString("Names", "FILE5000.TXT", "", out, 500, ini.Path());
  if (n == 0) state.SkipWithError("key not found");
  benchmark::DoNotOptimize(out);
}

// The file has not changed since the last call (and not for a while: a file changed
// within the last two seconds also has its bytes compared).
void BM_ReadUnchanged(benchmark::State& state) {
  IniFile ini(10000, static_cast<int>(state.range(0)));
  ini.SetMtime(time(nullptr) - 60);
  profile::ClearCache();
  Read(state, ini);
  for (auto _ : state) Read(state, ini);
}
BENCHMARK(BM_ReadUnchanged)->Arg(0)->Arg(100000);

// The file was modified so recently that its stamp cannot prove it unchanged.
void BM_ReadJustModified(benchmark::State& state) {
  IniFile ini(10000, static_cast<int>(state.range(0)));
  ini.SetMtime(time(nullptr) + 3600);
  profile::ClearCache();
  Read(state, ini);
  for (auto _ : state) Read(state, ini);
}
BENCHMARK(BM_ReadJustModified)->Arg(0)->Unit(benchmark::kMicrosecond);

// Another program rewrote the file (same size, another value) before every read.
void BM_ReadAfterChange(benchmark::State& state) {
  IniFile ini(10000, static_cast<int>(state.range(0)));
  std::string texts[2] = {ini.Text(), ini.Text()};
  texts[1][texts[1].find("FILE5000.TXT=") + 13] = 'X';
  profile::ClearCache();
  int i = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ini.Write(texts[++i & 1]);
    ini.SetMtime(time(nullptr) - 60 + i % 30);
    state.ResumeTiming();
    Read(state, ini);
  }
}
BENCHMARK(BM_ReadAfterChange)->Arg(0)->Unit(benchmark::kMicrosecond);


// 1 000 long names written into a map that already holds range(1) names, outside a
// batch (range(0) == 0: one replace per write) or inside one (range(0) == 1).
void BM_WriteLongNames(benchmark::State& state) {
  const bool batched = state.range(0) != 0;
  IniFile ini(0, static_cast<int>(state.range(1)));
  std::string longName;
  cp932::FromUtf8("長い名前の付いた見積書 1995年度 第", longName);
  std::string name;
  cp932::ToUtf8(longName, name);
  constexpr int kNames = 1000;
  for (auto _ : state) {
    state.PauseTiming();
    ini.Write(ini.Text());
    ini.SetMtime(time(nullptr) - 60);  // an old file: its stamp alone proves it unchanged
    profile::ClearCache();
    state.ResumeTiming();
    std::optional<profile::WriteBatch> batch;
    if (batched) batch.emplace();
    for (int i = 0; i < kNames; ++i) {
      std::string key = "FILE" + std::to_string(i) + ".TXT";
      std::string value = name + std::to_string(i) + "版";
      if (profile::WriteHostProfileString("C:\\DEST", key.c_str(), value.c_str(), ini.Path()) == 0)
        state.SkipWithError("write failed");
    }
    if (batch && !batch->End()) state.SkipWithError("batch failed");
  }
  state.counters["writes"] = benchmark::Counter(kNames, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_WriteLongNames)
    ->ArgNames({"batch", "map"})
    ->Args({0, 1000})
    ->Args({1, 1000})
    ->Args({1, 20000})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
