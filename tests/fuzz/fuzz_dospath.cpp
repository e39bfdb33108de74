// DOS path parsing and resolution on arbitrary text, on a small machine of two drives:
// a parsed path has a mapped drive letter and valid 8.3 components and parses again to
// itself, normalising is stable, and a resolved host path never leaves its drive.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/dosfs.h"
#include "platform/machine.h"
#include "tests/fuzz/fuzz.h"

namespace {

namespace fs = std::filesystem;

// Builds a temporary directory with one host folder per drive, makes it the current machine, and
// removes it on destruction. InsideADrive reads the same current machine, so the object has to
// outlive every input.
class Machine {
 public:
  Machine() {
    char tmpl[] = "/tmp/folvane-fuzz-dos-XXXXXX";
    if (!mkdtemp(tmpl)) std::abort();
    dir_ = tmpl;
    machine::Machine m;
    m.dir = dir_.string();
    for (char letter : {'C', 'D'}) {
      machine::Drive d;
      d.letter = letter;
      // The folder takes the letter in lower case: 'C' - 'A' + 'a' is 'c', giving drive_c.
      d.host = (dir_ / (std::string("drive_") + static_cast<char>(letter - 'A' + 'a'))).string();
      fs::create_directories(d.host);
      m.drives.push_back(d);
    }
    machine::SetCurrent(m);
    const fs::path c = m.drives[0].host;
    fs::create_directories(c / "WORK" / "Docs");
    fs::create_directories(c / "長いフォルダ名");
    fs::create_directories(c / ".hidden");
    // README.TXT and readme.txt differ only in case, so a case-sensitive host holds two candidates
    // for one DOS name. The second CP932 byte of 表 is the code of the backslash, and a.b.c has two
    // dots.
    for (const fs::path& f : {c / "WORK" / "README.TXT", c / "WORK" / "Long Name.txt", c / "WORK" / "readme.txt",
                              c / "表.txt", c / "WORK" / "Docs" / "a.b.c"})
      std::ofstream(f) << "x";
  }
  ~Machine() {
    // With the error_code a failed removal does not throw out of the destructor.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

 private:
  fs::path dir_;
};

bool InsideADrive(const std::string& host) {
  const fs::path p = fs::path(host).lexically_normal();
  for (const machine::Drive& d : machine::Current().drives) {
    const fs::path root = fs::path(d.host).lexically_normal();
    const fs::path rel = p.lexically_relative(root);
    // The root itself gives "." and passes. For the root /t/drive_c, the path /t/drive_cx gives
    // ../drive_cx and is refused, though it begins with the root's text. Only the text is
    // compared: symbolic links are not followed.
    if (!rel.empty() && *rel.begin() != "..") return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static Machine machine;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string dos = fuzz::CallerText(std::string_view(reinterpret_cast<const char*>(data), size));

  dosfs::DosPath p;
  const int parsed = dosfs::ParsePath(dos, p);
  const std::string normal = dosfs::Normalize(dos);
  FUZZ_CHECK(dosfs::Normalize(normal) == normal);
  if (parsed == 0) {
    FUZZ_CHECK(p.drive >= 'A' && p.drive <= 'Z' && machine::FindDrive(p.drive));
    for (const std::string& part : p.parts) FUZZ_CHECK(dosfs::IsValid83(part));
    FUZZ_CHECK(normal == p.ToString());
    dosfs::DosPath again;
    FUZZ_CHECK(dosfs::ParsePath(p.ToString(), again) == 0);
    FUZZ_CHECK(again.drive == p.drive && again.parts == p.parts);
  } else {
    // Text that does not parse must come back from Normalize untouched.
    FUZZ_CHECK(normal == dos);
  }

  std::string host;
  const int resolved = dosfs::ToHost(dos, host);
  if (resolved == 0) FUZZ_CHECK(InsideADrive(host));
  std::string canonical;
  if (dosfs::CanonicalPath(dos, canonical) == 0) {
    std::string twice;
    FUZZ_CHECK(dosfs::CanonicalPath(canonical, twice) == 0);
    FUZZ_CHECK(twice == canonical);
    std::string sameHost;
    if (resolved == 0) FUZZ_CHECK(dosfs::ToHost(canonical, sameHost) == 0 && sameHost == host);
  }

  // Each component of the text on its own, as a file name.
  size_t start = 0;
  // start may equal the size: "A\" gives "A" and then an empty name, which IsValid83 must refuse.
  // At most eight components are looked at.
  for (int k = 0; k < 8 && start <= dos.size(); ++k) {
    const size_t end = dos.find('\\', start);
    const std::string name = dos.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (dosfs::IsValid83(name)) {
      FUZZ_CHECK(!name.empty() && name.find_first_of("\"*+,/:;<=>?[]| ") == std::string::npos);
    }
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return 0;
}
