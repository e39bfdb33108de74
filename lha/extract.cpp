#include "lha/extract.h"

#include <fcntl.h>
#include <lhasa.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "lha/lhaapi.h"
#include "lha/names.h"
#include "platform/dosfs.h"
#include "platform/tempfile.h"
#include "platform/vberror.h"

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

constexpr size_t kBufferSize = 1 << 20;

struct Closer {
  void operator()(FILE* f) const { if (f) std::fclose(f); }
  void operator()(LHAInputStream* s) const { if (s) lha_input_stream_free(s); }
  void operator()(LHAReader* r) const { if (r) lha_reader_free(r); }
};

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() { if (fd_ >= 0) close(fd_); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  int release() { int fd = fd_; fd_ = -1; return fd; }
 private:
  int fd_;
};

// Failures of the destination that every further file would meet too.
bool StopsEverything(int err) {
  return err == ENOSPC || err == EDQUOT || err == EROFS || err == EACCES || err == EPERM || err == EIO;
}

std::string WriteFailure(int err, const std::string& name) {
  if (err == ENOSPC || err == EDQUOT) return "ディスクの空きが足りません: " + name;
  return "書き込めません: " + name + " (" + vberror::Text(vberror::FromErrno(err)) + ")";
}

// The compressed data of one file, read from the archive in large blocks and handed to
// the decoder in the pieces it asks for.
class Compressed {
 public:
  Compressed(int fd, int64_t offset, size_t length, std::vector<uint8_t>& buffer)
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
    const ssize_t n = pread(fd_, buffer_.data(), std::min(left_, buffer_.size()), offset_);
    if (n <= 0) return false;
    offset_ += n;
    left_ -= static_cast<size_t>(n);
    pos_ = 0;
    end_ = static_cast<size_t>(n);
    return true;
  }

  int fd_;
  int64_t offset_;
  size_t left_;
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

class Extractor {
 public:
  Extractor(const std::string& archiveDos, const std::string& destDos, const std::string& destHost, Output& out)
      : archiveDos_(archiveDos), destDos_(destDos), destHost_(destHost), out_(out), buffer_(kBufferSize), input_(kBufferSize) {}

  int Run(const std::string& archiveHost);

 private:
  // dataOffset: where the file's compressed data starts in the archive (-1: not known).
  void Entry(LHAReader* reader, const LHAFileHeader& h, int64_t dataOffset);
  // Writes the file's data to out: 0 and its length and CRC, or an errno of the write.
  int Decode(LHAReader* reader, const LHAFileHeader& h, int64_t dataOffset, int out, size_t& total, uint16_t& crc);
  // The first failure is the result; refusals only count when nothing failed.
  void Fail(int result) {
    if (result_ == LHA_OK || result_ == LHA_WARNING) result_ = result;
  }
  // A file that is not extracted: reported, counted, and its result kept.
  void NotExtracted(const std::string& text, int result) {
    out_.Line(text);
    ++skipped_;
    Fail(result);
  }
  // The destination refused a file; a failure that every further file would meet too
  // ends the extraction.
  void WriteFailed(int err, const std::string& name) {
    NotExtracted(WriteFailure(err, name), LHA_ERROR_WRITE);
    stop_ = stop_ || StopsEverything(err);
  }
  // A name or an entry that is not extracted by design: a warning.
  void Refuse(const std::string& text) { NotExtracted(text, LHA_WARNING); }
  // The host name a stored name is written under in the destination.
  std::string HostNameFor(const std::string& name);
  int FirstHeaderOffset(int fd, const LHAFileHeader& h, int64_t size);

  std::string archiveDos_, destDos_, destHost_;
  Output& out_;
  std::vector<uint8_t> buffer_, input_;
  int destFd_ = -1;
  int archiveFd_ = -1;
  long nameMax_ = 255;
  int result_ = LHA_OK;
  bool stop_ = false;
  int extracted_ = 0, skipped_ = 0;
};

