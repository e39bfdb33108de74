// What a command reports: lines of text gathered while it runs and handed to the
// caller's output buffer in CP932 at the end.
#pragma once

#include <string>

namespace lha {

class Output {
 public:
  void Line(const std::string& utf8) { text_ += utf8 + "\r\n"; }
  const std::string& Text() const { return text_; }
  // Copies the text as CP932 into buffer, cut to size - 1 bytes without splitting a
  // double-byte character, NUL-terminated. Nothing happens for a null buffer or size < 1.
  void CopyTo(char* buffer, int size) const;

 private:
  std::string text_;
};

}  // namespace lha
