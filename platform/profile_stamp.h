// Time stamps of profile files (internal to the profile files, platform/profile.h).
//
// Parsed files are cached and checked on every call against the file's device, inode,
// size and modification time (nanoseconds); a file whose time stamp is younger than the
// clock's resolution could be rewritten without a visible change of the stamp, so until
// it has aged its bytes are compared as well. A file this program writes whole gets a
// stamp that has aged already, so that whoever changes it next gives it another one.
#pragma once

#include <sys/stat.h>

#include <ctime>
#include <string>

namespace profile::detail {

// Time stamps in nanoseconds of the real-time clock.
using Nanos = long long;

inline Nanos NanosOf(const timespec& t) { return static_cast<Nanos>(t.tv_sec) * 1'000'000'000LL + t.tv_nsec; }

Nanos RealNow();

// True when a file whose bytes were read at readAt (taken before the read) may have
// changed since without a new stamp (also a stamp in the future).
bool Recent(const timespec& mtime, Nanos readAt);

// The stamp given to a file this program writes whole (before it takes its place).
timespec SettledStamp(Nanos now);

// The clock whose moment a read takes as readAt: the real-time clock, or the one a
// test sets (nullptr: the real one again), so that a test can place a read right at a
// file's stamp, where another program's rewrite within one tick keeps the stamp.
using ReadClock = Nanos (*)();
void SetReadClock(ReadClock clock);

// Reads a whole regular file. st receives its status as of the read, readAt (when
// given) the moment before it.
bool ReadAll(const std::string& path, std::string& bytes, struct stat& st, Nanos* readAt = nullptr);

}  // namespace profile::detail
