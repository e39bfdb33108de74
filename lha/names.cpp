#include "lha/names.h"

#include <iconv.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/cp932.h"

namespace lha {
namespace {

// Extended headers that carry names.
enum : uint8_t {
  kExtFileName = 0x01,
  kExtDirName = 0x02,         // components each followed by 0xFF
  kExtUtf16FileName = 0x44,
  kExtUtf16DirName = 0x45,
  kExtCodePage = 0x46,        // 32-bit Windows code page of the names
};
constexpr int kCodePageUtf8 = 65001;
constexpr int kCodePageCp932 = 932;

unsigned Le16(const uint8_t* p) { return p[0] | (p[1] << 8); }
uint32_t Le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }

struct RawNames {
  std::string base;  // level 0 and 1: the name field of the header, a whole path
  std::string file, dir, file16, dir16;
  bool haveFile = false, haveDir = false, haveFile16 = false, haveDir16 = false;
  int codePage = 0;
};

// Walks the chain of extended headers that starts with the size field at offset.
void ReadExtendedHeaders(const uint8_t* raw, size_t len, size_t offset, size_t fieldSize, RawNames& out) {
  while (offset + fieldSize <= len) {
    const size_t size = fieldSize == 4 ? Le32(raw + offset) : Le16(raw + offset);
    if (size == 0 || size < fieldSize + 1 || size > len || offset + size + fieldSize > len) return;
    const uint8_t type = raw[offset + fieldSize];
    const char* data = reinterpret_cast<const char*>(raw + offset + fieldSize + 1);
    const std::string value(data, size - fieldSize - 1);
    switch (type) {
      case kExtFileName: out.file = value; out.haveFile = true; break;
      case kExtDirName: out.dir = value; out.haveDir = true; break;
      case kExtUtf16FileName: out.file16 = value; out.haveFile16 = true; break;
      case kExtUtf16DirName: out.dir16 = value; out.haveDir16 = true; break;
      case kExtCodePage:
        if (value.size() == 4) out.codePage = static_cast<int>(Le32(reinterpret_cast<const uint8_t*>(value.data())));
        break;
      default: break;
    }
    offset += size;
  }
}

RawNames ReadRaw(const LHAFileHeader& h) {
  RawNames out;
  const uint8_t* raw = h.raw_data;
  const size_t len = h.raw_data_len;
  switch (h.header_level) {
    case 0:
    case 1:
      if (len > 22 && 22 + static_cast<size_t>(raw[21]) <= len)
        out.base.assign(reinterpret_cast<const char*>(raw + 22), raw[21]);
      if (h.header_level == 1 && len > 0) ReadExtendedHeaders(raw, len, raw[0], 2, out);
      break;
    case 2: ReadExtendedHeaders(raw, len, 24, 2, out); break;
    case 3: ReadExtendedHeaders(raw, len, 28, 4, out); break;
    default: break;
  }
  return out;
}

// Control characters are never kept in a file name.
void Append(std::string& out, char c, bool& mended) {
  if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
    out += '_';
    mended = true;
  } else {
    out += c;
  }
}

bool IsTrailByte(unsigned char b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); }

// CP932 -> UTF-8, character by character: what is not a valid character becomes "_".
// A lead byte takes the next byte as its second byte (even 0x5C, which is never "\"
// there).
std::string DecodeCp932(std::string_view raw, bool& mended) {
  std::string out;
  for (size_t i = 0; i < raw.size(); ++i) {
    const unsigned char b = raw[i];
    if (b < 0x80) {
      Append(out, static_cast<char>(b), mended);
      continue;
    }
    const size_t n = cp932::IsLeadByte(b) && i + 1 < raw.size() && IsTrailByte(raw[i + 1]) ? 2 : 1;
    std::string utf8;
    if (cp932::ToUtf8(raw.substr(i, n), utf8)) {
      out += utf8;
    } else {
      out += '_';
      mended = true;
    }
    i += n - 1;
  }
  return out;
}

// The length of the valid UTF-8 sequence at s[i], or 0.
size_t Utf8Sequence(std::string_view s, size_t i) {
  const unsigned char b = s[i];
  size_t n;
  uint32_t cp;
  if (b < 0x80) return 1;
  if (b >= 0xC2 && b <= 0xDF) { n = 2; cp = b & 0x1F; }
  else if (b >= 0xE0 && b <= 0xEF) { n = 3; cp = b & 0x0F; }
  else if (b >= 0xF0 && b <= 0xF4) { n = 4; cp = b & 0x07; }
  else return 0;
  if (i + n > s.size()) return 0;
  for (size_t k = 1; k < n; ++k) {
    const unsigned char c = s[i + k];
    if ((c & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (c & 0x3F);
  }
  if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
    return 0;
  return n;
}

bool IsUtf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    const size_t n = Utf8Sequence(s, i);
    if (!n) return false;
    i += n;
  }
  return true;
}

std::string DecodeUtf8(std::string_view raw, bool& mended) {
  std::string out;
  for (size_t i = 0; i < raw.size();) {
    const size_t n = Utf8Sequence(raw, i);
    if (n == 1) {
      Append(out, raw[i], mended);
    } else if (n) {
      out.append(raw.substr(i, n));
    } else {
      out += '_';
      mended = true;
    }
    i += n ? n : 1;
  }
  return out;
}

