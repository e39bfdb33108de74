// Copying and moving single files so that a file's long name travels with it.
//
// Both routines take one complete source path and one complete target path (DOS paths),
// ask before replacing an existing target, do the file work, carry the long name in the
// long-name map, re-read every child window and report every error themselves (the
// caller goes on with its next file). The target always receives a map entry: the
// source's long name, or the name the source shows when it has none (its host name, or
// its real file name); a host name that the map cannot hold is not stored. A target
// under the source's own 8.3 name keeps the source's host name (dosfs::CopyFile).
#pragma once

#include <string>

#include "frame/registry.h"
#include "platform/profile.h"

namespace fileops {

inline constexpr const char* kAskOverwriteCopy = "同名のファイルが存在します。上書きコピーしてもよろしいですか？";
inline constexpr const char* kAskOverwriteMove = "同名のファイルが存在します。上書き移動してもよろしいですか？";

// Copies the file (replacing an existing target after the question), gives the target
// the source's long name and refreshes all windows. A target that is the source itself
// fails in the copy step with the file-name message; the file stays as it was.
void CopyOneFile(const std::string& source, const std::string& target);

// Moves the file: copy, flushed to the disk with its directory entry, then delete the
// source; the source's entry is removed and the target gets the long name. A failed copy
// changes nothing; a failed delete leaves the new copy without an entry and the source
// with its entry.
void MoveOneFile(const std::string& source, const std::string& target);

// The scope of a loop that copies, moves or deletes file after file (the copy, move and
// delete dialogs, the drops on file lists and trees): one write batch of the long-name
// maps and one refresh deferral for the whole loop, so that the maps are rewritten at
// most every 250 ms and the windows re-read at most every 250 ms. End() writes what is
// pending and, when a failure of the batch has not been reported yet, shows the message
// of a failed write ("データの書き込みに失敗しました", once per loop); then it re-reads
// the windows when a refresh was deferred.
class FileBatch {
 public:
  FileBatch() = default;
  ~FileBatch() { End(); }
  FileBatch(const FileBatch&) = delete;
  FileBatch& operator=(const FileBatch&) = delete;
  void End();

 private:
  profile::WriteBatch batch_;
  app::RefreshDeferral refresh_;
};

// Drops dragged files into a directory: every name selected in the active child window
// (the window the drag started from) is copied (drag button 1) or moved (drag button 3)
// from the drag source directory into targetDirectory, one CopyOneFile or MoveOneFile
// each, all in one FileBatch. Nothing happens for the directory the drag started from
// (without regard to letter case) or when no name is selected.
void DropSelectedFiles(std::string targetDirectory);

}  // namespace fileops
