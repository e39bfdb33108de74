#include "fileops/extensions.h"

#include "platform/cp932.h"
#include "platform/profile.h"

namespace fileops {

std::string AssociatedExtensions;
std::string ProgramExtensions;

namespace {

std::string TrimBlanks(std::string_view s) {
  size_t start = s.find_first_not_of(' ');
  if (start == std::string_view::npos) return "";
  size_t end = s.find_last_not_of(' ');
  return std::string(s.substr(start, end - start + 1));
}

// The text the profile service leaves in a buffer of blanks: the result, its
// terminating NUL, then the untouched blanks. The last non-blank character (that NUL)
// becomes a blank and the blanks around the text are removed.
std::string FromProfileBuffer(std::string result) {
  result.push_back('\0');
  size_t last = result.find_last_not_of(' ');
  if (last != std::string::npos) result[last] = ' ';
  return TrimBlanks(result);
}

// Pads a text with blanks to n CP932 bytes (longer texts stay as they are).
std::string PadTo(std::string text, size_t n) {
  size_t len = cp932::ByteLength(text);
  if (len < n) text.append(n - len, ' ');
  return text;
}

bool Contains(const std::string& list, std::string_view text) {
  if (text.empty()) return false;
  return cp932::ToUpperUtf8(list).find(cp932::ToUpperUtf8(text)) != std::string::npos;
}

}  // namespace

void LoadAssociatedExtensions() {
  AssociatedExtensions.clear();
  std::string keys;
  profile::GetProfileString("Extensions", nullptr, "*", keys, 1024);
  std::string buffer = FromProfileBuffer(std::move(keys));
  if (buffer == "*") return;  // no [Extensions]: no file counts as associated
  AssociatedExtensions = ".";
  size_t position = 0;
  for (;;) {
    size_t nul = buffer.find('\0', position);
    if (nul == std::string::npos) break;
    std::string key = cp932::FromUtf8Lossy(TrimBlanks(std::string_view(buffer).substr(position, nul - position)));
    // One cell of exactly three CP932 bytes, never half a character, then ".".
    std::string cell = cp932::CutBytes(key, 3);
    cell.append(3 - cell.size(), ' ');
    AssociatedExtensions += cp932::ToUtf8Lossy(cell) + ".";
    position = nul + 1;
  }
}

void LoadProgramExtensions() {
  ProgramExtensions.clear();
  std::string value;
  profile::GetProfileString("windows", "Programs", "*", value, 128);
  value = FromProfileBuffer(std::move(value));
  if (value == "*") {
    ProgramExtensions = ".com.exe.bat.pif";
    return;
  }
  // Extensions of three letters separated by single blanks; five slots at most.
  std::string sjis = cp932::FromUtf8Lossy(value);
  for (size_t slot = 0; slot < 5; ++slot) {
    std::string cell = ".";
    if (4 * slot < sjis.size()) cell += sjis.substr(4 * slot, 3);
    while (cell.back() == ' ') cell.pop_back();
    ProgramExtensions += cp932::ToUtf8Lossy(cell);
  }
}

std::string ExtensionText(std::string_view name) {
  size_t dot = name.find('.');
  if (dot == std::string_view::npos) return std::string(name);
  return cp932::CutUtf8(name.substr(dot), 4);
}

bool IsAssociatedExtension(std::string_view ext) { return Contains(AssociatedExtensions, PadTo(std::string(ext), 4)); }

bool IsProgramExtension(std::string_view ext) { return Contains(ProgramExtensions, PadTo(std::string(ext), 4)); }

bool OccursInProgramExtensions(std::string_view text) { return Contains(ProgramExtensions, text); }

}  // namespace fileops
