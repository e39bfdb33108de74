#include "names/longname.h"

#include <cctype>
#include <map>
#include <optional>

#include "platform/cp932.h"
#include "platform/dosfs.h"
#include "platform/dospath.h"
#include "platform/profile.h"

namespace names {
namespace {

std::string& Settings() {
  static std::string file;
  return file;
}

// Read through a buffer of 512 characters with a limit of 500: at most 499 bytes.
constexpr int kReadLimit = 500;

struct MapLocation {
  std::string file;
  std::string section;
};

// Trailing blanks go, then one trailing backslash unless the text is a drive root
// (C:\); a drive root always keeps (or gets) its backslash.
std::string NormalizeDirectory(std::string dir) {
  while (!dir.empty() && dir.back() == ' ') dir.pop_back();
  if (dir.size() == 2 && dir[1] == ':') {
    dir += '\\';
  } else if (dir.size() > 3 && dir.back() == '\\') {
    dir.pop_back();
  }
  return dir;
}

// The name a file without a long name shows: its host name where that is no 8.3 name,
// else (and for a file that is not there) its real file name.
std::string ShownName(const std::string& directory, const std::string& realName) {
  std::string shown;
  if (!dosfs::HostNamesShown()) return realName;
  const std::string path = dospath::WithBackslash(NormalizeDirectory(directory)) + realName;
  return dosfs::ShownName(path, shown) == 0 ? shown : realName;
}

// The name a copy or move carries to its target when the source has no long name: the
// name the source shows (its host name, which the copy keeps where the target keeps the
// 8.3 name). A move asks after its source is gone: the target that kept the name shows
// the same.
std::string CarriedName(const std::string& sourceDirectory, const std::string& sourceName,
                        const std::string& targetDirectory, const std::string& targetName) {
  if (!dosfs::HostNamesShown()) return sourceName;
  std::string shown;
  if (dosfs::ShownName(dospath::WithBackslash(NormalizeDirectory(sourceDirectory)) + sourceName, shown) == 0)
    return shown;
  if (cp932::EqualNoCaseUtf8(sourceName, targetName)) return ShownName(targetDirectory, targetName);
  return sourceName;
}

// Whether a map can hold the text: a host name may have characters that CP932 has not.
bool Storable(const std::string& text) {
  std::string bytes;
  return cp932::FromUtf8(text, bytes);
}

bool OnDrive(const std::string& dir) { return dir.size() >= 3 && dir[1] == ':'; }

// True when the drive of a normalized directory has a drive map. Inside a write batch
// (a loop over many files) each drive is looked at once: every file of the loop on that
// drive has its entry in the map chosen for the first.
bool HasDriveMap(const std::string& dir) {
  if (!OnDrive(dir)) return false;
  const std::string map = dir.substr(0, 3) + "FOLVANE.INI";
  const unsigned batch = profile::WriteBatch::Current();
  if (batch == 0) return FileExists(map) == 0;
  static unsigned seenIn = 0;
  static std::map<char, bool> seen;  // by upper-case drive letter
  if (seenIn != batch) {
    seen.clear();
    seenIn = batch;
  }
  const char drive = static_cast<char>(std::toupper(static_cast<unsigned char>(dir[0])));
  auto it = seen.find(drive);
  if (it == seen.end()) it = seen.emplace(drive, FileExists(map) == 0).first;
  return it->second;
}

// Where the entries of a normalized directory live: in the drive map when its drive has
// one, else in the central map.
MapLocation MapOf(const std::string& dir, bool driveMap) {
  if (driveMap) return {dir.substr(0, 3) + "FOLVANE.INI", dir.substr(2)};
  return {Settings(), dir};
}

// The drive map at the directory's drive root when it exists, else the central map.
MapLocation ChooseMap(const std::string& directory) {
  std::string dir = NormalizeDirectory(directory);
  return MapOf(dir, HasDriveMap(dir));
}

}  // namespace

const std::string& SettingsFile() { return Settings(); }
void SetSettingsFile(const std::string& dosPath) { Settings() = dosPath; }

void EnsureTrailingBackslash(std::string& path) { path = dospath::WithBackslash(std::move(path)); }

int FileExists(const std::string& dosPath) { return dosfs::OpenFile(dosPath, dosfs::OF_EXIST) > 0 ? 0 : 1; }

int ReadProfileEntry(const profile::ResolvedFile& file, const std::string& section, const std::string& key,
                     std::string& value) {
  file.Get(section.c_str(), key.c_str(), "*", value, kReadLimit);
  if (value == "*") {
    value.clear();
    return 1;
  }
  return 0;
}

bool WriteProfileEntry(const profile::ResolvedFile& file, const std::string& section, const std::string& key,
                       const std::string& value) {
  const char* text = value == "*" ? nullptr : value.c_str();
  return file.Write(section.c_str(), key.c_str(), text) != 0;
}

int ReadProfileEntry(const std::string& section, const std::string& key, std::string& value) {
  return ReadProfileEntry(profile::ResolvedFile(Settings()), section, key, value);
}

bool WriteProfileEntry(const std::string& section, const std::string& key, const std::string& value) {
  return WriteProfileEntry(profile::ResolvedFile(Settings()), section, key, value);
}

void LookupLongName(const std::string& directory, const std::string& realName, std::string& displayName) {
  const MapLocation map = ChooseMap(directory);
  std::string value;
  if (ReadProfileEntry(profile::ResolvedFile(map.file), map.section, realName, value) == 0)
    displayName = value;
  else
    displayName = ShownName(directory, realName);
}

DirectoryLongNames::DirectoryLongNames(const std::string& directory) {
  MapLocation map = ChooseMap(directory);
  map_.Read(map.section.c_str(), map.file);
}

void DirectoryLongNames::Lookup(const std::string& realName, std::string& displayName) const {
  std::string value;
  map_.Get(realName.c_str(), "*", value, kReadLimit);
  displayName = value == "*" ? realName : value;
}

std::string MapFileDirectory(const std::string& directory) {
  const MapLocation map = ChooseMap(directory);
  const std::string::size_type slash = map.file.rfind('\\');
  return slash == std::string::npos ? std::string() : map.file.substr(0, slash + 1);
}

void DirectoryLongNames::Lookup(const dosfs::Entry& entry, std::string& displayName) const {
  map_.Get(entry.name.c_str(), "*", displayName, kReadLimit);
  if (displayName == "*") displayName = dosfs::ShownName(entry);
}

bool SetLongName(const std::string& directory, const std::string& realName, const std::string& longName) {
  const MapLocation map = ChooseMap(directory);
  return WriteProfileEntry(profile::ResolvedFile(map.file), map.section, realName, longName);
}

bool CopyLongName(const std::string& sourceDirectory, const std::string& sourceName,
                  const std::string& targetDirectory, const std::string& targetName) {
  const std::string from = NormalizeDirectory(sourceDirectory), to = NormalizeDirectory(targetDirectory);
  const bool fromMap = HasDriveMap(from);
  const bool sameDrive = OnDrive(from) && OnDrive(to) && cp932::EqualNoCaseUtf8(from.substr(0, 1), to.substr(0, 1));
  const MapLocation source = MapOf(from, fromMap);
  const MapLocation target = MapOf(to, sameDrive ? fromMap : HasDriveMap(to));
  // One map for both (the usual case) is resolved once.
  const profile::ResolvedFile sourceMap(source.file);
  std::optional<profile::ResolvedFile> otherMap;
  if (target.file != source.file) otherMap.emplace(target.file);
  std::string value;
  const std::string displayName =
      ReadProfileEntry(sourceMap, source.section, sourceName, value) == 0
          ? value
          : CarriedName(sourceDirectory, sourceName, targetDirectory, targetName);
  const profile::ResolvedFile& targetMap = otherMap ? *otherMap : sourceMap;
  // A host name that the map cannot hold is not stored; the target shows it by itself.
  if (Storable(displayName)) return WriteProfileEntry(targetMap, target.section, targetName, displayName);
  if (ReadProfileEntry(targetMap, target.section, targetName, value) == 0)
    return WriteProfileEntry(targetMap, target.section, targetName, "*");
  return true;
}

bool MoveLongName(const std::string& sourceDirectory, const std::string& sourceName,
                  const std::string& targetDirectory, const std::string& targetName) {
  std::string displayName;
  bool written;
  {
    const MapLocation source = ChooseMap(sourceDirectory);
    const profile::ResolvedFile sourceMap(source.file);
    std::string value;
    displayName = ReadProfileEntry(sourceMap, source.section, sourceName, value) == 0
                      ? value
                      : CarriedName(sourceDirectory, sourceName, targetDirectory, targetName);
    written = WriteProfileEntry(sourceMap, source.section, sourceName, "*");
  }
  return StoreLongName(targetDirectory, targetName, displayName) && written;
}

bool StoreLongName(const std::string& directory, const std::string& realName, const std::string& longName) {
  if (Storable(longName)) return SetLongName(directory, realName, longName);
  return RemoveLongName(directory, realName);
}

bool RemoveLongName(const std::string& directory, const std::string& realName) {
  const MapLocation map = ChooseMap(directory);
  const profile::ResolvedFile file(map.file);
  std::string value;
  return ReadProfileEntry(file, map.section, realName, value) != 0 ||
         WriteProfileEntry(file, map.section, realName, "*");
}

}  // namespace names
