// The cache of parsed profile files and the pending edits of write batches (internal
// to the profile files, platform/profile.h).
//
// Parsed files are cached and checked on every call against the file's identity, size
// and modification time (see profile_stamp.h). Inside a write batch a write changes the
// cached file at once and is recorded as a pending edit of the file, to be replayed
// onto the file as it is on disk when the batch writes it (profile_flush.cpp).
#pragma once

#include <sys/stat.h>

#include <chrono>
#include <ctime>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/profile_doc.h"
#include "platform/profile_stamp.h"

namespace profile::detail {

using Clock = std::chrono::steady_clock;

// The edits of a batch not yet on disk, for one file.
struct Pending {
  std::string target;          // the file the edits go to (a symbolic link followed)
  std::vector<Change> changes;
  Clock::time_point oldest;    // when the first of them was made
  Clock::time_point retry;     // after a failed replace: not before this
  bool flushing = false;       // a thread is writing the first `inFlight` of them
  size_t inFlight = 0;
};

// A cached file. Without pending edits doc holds the file's bytes; with them it holds
// the file with the edits applied, and disk the bytes it was made from.
struct Entry {
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = 0;
  timespec mtime{};
  bool racy = false;    // stamp too young to prove the bytes unchanged
  bool absent = false;  // the file is not there (only while edits for it are pending)
  bool edited = false;  // doc holds pending edits; disk holds the file's own bytes
  std::string disk;
  Doc doc;
};

// The cache's lock: every look at gCache and gPending holds it.
extern std::mutex gMutex;
extern std::unordered_map<std::string, Entry> gCache;
extern std::map<std::string, Pending> gPending;  // by the path the writes name

// The cached file has the status st.
bool SameStamp(const struct stat& st, const Entry& e);

// The pending edits of the file, or nullptr when it has none.
const Pending* PendingFor(const std::string& path);

// Caches the file's bytes as read at readAt with status st (st == nullptr: the file is
// not there), with the pending edits for it applied.
Doc& Store(const std::string& key, std::string bytes, const struct stat* st, Nanos readAt);

// What a caller already knows of a file: its status, or nullptr when it is not there.
struct Known {
  const struct stat* st;
};

// The parsed file, read again when it changed since it was cached, with the pending
// edits of a batch applied. nullptr when it cannot be read (or is not there and no
// edit for it is pending); *missing then tells whether it does not exist at all.
// known, when given, is the file's status taken a moment ago (a symbolic link's own
// status is no use for the check: the file is looked at then). trustStamp takes an
// unchanged stamp as proof even while it is young: for a batch's writes, which are
// replayed onto the bytes on disk when the file is written, so they need no check of
// the bytes (reads still make it).
Doc* Load(const std::string& path, bool* missing = nullptr, const Known* known = nullptr, bool trustStamp = false);

}  // namespace profile::detail
