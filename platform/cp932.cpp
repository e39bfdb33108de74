#include "platform/cp932.h"

#include <cerrno>
#include <iconv.h>

namespace cp932 {
namespace {

// A conversion descriptor per direction and thread, opened once and reset before
// each use (opening one costs more than converting a typical name).
iconv_t Descriptor(const char* to, const char* from) {
  struct Cache {
    iconv_t toSjis = reinterpret_cast<iconv_t>(-1);
    iconv_t toUtf8 = reinterpret_cast<iconv_t>(-1);
    ~Cache() {
      if (toSjis != reinterpret_cast<iconv_t>(-1)) iconv_close(toSjis);
      if (toUtf8 != reinterpret_cast<iconv_t>(-1)) iconv_close(toUtf8);
    }
  };
  thread_local Cache cache;
  iconv_t& cd = std::string_view(to) == "CP932" ? cache.toSjis : cache.toUtf8;
  if (cd == reinterpret_cast<iconv_t>(-1)) cd = iconv_open(to, from);
  else iconv(cd, nullptr, nullptr, nullptr, nullptr);
  return cd;
}

// One iconv conversion of a whole buffer. Returns false on any invalid or
// unconvertible input; out receives nothing then.
bool Convert(const char* to, const char* from, std::string_view in, std::string& out) {
  out.clear();
  iconv_t cd = Descriptor(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  std::string buf(in.size() * 3 + 8, '\0');
  char* src = const_cast<char*>(in.data());
  size_t srcLeft = in.size();
  char* dst = buf.data();
  size_t dstLeft = buf.size();
  bool ok = true;
  while (srcLeft > 0) {
    size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    if (r == static_cast<size_t>(-1)) {
      if (errno == E2BIG) {
        size_t used = buf.size() - dstLeft;
        buf.resize(buf.size() * 2);
        dst = buf.data() + used;
        dstLeft = buf.size() - used;
        continue;
      }
      ok = false;
      break;
    }
    if (r > 0) {  // irreversible conversions are not accepted: no silent substitution
      ok = false;
      break;
    }
  }
  if (!ok) return false;
  buf.resize(buf.size() - dstLeft);
  out = std::move(buf);
  return true;
}

bool IsAscii(std::string_view s) {
  for (unsigned char c : s)
    if (c >= 0x80) return false;
  return true;
}

// Length in bytes of the UTF-8 sequence that starts with b (1 for stray bytes).
size_t Utf8SeqLen(unsigned char b) {
  if (b < 0x80) return 1;
  if ((b & 0xE0) == 0xC0) return 2;
  if ((b & 0xF0) == 0xE0) return 3;
  if ((b & 0xF8) == 0xF0) return 4;
  return 1;
}

char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

bool IsLeadByte(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

bool FromUtf8(std::string_view utf8, std::string& out) {
  if (IsAscii(utf8)) {
    out.assign(utf8);
    return true;
  }
  return Convert("CP932", "UTF-8", utf8, out);
}

bool ToUtf8(std::string_view sjis, std::string& out) {
  if (IsAscii(sjis)) {
    out.assign(sjis);
    return true;
  }
  return Convert("UTF-8", "CP932", sjis, out);
}

std::string ToUtf8Lossy(std::string_view sjis) {
  std::string out;
  if (ToUtf8(sjis, out)) return out;
  // Character by character: one valid character (1 or 2 bytes) at a time.
  out.clear();
  size_t i = 0;
  std::string piece;
  while (i < sjis.size()) {
    unsigned char b = static_cast<unsigned char>(sjis[i]);
    // A first byte takes the next byte only when that can be a second byte (40..7E,
    // 80..FC); otherwise it stands alone and the next byte is a character of its own.
    const unsigned char next = i + 1 < sjis.size() ? static_cast<unsigned char>(sjis[i + 1]) : 0;
    const bool second = (next >= 0x40 && next <= 0x7E) || (next >= 0x80 && next <= 0xFC);
    size_t n = (IsLeadByte(b) && second) ? 2 : 1;
    if (Convert("UTF-8", "CP932", sjis.substr(i, n), piece) && !piece.empty()) {
      out += piece;
    } else {
      out += "\xEF\xBF\xBD";
    }
    i += n;
  }
  return out;
}

std::string FromUtf8Lossy(std::string_view utf8) {
  std::string out;
  if (FromUtf8(utf8, out)) return out;
  out.clear();
  std::string piece;
  size_t i = 0;
  while (i < utf8.size()) {
    size_t n = Utf8SeqLen(static_cast<unsigned char>(utf8[i]));
    if (i + n > utf8.size()) n = utf8.size() - i;
    if (Convert("CP932", "UTF-8", utf8.substr(i, n), piece) && !piece.empty())
      out += piece;
    else
      out += '?';
    i += n;
  }
  return out;
}

namespace {

// The CP932 length of one UTF-8 sequence of n bytes at s, by the same table the
// conversion uses: ASCII, half-width katakana (U+FF61..U+FF9F) and the two
// characters the conversion maps onto ASCII bytes, YEN SIGN U+00A5 (to 5C) and
// OVERLINE U+203E (to 7E), take one byte; every other character two.
size_t SequenceLength(std::string_view s, size_t n) {
  auto at = [&](size_t i) { return i < s.size() ? static_cast<unsigned char>(s[i]) : 0u; };
  if (n == 1) return 1;
  if (n == 2 && at(0) == 0xC2 && at(1) == 0xA5) return 1;
  if (n == 3 && at(0) == 0xE2 && at(1) == 0x80 && at(2) == 0xBE) return 1;
  if (n == 3 && at(0) == 0xEF && ((at(1) == 0xBD && at(2) >= 0xA1) || (at(1) == 0xBE && at(2) <= 0x9F))) return 1;
  return 2;
}

}  // namespace

// The conversion follows the Microsoft mapping of CP932 as the system library gives
// it, on purpose: YEN SIGN, OVERLINE, WAVE DASH, EM DASH, DOUBLE VERTICAL LINE, MINUS
// SIGN, CENT, POUND and NOT SIGN are taken to the CP932 characters that text written
// on the platform uses for them (5C, 7E, 81 60, 81 5C, 81 61, 81 7C, 81 91, 81 92,
// 81 CA), so that such text stored from here reads as the same characters there.
// Those bytes read back as the Microsoft mapping's own characters (\, ~, ～, ―, ∥,
// －, ￠, ￡, ￢), as they do on the platform.
size_t ByteLength(std::string_view utf8) {
  size_t total = 0;
  size_t i = 0;
  while (i < utf8.size()) {
    size_t n = Utf8SeqLen(static_cast<unsigned char>(utf8[i]));
    total += SequenceLength(utf8.substr(i), n);
    i += n;
  }
  return total;
}

size_t CutLength(std::string_view sjis, size_t n) {
  size_t i = 0;
  while (i < sjis.size()) {
    size_t w = IsLeadByte(static_cast<unsigned char>(sjis[i])) ? 2 : 1;
    if (i + w > n) break;
    i += w;
  }
  return i > sjis.size() ? sjis.size() : i;
}

std::string CutBytes(std::string_view sjis, size_t n) { return std::string(sjis.substr(0, CutLength(sjis, n))); }

std::string CutUtf8(std::string_view utf8, size_t n) {
  size_t bytes = 0;
  size_t i = 0;
  while (i < utf8.size()) {
    size_t len = Utf8SeqLen(static_cast<unsigned char>(utf8[i]));
    if (i + len > utf8.size()) len = utf8.size() - i;
    size_t w = ByteLength(utf8.substr(i, len));
    if (bytes + w > n) break;
    bytes += w;
    i += len;
  }
  return std::string(utf8.substr(0, i));
}

std::string ToUpper(std::string_view sjis) {
  std::string out(sjis);
  for (size_t i = 0; i < out.size(); ++i) {
    unsigned char b = static_cast<unsigned char>(out[i]);
    if (IsLeadByte(b)) {
      ++i;  // skip the second byte
      continue;
    }
    out[i] = UpperAscii(out[i]);
  }
  return out;
}

int CompareNoCase(std::string_view a, std::string_view b) {
  size_t i = 0;
  bool secondA = false, secondB = false;
  for (; i < a.size() && i < b.size(); ++i) {
    unsigned char ca = static_cast<unsigned char>(a[i]);
    unsigned char cb = static_cast<unsigned char>(b[i]);
    unsigned char fa = secondA ? ca : static_cast<unsigned char>(UpperAscii(static_cast<char>(ca)));
    unsigned char fb = secondB ? cb : static_cast<unsigned char>(UpperAscii(static_cast<char>(cb)));
    if (fa != fb) return fa < fb ? -1 : 1;
    secondA = !secondA && IsLeadByte(ca);
    secondB = !secondB && IsLeadByte(cb);
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

bool EqualNoCase(std::string_view a, std::string_view b) { return a.size() == b.size() && CompareNoCase(a, b) == 0; }

std::string ToUpperUtf8(std::string_view utf8) {
  std::string out(utf8);
  for (char& c : out) c = UpperAscii(c);
  return out;
}

int CompareNoCaseUtf8(std::string_view a, std::string_view b) {
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
    unsigned char fa = static_cast<unsigned char>(UpperAscii(a[i]));
    unsigned char fb = static_cast<unsigned char>(UpperAscii(b[i]));
    if (fa != fb) return fa < fb ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

bool EqualNoCaseUtf8(std::string_view a, std::string_view b) {
  return a.size() == b.size() && CompareNoCaseUtf8(a, b) == 0;
}

}  // namespace cp932
