// The installer's entry point: "setup [medium directory]". The medium is a DOS directory
// of the current machine (D:\ or C:\MEDIA) or a host directory, which a directory outside
// every drive maps for this run; without one it is the directory of the setup program.
#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/dosfs.h"
#include "platform/machine.h"
#include "setup/install.h"
#include "setup/script.h"
#include "setup/shellchannel.h"
#include "setup/source.h"
#include "ui/look.h"
#include "ui/msgbox.h"
#include "ui/startcheck.h"

#ifndef FOLVANE_RESOURCE_DIR
#define FOLVANE_RESOURCE_DIR ""
#endif
#ifndef FOLVANE_VERSION
#define FOLVANE_VERSION ""
#endif

namespace {

constexpr const char* kUsage =
    "使い方: setup [インストール媒体のディレクトリ]\n"
    "Usage: setup [DIRECTORY OF THE INSTALLATION MEDIUM]\n"
    "\n"
    "媒体のディレクトリにある SETUP.INI に従って、マシン (FOLVANE_MACHINE、なければ setup\n"
    "のあるマシン、既定は ~/.local/share/folvane) にファイルをインストールします。ディレクトリは\n"
    "D:\\ のような DOS のパスか、ホストのディレクトリです。どのドライブにもないディレクトリは、\n"
    "この実行の間だけ D: から空いている最初のドライブ (CD-ROM) に割り当てます。省略すると\n"
    "setup プログラムのあるディレクトリを使います。\n"
    "Installs files into the machine (FOLVANE_MACHINE, else the machine setup lies in, by\n"
    "default ~/.local/share/folvane) as the script SETUP.INI in the medium's directory says.\n"
    "The directory is a DOS path such as D:\\ or a host directory; one that no drive holds is\n"
    "mapped for this run as the first free drive from D: (a CD-ROM). Without it, the\n"
    "directory of the setup program is used.\n"
    "\n"
    "  --help     この説明を表示します / show this help\n"
    "  --version  版を表示します / show the version\n";

std::string ExecutablePath() {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

}  // namespace

int main(int argc, char** argv) {
  // A file too large for a limit set on the process is an error of that write, not the
  // end of the program.
  signal(SIGXFSZ, SIG_IGN);

  std::string given;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (arg == "--version") {
      std::printf("setup (Folvane) %s\n", FOLVANE_VERSION);
      return 0;
    }
    if ((arg.size() > 1 && arg[0] == '-') || !given.empty()) {
      std::fprintf(stderr, "setup: 引数が正しくありません: %s\nsetup: unexpected argument: %s\n%s", arg.c_str(),
                   arg.c_str(), kUsage);
      return 2;
    }
    given = arg;
  }

  if (!ui::CheckDisplay(argc, argv, "setup", "")) return 1;

  // The machine: FOLVANE_MACHINE, else the one this program file lies in (a setup on a
  // medium inside a machine), else the default one.
  const std::string exe = ExecutablePath();
  std::string error;
  if (!machine::OpenMachine(machine::MachineDirFor(exe), machine::FindMachineSources(exe, FOLVANE_RESOURCE_DIR),
                            &error)) {
    std::fprintf(stderr, "setup: %s\n", error.c_str());
    return 1;
  }
  const std::string medium = setupapp::FindMedium(given, exe, error);
  if (medium.empty()) {
    for (size_t at = 0; at < error.size();) {
      const size_t end = error.find('\n', at);
      std::fprintf(stderr, "setup: %s\n", error.substr(at, end - at).c_str());
      at = end == std::string::npos ? error.size() : end + 1;
    }
    return 2;
  }

  QApplication app(argc, argv);
  ui::ApplyPeriodLook(app);
  ui::InstallHandlers();
  setupapp::SetShellChannelFactory(setupapp::MakeDdeShellChannel);
  if (!setupapp::StartSetup(medium)) return setupapp::Global().exitCode;
  return setupapp::RunSetup();
}
