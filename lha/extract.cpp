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
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "lha/decode.h"
#include "lha/lhaapi.h"
#include "lha/names.h"
#include "lha/workers.h"
#include "platform/cp932.h"
#include "platform/dosfs.h"
#include "platform/tempfile.h"
#include "platform/vberror.h"

namespace lha {
namespace {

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
  void reset(int fd) {
    if (fd_ >= 0) close(fd_);
    fd_ = fd;
  }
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

// Files of this size or more are decoded on a worker thread when there are several;
// smaller ones are decoded on the calling thread as they come.
constexpr uint64_t kWorkerMin = 64 << 10;
// Files decoded or being decoded that wait for their turn to be placed, at most.
constexpr size_t kMaxWaiting = 32;

// How many files are decoded at the same time: a few, one per hardware thread;
// FOLVANE_LHA_WORKERS sets the number (1: one file after the other, on the calling
// thread).
int WorkerCount() {
  if (const char* v = std::getenv("FOLVANE_LHA_WORKERS"); v && *v) {
    const int n = std::atoi(v);
    return std::clamp(n, 1, 16);
  }
  const unsigned hw = std::thread::hardware_concurrency();
  return static_cast<int>(std::clamp(hw, 1u, 4u));
}

// One file of the archive on its way out: checked, and either refused (a line and a
// result), or failed to begin, or decoded into its temporary file (on a worker or here),
// waiting to be checked and placed in the archive's order.
struct Member {
  enum Kind { kReport, kWriteFailed, kDecoded };
  Kind kind = kReport;
  std::string text;     // kReport: the line
  int result = LHA_OK;  // kReport: the result
  int err = 0;          // kWriteFailed: errno of the temporary file; kDecoded: of the decoding
  StoredName stored;
  std::string hostName;
  bool replacing = false;
  uint16_t crc = 0;            // declared
  unsigned timestamp = 0;
  Source source;
  Fd target;
  std::string temp;            // a named temporary file: removed unless placed
  size_t total = 0;            // decoded
  uint16_t decodedCrc = 0;
  bool onWorker = false;
  std::atomic<bool> done{true};  // set by the worker once its results are there

  ~Member() { Discard(); }
  void Discard() {
    if (!temp.empty()) unlink(temp.c_str());
    temp.clear();
  }
};

class Extractor {
 public:
  Extractor(const std::string& archiveDos, const std::string& destDos, const std::string& destHost, Output& out)
      : archiveDos_(archiveDos), destDos_(destDos), destHost_(destHost), out_(out), workers_(WorkerCount()) {}
  ~Extractor() { Cancel(); }
  Extractor(const Extractor&) = delete;
  Extractor& operator=(const Extractor&) = delete;

  int Run(const std::string& archiveHost);

 private:
  // dataOffset: where the file's compressed data starts in the archive (-1: not known).
  void Entry(LHAReader* reader, const LHAFileHeader& h, int64_t dataOffset);
  // The checks before a file is begun, and its temporary file; null for an entry that
  // is dropped without a word (a directory) or when the extraction stopped meanwhile.
  std::unique_ptr<Member> Prepare(LHAReader* reader, const LHAFileHeader& h, int64_t dataOffset);
  // Decodes the file into its temporary file: a large file on a worker, any other here.
  void Start(Member& m);
  // Checks the decoded file and gives it its name; reports what became of it.
  void Finish(Member& m);

  // Files wait in the archive's order: each is finished when all before it are, so
  // that lines, results and names come as if one file was done after the other.
  void FinishFirst();
  void FinishReady();
  // Until a worker is free and the waiting files are few.
  void MakeRoom();
  // Until every file begun is finished: the destination is then as the files before
  // left it.
  void Drain();
  // Stops the workers' files and drops them.
  void Cancel();
  // Whether a waiting file may come out under the name (or change what it resolves to).
  bool NameWaiting(const std::string& name) const;
  // The space the waiting files may still take, in units of the file system's blocks
  // (rounded up, and one more each).
  uint64_t Reserved(uint64_t unit) const;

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
  // The host name a stored name is written under in the destination.
  std::string HostNameFor(const std::string& name);
  int FirstHeaderOffset(int fd, const LHAFileHeader& h, int64_t size);

