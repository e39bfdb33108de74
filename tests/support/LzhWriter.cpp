/*
 * Builds an archive in memory, entry by entry: a header is assembled in a string, its sizes and
 * check values are worked out from the finished parts, and the entry's data follows unchanged.
 * Levels 0 and 1 share one header layout and level 2 has its own; levels 1 and 2 take their
 * extended headers from Extended. Numbers go out low byte first through Put16 and Put32.
 */
#include "tests/support/LzhWriter.h"

#include <cstdint>

namespace testsupport {
namespace {

void Put16(std::string& out, unsigned v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}

void Put32(std::string& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// The date fills the high half: 40 years since 1980 from bit 25, month 1 from bit 21, day 1 from
// bit 16. The low half stays zero, which is midnight.
constexpr uint32_t kDosTime = ((2020u - 1980u) << 25) | (1u << 21) | (1u << 16);  // 2020-01-01 00:00
constexpr uint32_t kUnixTime = 1577836800u;

// The extended headers of level 1 and 2, each as type + data (the size fields are
// added where they go).
std::vector<std::string> Extended(const LzhEntry& e, bool withName) {
  std::vector<std::string> ext;
  if (withName) ext.push_back('\x01' + e.name);
  if (!withName && !e.extName.empty()) ext.push_back('\x01' + e.extName);
  if (!e.dir.empty()) ext.push_back('\x02' + e.dir);
  if (!e.utf16Name.empty()) ext.push_back('\x44' + e.utf16Name);
  if (e.codePage) {
    std::string v(1, '\x46');
    Put32(v, static_cast<uint32_t>(e.codePage));
    ext.push_back(v);
  }
  if (e.unixMode >= 0) {
    std::string v(1, '\x50');
    Put16(v, static_cast<unsigned>(e.unixMode));
    ext.push_back(v);
  }
  return ext;
}

}  // namespace

unsigned LzhCrc16(const std::string& data) {
  unsigned crc = 0;
  for (unsigned char b : data) {
    crc ^= b;
    for (int k = 0; k < 8; ++k) crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
  }
  return crc;
}

std::string LzhArchive(const std::vector<LzhEntry>& entries, bool endMark) {
  std::string out;
  for (const LzhEntry& e : entries) {
    const bool declared = e.length >= 0;
    const uint32_t size = static_cast<uint32_t>(e.data.size());
    const uint32_t length = declared ? static_cast<uint32_t>(e.length) : size;
    // substr stops at the end of the data, so a declared length beyond it gives the CRC of all the
    // data. XOR with a nonzero value changes the result for certain.
    const unsigned crc = LzhCrc16(e.data.substr(0, length)) ^ (e.badCrc ? 0x1234u : 0u);
    std::string h;
    if (e.level == 0 || e.level == 1) {
      const std::vector<std::string> ext = e.level == 1 ? Extended(e, false) : std::vector<std::string>{};
      uint32_t extSize = 0;
      for (const std::string& x : ext) extSize += static_cast<uint32_t>(x.size() + 2);
      h += e.method.substr(0, 5);
      // In level 1 this field covers the extended headers too: 10 data bytes and a 5-byte
      // directory (type 1 + 5 + size field 2 = 8) give 18. Level 0 adds 0.
      Put32(h, size + extSize);
      Put32(h, length);
      Put32(h, kDosTime);
      h += '\x20';
      h += static_cast<char>(e.level);
      h += static_cast<char>(e.name.size());
      h += e.name;
      Put16(h, crc);
      if (e.level == 1) {
        h += e.os;
        // Each size field announces the header after it, so the first one stands here and the last
        // header is followed by 0, which ends the chain.
        Put16(h, ext.empty() ? 0 : static_cast<unsigned>(ext[0].size() + 2));
      }
      unsigned sum = 0;
      for (unsigned char b : h) sum += b;
      // The size and the sum count only what follows these two bytes. The size has one byte, so h
      // must not exceed 255 bytes.
      out += static_cast<char>(h.size());
      out += static_cast<char>(sum & 0xFF);
      out += h;
      for (size_t i = 0; i < ext.size(); ++i) {
        out += ext[i];
        Put16(out, i + 1 < ext.size() ? static_cast<unsigned>(ext[i + 1].size() + 2) : 0);
      }
    } else {
      const std::vector<std::string> ext = Extended(e, true);
      // The fixed part, counting this size field: 2 + 5 (method) + 3 * 4 + 2 + 2 (CRC) + 1 (os) +
      // 2 (first extended size) = 26.
      size_t total = 26;
      for (const std::string& x : ext) total += x.size() + 2;
      const bool pad = (total & 0xFF) == 0;  // a size whose low byte is 0 would read as the end mark
      if (pad) ++total;
      Put16(h, static_cast<unsigned>(total));
      h += e.method.substr(0, 5);
      Put32(h, size);
      Put32(h, length);
      Put32(h, kUnixTime);
      h += '\x20';
      h += '\x02';
      Put16(h, crc);
      h += e.os;
      Put16(h, ext.empty() ? 0 : static_cast<unsigned>(ext[0].size() + 2));
      for (size_t i = 0; i < ext.size(); ++i) {
        h += ext[i];
        Put16(h, i + 1 < ext.size() ? static_cast<unsigned>(ext[i + 1].size() + 2) : 0);
      }
      // Goes after the closing zero size, outside the chain: a total of 256 becomes 257, whose low
      // byte is 1.
      if (pad) h += '\0';
      out += h;
    }
    out += e.data;
  }
  if (endMark) out += '\0';
  return out;
}

}  // namespace testsupport
