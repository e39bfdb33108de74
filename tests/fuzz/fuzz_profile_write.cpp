// Profile write-then-read on arbitrary file contents: a write that succeeds reads back
// as the value written and changes only the one line it must (every other line stays
// byte for byte); a write that fails leaves the file as it was.
//
// Input: three length bytes (section, key, value), those texts, then the file.
#include <string>
#include <string_view>

#include "platform/profile.h"
#include "tests/fuzz/fuzz.h"
#include "tests/fuzz/profile_file.h"

namespace {

// Whether `after` differs from `before` only inside one line of `before` (or by lines
// added where none was): the bytes that differ, between the common start and the
// common end, hold no line end of the old file.
bool OneLineChanged(std::string_view before, std::string_view after) {
  size_t prefix = 0;
  while (prefix < before.size() && prefix < after.size() && before[prefix] == after[prefix]) ++prefix;
  size_t suffix = 0;
  while (suffix < before.size() - prefix && suffix < after.size() - prefix &&
         before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
    ++suffix;
  return before.substr(prefix, before.size() - prefix - suffix).find('\n') == std::string_view::npos;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  std::string_view rest(reinterpret_cast<const char*>(data + 3), size - 3);
  auto take = [&rest](size_t n) {
    std::string_view t = rest.substr(0, n);
    rest.remove_prefix(t.size());
    return t;
  };
  const std::string section = fuzz::CallerText(take(data[0] % 32));
  const std::string key = fuzz::CallerText(take(data[1] % 32));
  const std::string value = fuzz::CallerText(take(data[2]));
  const std::string before(rest);

  const std::string& file = fuzz::ProfileFile();
  fuzz::WriteBytes(file, before);
  profile::ClearCache();

  const int written = profile::WriteHostProfileString(section.c_str(), key.c_str(), value.c_str(), file);
  const std::string after = fuzz::ReadBytes(file);
  if (!written) {
    FUZZ_CHECK(after == before);
    return 0;
  }
  FUZZ_CHECK(OneLineChanged(before, after));
  std::string back;
  for (int pass = 0; pass < 2; ++pass) {  // from the cache, then from the file
    profile::GetHostProfileString(section.c_str(), key.c_str(), "<missing>", back, 4096, file);
    FUZZ_CHECK(back == value);
    profile::ClearCache();
  }
  return 0;
}
