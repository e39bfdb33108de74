// The exported functions of LHA.DLL: the settings, the running flag and the command
// interpreter.
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "lha/command.h"
#include "lha/extract.h"
#include "lha/lhaapi.h"
#include "lha/output.h"
#include "platform/cp932.h"
#include "platform/dosfs.h"
#include "platform/machine.h"
#include "platform/vberror.h"

#define LHA_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr int kVersion = 110;

std::atomic<int> gRunning{0};
std::atomic<int> gBackGroundMode{0};
std::atomic<int> gCursorMode{1};
std::atomic<int> gCursorInterval{80};
// Held for a whole command and only ever tried, so a second caller is refused at once instead of
// waiting.
std::mutex gBusy;

// The machine the paths of a command belong to: the one named by FOLVANE_MACHINE, read
// again for every command so that a changed drive table counts at once.
bool UseMachine(lha::Output& out) {
  machine::Machine m;
  std::string error;
  // The current machine is replaced only after a successful read; a failure returns before
  // SetCurrent.
  if (!machine::ReadMachine(machine::DefaultMachineDir(), m, &error)) {
    out.Line("マシンを読み込めません: " + error);
    return false;
  }
  machine::SetCurrent(m);
  return true;
}

// Checks the words of the command line before touching the machine or its files, so a malformed
// command gets its own result whatever the drives hold. words[0] is the command, words[1] the
// archive, words[2] the destination.
int Extract(const std::vector<std::string>& words, lha::Output& out) {
  // Switches are looked for first and in every position after the command: "E -x" yields
  // LHA_ERROR_NOT_SUPPORTED, not the error for a missing destination.
  for (size_t i = 1; i < words.size(); ++i)
    if (!words[i].empty() && words[i][0] == '-') {
      out.Line("このスイッチには対応していません: " + words[i]);
      return LHA_ERROR_NOT_SUPPORTED;
    }
  if (words.size() < 2) {
    out.Line("書庫を指定して下さい。");
    return LHA_ERROR_COMMAND;
  }
  if (words.size() < 3 || words[2].empty() || words[2].back() != '\\') {
    out.Line("展開先のディレクトリを「\\」で終えて指定して下さい。");
    return LHA_ERROR_COMMAND;
  }
  if (words.size() > 3) {
    out.Line("展開するファイルの指定には対応していません: " + words[3]);
    return LHA_ERROR_NOT_SUPPORTED;
  }
  if (!UseMachine(out)) return LHA_ERROR_OPEN;

  const std::string archiveDos = dosfs::Normalize(words[1]);
  std::string archiveHost;
  // err stays 0 when the path maps but no file is there; the message then falls back to
  // kFileNotFound.
  if (int err = dosfs::ToHost(archiveDos, archiveHost); err != 0 || !dosfs::FileExists(archiveDos)) {
    out.Line("書庫が見つかりません: " + words[1] + " (" + vberror::Text(err ? err : vberror::kFileNotFound) + ")");
    return LHA_ERROR_OPEN;
  }
  const std::string destDos = dosfs::Normalize(words[2]);
  std::string destHost;
  if (int err = dosfs::ToHost(destDos, destHost); err != 0 || !dosfs::DirectoryExists(destDos)) {
    out.Line("展開先のディレクトリがありません: " + words[2]);
    return LHA_ERROR_WRITE;
  }
  std::string destBase = destDos;
  // ExtractAll takes the DOS path without a trailing "\"; only the three-character form is cut
  // here, so "C:\" becomes "C:".
  if (destBase.size() == 3 && destBase[2] == '\\') destBase.pop_back();  // the root: "C:"
  while (destHost.size() > 1 && destHost.back() == '/') destHost.pop_back();
  return lha::ExtractAll(archiveHost, archiveDos, destBase, destHost, out);
}

int Run(const char* command, lha::Output& out) {
  std::vector<std::string> words;
  if (!lha::SplitCommandLine(command, words)) {
    out.Line("コマンドラインが正しくありません。");
    return LHA_ERROR_COMMAND;
  }
  if (words.empty()) {
    out.Line("コマンドを指定して下さい。");
    return LHA_ERROR_COMMAND;
  }
  if (words[0] == "E" || words[0] == "e") return Extract(words, out);
  out.Line("このコマンドには対応していません: " + words[0]);
  return LHA_ERROR_NOT_SUPPORTED;
}

}  // namespace

LHA_EXPORT int LhaGetVersion(void) { return kVersion; }
LHA_EXPORT int LhaGetRunning(void) { return gRunning.load(); }
LHA_EXPORT int LhaGetBackGroundMode(void) { return gBackGroundMode.load(); }
LHA_EXPORT int LhaSetBackGroundMode(int mode) {
  gBackGroundMode = mode;
  return 1;
}
LHA_EXPORT int LhaGetCursorMode(void) { return gCursorMode.load(); }
LHA_EXPORT int LhaSetCursorMode(int mode) {
  gCursorMode = mode;
  return 1;
}
LHA_EXPORT int LhaGetCursorInterval(void) { return gCursorInterval.load(); }
LHA_EXPORT int LhaSetCursorInterval(int interval) {
  if (interval < 0) return 0;
  gCursorInterval = interval;
  return 1;
}

LHA_EXPORT int LHA(const char* command, char* output, int size) {
  lha::Output out;
  std::unique_lock<std::mutex> lock(gBusy, std::try_to_lock);
  // Returning here leaves gRunning alone, since it belongs to the command that holds the lock.
  if (!lock.owns_lock()) {
    out.Line("ほかの処理を実行中です。");
    out.CopyTo(output, size);
    return LHA_ERROR_BUSY;
  }
  gRunning = 1;
  int result;
  // An exception must not leave through the C interface, and it would skip the clearing of
  // gRunning. Whatever Run throws becomes LHA_ERROR_OPEN, and the lines gathered so far stay ahead
  // of the message.
  try {
    result = Run(command, out);
  } catch (...) {
    out.Line("メモリが足りません。");
    result = LHA_ERROR_OPEN;
  }
  out.CopyTo(output, size);
  // Cleared while the lock is still held, until the return, so this 0 cannot overwrite the 1 set
  // by a following command.
  gRunning = 0;
  return result;
}
