// Profile reading of arbitrary file contents: every section named in the file lists its
// keys (never a comment line), every listed key reads as present, and every result fits
// its request size and is UTF-8, however the bytes are damaged.
#include <string>
#include <string_view>
#include <vector>

#include "platform/cp932.h"
#include "platform/profile.h"
#include "tests/fuzz/fuzz.h"
#include "tests/fuzz/profile_file.h"

namespace {

// The default of every read: a character that no CP932 text holds, so no value read
// from the file can look like it.
const char kMissing[] = "\xF0\x9F\x98\x80";

// The section names of the header lines ("[name]" at the start of a line, the name
// running to the line's last "]"), as a caller would spell them, and the empty name of
// the lines before the first header.
std::vector<std::string> SectionNames(std::string_view bytes) {
  std::vector<std::string> names{""};
  size_t pos = 0;
  while (pos < bytes.size() && names.size() < 8) {
    size_t nl = bytes.find('\n', pos);
    std::string_view line = bytes.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
    size_t start = line.find_first_not_of(" \t");
    if (start != std::string_view::npos && line[start] == '[') {
      size_t close = line.rfind(']');
      if (close != std::string_view::npos) {
        std::string utf8;
        if (cp932::ToUtf8(line.substr(start + 1, close - start - 1), utf8) && utf8.find('\0') == std::string::npos)
          names.push_back(utf8);
      }
    }
    if (nl == std::string_view::npos) break;
    pos = nl + 1;
  }
  return names;
}

// Whether a key line of the file spells its name with exactly these bytes: at the start
// of a line (after blanks) and followed by blanks and "=".
bool NamedInFile(std::string_view bytes, std::string_view name) {
  for (size_t at = bytes.find(name); at != std::string_view::npos; at = bytes.find(name, at + 1)) {
    size_t before = at;
    while (before > 0 && (bytes[before - 1] == ' ' || bytes[before - 1] == '\t')) --before;
    size_t after = at + name.size();
    while (after < bytes.size() && (bytes[after] == ' ' || bytes[after] == '\t')) ++after;
    if ((before == 0 || bytes[before - 1] == '\n') && after < bytes.size() && bytes[after] == '=') return true;
  }
  return false;
}

// A read of `size` bytes: the count fits, the text is UTF-8 and of that many CP932 bytes
// when it converts back.
int Read(const char* section, const char* key, int size, std::string& out) {
  const int n = profile::GetHostProfileString(section, key, kMissing, out, size, fuzz::ProfileFile());
  FUZZ_CHECK(n >= 0 && n <= size - 1);
  FUZZ_CHECK(fuzz::ValidUtf8(out));
  std::string sjis;
  if (cp932::FromUtf8(out, sjis)) FUZZ_CHECK(sjis.size() == static_cast<size_t>(n));
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  fuzz::WriteBytes(fuzz::ProfileFile(), bytes);
  profile::ClearCache();

  std::vector<std::string> sections = SectionNames(bytes);
  sections.push_back("no such section");
  for (const std::string& section : sections) {
    std::string list;
    const int n = Read(section.c_str(), nullptr, 4096, list);
    for (int small = 1; small <= 3; ++small) {
      std::string cut;
      Read(section.c_str(), nullptr, small, cut);
    }
    if (list == kMissing) continue;
    // Each key of the list reads as present, whole and cut short.
    FUZZ_CHECK(n == 0 || list.back() == '\0');
    size_t start = 0;
    for (int k = 0; k < 16 && start < list.size(); ++k) {
      const size_t end = list.find('\0', start);
      const std::string key = list.substr(start, end - start);
      start = end + 1;
      FUZZ_CHECK(key.empty() || key[0] != ';');  // comment lines are never listed
      std::string sjisKey;
      if (!cp932::FromUtf8(key, sjisKey)) continue;
      std::string value;
      const int length = Read(section.c_str(), key.c_str(), 4096, value);
      // (A name holding NUL bytes is listed only up to the first of them, and a name
      // spelt with the second code of a character that CP932 codes twice, such as the
      // NEC-selected ED/EE rows, comes back under its first code.)
      if (bytes.find('\0') == std::string_view::npos && NamedInFile(bytes, sjisKey))
        FUZZ_CHECK(value != kMissing);
      if (length > 0) {
        std::string shorter;
        Read(section.c_str(), key.c_str(), length, shorter);
        if (std::string sjis; cp932::FromUtf8(value, sjis)) FUZZ_CHECK(value.compare(0, shorter.size(), shorter) == 0);
      }
    }
  }
  // The file itself is never changed by reading.
  FUZZ_CHECK(fuzz::ReadBytes(fuzz::ProfileFile()) == bytes);
  return 0;
}