  std::string archiveDos_, destDos_, destHost_;
  Output& out_;
  // The destination directory and the archive: open until the workers are done.
  Fd dir_, archive_;
  DecodeBuffers buffers_;
  int destFd_ = -1;
  int archiveFd_ = -1;
  long nameMax_ = 255;
  int result_ = LHA_OK;
  bool stop_ = false;
  int extracted_ = 0, skipped_ = 0;

  const int workers_;
  std::unique_ptr<Workers> pool_;
  std::deque<std::unique_ptr<Member>> waiting_;
  int onWorkers_ = 0;
  std::atomic<bool> cancel_{false};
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
  dir_.reset(open(destHost_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir_.get() < 0) {
    out_.Line("展開先のディレクトリを開けません: " + destDos_ + "\\ (" + vberror::Text(vberror::FromErrno(errno, true)) + ")");
    return LHA_ERROR_WRITE;
  }
  destFd_ = dir_.get();
  if (const long max = fpathconf(destFd_, _PC_NAME_MAX); max > 0) nameMax_ = max;
  // Temporary files that a killed extraction (or copy) left here go now.
  tempfile::RemoveOrphans(destHost_);

  archive_.reset(open(archiveHost.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat st {};
  if (archive_.get() < 0 || fstat(archive_.get(), &st) != 0) {
    out_.Line("書庫を開けません: " + archiveDos_ + " (" + vberror::Text(vberror::FromErrno(errno)) + ")");
    return LHA_ERROR_OPEN;
  }
  if (!S_ISREG(st.st_mode)) {
    out_.Line("書庫を読み込めません: " + archiveDos_);
    return LHA_ERROR_OPEN;
  }
  const int fd = archive_.get();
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
  Drain();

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

void Extractor::Entry(LHAReader* reader, const LHAFileHeader& h, int64_t dataOffset) {
  MakeRoom();
  if (stop_) return;
  std::unique_ptr<Member> m = Prepare(reader, h, dataOffset);
  if (!m) return;
  if (m->kind == Member::kDecoded) Start(*m);
  waiting_.push_back(std::move(m));
  FinishReady();
}

std::unique_ptr<Member> Extractor::Prepare(LHAReader* reader, const LHAFileHeader& h, int64_t dataOffset) {
  auto m = std::make_unique<Member>();
  m->stored = ReadStoredName(h);
  const StoredName& stored = m->stored;
  auto report = [&m](const std::string& text, int result) {
    m->kind = Member::kReport;
    m->text = text;
    m->result = result;
    return std::move(m);
  };
  switch (stored.kind) {
    case StoredName::kDirectory: return nullptr;
    case StoredName::kOutside: return report("展開先の外を指す名前のため展開しません: " + stored.path, LHA_WARNING);
    case StoredName::kLink: return report("シンボリックリンクは作りません: " + stored.path, LHA_WARNING);
    case StoredName::kSpecial: return report("特殊ファイルは作りません: " + stored.path, LHA_WARNING);
    case StoredName::kEmpty: return report("名前のないファイルは展開しません: " + stored.path, LHA_WARNING);
    case StoredName::kFile: break;
  }
  const std::string& name = stored.name;
  m->source = Source::Of(h, archiveFd_, dataOffset, reader);
  if (!lha_decoder_for_name(m->source.method)) {
    return report("対応していない圧縮方式です (" + std::string(m->source.method) + "): " + stored.path,
                  LHA_ERROR_CORRUPT);
  }

  // What the destination holds decides the host name and whether a file is replaced: a
  // file of the same name still on its way is placed first.
  if (NameWaiting(name)) {
    Drain();
    if (stop_) return nullptr;
  }
  m->hostName = HostNameFor(name);
  const std::string& hostName = m->hostName;
  if (hostName.size() > static_cast<size_t>(nameMax_)) {
    return report("名前が長すぎるため展開しません: " + stored.path, LHA_WARNING);
  }
  struct stat st {};
  if (fstatat(destFd_, hostName.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    if (S_ISDIR(st.st_mode)) return report("同じ名前のディレクトリがあります: " + name, LHA_ERROR_WRITE);
    if (S_ISREG(st.st_mode)) {
      if (!(st.st_mode & S_IWUSR)) return report("読み取り専用のファイルは上書きしません: " + name, LHA_ERROR_WRITE);
      // The owner's write bit is not enough: the calling user (its effective ids) must
      // be allowed to write the file, as for every write of the platform layer.
      if (faccessat(destFd_, hostName.c_str(), W_OK, AT_EACCESS) != 0) {
        return report(WriteFailure(errno, name), LHA_ERROR_WRITE);
      }
      m->replacing = true;
    }
  }
  // A file that cannot fit is not begun (a small archive may declare any size). While
  // other files are still being written, one that might not fit beside them (its data
  // or its inode) waits until they are done, and is then measured as if they had been
  // written before it.
  struct statvfs fs {};
  if (fstatvfs(destFd_, &fs) == 0) {
    auto available = [&fs] {
      return (geteuid() == 0 ? fs.f_bfree : fs.f_bavail) * static_cast<uint64_t>(fs.f_frsize);
    };
    // Each file takes an inode (its temporary file) where the file system counts them.
    auto fewInodes = [&fs, this] {
      return fs.f_files != 0 && (geteuid() == 0 ? fs.f_ffree : fs.f_favail) < waiting_.size() + 2;
    };
    const uint64_t unit = std::max<uint64_t>(fs.f_frsize, 1);
    if (!waiting_.empty() && ((h.length / unit + 2) * unit + Reserved(unit) > available() || fewInodes())) {
      Drain();
      if (stop_) return nullptr;
      if (fstatvfs(destFd_, &fs) != 0) fs = {};
    }
    if (fs.f_frsize != 0 && h.length > available()) return report(WriteFailure(ENOSPC, name), LHA_ERROR_WRITE);
  }

  // The file is written into an unnamed file in the destination (a named temporary file
  // where the file system has none), which gets its name only when its data is checked:
  // an extraction that fails or is killed leaves nothing behind.
  int fd = tempfile::OpenUnnamed(destHost_, 0666);
  if (fd < 0 && tempfile::Unsupported(errno)) fd = tempfile::CreateNamed(destHost_, 0666, m->temp);
  if (fd < 0) {
    m->kind = Member::kWriteFailed;
    m->err = errno;
    return m;
  }
  m->target.reset(fd);
  if (m->replacing) {
    // The replaced file's owner and group stay where this user may give the file away
    // (root); otherwise the file is this user's, like a file it creates.
    struct stat mine {};
    if (fstat(fd, &mine) == 0 && (mine.st_uid != st.st_uid || mine.st_gid != st.st_gid)) {
      const int ignored = fchown(fd, st.st_uid, st.st_gid);
      (void)ignored;
    }
  }
  m->kind = Member::kDecoded;
  m->crc = h.crc;
  m->timestamp = h.timestamp;
  return m;
}

void Extractor::Start(Member& m) {
  if (workers_ > 1 && m.source.Direct() && m.source.length >= kWorkerMin) {
    if (!pool_) pool_ = std::make_unique<Workers>(workers_);
    Workers* pool = pool_.get();
    Member* p = &m;
    m.done = false;
    m.onWorker = true;
    const bool queued = pool->Submit([this, pool, p](DecodeBuffers& buffers) {
      size_t total = 0;
      uint16_t crc = 0;
      const int err = Decode(p->source, buffers, p->target.get(), &cancel_, total, crc);
      pool->Finished([&] {
        p->err = err;
        p->total = total;
        p->decodedCrc = crc;
        p->done.store(true, std::memory_order_release);
      });
    });
    if (queued) {
      ++onWorkers_;
      return;
    }
    m.done = true;
    m.onWorker = false;
  }
  m.err = Decode(m.source, buffers_, m.target.get(), nullptr, m.total, m.decodedCrc);
}

void Extractor::Finish(Member& m) {
  switch (m.kind) {
    case Member::kReport: return NotExtracted(m.text, m.result);
    case Member::kWriteFailed: return WriteFailed(m.err, m.stored.name);
    case Member::kDecoded: break;
  }
  const StoredName& stored = m.stored;
  const std::string& name = stored.name;
  if (m.err) {
    m.Discard();
    return WriteFailed(m.err, name);
  }
  const uint64_t length = m.source.length;
  const bool macBinary = m.source.osType == LHA_OS_TYPE_MACOS && m.total < length;
  if (m.total != length && !macBinary) {
    m.Discard();
    return NotExtracted("データが壊れているため展開できません: " + stored.path, LHA_ERROR_CORRUPT);
  }
  // The stored length and CRC of a Mac OS file are those of its data with the MacBinary
  // header: such a file cannot be checked here (a cut archive is still found by the
  // layout check after the last file).
  if (m.decodedCrc != m.crc && !macBinary) {
    m.Discard();
    return NotExtracted("CRC エラーのため展開できません: " + stored.path, LHA_ERROR_CRC);
  }
  if (m.timestamp != 0) {
    const timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(m.timestamp), 0}};
    futimens(m.target.get(), times);
  }
  const std::string path = destHost_ + "/" + m.hostName;
  int err = 0;
  bool placed = false;
  if (m.temp.empty() && !m.replacing) {
    placed = tempfile::Link(m.target.get(), path);
    if (!placed && errno != EEXIST) err = errno;  // EEXIST: made meanwhile, so replaced
  }
  // A file of that name is replaced through a temporary name, by a rename, so that it
  // is never missing.
  if (err == 0 && !placed && m.temp.empty() && !tempfile::LinkAsTemp(m.target.get(), destHost_, m.temp)) err = errno;
  if (err == 0 && close(m.target.release()) != 0) err = errno;
  if (err == 0 && !m.temp.empty() && rename(m.temp.c_str(), path.c_str()) != 0) err = errno;
  if (err != 0) {
    m.Discard();
    return WriteFailed(err, name);
  }
  m.temp.clear();
  ++extracted_;
  out_.Line((stored.mended ? "名前の読めない文字を「_」にして展開しました: " : "展開しました: ") + name);
}

void Extractor::FinishFirst() {
  std::unique_ptr<Member> m = std::move(waiting_.front());
  waiting_.pop_front();
  if (m->onWorker) {
    pool_->WaitFor([&m] { return m->done.load(std::memory_order_acquire); });
    --onWorkers_;
  }
  Finish(*m);
  m.reset();
  if (stop_) Cancel();
}

void Extractor::FinishReady() {
  while (!waiting_.empty() && waiting_.front()->done.load(std::memory_order_acquire)) FinishFirst();
}

void Extractor::MakeRoom() {
  while (!waiting_.empty() && (onWorkers_ >= workers_ || waiting_.size() >= kMaxWaiting)) FinishFirst();
}

void Extractor::Drain() {
  while (!waiting_.empty()) FinishFirst();
}

void Extractor::Cancel() {
  cancel_ = true;
  for (const auto& m : waiting_)
    if (m->onWorker) pool_->WaitFor([&m] { return m->done.load(std::memory_order_acquire); });
  waiting_.clear();
  onWorkers_ = 0;
}

bool Extractor::NameWaiting(const std::string& name) const {
  if (waiting_.empty()) return false;
  // A name of the form of a generated alias may resolve to any file made meanwhile.
  if (name.find('~') != std::string::npos) return true;
  // Letter case aside: the platform finds a file of an 8.3 name whatever its case.
  for (const auto& m : waiting_)
    if (m->kind == Member::kDecoded &&
        (cp932::EqualNoCaseUtf8(m->stored.name, name) || cp932::EqualNoCaseUtf8(m->hostName, name)))
      return true;
  return false;
}

uint64_t Extractor::Reserved(uint64_t unit) const {
  uint64_t total = 0;
  for (const auto& m : waiting_)
    if (m->kind == Member::kDecoded) total += (m->source.length / unit + 2) * unit;
  return total;
}


}  // namespace

int ExtractAll(const std::string& archiveHost, const std::string& archiveDos, const std::string& destDos,
               const std::string& destHost, Output& out) {
  Extractor extractor(archiveDos, destDos, destHost, out);
  return extractor.Run(archiveHost);
}

}  // namespace lha
