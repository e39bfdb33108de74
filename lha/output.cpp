/*
 * Converts the gathered text before cutting it, because the caller's size counts CP932 bytes, not
 * UTF-8 ones.
 */
#include "lha/output.h"

#include <cstring>

#include "platform/cp932.h"

namespace lha {

void Output::CopyTo(char* buffer, int size) const {
  if (!buffer || size < 1) return;
  const std::string bytes = cp932::FromUtf8Lossy(text_);
  const size_t n = cp932::CutLength(bytes, static_cast<size_t>(size) - 1);
  std::memcpy(buffer, bytes.data(), n);
  buffer[n] = '\0';
}

}  // namespace lha
