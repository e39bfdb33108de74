// The archive library's command E on arbitrary archive bytes: it ends (no crash, no
// hang) with one of its results (0 to 9), writes nothing outside the destination, makes
// nothing there but regular files, and leaves no temporary file.
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>
#include <utility>

#include "lha/lhaapi.h"
#include "platform/tempfile.h"
#include "tests/fuzz/fuzz.h"
#include "tests/support/TestMachine.h"

namespace {

namespace fs = std::filesystem;

// What a path is: its kind, size and modification time.
using Status = std::pair<int, std::pair<long long, long long>>;

std::map<std::string, Status> Tree(const std::string& root, const std::string& skip) {
  std::map<std::string, Status> out;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    const std::string path = it->path().string();
    if (path == skip) continue;
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) continue;
    // A directory's size and time change with its entries: its kind is what counts.
    const bool dir = S_ISDIR(st.st_mode);
    const long long time = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    out[path] = {static_cast<int>(st.st_mode & S_IFMT),
                 {dir ? 0 : static_cast<long long>(st.st_size), dir ? 0 : time}};
  }
  return out;
}

struct Setup {
  testsupport::TestMachine machine;
  std::string archive, dest;
  std::map<std::string, Status> before;  // everything but the archive and the destination's files

  Setup() {
    machine.MakeDir("C:\\DL");
    dest = machine.MakeDir("C:\\OUT");
    archive = machine.WriteFile("C:\\DL\\A.LZH", "");
    before = Tree(machine.Root(), archive);
  }
};

// Made once and never destroyed (the platform layer's caches may be gone before it at
// exit); its directory is removed at exit.
Setup& The() {
  static Setup* s = [] {
    auto* made = new Setup;
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(The().machine.Root(), ec);
    });
    return made;
  }();
  return *s;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  The();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Setup& s = The();
  testsupport::TestMachine::WriteHostFile(s.archive, std::string_view(reinterpret_cast<const char*>(data), size));
  char output[4096];
  const int result = LHA("E C:\\DL\\A.LZH C:\\OUT\\", output, sizeof output);
  FUZZ_CHECK(result >= LHA_OK && result <= LHA_ERROR_BUSY);
  FUZZ_CHECK(std::char_traits<char>::length(output) < sizeof output);

  // Only regular files in the destination, none of them a temporary one.
  std::map<std::string, Status> after = Tree(s.machine.Root(), s.archive);
  for (auto it = after.begin(); it != after.end();) {
    const fs::path p(it->first);
    if (p.parent_path() == fs::path(s.dest)) {
      FUZZ_CHECK(it->second.first == S_IFREG);
      FUZZ_CHECK(!tempfile::IsTempName(p.filename().string()));
      it = after.erase(it);
    } else {
      ++it;
    }
  }
  // Nothing else changed.
  FUZZ_CHECK(after == s.before);

  std::error_code ec;
  for (const auto& e : fs::directory_iterator(s.dest, ec)) fs::remove(e.path(), ec);
  return 0;
}