void AppendCodePoint(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string DecodeUtf16(std::string_view raw, bool& mended) {
  std::string out;
  const auto* p = reinterpret_cast<const uint8_t*>(raw.data());
  const size_t units = raw.size() / 2;
  if (raw.size() % 2) mended = true;
  for (size_t i = 0; i < units; ++i) {
    uint32_t u = Le16(p + 2 * i);
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units) {
      const uint32_t low = Le16(p + 2 * (i + 1));
      if (low >= 0xDC00 && low <= 0xDFFF) {
        AppendCodePoint(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
        ++i;
        continue;
      }
    }
    if (u >= 0xD800 && u <= 0xDFFF) {
      out += '_';
      mended = true;
    } else if (u < 0x80) {
      Append(out, static_cast<char>(u), mended);
    } else {
      AppendCodePoint(out, u);
    }
  }
  return out;
}

// Another code page named by the header, through iconv; false when iconv does not know
// it or the bytes are not valid in it.
bool DecodeCodePage(std::string_view raw, int codePage, std::string& out) {
  const std::string from = "CP" + std::to_string(codePage);
  iconv_t cd = iconv_open("UTF-8", from.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  std::string in(raw);
  out.assign(in.size() * 4 + 4, '\0');
  char* src = in.data();
  size_t srcLeft = in.size();
  char* dst = out.data();
  size_t dstLeft = out.size();
  const bool ok = iconv(cd, &src, &srcLeft, &dst, &dstLeft) != static_cast<size_t>(-1) && srcLeft == 0;
  iconv_close(cd);
  out.resize(out.size() - dstLeft);
  return ok;
}

// CP932 unless the header says otherwise: the code-page header, or a Unix archiver
// whose names are valid UTF-8.
std::string Decode(std::string_view raw, const LHAFileHeader& h, int codePage, bool& mended) {
  if (codePage == kCodePageUtf8) return DecodeUtf8(raw, mended);
  if (codePage != 0 && codePage != kCodePageCp932) {
    std::string out;
    if (DecodeCodePage(raw, codePage, out)) return DecodeUtf8(out, mended);
  }
  std::string utf8;
  if (codePage == 0 && h.os_type == LHA_OS_TYPE_UNIX && IsUtf8(raw)) return DecodeUtf8(raw, mended);
  if (cp932::ToUtf8(raw, utf8) || raw.empty()) return DecodeCp932(raw, mended);
  if (codePage == 0 && IsUtf8(raw)) return DecodeUtf8(raw, mended);
  return DecodeCp932(raw, mended);
}

// Splits a decoded text at "\" and "/" into parts (empty parts kept).
void SplitInto(const std::string& text, std::vector<std::string>& parts) {
  size_t start = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == '\\' || text[i] == '/') {
      parts.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
}

bool IsDriveLetter(const std::string& part) {
  return part.size() >= 2 && part[1] == ':' &&
         ((part[0] >= 'A' && part[0] <= 'Z') || (part[0] >= 'a' && part[0] <= 'z'));
}

}  // namespace

StoredName ReadStoredName(const LHAFileHeader& h) {
  StoredName result;
  const RawNames raw = ReadRaw(h);
  bool mended = false;

  // The parts of the stored path, in order: the directory, then the file name.
  std::vector<std::string> parts;
  if (raw.haveDir16) {
    SplitInto(DecodeUtf16(raw.dir16, mended), parts);
  } else if (raw.haveDir) {
    std::string_view dir = raw.dir;
    while (!dir.empty()) {
      const size_t end = dir.find('\xFF');
      SplitInto(Decode(dir.substr(0, end), h, raw.codePage, mended), parts);
      if (end == std::string_view::npos) break;
      dir.remove_prefix(end + 1);
    }
  }
  // A directory part ending in a separator leaves an empty last part: not a component.
  if (!parts.empty() && parts.back().empty()) parts.pop_back();
  std::string file;
  if (raw.haveFile16) {
    file = DecodeUtf16(raw.file16, mended);
  } else if (raw.haveFile) {
    file = Decode(raw.file, h, raw.codePage, mended);
  } else {
    file = Decode(raw.base, h, raw.codePage, mended);
  }
  const bool isDirEntry = std::strcmp(h.compress_method, LHA_COMPRESS_TYPE_DIR) == 0;
  const bool perms = LHA_FILE_HAVE_EXTRA(&h, LHA_FILE_UNIX_PERMS);
  const unsigned type = perms ? (h.unix_perms & 0170000) : 0;
  const bool link = h.symlink_target != nullptr || type == 0120000;
  // A link is stored as "name|target": only the name is shown.
  if (link || isDirEntry) file = file.substr(0, file.find('|'));
  SplitInto(file, parts);

  for (size_t i = 0; i < parts.size(); ++i) result.path += (i ? "\\" : "") + parts[i];
  result.name = parts.empty() ? std::string() : parts.back();
  result.mended = mended;

  if (isDirEntry) {
    result.kind = link ? StoredName::kLink : StoredName::kDirectory;
    return result;
  }
  if (link) {
    result.kind = StoredName::kLink;
    return result;
  }
  if (type != 0 && type != 0100000) {
    result.kind = StoredName::kSpecial;
    return result;
  }
  bool outside = parts.size() > 1 && parts.front().empty();  // "\\name": from the root
  if (!parts.empty() && IsDriveLetter(parts.front())) outside = true;
  for (const std::string& p : parts)
    if (p == "..") outside = true;
  if (outside) {
    result.kind = StoredName::kOutside;
  } else if (result.name.empty() || result.name == ".") {
    result.kind = StoredName::kEmpty;
  }
  return result;
}

}  // namespace lha
