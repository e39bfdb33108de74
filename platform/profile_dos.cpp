// Profile files addressed by DOS path: a bare file name means the Windows directory,
// WIN.INI is the machine's shell profile.
#include <sys/stat.h>

#include <string_view>

#include "platform/dosfs.h"
#include "platform/machine.h"
#include "platform/profile.h"

namespace profile {
namespace {

// The host path of a profile file, whether it is there and then its status; false when
// the DOS path cannot be resolved.
bool HostFile(const std::string& file, std::string& host, bool& exists, struct stat& st) {
  if (file.empty()) return false;
  std::string dos = file;
  if (file.find_first_of(":\\/") == std::string::npos) dos = machine::GetWindowsDirectory() + "\\" + file;
  return dosfs::ToHost(dos, host, exists, st) == 0;
}

}  // namespace

// The resolution has just looked at the file: the cache is checked against that look.
int GetPrivateProfileString(const char* section, const char* key, const char* def, std::string& out, int size,
                            const std::string& file) {
  return ResolvedFile(file).Get(section, key, def, out, size);
}

int WritePrivateProfileString(const char* section, const char* key, const char* value, const std::string& file) {
  return ResolvedFile(file).Write(section, key, value);
}

ResolvedFile::ResolvedFile(const std::string& file) { resolved_ = HostFile(file, host_, exists_, st_); }

int ResolvedFile::Get(const char* section, const char* key, const char* def, std::string& out, int size) const {
  return GetHostProfileString(section, key, def, out, size, resolved_ ? host_ : std::string(), exists_ ? &st_ : nullptr);
}

int ResolvedFile::Write(const char* section, const char* key, const char* value) const {
  if (!resolved_) return 0;
  return WriteHostProfileString(section, key, value, host_, exists_ ? &st_ : nullptr);
}

void SectionSnapshot::Read(const char* section, const std::string& file) {
  std::string host;
  bool exists = false;
  struct stat st;
  if (!HostFile(file, host, exists, st)) host.clear();  // no file: nothing in it
  ReadHost(section, host, exists ? &st : nullptr);
}

int GetProfileString(const char* section, const char* key, const char* def, std::string& out, int size) {
  return GetPrivateProfileString(section, key, def, out, size, "WIN.INI");
}

int WriteProfileString(const char* section, const char* key, const char* value) {
  return WritePrivateProfileString(section, key, value, "WIN.INI");
}

}  // namespace profile
