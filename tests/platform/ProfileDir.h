// A temporary directory for tests of profile files, and the helpers they share.
#pragma once

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "platform/cp932.h"
#include "platform/profile.h"

namespace profiletest {

// CP932 bytes of a UTF-8 text.
inline std::string J(std::string_view utf8) {
  std::string out;
  EXPECT_TRUE(cp932::FromUtf8(utf8, out)) << utf8;
  return out;
}

// Bytes shown readably in failure messages: CR and LF spelled out, other
// non-printing bytes as hex.
inline std::string Show(std::string_view b) {
  std::ostringstream o;
  for (unsigned char c : b) {
    if (c == '\r') o << "\\r";
    else if (c == '\n') o << "\\n";
    else if (c < 0x20 || c >= 0x7F) o << "<" << std::hex << int(c) << std::dec << ">";
    else o << c;
  }
  return o.str();
}

// Each test gets its own directory and an empty profile cache.
class ProfileDir : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tmp = getenv("TMPDIR");
    std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/profile-test-XXXXXX";
    ASSERT_NE(mkdtemp(templ.data()), nullptr);
    dir_ = templ;
    profile::ClearCache();
  }
  void TearDown() override {
    std::error_code ec;
    for (auto& e : std::filesystem::recursive_directory_iterator(dir_, ec)) chmod(e.path().c_str(), 0700);
    chmod(dir_.c_str(), 0700);
    std::filesystem::remove_all(dir_, ec);
    profile::ClearCache();
  }

  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  void Put(const std::string& name, std::string_view bytes) const {
    std::ofstream(Path(name), std::ios::binary | std::ios::trunc).write(bytes.data(), bytes.size());
  }
  std::string Bytes(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::vector<std::string> Entries(const std::string& sub = "") const {
    std::vector<std::string> names;
    for (auto& e : std::filesystem::directory_iterator(sub.empty() ? dir_ : Path(sub)))
      names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  std::string dir_;
};

}  // namespace profiletest
