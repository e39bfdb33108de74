// Shared by the fuzz targets: the entry points libFuzzer calls, a check that ends the
// run with a message when a property does not hold (so the fuzzer keeps the input),
// and small helpers for the inputs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/cp932.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);

#define FUZZ_CHECK(cond)                                                               \
  do {                                                                                 \
    if (!(cond)) {                                                                     \
      std::fprintf(stderr, "%s:%d: property does not hold: %s\n", __FILE__, __LINE__, #cond); \
      std::abort();                                                                    \
    }                                                                                  \
  } while (0)

namespace fuzz {

// The text a caller would pass for raw bytes: their UTF-8 form when they are CP932,
// else the bytes as they are (to reach the routines' refusals); cut at the first NUL,
// as a C string ends there.
inline std::string CallerText(std::string_view raw) {
  raw = raw.substr(0, raw.find('\0'));
  std::string utf8;
  if (cp932::ToUtf8(raw, utf8)) return utf8;
  return std::string(raw);
}

inline bool ValidUtf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    const unsigned char b = static_cast<unsigned char>(s[i]);
    size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return false;
    for (size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += n;
  }
  return true;
}

}  // namespace fuzz
