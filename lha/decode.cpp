#include "lha/decode.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

namespace lha {
namespace {

// CRC-16 of the archive's files (polynomial 0xA001, reflected, start 0), eight bytes
// at a time: for the files that liblhasa's reader hands out (whose own CRC it keeps to
// itself); the decoder used for every other file computes it once as it decodes.
class Crc16 {
 public:
  Crc16() {
    for (unsigned i = 0; i < 256; ++i) {
      unsigned c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0xA001 : c >> 1;
      table_[0][i] = static_cast<uint16_t>(c);
    }
    for (int t = 1; t < 8; ++t)
      for (unsigned i = 0; i < 256; ++i)
        table_[t][i] = static_cast<uint16_t>((table_[t - 1][i] >> 8) ^ table_[0][table_[t - 1][i] & 0xFF]);
  }
  uint16_t Update(uint16_t crc, const uint8_t* p, size_t n) const {
    while (n >= 8) {
      const unsigned c = crc ^ (p[0] | (p[1] << 8));
      crc = table_[7][c & 0xFF] ^ table_[6][c >> 8] ^ table_[5][p[2]] ^ table_[4][p[3]] ^ table_[3][p[4]] ^
            table_[2][p[5]] ^ table_[1][p[6]] ^ table_[0][p[7]];
      p += 8;
      n -= 8;
    }
    while (n--) crc = table_[0][(crc ^ *p++) & 0xFF] ^ (crc >> 8);
    return crc;
  }

 private:
  uint16_t table_[8][256];
};

const Crc16& TheCrc() {
  static const Crc16 crc;
  return crc;
}

// The compressed data of one file, read from the archive in large blocks and handed to
// the decoder in the pieces it asks for.
class Compressed {
 public:
  Compressed(int fd, int64_t offset, uint64_t length, std::vector<uint8_t>& buffer)
      : fd_(fd), offset_(offset), left_(length), buffer_(buffer) {}

  static size_t Feed(void* out, size_t len, void* self) { return static_cast<Compressed*>(self)->Read(out, len); }

 private:
  size_t Read(void* out, size_t len) {
    size_t done = 0;
    while (done < len) {
      if (pos_ == end_ && !Refill()) break;
      const size_t n = std::min(len - done, end_ - pos_);
      std::memcpy(static_cast<uint8_t*>(out) + done, buffer_.data() + pos_, n);
      pos_ += n;
      done += n;
    }
    return done;
  }
  bool Refill() {
    if (left_ == 0) return false;
    const ssize_t n = pread(fd_, buffer_.data(), static_cast<size_t>(std::min<uint64_t>(left_, buffer_.size())), offset_);
    if (n <= 0) return false;
    offset_ += n;
    left_ -= static_cast<uint64_t>(n);
    pos_ = 0;
    end_ = static_cast<size_t>(n);
    return true;
  }

  int fd_;
  int64_t offset_;
  uint64_t left_;
  std::vector<uint8_t>& buffer_;
  size_t pos_ = 0, end_ = 0;
};

struct DecoderCloser {
  void operator()(LHADecoder* d) const { if (d) lha_decoder_free(d); }
};

// Methods whose data ends exactly where the file does: stored files and the block-coded
// -lh4- to -lh7-. Their decoder is asked for one byte more than the header declares, so
// that data that decodes to more is found. The adaptive older methods may decode a
// character out of the last byte's padding; their data is cut at the declared length.
bool EndsExactly(const char* method) {
  for (const char* m : {"-lh0-", "-lz4-", "-pm0-", "-lh4-", "-lh5-", "-lh6-", "-lh7-", "-lhx-"})
    if (std::strcmp(method, m) == 0) return true;
  return false;
}

}  // namespace

Source Source::Of(const LHAFileHeader& h, int archiveFd, int64_t dataOffset, LHAReader* reader) {
  Source s;
  s.archiveFd = archiveFd;
  s.dataOffset = dataOffset;
  s.compressedLength = h.compressed_length;
  s.length = h.length;
  static_assert(sizeof s.method == sizeof h.compress_method);
  std::memcpy(s.method, h.compress_method, sizeof s.method);
  s.method[sizeof s.method - 1] = '\0';
  s.osType = h.os_type;
  s.reader = reader;
  return s;
}

// liblhasa's reader hands out the data of a Mac OS archive without its MacBinary header;
// such files, and any whose data cannot be found in the archive, go through it.
bool Source::Direct() const { return dataOffset >= 0 && osType != LHA_OS_TYPE_MACOS; }

int Decode(const Source& source, DecodeBuffers& buffers, int out, const std::atomic<bool>* cancel, size_t& total,
           uint16_t& crc) {
  const bool direct = source.Direct();
  Compressed input(source.archiveFd, source.dataOffset, source.compressedLength, buffers.input);
  std::unique_ptr<LHADecoder, DecoderCloser> decoder;
  if (direct) {
    decoder.reset(lha_decoder_new(lha_decoder_for_name(const_cast<char*>(source.method)), &Compressed::Feed, &input,
                                  EndsExactly(source.method) ? source.length + 1 : source.length));
    if (!decoder) return ENOMEM;
  }
  std::vector<uint8_t>& buffer = buffers.output;
  total = 0;
  crc = 0;
  for (;;) {
    if (cancel && cancel->load(std::memory_order_relaxed)) return ECANCELED;
    const size_t n = direct ? lha_decoder_read(decoder.get(), buffer.data(), buffer.size())
                            : lha_reader_read(source.reader, buffer.data(), buffer.size());
    if (n == 0) break;
    total += n;
    if (total > source.length) return 0;  // more than declared: nothing more is written
    if (!direct) crc = TheCrc().Update(crc, buffer.data(), n);
    for (size_t done = 0; done < n;) {
      const ssize_t w = write(out, buffer.data() + done, n - done);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) return w < 0 ? errno : ENOSPC;
      done += static_cast<size_t>(w);
    }
  }
  if (direct) crc = lha_decoder_get_crc(decoder.get());
  return 0;
}

}  // namespace lha
