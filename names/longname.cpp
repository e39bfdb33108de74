#include "names/longname.h"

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
std::string& Current() {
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

bool OnDrive(const std::string& dir) { return dir.size() >= 3 && dir[1] == ':'; }

// True when the drive of a normalized directory has a drive map.
bool HasDriveMap(const std::string& dir) { return OnDrive(dir) && FileExists(dir.substr(0, 3) + "FOLVANE.INI") == 0; }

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

// Points the current profile file at a map file for one read or write.
class MapRedirect {
 public:
  explicit MapRedirect(const std::string& file) { Current() = file; }
  ~MapRedirect() { Current() = Settings(); }
  MapRedirect(const MapRedirect&) = delete;
  MapRedirect& operator=(const MapRedirect&) = delete;
};

}  // namespace

const std::string& SettingsFile() { return Settings(); }
void SetSettingsFile(const std::string& dosPath) {
  Settings() = dosPath;
  Current() = dosPath;
}

const std::string& CurrentProfileFile() { return Current(); }
void SetCurrentProfileFile(const std::string& dosPath) { Current() = dosPath; }

void EnsureTrailingBackslash(std::string& path) { path = dospath::WithBackslash(std::move(path)); }

int FileExists(const std::string& dosPath) { return dosfs::OpenFile(dosPath, dosfs::OF_EXIST) > 0 ? 0 : 1; }

namespace {

// ReadProfileEntry and WriteProfileEntry on a file resolved already.
int ReadEntry(const profile::ResolvedFile& file, const std::string& section, const std::string& key,
              std::string& value) {
  file.Get(section.c_str(), key.c_str(), "*", value, kReadLimit);
  if (value == "*") {
    value.clear();
    return 1;
  }
  return 0;
}

bool WriteEntry(const profile::ResolvedFile& file, const std::string& section, const std::string& key,
                const std::string& value) {
  const char* text = value == "*" ? nullptr : value.c_str();
  return file.Write(section.c_str(), key.c_str(), text) != 0;
}

}  // namespace

int ReadProfileEntry(const std::string& section, const std::string& key, std::string& value) {
  return ReadEntry(profile::ResolvedFile(Current()), section, key, value);
}

bool WriteProfileEntry(const std::string& section, const std::string& key, const std::string& value) {
  return WriteEntry(profile::ResolvedFile(Current()), section, key, value);
}

void LookupLongName(const std::string& directory, const std::string& realName, std::string& displayName) {
  MapLocation map = ChooseMap(directory);
  MapRedirect redirect(map.file);
  std::string value;
  displayName = ReadProfileEntry(map.section, realName, value) == 0 ? value : realName;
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

bool SetLongName(const std::string& directory, const std::string& realName, const std::string& longName) {
  MapLocation map = ChooseMap(directory);
  MapRedirect redirect(map.file);
  return WriteProfileEntry(map.section, realName, longName);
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
  const std::string displayName = ReadEntry(sourceMap, source.section, sourceName, value) == 0 ? value : sourceName;
  return WriteEntry(otherMap ? *otherMap : sourceMap, target.section, targetName, displayName);
}

bool RemoveLongName(const std::string& directory, const std::string& realName) {
  MapLocation map = ChooseMap(directory);
  MapRedirect redirect(map.file);
  std::string value;
  return ReadProfileEntry(map.section, realName, value) != 0 || WriteProfileEntry(map.section, realName, "*");
}

}  // namespace names
