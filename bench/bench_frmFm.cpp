// The file window showing a directory of 10 000 files with every column on and a long
// name for each: how much a refresh of the window costs beyond reading the list, in the
// same run (offscreen windows).
//
//   QT_QPA_PLATFORM=offscreen build-fm/bench/bench_frmFm --benchmark_min_time=1
//
// BM_ReadFileList is the read alone; BM_PressRefresh the window's cmdEnhance (tree and
// file list read, the lists filled); BM_RefreshAllWindows the registry's refresh of the
// window (its hidden listings refreshed, then cmdEnhance).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <sys/stat.h>

#include "frame/frmMDI.h"
#include "frame/registry.h"
#include "state/state.h"
#include "fileops/extensions.h"
#include "filewin/frmFm.h"
#include "filewin/listing.h"
#include "names/longname.h"
#include "platform/cp932.h"
#include "platform/dosfs.h"
#include "platform/profile.h"
#include "platform/winapi.h"
#include "tests/support/TestMachine.h"
#include "tests/ui/QtApp.h"
#include "ui/msgbox.h"
#include "ui/odlistbox.h"
#include "tests/support/Must.h"

namespace {

constexpr int kFiles = 10000;
const char kDir[] = "C:\\BENCH";
const char kSettings[] = "C:\\FOLVANE\\FOLVANE.INI";

struct Fixture {
  testsupport::TestMachine machine;
  std::unique_ptr<app::frmMDI> main;
  filewin::frmFm* window = nullptr;

  Fixture() {
    testui::EnsureApp();
    ui::InstallHandlers();
    names::SetSettingsFile(kSettings);
    Must(dosfs::MakeDirectory(kDir), "dosfs::MakeDirectory");
    std::string hostDir, hostIni;
    Must(dosfs::ToHost(kDir, hostDir), "dosfs::ToHost");
    std::string ini = "[Folvane]\r\n[C:\\BENCH]\r\n";
    static const char* exts[] = {"TXT", "DOC", "BMP", "EXE", "DAT", "HLP", "WAV", "LZH"};
    for (int i = 0; i < kFiles; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "F%07d.%s", i, exts[i % 8]);
      std::ofstream(hostDir + "/" + name, std::ios::binary) << name;
      ini += std::string(name) + "=" + cp932::FromUtf8Lossy("長い名前の書類その" + std::to_string(i)) + "\r\n";
    }
    Must(dosfs::ToHost(kSettings, hostIni), "dosfs::ToHost");
    std::ofstream(hostIni, std::ios::binary) << ini;
    struct timespec times[2] = {{time(nullptr) - 60, 0}, {time(nullptr) - 60, 0}};
    utimensat(AT_FDCWD, hostIni.c_str(), times, 0);
    fileops::LoadAssociatedExtensions();
    fileops::LoadProgramExtensions();

    filewin::RegisterFileWindow();
    main = std::make_unique<app::frmMDI>();
    main->setGeometry(0, 0, 900, 640);
    window = static_cast<filewin::frmFm*>(app::OpenFileWindow());
    window->SetDirectory('C', kDir);
    QApplication::processEvents();
  }
};

Fixture& Machine() {
  static Fixture f;
  return f;
}

void SetMode(int mode) { app::Global().sortMode[app::WindowNumber(Machine().window)] = mode; }

void BM_ReadFileList(benchmark::State& state) {
  Machine();
  filewin::FileList list;
  for (auto _ : state) filewin::ReadFileList(kDir, {1, 1, 1, 1, 1, 1}, static_cast<int>(state.range(0)), 13, list);
  if (list.lines.size() != kFiles) state.SkipWithError("wrong number of lines");
}
BENCHMARK(BM_ReadFileList)->Arg(0)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PressRefresh(benchmark::State& state) {
  Fixture& f = Machine();
  SetMode(static_cast<int>(state.range(0)));
  for (auto _ : state) f.window->PressRefresh();
  if (f.window->lstFile->ListCount() != kFiles) state.SkipWithError("wrong number of lines");
}
BENCHMARK(BM_PressRefresh)->Arg(0)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RefreshAllWindows(benchmark::State& state) {
  Fixture& f = Machine();
  SetMode(static_cast<int>(state.range(0)));
  for (auto _ : state) app::RefreshAllWindows();
  if (f.window->lstFile->ListCount() != kFiles) state.SkipWithError("wrong number of lines");
}
BENCHMARK(BM_RefreshAllWindows)->Arg(0)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

// Filling the file list with 10 000 lines at once, and painting the first screen of it.
void BM_FillList(benchmark::State& state) {
  Fixture& f = Machine();
  std::vector<ui::ODListBox::Line> lines;
  for (int i = 0; i < kFiles; ++i) lines.push_back({"F" + std::to_string(i) + "  長い名前の書類", i % 9, 3});
  for (auto _ : state) {
    f.window->lstFile->SetItems(lines);
    f.window->lstFile->viewport()->repaint();
  }
}
BENCHMARK(BM_FillList)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
