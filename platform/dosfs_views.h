// The 8.3 views of host directories, cached and kept current (internal to the DOS file
// services, platform/dosfs.h).
//
// A view is kept current in one of two ways. Where the file system reports every change
// of a directory (local disks, memory), the directory is watched from before its names
// are read, and each name that arrives or leaves, whoever moves it, is applied to the
// view in place; a change that could move the 8.3 names of others has the view read
// anew. Elsewhere a view is checked against the directory's identity and modification
// time at each use; one that changed within the time stamp's granularity has its names
// read again at each use, and is kept when they are still the same names.
#pragma once

#include <sys/stat.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/dosfs_alias.h"

namespace dosfs::detail {

// The 8.3 view of one host directory: its alias table and what it was read from. The
// program's temporary files (platform/tempfile.h) are no entries of the table: they are
// kept apart, for the removal of orphans.
struct View : AliasTable {
  std::set<std::string> temps;  // host names of temporary files
  dev_t dev = 0;
  ino_t ino = 0;
  int64_t mtime = 0;
  bool racy = false;  // changed too recently to trust the modification time
  int watch = -1;     // the change notification watch keeping it current, or -1
  // The host names that may be directories, each with whether it is known to be one:
  // those the directory read gave as directories (known), symbolic links or of unknown
  // kind, and those that came since (known when their status was seen). Every other
  // name is known not to be a directory.
  std::unordered_map<std::string, bool> maybeDirs;
};

// What a listing shows of an entry, kept for a watched directory until its watch
// reports a change of that entry (see KeptStatus).
struct KeptEntry {
  int attr = 0;
  int64_t size = 0;
  time_t mtime = 0;
};
using KeptEntries = std::unordered_map<std::string, KeptEntry>;  // host name -> what a listing showed

// How often the host was asked, for dosfs::CountedReads.
struct Counters {
  std::atomic<uint64_t> directories{0}, status{0}, attributes{0};
};
Counters& TheCounters();

// The 8.3 view of a host directory whose status the caller has just taken (or, in the
// second form, that is taken here). A view handed out stays as it is; a later change
// makes a new one. nullptr with err set when the directory cannot be read.
std::shared_ptr<const View> GetTable(const std::string& dir, const struct stat& st, int& err);
std::shared_ptr<const View> GetTable(const std::string& dir, int& err);

// What the cached view of a directory, checked or not, says about a key: the host name
// that has it ("" when the view has no such key); false when there is no cached view.
bool CachedHostName(const std::string& dir, const std::string& key, std::string& host);

// The host names of the temporary files in a directory, from its cached view (checked
// or not), or from a view read now when none is cached.
std::vector<std::string> TempNames(const std::string& dir);

// The entries of a watched directory whose status and attributes a listing took and no
// report has changed since: a listing shows them without asking the host again. Only a
// regular file with one link is kept: a change through another of its names, or of the
// file a symbolic link leads to, is reported to another directory's watch, if at all.
// (A name that another program links to the file later, in another directory, is not
// reported here either: a change through that name shows once the file is reported
// changed here, or its view is read anew. Nor are writes through a mapping of the file
// into memory, which the host reports to nobody.)
// generation receives the moment of the answer, for KeepStatus. false when the view is
// not (or no longer) the cached one or its directory is not watched: nothing is kept.
bool KeptStatus(const std::string& dir, const View& view, std::shared_ptr<const KeptEntries>& kept,
                uint64_t& generation);
// Keeps what a listing took of the entries of that view, unless a report about the
// directory's entries came since the generation KeptStatus gave.
void KeepStatus(const std::string& dir, const View& view, uint64_t generation,
                std::vector<std::pair<std::string, KeptEntry>> entries);

// What this layer knows of an entry it has made.
enum class EntryKind { kFile, kDirectory, kUnknown };

// This layer has added (present) or removed a name of a directory, an entry of that
// kind. Called at once after the call that made the change, in the same thread.
void Changed(const std::string& dir, const std::string& name, bool present, EntryKind kind = EntryKind::kUnknown);

// Forgets a directory that this layer moved or removed.
void Invalidate(const std::string& dir);

}  // namespace dosfs::detail
