// Large files of an archive are decoded several at a time: whatever the number of
// workers, the result, the output text and the files in the destination are those of
// an extraction that takes one file after the other.
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>

#include "tests/lha/LhaFixture.h"

namespace {

namespace fs = std::filesystem;
using lhatest::LhaTest;
using testsupport::LzhEntry;

// Data that differs from file to file and along each file.
std::string Bytes(const std::string& name, size_t size) {
  std::string data;
  data.reserve(size);
  for (size_t i = 0; data.size() < size; ++i) data += name + ":" + std::to_string(i) + "\n";
  data.resize(size);
  return data;
}

LzhEntry File(const std::string& name, size_t size) {
  LzhEntry e;
  e.name = name;
  e.data = Bytes(name, size);
  return e;
}

LzhEntry Large(const std::string& name, size_t kib = 200) { return File(name, kib << 10); }
LzhEntry Small(const std::string& name) { return File(name, 100); }
LzhEntry BadCrc(LzhEntry e) {
  e.badCrc = true;
  return e;
}
LzhEntry Declared(LzhEntry e, long long length) {
  e.length = length;
  return e;
}

struct Outcome {
  int code = -1;
  std::string output;
  std::map<std::string, std::string> files;
  bool operator==(const Outcome&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Outcome& o) {
  os << "result " << o.code << "\n" << o.output << "files:";
  for (const auto& [name, data] : o.files) os << " " << name << " (" << data.size() << ")";
  return os;
}

// Extracts C:\DL\TEST.LZH into an empty work area with that many workers.
Outcome ExtractWith(int workers, const std::string& work) {
  fs::remove_all(work);
  fs::create_directories(work);
  setenv("FOLVANE_LHA_WORKERS", std::to_string(workers).c_str(), 1);
  const lhatest::Result r = lhatest::Lha("E C:\\DL\\TEST.LZH C:\\FOLVANE\\TEMP\\");
  unsetenv("FOLVANE_LHA_WORKERS");
  return {r.code, r.output, lhatest::Files(work)};
}

class LhaWorkersTest : public LhaTest {
 protected:
  // One file after the other, then four at a time: the same outcome (returned).
  Outcome Compare(const std::string& archive) {
    machine.WriteFile("C:\\DL\\TEST.LZH", archive);
    const Outcome one = ExtractWith(1, work);
    const Outcome four = ExtractWith(4, work);
    EXPECT_EQ(four, one);
    return one;
  }
};

TEST_F(LhaWorkersTest, TheOutcomeIsThatOfOneFileAfterTheOther) {
  std::string cut = testsupport::LzhArchive({Large("A.TXT"), Small("B.TXT"), Large("C.TXT"), Large("D.TXT", 300)});
  cut.resize(cut.size() - 1000);
  const struct {
    const char* what;
    std::string archive;
    int code;
  } cases[] = {
      {"large and small files taking turns",
       testsupport::LzhArchive({Large("A1.TXT", 900), Small("B1.TXT"), Large("A2.BIN", 70), Small("B2.TXT"),
                                Small("B3.TXT"), Large("A3.TXT", 500), Large("A4.TXT", 64), Small("B4.TXT")}),
       LHA_OK},
      {"a CRC error in a later file while an earlier one is decoded",
       testsupport::LzhArchive({Large("A.TXT", 1024), BadCrc(Large("B.TXT", 80)), Small("C.TXT"), Large("D.TXT"),
                                BadCrc(Small("E.TXT"))}),
       LHA_ERROR_CRC},
      {"damaged files among large ones",
       testsupport::LzhArchive({Large("A.TXT", 600), Declared(Large("LONGER.TXT"), 150 << 10), Large("C.TXT"),
                                Declared(Large("SHORTER.TXT"), 250 << 10), Large("E.TXT")}),
       LHA_ERROR_CORRUPT},
      {"refused names among large ones, then a CRC error",
       testsupport::LzhArchive({Large("A.TXT", 600), Large("..\\EVIL.TXT"), Large("C.TXT"), Large("."),
                                BadCrc(Large("BAD.TXT")), Large("\\ROOT.TXT"), Large("F.TXT")}),
       LHA_ERROR_CRC},
      {"the same name again while the first is decoded",
       testsupport::LzhArchive({Large("SAME.TXT", 800), Large("same.txt"), Small("Same.Txt"), Large("LONG NAME.TXT"),
                                Large("LONG NAME.TXT", 100), Large("LONG~1.TXT"), Large("long~1.txt", 90)}),
       LHA_OK},
      {"an archive cut in its last large file", cut, LHA_ERROR_CORRUPT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome one = Compare(c.archive);
    EXPECT_EQ(one.code, c.code) << one;
    for (const auto& [name, data] : one.files) EXPECT_NE(name[0], '.') << one;
  }
}

// A destination that fills up: a small file system of its own (in a mount namespace of
// the child), short of space for the declared sizes, or of inodes (every file begun
// takes one until it is checked), or a file-size limit that stops the writes of large
// files.
TEST_F(LhaWorkersTest, AFullDestinationGivesTheSameOutcome) {
  const struct {
    const char* what;
    const char* options;  // of the tmpfs; null: a file-size limit of 100 KiB
    std::vector<LzhEntry> entries;
    int code;
  } cases[] = {
      {"declared sizes beyond the free space", "size=1m",
       {Large("A.TXT", 300), Large("B.TXT", 300), Small("C.TXT"), Large("D.TXT", 300), Large("E.TXT", 300),
        Small("F.TXT")},
       LHA_ERROR_WRITE},
      {"too few inodes, a CRC error before", "size=8m,nr_inodes=5",
       {Large("A.TXT"), BadCrc(Large("B.TXT")), Large("C.TXT"), Large("D.TXT"), Large("E.TXT"), Large("F.TXT"),
        Small("G.TXT")},
       LHA_ERROR_CRC},
      {"a file-size limit", nullptr,
       {Large("A.TXT", 70), Large("B.TXT", 150), Large("C.TXT", 70), Large("D.TXT", 150), Small("E.TXT")},
       LHA_ERROR_WRITE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    machine.WriteFile("C:\\DL\\TEST.LZH", testsupport::LzhArchive(c.entries));
    const std::string& dir = work;
    const int status = lhatest::InChild([&] {
      if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return 60;
      auto run = [&](int workers) {
        if (!c.options) return ExtractWith(workers, dir);
        Outcome o;
        if (mount("tmpfs", dir.c_str(), "tmpfs", 0, c.options) != 0) return o;
        setenv("FOLVANE_LHA_WORKERS", std::to_string(workers).c_str(), 1);
        const lhatest::Result r = lhatest::Lha("E C:\\DL\\TEST.LZH C:\\FOLVANE\\TEMP\\");
        unsetenv("FOLVANE_LHA_WORKERS");
        o = {r.code, r.output, lhatest::Files(dir)};
        return umount(dir.c_str()) == 0 ? o : Outcome{};
      };
      if (!c.options) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{100 << 10, 100 << 10};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 61;
      }
      const Outcome one = run(1);
      const Outcome four = run(4);
      if (one.code != c.code) {
        std::cerr << one << "\n";
        return 10 + one.code;
      }
      if (!(four == one)) {
        std::cerr << "one at a time:\n" << one << "\nfour at a time:\n" << four << "\n";
        return 30;
      }
      for (const auto& [name, data] : one.files)
        if (name[0] == '.') return 31;
      return 0;
    });
    EXPECT_EQ(status, 0);
  }
}

}  // namespace
