// Replacing profile files (internal to the profile files, platform/profile.h).
//
// A write writes the file's new bytes to a temporary file beside the old one and renames
// it over, so that the old file stays whole until the new one is complete. Every replace
// (batched or single) reads, edits and renames under an exclusive lock on the file's
// directory, so two processes writing one file lose no update.
#pragma once

#include <sys/stat.h>

#include <functional>
#include <string>
#include <string_view>

#include "platform/profile_stamp.h"
#include "platform/tempfile.h"

namespace profile::detail {

// The directory of a host path.
std::string DirOf(const std::string& path);

// The file a write goes to (a symbolic link is followed), when the platform would
// allow writing it: its directory exists and is writable, and the file, if there, is
// a regular file with the owner's write permission. The calling user must also be
// allowed to write both with the effective ids.
bool WritableTarget(const std::string& path, std::string& target);

// Replaces target by bytes through a temporary file in the same directory, with a
// settled stamp (see profile_replace.cpp).
bool ReplaceFile(const std::string& target, std::string_view bytes, struct stat& written, Nanos& writtenAt,
                 const std::function<void(tempfile::Rename)>& renaming = {});

// An exclusive lock on a directory for one read-edit-replace of a file in it, shared
// with every process of the program (a lock on an open directory, released when it
// is closed or the process ends). Without a lock (the directory cannot be opened) the
// replace goes ahead as before.
class DirLock {
 public:
  explicit DirLock(const std::string& file);
  ~DirLock();
  DirLock(const DirLock&) = delete;
  DirLock& operator=(const DirLock&) = delete;

 private:
  int fd_ = -1;
};

}  // namespace profile::detail
