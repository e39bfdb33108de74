// Code page 932 conversions, measures and cuts on arbitrary bytes: the first byte is a
// cut length, the rest is taken both as CP932 bytes and as UTF-8 text.
#include <string>
#include <string_view>

#include "platform/cp932.h"
#include "tests/fuzz/fuzz.h"

namespace {

using fuzz::ValidUtf8;

// Where the double-byte characters of CP932 bytes start and end: true when `at` is the
// start of a character or the end of the text (which may end in a lone first byte).
bool CharBoundary(std::string_view sjis, size_t at) {
  if (at == sjis.size()) return true;
  size_t i = 0;
  while (i < at) i += cp932::IsLeadByte(static_cast<unsigned char>(sjis[i])) ? 2 : 1;
  return i == at;
}

void CheckCut(std::string_view sjis, size_t n) {
  const size_t cut = cp932::CutLength(sjis, n);
  FUZZ_CHECK(cut <= n && cut <= sjis.size());
  FUZZ_CHECK(CharBoundary(sjis, cut));
  if (cut < n && cut < sjis.size()) {
    // The next character does not fit (or is a lead byte without its second byte).
    const size_t w = cp932::IsLeadByte(static_cast<unsigned char>(sjis[cut])) ? 2 : 1;
    FUZZ_CHECK(cut + w > n || cut + w > sjis.size());
  }
  FUZZ_CHECK(cp932::CutBytes(sjis, n) == sjis.substr(0, cut));
}

void CheckCaseFolding(std::string_view sjis) {
  const std::string upper = cp932::ToUpper(sjis);
  FUZZ_CHECK(upper.size() == sjis.size());
  for (size_t i = 0; i < sjis.size(); ++i) {
    if (cp932::IsLeadByte(static_cast<unsigned char>(sjis[i])) && i + 1 < sjis.size()) {
      FUZZ_CHECK(upper[i] == sjis[i] && upper[i + 1] == sjis[i + 1]);  // second bytes never fold
      ++i;
    } else if (upper[i] != sjis[i]) {
      FUZZ_CHECK(sjis[i] >= 'a' && sjis[i] <= 'z' && upper[i] == sjis[i] - 'a' + 'A');
    }
  }
  FUZZ_CHECK(cp932::EqualNoCase(sjis, upper));
  FUZZ_CHECK(cp932::CompareNoCase(sjis, upper) == 0);
  const size_t half = sjis.size() / 2;
  const std::string_view a = sjis.substr(0, half), b = sjis.substr(half);
  const int ab = cp932::CompareNoCase(a, b), ba = cp932::CompareNoCase(b, a);
  FUZZ_CHECK((ab < 0) == (ba > 0) && (ab == 0) == (ba == 0));
  FUZZ_CHECK(cp932::EqualNoCase(a, b) == (ab == 0));
}

void CheckUtf8Text(std::string_view utf8, size_t n) {
  std::string sjis;
  const bool representable = cp932::FromUtf8(utf8, sjis);
  if (!representable) {
    FUZZ_CHECK(sjis.empty());
  } else {
    FUZZ_CHECK(ValidUtf8(utf8));
    FUZZ_CHECK(cp932::ByteLength(utf8) == sjis.size());
    std::string back, again;
    FUZZ_CHECK(cp932::ToUtf8(sjis, back));
    FUZZ_CHECK(cp932::FromUtf8(back, again));  // the text read back converts again
    FUZZ_CHECK(cp932::FromUtf8Lossy(utf8) == sjis);

    const std::string cut = cp932::CutUtf8(utf8, n);
    FUZZ_CHECK(utf8.substr(0, cut.size()) == cut);
    std::string cutSjis;
    FUZZ_CHECK(cp932::FromUtf8(cut, cutSjis));  // never half a character
    FUZZ_CHECK(cutSjis.size() <= n);
    if (cut.size() < utf8.size()) {
      // The next character would not fit.
      size_t next = cut.size() + 1;
      while (next < utf8.size() && (static_cast<unsigned char>(utf8[next]) & 0xC0) == 0x80) ++next;
      std::string longer;
      FUZZ_CHECK(cp932::FromUtf8(utf8.substr(0, next), longer));
      FUZZ_CHECK(longer.size() > n);
    }
  }
  const std::string lossy = cp932::FromUtf8Lossy(utf8);
  std::string lossyBack;
  FUZZ_CHECK(cp932::ToUtf8(lossy, lossyBack));  // always valid CP932

  const std::string upper = cp932::ToUpperUtf8(utf8);
  FUZZ_CHECK(upper.size() == utf8.size());
  FUZZ_CHECK(cp932::EqualNoCaseUtf8(utf8, upper));
}

void CheckCp932Bytes(std::string_view sjis) {
  std::string utf8;
  const bool valid = cp932::ToUtf8(sjis, utf8);
  if (valid) {
    FUZZ_CHECK(ValidUtf8(utf8));
    std::string again, back;
    FUZZ_CHECK(cp932::FromUtf8(utf8, again));
    FUZZ_CHECK(cp932::ToUtf8(again, back));
    FUZZ_CHECK(back == utf8);  // CP932 -> UTF-8 -> CP932 -> UTF-8 is stable
  } else {
    FUZZ_CHECK(utf8.empty());
  }
  const std::string lossy = cp932::ToUtf8Lossy(sjis);
  FUZZ_CHECK(ValidUtf8(lossy));
  if (valid) FUZZ_CHECK(lossy == utf8);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t n = data[0];
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  CheckCut(text, n);
  CheckCaseFolding(text);
  CheckCp932Bytes(text);
  CheckUtf8Text(text, n);
  return 0;
}
