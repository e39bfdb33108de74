/*
 * Holds the one state object the installer works on and the routines that read its script, test
 * and make directories, and check names taken from the script. Ending is cooperative: EndSetup
 * only records the flag and the exit code, so control returns to the caller, which has to look at
 * Ended or at the result before going on. The routines that show a failure box call EndSetup
 * themselves; DestinationState and the text helpers only return an answer.
 */
#include "setup/script.h"

#include <climits>

#include "platform/dosfs.h"
#include "platform/profile.h"
#include "platform/vberror.h"
#include "platform/winapi.h"

namespace setupapp {

State& Global() {
  static State state;
  return state;
}

// The window pointers in the state are only cleared here, not deleted.
void ResetState() { Global() = State{}; }

void EndSetup(int exitCode) {
  State& s = Global();
  // The first call decides the exit code; a later one changes nothing.
  if (s.ended) return;
  s.ended = true;
  s.exitCode = exitCode;
}

bool Ended() { return Global().ended; }

std::string TrimBlanks(const std::string& text) {
  const size_t b = text.find_first_not_of(' ');
  if (b == std::string::npos) return std::string();
  const size_t e = text.find_last_not_of(' ');
  return text.substr(b, e - b + 1);
}

int ReadScriptValue(const std::string& section, const std::string& key, std::string& value) {
  std::string buffer(300, ' ');
  profile::GetPrivateProfileString(section.c_str(), key.c_str(), "*", buffer, 256, Global().scriptPath);
  const std::string text = TrimBlanks(buffer);
  // An entry that is present but blank still gives 0 with an empty value, so a missing key is told
  // from the result, not from the text.
  if (text == "*") {
    value.clear();
    return 1;
  }
  value = text;
  return 0;
}

void ReadFailure() {
  winapi::MsgBox(kReadFailure, winapi::MB_OK | winapi::MB_ICONEXCLAMATION, kTitle);
  EndSetup();
}

int InstallFileExists(const std::string& path) { return dosfs::OpenFile(path, dosfs::OF_EXIST) > 0 ? 0 : 1; }

int InstallDirExists(const std::string& path) {
  int attr = 0;
  const int e = dosfs::GetAttr(path, attr);
  if (e == 0) return (attr & dosfs::ATTR_DIRECTORY) != 0 ? 0 : 1;
  // Missing, at whatever depth: MakeInstallDir makes all its levels.
  if (e == vberror::kFileNotFound || e == vberror::kPathNotFound) return 1;
  winapi::MsgBox("エラーが発生しました - " + std::to_string(e), winapi::MB_OK | winapi::MB_ICONEXCLAMATION, kTitle);
  EndSetup();
  return 1;
}

int DestinationState(const std::string& path) {
  int attr = 0;
  const int e = dosfs::GetAttr(path, attr);
  if (e == 0) return (attr & dosfs::ATTR_DIRECTORY) != 0 ? 0 : vberror::kPathFileAccess;
  if (e != vberror::kPathNotFound) return e;
  // A level above is missing: that is a directory to make, unless a file stands where
  // one of the levels would be.
  dosfs::DosPath p;
  if (int bad = dosfs::ParsePath(path, p)) return bad;
  dosfs::DosPath level;
  level.drive = p.drive;
  for (const std::string& part : p.parts) {
    level.parts.push_back(part);
    const int at = dosfs::GetAttr(level.ToString(), attr);
    // Nothing can exist below the first missing level, so the walk stops. With only C:\A present,
    // C:\A\B\C passes A, finds B missing and gives 53; were A a file, the result would be 76.
    if (at == vberror::kFileNotFound) break;
    if (at != 0) return at;
    if ((attr & dosfs::ATTR_DIRECTORY) == 0) return vberror::kPathNotFound;
  }
  return vberror::kFileNotFound;
}

int MakeInstallDir(const std::string& path) {
  const int e = dosfs::MakeDirectoryPath(path);
  if (e != 0) {
    winapi::MsgBox(vberror::Text(e), winapi::MB_OK | winapi::MB_ICONEXCLAMATION, kTitle);
    EndSetup();
  }
  return e;
}

int ScriptCount(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  long long n = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    n = n * 10 + (text[i] - '0');
    // Clamping at each digit keeps the next product far inside long long however many digits
    // follow; "99999999999" gives 2147483647.
    if (n > INT_MAX) n = INT_MAX;
  }
  return negative ? -static_cast<int>(n) : static_cast<int>(n);
}

void SplitAtComma(const std::string& value, std::string& first, std::string& second) {
  const size_t comma = value.find(',');
  if (comma == std::string::npos) {
    first = value;
    second.clear();
    return;
  }
  first = value.substr(0, comma);
  second = value.substr(comma + 1);
}

bool StaysInside(const std::string& name) {
  if (name.empty()) return true;
  if (name.find(':') != std::string::npos) return false;  // a drive (or a device)
  if (name[0] == '\\' || name[0] == '/') return false;     // from a root
  size_t i = 0;
  while (i <= name.size()) {
    size_t j = name.find_first_of("\\/", i);
    if (j == std::string::npos) j = name.size();
    const std::string part = name.substr(i, j - i);
    // A single "." passes, as in ".\A"; "A\..\B" and "A\...\B" are refused.
    if (part.size() >= 2 && part.find_first_not_of('.') == std::string::npos) return false;
    i = j + 1;
  }
  return true;
}

std::string JoinPath(const std::string& dir, const std::string& name) {
  if (!dir.empty() && dir.back() == '\\') return dir + name;
  return dir + "\\" + name;
}

}  // namespace setupapp