// liblhasa finds the first header itself (also behind a self-extracting program): the
// offset is found again here, from the header's first bytes (the method, the sizes, the
// time and the CRC; liblhasa changes bytes of the extended headers as it reads them),
// to follow the archive's layout.
int Extractor::FirstHeaderOffset(int fd, const LHAFileHeader& h, int64_t size) {
  const size_t window = static_cast<size_t>(std::min<int64_t>(size, 1 << 20));
  std::vector<char> head(window);
  const ssize_t n = pread(fd, head.data(), window, 0);
  constexpr size_t kCommonLength = 22;
  if (n <= 0 || h.raw_data_len < kCommonLength) return -1;
  const std::string_view text(head.data(), static_cast<size_t>(n));
  const size_t at = text.find(std::string_view(reinterpret_cast<const char*>(h.raw_data), kCommonLength));
  return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

int Extractor::Run(const std::string& archiveHost) {
  Fd dir(open(destHost_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() < 0) {
    out_.Line("展開先のディレクトリを開けません: " + destDos_ + "\\ (" + vberror::Text(vberror::FromErrno(errno, true)) + ")");
    return LHA_ERROR_WRITE;
  }
  destFd_ = dir.get();
  if (const long max = fpathconf(destFd_, _PC_NAME_MAX); max > 0) nameMax_ = max;
  // Temporary files that a killed extraction (or copy) left here go now.
  tempfile::RemoveOrphans(destHost_);

  Fd archive(open(archiveHost.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat st {};
  if (archive.get() < 0 || fstat(archive.get(), &st) != 0) {
    out_.Line("書庫を開けません: " + archiveDos_ + " (" + vberror::Text(vberror::FromErrno(errno)) + ")");
    return LHA_ERROR_OPEN;
  }
  if (!S_ISREG(st.st_mode)) {
    out_.Line("書庫を読み込めません: " + archiveDos_);
    return LHA_ERROR_OPEN;
  }
  const int fd = archive.get();
  archiveFd_ = fd;
  const int64_t size = st.st_size;
  std::unique_ptr<FILE, Closer> file(fdopen(dup(fd), "rb"));
  if (!file) {
    out_.Line("書庫を開けません: " + archiveDos_);
    return LHA_ERROR_OPEN;
  }
  setvbuf(file.get(), nullptr, _IOFBF, kBufferSize);
  std::unique_ptr<LHAInputStream, Closer> stream(lha_input_stream_from_FILE(file.get()));
  std::unique_ptr<LHAReader, Closer> reader(stream ? lha_reader_new(stream.get()) : nullptr);
  if (!reader) {
    out_.Line("メモリが足りません");
    return LHA_ERROR_OPEN;
  }
  lha_reader_set_dir_policy(reader.get(), LHA_READER_DIR_PLAIN);

  int64_t next = -1;  // where the next header must start
  int entries = 0;
  while (!stop_) {
    LHAFileHeader* h = lha_reader_next_file(reader.get());
    if (!h) break;
    if (lha_reader_current_is_fake(reader.get())) continue;
    if (entries++ == 0) next = FirstHeaderOffset(fd, *h, size);
    const int64_t data = next >= 0 ? next + static_cast<int64_t>(h->raw_data_len) : -1;
    if (next >= 0) next = data + static_cast<int64_t>(h->compressed_length);
    Entry(reader.get(), *h, data >= 0 && next <= size ? data : -1);
  }

  if (!stop_) {
    if (entries == 0) {
      unsigned char first = 1;
      if (size == 1 && pread(fd, &first, 1, 0) == 1 && first == 0) {
        // An archive without files: only the end mark.
      } else {
        out_.Line("LZH 書庫ではありません: " + archiveDos_);
        return LHA_ERROR_NOT_ARCHIVE;
      }
    } else if (next > size) {
      out_.Line("書庫が途中で切れています: " + archiveDos_);
      Fail(LHA_ERROR_CORRUPT);
    } else if (next >= 0 && next < size) {
      // The archive ends with a zero byte where the next header would be, or at the
      // end of the file; anything else is a header that could not be read.
      unsigned char mark = 1;
      if (pread(fd, &mark, 1, next) != 1 || mark != 0) {
        out_.Line("書庫が壊れています (" + std::to_string(next) + " バイト目): " + archiveDos_);
        Fail(LHA_ERROR_CORRUPT);
      }
    }
  }
  out_.Line(std::to_string(extracted_) + " 個のファイルを展開しました。");
  if (skipped_) out_.Line(std::to_string(skipped_) + " 個のファイルは展開しませんでした。");
  return result_;
}

std::string Extractor::HostNameFor(const std::string& name) {
  std::string host = destHost_ + "/" + name;
  // A valid 8.3 name is the platform's name: it finds a file of that name whatever its
  // letter case on the host, or the file of that alias. Any other name is the host name.
  if (dosfs::IsValid83(name)) {
    std::string resolved;
    if (dosfs::ToHost(destDos_ + "\\" + name, resolved) == 0) {
      const size_t slash = resolved.rfind('/');
      if (slash != std::string::npos && resolved.substr(0, slash) == destHost_) host = resolved;
    }
  }
  return host.substr(destHost_.size() + 1);
}

int Extractor::Decode(LHAReader* reader, const LHAFileHeader& h, int64_t dataOffset, int out, size_t& total,
                      uint16_t& crc) {
  char method[sizeof h.compress_method];
  std::memcpy(method, h.compress_method, sizeof method);
  // liblhasa's reader hands out the data of a Mac OS archive without its MacBinary
  // header; such files, and any whose data cannot be found in the archive, go through it.
  const bool direct = dataOffset >= 0 && h.os_type != LHA_OS_TYPE_MACOS;
  Compressed input(archiveFd_, dataOffset, h.compressed_length, input_);
  std::unique_ptr<LHADecoder, DecoderCloser> decoder;
  if (direct) {
    decoder.reset(lha_decoder_new(lha_decoder_for_name(method), &Compressed::Feed, &input,
                                  EndsExactly(method) ? h.length + 1 : h.length));
    if (!decoder) return ENOMEM;
  }
  total = 0;
  crc = 0;
  for (;;) {
    const size_t n = direct ? lha_decoder_read(decoder.get(), buffer_.data(), buffer_.size())
                            : lha_reader_read(reader, buffer_.data(), buffer_.size());
    if (n == 0) break;
    total += n;
    if (total > h.length) return 0;  // more than declared: nothing more is written
    if (!direct) crc = TheCrc().Update(crc, buffer_.data(), n);
    for (size_t done = 0; done < n;) {
      const ssize_t w = write(out, buffer_.data() + done, n - done);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) return w < 0 ? errno : ENOSPC;
      done += static_cast<size_t>(w);
    }
  }
  if (direct) crc = lha_decoder_get_crc(decoder.get());
  return 0;
}

void Extractor::Entry(LHAReader* reader, const LHAFileHeader& h, int64_t dataOffset) {
  const StoredName stored = ReadStoredName(h);
  switch (stored.kind) {
    case StoredName::kDirectory: return;
    case StoredName::kOutside: return Refuse("展開先の外を指す名前のため展開しません: " + stored.path);
    case StoredName::kLink: return Refuse("シンボリックリンクは作りません: " + stored.path);
    case StoredName::kSpecial: return Refuse("特殊ファイルは作りません: " + stored.path);
    case StoredName::kEmpty: return Refuse("名前のないファイルは展開しません: " + stored.path);
    case StoredName::kFile: break;
  }
  const std::string& name = stored.name;
  char method[sizeof h.compress_method];
  std::memcpy(method, h.compress_method, sizeof method);
  if (!lha_decoder_for_name(method)) {
    return NotExtracted("対応していない圧縮方式です (" + std::string(method) + "): " + stored.path, LHA_ERROR_CORRUPT);
  }

  const std::string hostName = HostNameFor(name);
  if (hostName.size() > static_cast<size_t>(nameMax_)) return Refuse("名前が長すぎるため展開しません: " + stored.path);
  struct stat st {};
  bool replacing = false;
  if (fstatat(destFd_, hostName.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    if (S_ISDIR(st.st_mode)) {
      return NotExtracted("同じ名前のディレクトリがあります: " + name, LHA_ERROR_WRITE);
    }
    if (S_ISREG(st.st_mode)) {
      if (!(st.st_mode & S_IWUSR)) return NotExtracted("読み取り専用のファイルは上書きしません: " + name, LHA_ERROR_WRITE);
      // The owner's write bit is not enough: the calling user (its effective ids) must
      // be allowed to write the file, as for every write of the platform layer.
      if (faccessat(destFd_, hostName.c_str(), W_OK, AT_EACCESS) != 0) {
        return NotExtracted(WriteFailure(errno, name), LHA_ERROR_WRITE);
      }
      replacing = true;
    }
  }
  // A file that cannot fit is not begun (a small archive may declare any size).
  struct statvfs fs {};
  if (fstatvfs(destFd_, &fs) == 0) {
    const uint64_t blocks = geteuid() == 0 ? fs.f_bfree : fs.f_bavail;
    if (h.length > blocks * static_cast<uint64_t>(fs.f_frsize)) {
      return NotExtracted(WriteFailure(ENOSPC, name), LHA_ERROR_WRITE);
    }
  }

  // The file is written into an unnamed file in the destination (a named temporary file
  // where the file system has none), which gets its name only when its data is checked:
  // an extraction that fails or is killed leaves nothing behind.
  std::string temp;
  int fd = tempfile::OpenUnnamed(destHost_, 0666);
  if (fd < 0 && tempfile::Unsupported(errno)) fd = tempfile::CreateNamed(destHost_, 0666, temp);
  if (fd < 0) return WriteFailed(errno, name);
  Fd target(fd);
  auto discard = [&] {
    if (!temp.empty()) unlink(temp.c_str());
  };
  if (replacing) {
    // The replaced file's owner and group stay where this user may give the file away
    // (root); otherwise the file is this user's, like a file it creates.
    struct stat mine {};
    if (fstat(target.get(), &mine) == 0 && (mine.st_uid != st.st_uid || mine.st_gid != st.st_gid)) {
      const int ignored = fchown(target.get(), st.st_uid, st.st_gid);
      (void)ignored;
    }
  }

  size_t total = 0;
  uint16_t crc = 0;
  if (const int err = Decode(reader, h, dataOffset, target.get(), total, crc)) {
    discard();
    return WriteFailed(err, name);
  }
  const bool macBinary = h.os_type == LHA_OS_TYPE_MACOS && total < h.length;
  if (total != h.length && !macBinary) {
    discard();
    return NotExtracted("データが壊れているため展開できません: " + stored.path, LHA_ERROR_CORRUPT);
  }
  // The stored length and CRC of a Mac OS file are those of its data with the MacBinary
  // header: such a file cannot be checked here (a cut archive is still found by the
  // layout check after the last file).
  if (crc != h.crc && !macBinary) {
    discard();
    return NotExtracted("CRC エラーのため展開できません: " + stored.path, LHA_ERROR_CRC);
  }
  if (h.timestamp != 0) {
    const timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(h.timestamp), 0}};
    futimens(target.get(), times);
  }
  const std::string path = destHost_ + "/" + hostName;
  int err = 0;
  bool placed = false;
  if (temp.empty() && !replacing) {
    placed = tempfile::Link(target.get(), path);
    if (!placed && errno != EEXIST) err = errno;  // EEXIST: made meanwhile, so replaced
  }
  // A file of that name is replaced through a temporary name, by a rename, so that it
  // is never missing.
  if (err == 0 && !placed && temp.empty() && !tempfile::LinkAsTemp(target.get(), destHost_, temp)) err = errno;
  if (err == 0 && close(target.release()) != 0) err = errno;
  if (err == 0 && !temp.empty() && rename(temp.c_str(), path.c_str()) != 0) err = errno;
  if (err != 0) {
    discard();
    return WriteFailed(err, name);
  }
  ++extracted_;
  out_.Line((stored.mended ? "名前の読めない文字を「_」にして展開しました: " : "展開しました: ") + name);
}

}  // namespace

int ExtractAll(const std::string& archiveHost, const std::string& archiveDos, const std::string& destDos,
               const std::string& destHost, Output& out) {
  Extractor extractor(archiveDos, destDos, destHost, out);
  return extractor.Run(archiveHost);
}

}  // namespace lha
