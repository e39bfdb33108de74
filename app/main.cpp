// The program's entry point: the start steps that need no window, then the main window
// and its child windows until the main window closes. "folvane --report" runs only the
// window-less steps and prints what they found (for checking a machine's set-up);
// "folvane --list PATH" prints what a file window shows of a directory.
#include <unistd.h>

#include <QApplication>
#include <algorithm>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "state/archivelib.h"
#include "frame/frmMDI.h"
#include "app/plugins.h"
#include "frame/registry.h"
#include "frame/windowstart.h"
#include "state/settings.h"
#include "state/settingswindow.h"
#include "state/startup.h"
#include "state/state.h"
#include "filewin/listing.h"
#include "names/longname.h"
#include "platform/dosfs.h"
#include "platform/machine.h"
#include "platform/vberror.h"
#include "ui/look.h"
#include "ui/startcheck.h"

#ifndef FOLVANE_RESOURCE_DIR
#define FOLVANE_RESOURCE_DIR ""
#endif

namespace {

std::string ExecutablePath() {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  return n > 0 ? std::string(buf, n) : std::string();
}

// Stands in for the main window until it exists: keeps the geometry and marks it is given.
class ReportWindow : public app::RecordWindow, public app::MenuMarks {
 public:
  void SetGeometry(const app::Geometry& g) override { geometry = g; }
  app::Geometry GetGeometry() const override { return geometry; }
  void MakeNormal() override {}
  void SetDisplayMarks(bool nameOnly, bool allInfo, bool) override {
    displayMark = nameOnly ? "mnuName" : allInfo ? "mnuAllInfo" : "mnuType";
  }
  void SetSortMark(int, bool) override {}
  app::Geometry geometry;
  const char* displayMark = "";
};

std::string Flags(const int* flags, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += (i ? "," : "") + std::to_string(flags[i]);
  return text;
}

const char* ArchiveText(int status) {
  switch (status) {
    case app::kArchiveUsable: return "usable";
    case app::kArchiveWrongVersion: return "not version 1.10";
    default: return "missing";
  }
}

// Prints what the window-less start steps found.
int Report(const std::string& machineDir) {
  ReportWindow mainWindow;
  const app::State& s = app::Global();
  // Without a screen, the whole-screen default is taken as 640 x 480 pixels.
  const app::ScreenSize screen{640.0 * s.twipsPerPixelX, 480.0 * s.twipsPerPixelY};
  app::ResetSessionState();
  app::ReadDisplayFlags(mainWindow);
  app::ReadMainEntries(mainWindow, screen);
  app::Global().archiveStatus = app::CheckArchiveLibrary();

  const app::Geometry& g = mainWindow.geometry;
  std::printf("machine directory: %s\n", machineDir.c_str());
  std::printf("program directory: %s\n", s.programDir.c_str());
  std::printf("help file: %s\n", s.helpFile.c_str());
  std::printf("settings file: %s\n", names::SettingsFile().c_str());
  std::printf("font: %s %s\n", s.fontName.c_str(), app::NumberText(s.fontSize).c_str());
  std::printf("display flags: %s (%s)\n", Flags(s.displayFlags, 6).c_str(), mainWindow.displayMark);
  std::printf("save at exit: %d\n", s.saveAtExit);
  std::printf("main window: %s,%s,%s,%s\n", app::NumberText(g.left).c_str(), app::NumberText(g.top).c_str(),
              app::NumberText(g.width).c_str(), app::NumberText(g.height).c_str());
  std::printf("window flags: %s\n", Flags(s.windowFlags, 4).c_str());
  std::printf("archive library: %d (%s)\n", s.archiveStatus, ArchiveText(s.archiveStatus));
  return 0;
}

// Prints what a file window shows of a directory (a DOS path, or a host path inside a
// drive of the machine), one line per entry; the platform's text of a failure goes to
// standard error.
int List(const std::string& path) {
  ReportWindow mainWindow;
  app::ReadDisplayFlags(mainWindow);
  filewin::DisplayFlags flags;
  std::copy(std::begin(app::Global().displayFlags), std::end(app::Global().displayFlags), flags.begin());
  std::string directory = path;
  int err = 0;
  const bool dos = path.size() >= 2 && path[1] == ':';
  if (!dos) err = dosfs::HostToDos(path, directory);
  std::vector<std::string> lines;
  if (err == 0) err = filewin::ListingText(directory, flags, lines);
  if (err != 0) {
    std::fprintf(stderr, "%s\n", vberror::Text(err).c_str());
    return 1;
  }
  std::string text;
  for (const std::string& line : lines) text += line + '\n';
  const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  return written && std::fflush(stdout) == 0 ? 0 : 1;
}

const char kHelpText[] =
    "使い方: folvane [--report | --list パス | --help | --version]\n"
    "Usage: folvane [--report | --list PATH | --help | --version]\n"
    "\n"
    "  (なし / none)  メインウィンドウを開きます (グラフィック表示が必要です)。\n"
    "                 Opens the main window (needs a graphical display).\n"
    "  --report       ウィンドウを開かずに、起動時に読み取った設定を表示します。\n"
    "                 Prints what the start-up reads, without opening a window.\n"
    "  --list PATH    ファイルウィンドウがそのディレクトリに表示する内容を、ウィンドウを開かずに\n"
    "                 一行ずつ表示します (8.3 名、表示名、サイズか <DIR>、日時をタブで区切る)。\n"
    "                 PATH はマシンの DOS パス (H:\\DOCS) か、そのドライブ内のホストのパスです。\n"
    "                 Prints what a file window shows for the directory, without opening a\n"
    "                 window: one line each, 8.3 name, shown name, size or <DIR>, date and\n"
    "                 time, separated by tabs. PATH is a DOS path of the machine (H:\\DOCS)\n"
    "                 or a host path inside one of its drives.\n"
    "  --help         この説明を表示します。 / Prints this help.\n"
    "  --version      版を表示します。 / Prints the version.\n"
    "\n"
    "FOLVANE_MACHINE: マシンディレクトリ / the machine directory (~/.local/share/folvane)\n";
const char kVersionText[] = "フォルベイン (folvane) V1.1A\n";

}  // namespace

