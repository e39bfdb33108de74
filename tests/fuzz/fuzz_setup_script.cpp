// The installer's script SETUP.INI read from arbitrary bytes, key by key as the installer
// reads it: every value is found (0) or missing (1, empty); a found value is trimmed,
// never "*", UTF-8, and no longer than the read size allows; the first comma splits a
// value into parts that give it back; a name that stays inside its directory names no
// drive, no root and no all-dots part.
#include <algorithm>
#include <string>
#include <string_view>

#include "platform/cp932.h"
#include "setup/script.h"
#include "tests/fuzz/fuzz.h"
#include "tests/fuzz/profile_file.h"

namespace {

// Reads one value and checks what every read gives.
int Read(const char* section, const std::string& key, std::string& value) {
  value = "unchanged";
  const int found = setupapp::ReadScriptValue(section, key, value);
  FUZZ_CHECK(found == 0 || found == 1);
  if (found == 1) {
    FUZZ_CHECK(value.empty());
    return found;
  }
  FUZZ_CHECK(value != "*");
  FUZZ_CHECK(value.empty() || (value.front() != ' ' && value.back() != ' '));
  FUZZ_CHECK(fuzz::ValidUtf8(value));
  std::string bytes;
  if (cp932::FromUtf8(value, bytes)) FUZZ_CHECK(bytes.size() <= 255);

  std::string first, second;
  setupapp::SplitAtComma(value, first, second);
  FUZZ_CHECK(first.find(',') == std::string::npos);
  FUZZ_CHECK(value.find(',') == std::string::npos ? first == value && second.empty()
                                                   : first + "," + second == value);
  if (setupapp::StaysInside(value)) {
    FUZZ_CHECK(value.find(':') == std::string::npos);
    FUZZ_CHECK(value.empty() || (value[0] != '\\' && value[0] != '/'));
    FUZZ_CHECK(value != ".." && value.find("..\\") != 0 && value.find("../") != 0);
    FUZZ_CHECK(value.find("\\..\\") == std::string::npos && value.find("/../") == std::string::npos);
  }
  return found;
}

// A counted list: the count key, then its numbered keys (a bounded number of them).
void ReadList(const char* section, const char* countKey) {
  std::string value;
  if (Read(section, countKey, value) != 0) return;
  const int n = std::min(setupapp::ScriptCount(value), 40);
  for (int i = 1; i <= n; ++i) Read(section, std::to_string(i), value);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& file = fuzz::ProfileFile();
  fuzz::WriteBytes(file, std::string_view(reinterpret_cast<const char*>(data), size));
  setupapp::ResetState();
  setupapp::Global().scriptPath = file;
  std::string value;
  Read("SETUP", "AppName", value);
  Read("SETUP", "DefPath", value);
  for (const char* section : {"AppDir", "WinDir", "SysDir"}) ReadList(section, "File");
  ReadList("MakeDir", "Dir");
  Read("Progman", "Group", value);
  ReadList("Progman", "File");
  return 0;
}
