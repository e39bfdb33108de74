// A temporary machine for one test: its own directory (made with mkdtemp) holding a
// machine created from resources/machine, a home directory for drive H:, and an XDG
// data and config directory. While it lives it is the current machine, and HOME,
// XDG_DATA_HOME, XDG_CONFIG_HOME and FOLVANE_MACHINE point into it, so nothing a test
// does reaches the user's own files.
// The destructor restores the previous machine and environment and removes everything.
#pragma once

#include <set>
#include <string>
#include <string_view>

#include "platform/machine.h"

namespace testsupport {

class TestMachine {
 public:
  TestMachine();
  ~TestMachine();
  TestMachine(const TestMachine&) = delete;
  TestMachine& operator=(const TestMachine&) = delete;

  const std::string& Root() const { return root_; }  // the temporary directory
  const std::string& Dir() const { return dir_; }    // the machine directory (Root()/machine)
  const std::string& Home() const { return home_; }  // HOME, the host directory of H:

  // Maps a drive (replacing an existing mapping of the letter) and writes MACHINE.INI.
  // type is the MACHINE.INI word: "removable", "fixed", "remote" or "cdrom". Without
  // hostDir a new directory Root()/drive_<letter> is made. Returns the host directory.
  std::string AddDrive(char letter, const std::string& type = "fixed", const std::string& label = "",
                       const std::string& remoteName = "", const std::string& hostDir = "");
  void RemoveDrive(char letter);

  // The host directory of a drive ("" when it is not mapped).
  std::string DriveHost(char letter) const;

  // Host path for a path written like a DOS path ("C:\WORK\A.TXT"), whose components are
  // taken literally as host names (any bytes, no 8.3 rule): for making fixtures that the
  // file services must then find. Parents are created as needed. (Host names in CP932
  // whose second bytes are 0x5C cannot be written this way: use WriteHostFile.)
  std::string HostPath(std::string_view path) const;
  std::string WriteFile(std::string_view path, std::string_view bytes = "") const;  // returns the host path
  std::string MakeDir(std::string_view path) const;                                 // returns the host path
  static std::string ReadHostFile(const std::string& hostPath);
  static void WriteHostFile(const std::string& hostPath, std::string_view bytes = "");
  // The names of a host directory's entries, as the host has them.
  static std::set<std::string> HostNames(const std::string& hostDir);

 private:
  void Save();

  std::string root_, dir_, home_;
  machine::Machine previous_;
  struct Saved {
    const char* name;
    bool set;
    std::string value;
  };
  Saved env_[4] = {{"HOME", false, {}},
                   {"XDG_DATA_HOME", false, {}},
                   {"XDG_CONFIG_HOME", false, {}},
                   {"FOLVANE_MACHINE", false, {}}};
};

}  // namespace testsupport
