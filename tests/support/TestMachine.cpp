/*
 * Keeps a test's whole machine below one temporary root and points the environment and the
 * process-wide current machine at it. The constructor saves the old values before changing them,
 * and the destructor puts them back before it deletes the root. Changes to drives are made on a
 * copy of the current machine, which is installed with SetCurrent and then written out by Save.
 * The path helpers look drives up in that same current machine, so they follow such changes at
 * once.
 */
#include "tests/support/TestMachine.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/dosfs.h"
#include "platform/profile.h"

namespace testsupport {
namespace fs = std::filesystem;

TestMachine::TestMachine() {
  // Taken before any early return, since the destructor reinstalls it in every case.
  previous_ = machine::Current();
  const char* tmp = std::getenv("TMPDIR");
  std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/folvane-test-XXXXXX";
  // mkdtemp replaces the Xs in the string's own buffer, so tmpl then holds the name of the new
  // directory.
  if (!mkdtemp(tmpl.data())) {
    ADD_FAILURE() << "mkdtemp failed for " << tmpl;
    return;
  }
  root_ = tmpl;
  dir_ = root_ + "/machine";
  home_ = root_ + "/home";
  fs::create_directories(home_);
  fs::create_directories(root_ + "/xdg-data");
  fs::create_directories(root_ + "/xdg-config");
  // Must run before the setenv calls below. Unset is kept apart from empty, so that the destructor
  // can remove a variable that did not exist; the value is copied because setenv may invalidate
  // getenv's pointer.
  for (Saved& s : env_) {
    const char* v = std::getenv(s.name);
    s.set = v != nullptr;
    if (v) s.value = v;
  }
  setenv("HOME", home_.c_str(), 1);
  setenv("XDG_DATA_HOME", (root_ + "/xdg-data").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (root_ + "/xdg-config").c_str(), 1);
  setenv("FOLVANE_MACHINE", dir_.c_str(), 1);
  std::string error;
  if (!machine::OpenMachine(dir_, FOLVANE_RESOURCE_DIR, &error)) ADD_FAILURE() << "test machine: " << error;
}

TestMachine::~TestMachine() {
  machine::SetCurrent(previous_);
  for (const Saved& s : env_) {
    if (s.set)
      setenv(s.name, s.value.c_str(), 1);
    else
      unsetenv(s.name);
  }
  dosfs::ClearCache();
  profile::ClearCache();
  if (root_.empty()) return;
  // With an error code these calls report a failure instead of throwing, and an exception leaving
  // a destructor would end the program.
  std::error_code ec;
  // Read-only fixtures would stop the removal for an ordinary user.
  for (auto it = fs::recursive_directory_iterator(root_, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec))
    if (it->is_directory(ec) && !it->is_symlink(ec)) chmod(it->path().c_str(), 0700);
  fs::remove_all(root_, ec);
}

void TestMachine::Save() {
  std::string error;
  if (!machine::SaveMachine(machine::Current(), &error)) ADD_FAILURE() << error;
}

std::string TestMachine::AddDrive(char letter, const std::string& type, const std::string& label,
                                  const std::string& remoteName, const std::string& hostDir) {
  // The letter comparisons below and the directory name both count on upper case: 'e' becomes 'E'
  // here, and the default directory is then drive_e.
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  machine::Drive d;
  d.letter = letter;
  d.host = hostDir.empty() ? root_ + "/drive_" + static_cast<char>(letter - 'A' + 'a') : hostDir;
  if (hostDir.empty()) fs::create_directories(d.host);
  if (type == "removable") {
    d.type = machine::DRIVE_REMOVABLE;
  } else if (type == "remote") {
    d.type = machine::DRIVE_REMOTE;
  } else if (type == "cdrom") {
    // A CD-ROM shares the remote type and is told apart by its flag.
    d.type = machine::DRIVE_REMOTE;
    d.cdrom = true;
  } else {
    EXPECT_EQ(type, "fixed") << "unknown drive type";
  }
  d.label = label;
  d.remoteName = remoteName;
  machine::Machine m = machine::Current();
  // Any old mapping of the letter goes first, so that a letter never appears twice in the list.
  std::erase_if(m.drives, [&](const machine::Drive& x) { return x.letter == letter; });
  m.drives.push_back(d);
  std::sort(m.drives.begin(), m.drives.end(),
            [](const machine::Drive& a, const machine::Drive& b) { return a.letter < b.letter; });
  // SetCurrent has to come before Save, which writes the current machine and knows nothing of m.
  machine::SetCurrent(m);
  Save();
  return d.host;
}

void TestMachine::RemoveDrive(char letter) {
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  machine::Machine m = machine::Current();
  std::erase_if(m.drives, [&](const machine::Drive& x) { return x.letter == letter; });
  machine::SetCurrent(m);
  Save();
}

std::string TestMachine::DriveHost(char letter) const {
  const machine::Drive* d = machine::FindDrive(letter);
  return d ? d->host : std::string();
}

std::string TestMachine::HostPath(std::string_view path) const {
  if (path.size() < 2 || path[1] != ':') {
    ADD_FAILURE() << "not a drive path: " << path;
    return root_ + "/invalid";
  }
  std::string host = DriveHost(path[0]);
  if (host.empty()) ADD_FAILURE() << "drive not mapped: " << path;
  // With C: on /h/c, "C:\WORK\A.TXT" leaves "\WORK\A.TXT", then "/WORK/A.TXT", then "WORK/A.TXT",
  // and gives /h/c/WORK/A.TXT. Both "C:" and "C:\" leave nothing and give the drive's host
  // directory itself.
  std::string rest(path.substr(2));
  std::replace(rest.begin(), rest.end(), '\\', '/');
  while (!rest.empty() && rest.front() == '/') rest.erase(0, 1);
  return rest.empty() ? host : host + "/" + rest;
}

std::string TestMachine::WriteFile(std::string_view path, std::string_view bytes) const {
  std::string host = HostPath(path);
  WriteHostFile(host, bytes);
  return host;
}

void TestMachine::WriteHostFile(const std::string& hostPath, std::string_view bytes) {
  fs::create_directories(fs::path(hostPath).parent_path());
  std::ofstream out(hostPath, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) ADD_FAILURE() << "cannot write " << hostPath;
}

std::string TestMachine::MakeDir(std::string_view path) const {
  std::string host = HostPath(path);
  std::error_code ec;
  // A directory that already exists is no error, so a test may ask for the same one twice.
  fs::create_directories(host, ec);
  if (ec) ADD_FAILURE() << "cannot make " << host << ": " << ec.message();
  return host;
}

std::set<std::string> TestMachine::HostNames(const std::string& hostDir) {
  // The iterator leaves out "." and "..", and throws when the directory cannot be opened.
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(hostDir)) names.insert(e.path().filename().string());
  return names;
}

std::string TestMachine::ReadHostFile(const std::string& hostPath) {
  // A file that cannot be opened reads as an empty string, just like an empty file, so a test that
  // must tell them apart has to check for existence itself.
  std::ifstream in(hostPath, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace testsupport
