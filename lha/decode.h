// The data of one archived file, decoded and written to a file descriptor: read from the
// archive in large blocks (or through liblhasa's reader where the data cannot be found
// directly), checked against its declared length as it is written.
#pragma once

#include <lhasa.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace lha {

constexpr size_t kBufferSize = 1 << 20;

// The buffers of one decoding: the decoded data and the compressed data read ahead.
struct DecodeBuffers {
  std::vector<uint8_t> output = std::vector<uint8_t>(kBufferSize);
  std::vector<uint8_t> input = std::vector<uint8_t>(kBufferSize);
};

// Where one file's data comes from.
struct Source {
  int archiveFd = -1;
  int64_t dataOffset = -1;  // where the compressed data starts in the archive; -1: not known
  uint64_t compressedLength = 0;
  uint64_t length = 0;      // the length the header declares
  char method[6] = {};
  int osType = 0;
  // Read through the reader (positioned at this file) where the data cannot be read
  // directly: only on the thread that owns the reader.
  LHAReader* reader = nullptr;

  static Source Of(const LHAFileHeader& h, int archiveFd, int64_t dataOffset, LHAReader* reader);
  // Decoded straight from the archive file by liblhasa's decoder, without the reader:
  // such a file may be decoded on any thread.
  bool Direct() const;
};

// Writes the file's data to out: 0 and its length and CRC, or an errno of the write
// (ECANCELED once cancel is set). Nothing beyond the declared length is written; total
// tells that more was decoded.
int Decode(const Source& source, DecodeBuffers& buffers, int out, const std::atomic<bool>* cancel, size_t& total,
           uint16_t& crc);

}  // namespace lha
