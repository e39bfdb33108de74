// Time stamps of profile files, and reading a file with the moment of the read.
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "platform/profile_stamp.h"

namespace profile::detail {

Nanos RealNow() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return NanosOf(now);
}

namespace {

// The tick of the coarse clock that file systems take their time stamps from.
Nanos StampTick() {
  static const Nanos tick = [] {
    timespec r{};
    return clock_getres(CLOCK_REALTIME_COARSE, &r) == 0 && r.tv_sec == 0 && r.tv_nsec > 0 ? Nanos{r.tv_nsec}
                                                                                            : 10'000'000LL;
  }();
  return tick;
}

// How long after its stamp a file can still change without getting another. A change
// is stamped from the coarse clock, at most one tick behind the real time, cut to the
// file system's granularity: a stamp without nanoseconds comes from one that keeps
// whole seconds (two of them cover FAT), one in whole milliseconds from one that keeps
// hundredths or so. Two ticks leave a margin.
Nanos RacyWindow(const timespec& mtime) {
  if (mtime.tv_nsec == 0) return 2'000'000'000LL;
  Nanos window = 2 * StampTick();
  if (mtime.tv_nsec % 1'000'000 == 0) window += 20'000'000LL;
  return window;
}

}  // namespace

bool Recent(const timespec& mtime, Nanos readAt) { return readAt < NanosOf(mtime) + RacyWindow(mtime); }

// The stamp given to a file this program writes whole (before it takes its place): the
// moment now less the window, so that whoever changes it afterwards gives it another
// stamp, and its bytes need no second look while it is young.
timespec SettledStamp(Nanos now) {
  const Nanos at = now - 2 * StampTick() - 1;
  return timespec{static_cast<time_t>(at / 1'000'000'000LL), static_cast<long>(at % 1'000'000'000LL)};
}

// Reads a whole regular file. st receives its status as of the read, readAt (when
// given) the moment before it.
namespace {
std::atomic<ReadClock> gReadClock{nullptr};
}  // namespace

void SetReadClock(ReadClock clock) { gReadClock = clock; }

bool ReadAll(const std::string& path, std::string& bytes, struct stat& st, Nanos* readAt) {
  if (readAt) {
    const ReadClock clock = gReadClock;
    *readAt = clock ? clock() : RealNow();
  }
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  bytes.clear();
  if (ok) bytes.reserve(static_cast<size_t>(st.st_size));
  char buf[65536];
  while (ok) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    bytes.append(buf, static_cast<size_t>(n));
  }
  close(fd);
  return ok;
}

}  // namespace profile::detail
