// The profile file the profile fuzz targets work on: one file in a directory of its
// own (removed at exit), on a memory file system where there is one (every write is
// flushed to disk).
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace fuzz {

class ProfileDir {
 public:
  ProfileDir() {
    struct stat st;
    dir_ = (stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode) && access("/dev/shm", W_OK) == 0)
               ? "/dev/shm/folvane-fuzz-XXXXXX"
               : "/tmp/folvane-fuzz-XXXXXX";
    if (!mkdtemp(dir_.data())) std::abort();
  }
  ~ProfileDir() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  std::string File() const { return dir_ + "/FUZZ.INI"; }

 private:
  std::string dir_;
};

inline const std::string& ProfileFile() {
  static const ProfileDir dir;
  static const std::string file = dir.File();
  return file;
}

inline void WriteBytes(const std::string& file, std::string_view bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out.flush()) std::abort();
}

inline std::string ReadBytes(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace fuzz
