#include "lha/command.h"

#include "platform/cp932.h"

namespace lha {

bool SplitCommandLine(const char* line, std::vector<std::string>& words) {
  words.clear();
  if (!line) return true;
  // Blanks and quotes are never the second byte of a double-byte character, so the
  // bytes can be split before they are decoded.
  std::string word;
  bool inWord = false, quoted = false;
  for (const char* p = line; *p; ++p) {
    const char c = *p;
    if (c == '"') {
      quoted = !quoted;
      inWord = true;
    } else if ((c == ' ' || c == '\t') && !quoted) {
      if (inWord) words.push_back(word);
      word.clear();
      inWord = false;
    } else {
      word += c;
      inWord = true;
    }
  }
  if (quoted) return false;
  if (inWord) words.push_back(word);
  for (std::string& w : words) {
    std::string utf8;
    if (!cp932::ToUtf8(w, utf8) && !w.empty()) return false;
    w = utf8;
  }
  return true;
}

}  // namespace lha
