// The long-name map and the small profile routines every part of the program uses.
//
// Long names live in profile files keyed by directory and real file name: in the drive
// map FOLVANE.INI at the root of a drive whenever that file exists, otherwise in the
// settings file (the central map). Texts are UTF-8; the files are CP932.
// Status results: 0 found / exists, 1 missing.
#pragma once

#include <string>

#include "platform/dosfs.h"
#include "platform/profile.h"

namespace names {

// The settings file (program directory + "FOLVANE.INI"): the profile file on which
// ReadProfileEntry and WriteProfileEntry act unless they are given another.
const std::string& SettingsFile();
void SetSettingsFile(const std::string& dosPath);

// Appends "\" unless the path already ends with one.
void EnsureTrailingBackslash(std::string& path);

// 0 when the file exists (existence test of OpenFile), 1 when it does not.
int FileExists(const std::string& dosPath);

// Reads a key of the settings file, or of the profile file given (at most 499 bytes of
// CP932). 0 and the stored value when the key exists, 1 and "" when it does not ("*"
// counts as missing).
int ReadProfileEntry(const std::string& section, const std::string& key, std::string& value);
int ReadProfileEntry(const profile::ResolvedFile& file, const std::string& section, const std::string& key,
                     std::string& value);

// Stores a value under a key of the settings file, or of the profile file given; the
// value "*" removes the key. false when the write failed: the caller shows
// "データの書き込みに失敗しました" (app::ShowWriteFailure). Inside a write batch a
// failure is reported once (see profile::WriteBatch).
bool WriteProfileEntry(const std::string& section, const std::string& key, const std::string& value);
bool WriteProfileEntry(const profile::ResolvedFile& file, const std::string& section, const std::string& key,
                       const std::string& value);

// The directory may be given in any of the forms callers have at hand: C:\WORK,
// C:\WORK\ and "C:\WORK " are one directory, and so are C:, C:\ and "C: ".
// displayName := the long name of the file; when it has none, the name it shows
// (dosfs::ShownName: its host name where that is no 8.3 name), or the real file name
// when the file is not there.
void LookupLongName(const std::string& directory, const std::string& realName, std::string& displayName);

// The long names of one directory as they are at one moment, for a listing that shows
// every file of the directory: the map is chosen and read once, then every name is
// looked up in memory. Lookup gives what LookupLongName gave at that moment.
class DirectoryLongNames {
 public:
  explicit DirectoryLongNames(const std::string& directory);
  void Lookup(const std::string& realName, std::string& displayName) const;
  // The same for a listed entry of the directory, which shows its host name when it has
  // no long name (dosfs::ShownName).
  void Lookup(const dosfs::Entry& entry, std::string& displayName) const;

 private:
  profile::SectionSnapshot map_;
};

// The directory that holds the map of a directory's long names (the drive root with
// "\" for a drive map, else the settings file's directory): the map file is an entry
// of it, so a change of long names changes what a listing of it shows.
std::string MapFileDirectory(const std::string& directory);

// Stores the long name of a file; the long name "*" removes its entry. false when the
// write failed (as WriteProfileEntry).
bool SetLongName(const std::string& directory, const std::string& realName, const std::string& longName);

// Gives a file the long name another file has (the name it shows when it has none: its
// host name, or its real name), as LookupLongName of the one and SetLongName of the
// other do; when both directories are on one drive, whether it has a drive map is
// looked at once for both. A host name that CP932 cannot hold is not stored (an entry
// the target had goes). false when the write failed.
bool CopyLongName(const std::string& sourceDirectory, const std::string& sourceName,
                  const std::string& targetDirectory, const std::string& targetName);
// Stores a long name as SetLongName does, except a text that CP932 cannot hold (a host
// name): that is not stored, and an entry the file had goes. false when the write failed.
bool StoreLongName(const std::string& directory, const std::string& realName, const std::string& longName);
// The same for a move: the source's entry is removed; without one, the name the source
// shows is carried (the name the target shows when the source is gone already and the
// target kept its name). false when a write failed.
bool MoveLongName(const std::string& sourceDirectory, const std::string& sourceName,
                  const std::string& targetDirectory, const std::string& targetName);
// Removes the entry of a file that has one; for a file without one nothing is written.
// false when the write failed.
bool RemoveLongName(const std::string& directory, const std::string& realName);

}  // namespace names