int main(int argc, char** argv) {
  machine::IgnoreFileSizeSignal();
  if (int status = ui::AnswerInfoOption(argc, argv, kHelpText, kVersionText); status >= 0) return status;
  const bool report = argc > 1 && std::string(argv[1]) == "--report";
  const bool list = argc > 1 && std::string(argv[1]) == "--list";
  if (list && argc != 3) {
    std::fprintf(stderr, "%s", kHelpText);
    return 2;
  }
  if (!report && !list && !ui::CheckDisplay(argc, argv, "folvane", std::string(argv[0]) + " --report")) return 1;

  // The machine: FOLVANE_MACHINE, else the one the program file lies in (a copy setup
  // installed there, started from the desktop's menu), else the default one.
  const std::string exe = ExecutablePath();
  const std::string machineDir = machine::MachineDirFor(exe);
  std::string error;
  if (!machine::OpenMachine(machineDir, machine::FindMachineSources(exe, FOLVANE_RESOURCE_DIR), &error)) {
    std::fprintf(stderr, "folvane: %s\n", error.c_str());
    return 1;
  }
  // The listing only reads: it runs beside a running copy, which it is meant to check.
  if (list) {
    app::FixProgramFiles(exe);
    return List(argv[2]);
  }
  // 1. Another copy runs on this machine: end at once, silently.
  if (machine::AnotherInstanceRunning(machineDir)) return 0;

  // 2.-6. Program directory, help file, settings file, display font.
  app::FixProgramFiles(exe);
  app::ReadFontSettings();

  if (report) return Report(machineDir);

  app::PlugInWindows();
  QApplication application(argc, argv);
  ui::ApplyPeriodLook(application);
  return app::RunWindowed(argc, argv);
}
