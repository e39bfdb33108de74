#include "workarea/extract.h"

#include <QPointer>
#include <thread>
#include <vector>

#include "state/archivelib.h"
#include "frame/childform.h"
#include "frame/frmMDI.h"
#include "state/messages.h"
#include "frame/registry.h"
#include "fileops/copymove.h"
#include "fileops/namelist.h"
#include "platform/cp932.h"
#include "platform/winapi.h"
#include "workarea/frmTemp.h"

namespace workarea {
namespace {

// The settings every extraction runs with: background mode off, the busy cursor on,
// its animation at 80 ms.
constexpr int kCursorInterval = 80;

// Between two looks at a busy library the program sleeps this long after letting
// pending messages run, so the wait does not take a whole processor.
constexpr std::chrono::milliseconds kBusyPoll{10};

std::chrono::milliseconds& WaitLimit() {
  static std::chrono::milliseconds limit{30000};
  return limit;
}

void ShowFailure() { app::ShowMessage(kExtractFailed); }

// Waits while the library is busy, letting other work run. False when it is still busy
// after the limit.
bool WaitUntilIdle(const app::ArchiveLibrary& lib) {
  const auto start = std::chrono::steady_clock::now();
  while (lib.LhaGetRunning() != 0) {
    if (std::chrono::steady_clock::now() - start >= WaitLimit()) return false;
    winapi::DoEvents();
    std::this_thread::sleep_for(kBusyPoll);
  }
  return true;
}

// Brings the work-area window forward (making it when it is not open) with the archive
// path as caption. An open window lists the unpacked files at once.
void ShowUnpacked(const std::string& archivePath) {
  app::ChildForm* open = app::FindChild(app::Kind::Temp);
  QPointer<app::ChildForm> w = app::ShowWorkArea();
  if (!w) return;
  if (w == open) w->Reread();
  if (w) w->setWindowTitle(QString::fromStdString(archivePath));
}

}  // namespace

std::chrono::milliseconds BusyWaitLimit() { return WaitLimit(); }
void SetBusyWaitLimit(std::chrono::milliseconds limit) { WaitLimit() = limit; }

void ExtractArchive(const std::string& archivePath) {
  // 1. The library must be there and of version 1.10; its message has been shown.
  if (app::ConfirmArchiveLibrary() == 1) return;
  app::ArchiveLibrary lib;
  if (!app::LoadArchiveLibrary(lib)) {
    ShowFailure();
    return;
  }

  // 2. Another program may be finishing an extraction.
  if (!WaitUntilIdle(lib)) {
    ShowFailure();
    return;
  }

  // 3.-5. The settings another program may have changed are set back every time.
  if (lib.LhaGetBackGroundMode() != 0) lib.LhaSetBackGroundMode(0);
  if (lib.LhaGetCursorMode() == 0) lib.LhaSetCursorMode(1);
  if (lib.LhaGetCursorInterval() != kCursorInterval) lib.LhaSetCursorInterval(kCursorInterval);

  // 6. The command line, in the platform's code page. The destination must exist.
  const std::string workArea = WorkAreaDirectory();
  EnsureWorkAreaDirectory();
  std::string command;
  if (!cp932::FromUtf8("E " + archivePath + " " + workArea + "\\", command)) {
    ShowFailure();
    return;
  }

  // 7. The extraction is complete when the call returns; the output is not read.
  // It runs in one write batch, as every loop over files does: a profile write made
  // on the way is written once per 250 ms, not once per file. The library tells nothing
  // while it works and cannot be stopped, so no progress window is shown for it (and,
  // as no message is let through meanwhile, no command can start inside it).
  std::vector<char> output(kOutputBufferSize, '\0');
  fileops::FileBatch batch;
  const int result = lib.LHA(command.c_str(), output.data(), kOutputBufferSize);
  batch.End();

  // 8.-9.
  if (result == 0)
    ShowUnpacked(archivePath);
  else
    ShowFailure();
}

bool IsArchiveName(const std::string& name) {
  if (name.size() < 3) return false;
  return cp932::EqualNoCaseUtf8(std::string_view(name).substr(name.size() - 3), "LZH");
}

void mnuKaitou() {
  const app::ChildForm* window = app::ActiveChild();
  // Without an active child window there is no entry to judge (the item stays enabled
  // when the layout reopened no window).
  if (!window) return;
  std::string name;
  fileops::GetCurrentName(window, name);
  if (!IsArchiveName(name)) {
    app::ShowMessage(kNotAnArchive);
    return;
  }
  ExtractArchive(fileops::WindowDirectory(window) + name);
}

void InstallWorkAreaCommands(app::frmMDI& main) {
  main.SetCommandWork(app::Command::Kaitou, std::function<void()>(mnuKaitou));
}

}  // namespace workarea
