// The installer's entry point: "setup [medium directory]". The medium is a DOS directory
// of the current machine (D:\ or C:\MEDIA) or a host directory inside one of its drives;
// without one it is the directory of the setup program itself.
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
    "媒体のディレクトリにある SETUP.INI に従って、マシン (FOLVANE_MACHINE、既定は\n"
    "~/.local/share/folvane) にファイルをインストールします。ディレクトリは D:\\ のような\n"
    "DOS のパスか、マシンのドライブの中にあるホストのディレクトリです。省略すると setup\n"
    "プログラムのあるディレクトリを使います。\n"
    "Installs files into the machine (FOLVANE_MACHINE, default ~/.local/share/folvane) as the\n"
    "script SETUP.INI in the medium's directory says. The directory is a DOS path such as D:\\\n"
    "or a host directory inside one of the machine's drives; without it, the directory of\n"
    "the setup program is used.\n"
    "\n"
    "  --help     この説明を表示します / show this help\n"
    "  --version  版を表示します / show the version\n";

std::string ExecutablePath() {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

bool IsDosPath(const std::string& text) {
  return text.size() >= 2 && text[1] == ':' && ((text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= 'a' && text[0] <= 'z'));
}

// The DOS directory of the medium, or an explanation on standard error and "".
std::string MediumDirectory(const std::string& given, const std::string& exe) {
  std::string dos;
  if (given.empty()) {
    const std::string dir = std::filesystem::path(exe).parent_path().string();
    if (dosfs::HostToDos(dir, dos) != 0) {
      std::fprintf(stderr,
                   "setup: setup のディレクトリ %s はマシン %s の外にあります。媒体のディレクトリを指定してください。\n"
                   "setup: the directory of setup, %s, is outside the machine %s; name the medium's directory.\n",
                   dir.c_str(), machine::Current().dir.c_str(), dir.c_str(), machine::Current().dir.c_str());
      return std::string();
    }
  } else if (IsDosPath(given)) {
    dos = dosfs::Normalize(given);
  } else if (dosfs::HostToDos(given, dos) != 0) {
    std::fprintf(stderr,
                 "setup: %s はマシン %s のどのドライブの中にもありません (MACHINE.INI でドライブに割り当ててください)。\n"
                 "setup: %s is not inside a drive of the machine %s (map it as a drive in MACHINE.INI).\n",
                 given.c_str(), machine::Current().dir.c_str(), given.c_str(), machine::Current().dir.c_str());
    return std::string();
  }
  if (!dosfs::DirectoryExists(dos)) {
    std::fprintf(stderr, "setup: ディレクトリ %s がありません。\nsetup: there is no directory %s.\n", dos.c_str(),
                 dos.c_str());
    return std::string();
  }
  return dos;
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

  const std::string exe = ExecutablePath();
  std::string error;
  if (!machine::OpenMachine(machine::DefaultMachineDir(), machine::ResourceDirectory(exe, FOLVANE_RESOURCE_DIR), &error)) {
    std::fprintf(stderr, "setup: %s\n", error.c_str());
    return 1;
  }
  const std::string medium = MediumDirectory(given, exe);
  if (medium.empty()) return 2;

  QApplication app(argc, argv);
  ui::ApplyPeriodLook(app);
  ui::InstallHandlers();
  setupapp::SetShellChannelFactory(setupapp::MakeDdeShellChannel);
  if (!setupapp::StartSetup(medium)) return setupapp::Global().exitCode;
  return setupapp::RunSetup();
}
