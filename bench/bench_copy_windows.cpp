// CopyOneFile of 1 000 files of 4 KiB with long names inside one batch (as the copy
// dialog and the drops run them) while two file windows are open on the source and the
// target directory, 10 000 files each, with a long name for every file; against `cp` of
// the same files plus one `ls -l` of each directory, in the same run, taking turns.
//
//   QT_QPA_PLATFORM=offscreen build/bench/bench_copy_windows
//
// The copy re-reads both windows at most every 250 ms and once at the end. The
// iteration time is the copy's; the counters give the time of cp and the two ls runs,
// and the ratio.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "frame/frmMDI.h"
#include "frame/registry.h"
#include "fileops/copymove.h"
#include "filewin/frmFm.h"
#include "names/longname.h"
#include "platform/dosfs.h"
#include "platform/profile.h"
#include "bench/SideBySide.h"
#include "tests/support/Must.h"
#include "tests/support/TestMachine.h"
#include "tests/ui/QtApp.h"
#include "ui/msgbox.h"
#include "ui/odlistbox.h"

extern char** environ;

namespace {

constexpr int kFiles = 10000, kCopied = 1000;
constexpr size_t kSize = 4096;
const char kSettings[] = "C:\\FOLVANE\\FOLVANE.INI";
const char kSource[] = "C:\\SRC", kTarget[] = "C:\\DST";

std::string NameOf(const char* stem, int i) {
  char name[16];
  std::snprintf(name, sizeof name, "%s%05d.TXT", stem, i);
  return name;
}

struct Fixture {
  testsupport::TestMachine machine;
  std::unique_ptr<app::frmMDI> main;
  std::string source, target, cpTarget;  // host paths
  std::vector<std::string> copied;

  Fixture() {
    testui::EnsureApp();
    ui::InstallHandlers();
    machine.MakeDir("C:\\FOLVANE");
    names::SetSettingsFile(kSettings);
    source = machine.MakeDir(kSource);
    target = machine.MakeDir(kTarget);
    cpTarget = machine.MakeDir("C:\\CPDST");
    const std::string data(kSize, 'x');
    {
      profile::WriteBatch batch;
      for (int i = 0; i < kFiles; ++i) {
        const std::string s = NameOf("S", i), t = NameOf("T", i);
        std::ofstream(source + "/" + s, std::ios::binary) << data;
        std::ofstream(target + "/" + t, std::ios::binary) << data;
        names::SetLongName(kSource, s, "元の書類その" + std::to_string(i));
        names::SetLongName(kTarget, t, "先の書類その" + std::to_string(i));
        if (i < kCopied) copied.push_back(s);
      }
    }
    sync();
    filewin::RegisterFileWindow();
    main = std::make_unique<app::frmMDI>();
    main->setGeometry(0, 0, 900, 640);
    for (const char* dir : {kSource, kTarget}) {
      auto* w = static_cast<filewin::frmFm*>(app::OpenFileWindow());
      Must(w->SetDirectory('C', dir), "SetDirectory");
    }
    QApplication::processEvents();
  }
};

void Spawn(benchmark::State& state, std::vector<std::string> args, bool quiet) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (quiet) posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid;
  int status = 0;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
    state.SkipWithError(("cannot start " + args[0]).c_str());
  else
    waitpid(pid, &status, 0);
  posix_spawn_file_actions_destroy(&actions);
}

void BM_CopyOneFile1000WithTwoWindowsAgainstCpAndLs(benchmark::State& state) {
  static Fixture f;
  std::vector<std::string> cpArgs{"cp"};
  for (const auto& n : f.copied) cpArgs.push_back(f.source + "/" + n);
  cpArgs.push_back(f.cpTarget);
  auto ours = [&] {
    fileops::FileBatch batch;
    for (const auto& n : f.copied)
      fileops::CopyOneFile(std::string(kSource) + "\\" + n, std::string(kTarget) + "\\" + n);
  };
  auto theirs = [&] {
    Spawn(state, cpArgs, false);
    Spawn(state, {"ls", "-l", f.source}, true);
    Spawn(state, {"ls", "-l", f.target}, true);
  };
  auto cleanOurs = [&] {
    profile::WriteBatch batch;
    for (const auto& n : f.copied) {
      unlink((f.target + "/" + n).c_str());
      names::SetLongName(kTarget, n, "*");
    }
  };
  auto cleanTheirs = [&] {
    for (const auto& n : f.copied) unlink((f.cpTarget + "/" + n).c_str());
  };
  benchsupport::Compare(state, ours, theirs, cleanOurs, cleanTheirs, "cp_ls_ms");
}
BENCHMARK(BM_CopyOneFile1000WithTwoWindowsAgainstCpAndLs)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(6);

}  // namespace

BENCHMARK_MAIN();
