#include "lha/extract.h"

#include <fcntl.h>
#include <lhasa.h>
#include <sys/stat.h>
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
#include "platform/vberror.h"

namespace lha {
namespace {

// CRC-16 of the archive's files (polynomial 0xA001, reflected, start 0), eight bytes
// at a time.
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

constexpr size_t kBufferSize = 256 * 1024;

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

// The temporary name a file is written under until its CRC is known.
std::string TempName() {
  static std::atomic<unsigned> counter{0};
  return ".lha-" + std::to_string(getpid()) + "-" + std::to_string(counter++) + ".tmp";
}

class Extractor {
 public:
  Extractor(const std::string& archiveDos, const std::string& destDos, const std::string& destHost, Output& out)
      : archiveDos_(archiveDos), destDos_(destDos), destHost_(destHost), out_(out), buffer_(kBufferSize) {}

  int Run(const std::string& archiveHost);

 private:
  void Entry(LHAReader* reader, const LHAFileHeader& h);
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
  std::vector<uint8_t> buffer_;
  int destFd_ = -1;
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
    if (next >= 0) next += static_cast<int64_t>(h->raw_data_len) + static_cast<int64_t>(h->compressed_length);
    Entry(reader.get(), *h);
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

void Extractor::Entry(LHAReader* reader, const LHAFileHeader& h) {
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
  struct stat st {};
  if (fstatat(destFd_, hostName.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    if (S_ISDIR(st.st_mode)) {
      return NotExtracted("同じ名前のディレクトリがあります: " + name, LHA_ERROR_WRITE);
    }
    if (S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR)) {
      return NotExtracted("読み取り専用のファイルは上書きしません: " + name, LHA_ERROR_WRITE);
    }
  }

  const std::string temp = TempName();
  Fd target(openat(destFd_, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (target.get() < 0) return WriteFailed(errno, name);
  auto discard = [&] { unlinkat(destFd_, temp.c_str(), 0); };

  uint16_t crc = 0;
  size_t total = 0;
  for (;;) {
    const size_t n = lha_reader_read(reader, buffer_.data(), buffer_.size());
    if (n == 0) break;
    crc = TheCrc().Update(crc, buffer_.data(), n);
    total += n;
    for (size_t done = 0; done < n;) {
      const ssize_t w = write(target.get(), buffer_.data() + done, n - done);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        const int err = w < 0 ? errno : ENOSPC;
        discard();
        return WriteFailed(err, name);
      }
      done += static_cast<size_t>(w);
    }
  }
  // liblhasa hands out the data of a Mac OS archive without its MacBinary header, while
  // the stored length and CRC are those of the data with it: such a file cannot be
  // checked here (a cut archive is still found by the layout check after the last file).
  const bool macBinary = h.os_type == LHA_OS_TYPE_MACOS && total < h.length;
  if (total != h.length && !macBinary) {
    discard();
    return NotExtracted("データが壊れているため展開できません: " + stored.path, LHA_ERROR_CORRUPT);
  }
  if (crc != h.crc && !macBinary) {
    discard();
    return NotExtracted("CRC エラーのため展開できません: " + stored.path, LHA_ERROR_CRC);
  }
  if (h.timestamp != 0) {
    const timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(h.timestamp), 0}};
    futimens(target.get(), times);
  }
  if (close(target.release()) != 0) {
    const int err = errno;
    discard();
    return WriteFailed(err, name);
  }
  if (renameat(destFd_, temp.c_str(), destFd_, hostName.c_str()) != 0) {
    const int err = errno;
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
