/*
 * Turns the command-line argument, or the directory of the program when there is none, into the
 * DOS directory of the medium. A host path is first looked up among the drives of the machine, and
 * only when none holds it is a drive letter taken for it. All successful routes meet at the
 * existence test at the end. Both the lookup and the mapping work on the machine's drives, so the
 * machine has to be opened before the call.
 */
#include "setup/source.h"

#include <filesystem>

#include "platform/dosfs.h"
#include "platform/machine.h"
#include "setup/script.h"

namespace setupapp {
namespace {

namespace fs = std::filesystem;

// Only the letter and the colon are looked at, so "d:" and "D:MEDIA" count as DOS paths too.
bool IsDosPath(const std::string& text) {
  return text.size() >= 2 && text[1] == ':' && ((text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= 'a' && text[0] <= 'z'));
}

// A host directory that no drive holds, mapped for this run; "" when no letter is free.
std::string MapMedium(const std::string& host, std::string& complaint) {
  const char letter = machine::MapForThisRun(host);
  if (letter == 0) {
    complaint = "ドライブ D: から Z: までに空きがないため、" + host + " をドライブに割り当てられません。\n" +
                "no drive letter from D: to Z: is free to map " + host + " as a drive.";
    return std::string();
  }
  return std::string(1, letter) + ":\\";
}

}  // namespace

std::string FindMedium(const std::string& given, const std::string& exe, std::string& complaint) {
  std::string dos;
  std::error_code ec;
  if (given.empty()) {
    const std::string dir = fs::path(exe).parent_path().string();
    if (dosfs::HostToDos(dir, dos) != 0) {
      // Outside every drive: a medium only when its script is beside the program.
      if (!fs::is_regular_file(fs::path(dir) / kScriptName, ec)) {
        complaint = "setup のディレクトリ " + dir + " には " + kScriptName +
                    " がありません。媒体のディレクトリを指定してください。\n" + "the directory of setup, " + dir +
                    ", holds no " + kScriptName + "; name the medium's directory.";
        return std::string();
      }
      dos = MapMedium(dir, complaint);
      if (dos.empty()) return std::string();
    }
  } else if (IsDosPath(given)) {
    // Whether this directory exists is left to the test at the end; no mapping is tried for a DOS
    // path.
    dos = dosfs::Normalize(given);
  } else if (dosfs::HostToDos(fs::weakly_canonical(fs::absolute(given, ec), ec).string(), dos) != 0) {
    if (!fs::is_directory(given, ec)) {
      complaint = "ディレクトリ " + given + " がありません。\nthere is no directory " + given + ".";
      return std::string();
    }
    dos = MapMedium(fs::weakly_canonical(fs::absolute(given, ec), ec).string(), complaint);
    if (dos.empty()) return std::string();
  }
  if (!dosfs::DirectoryExists(dos)) {
    complaint = "ディレクトリ " + dos + " がありません。\nthere is no directory " + dos + ".";
    return std::string();
  }
  return dos;
}

}  // namespace setupapp
