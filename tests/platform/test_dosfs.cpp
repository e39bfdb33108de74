/*
 * Checks the dosfs file services from both sides: a test lays out files through a TestMachine or
 * straight on the host, calls dosfs with DOS paths, then compares the returned number and the
 * resulting host tree with what is expected. Zero means success, and the other values are the
 * error numbers that the tables below pin down case by case. The tests move from pure path parsing
 * to the 8.3 names given to host files, then to attributes, failures, file operations and the
 * listing objects. Names are UTF-8 on the dosfs side, while host names and text contents may be
 * CP932 bytes, so several tests mix the two encodings.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <set>

#include "platform/cp932.h"
#include "platform/dosfs.h"
#include "platform/machine.h"
#include "tests/support/TestMachine.h"

namespace {

namespace fs = std::filesystem;
using testsupport::TestMachine;

// Builds CP932 bytes from a UTF-8 literal, for host names and file contents that dosfs has to
// decode. A failed conversion marks the test as failed but still returns, so the caller goes on
// with whatever s holds.
std::string Sjis(const char* utf8) {
  std::string s;
  EXPECT_TRUE(cp932::FromUtf8(utf8, s)) << utf8;
  return s;
}

std::set<std::string> HostNames(const std::string& dir) { return TestMachine::HostNames(dir); }

// TEST_F constructs a new fixture for each test, so every test starts with its own tm and may
// delete, chmod or add drives without putting things back.
class DosFs : public ::testing::Test {
 protected:
  // The 8.3 names of a directory, by host name.
  std::map<std::string, std::string> View(const char* dos) {
    std::vector<dosfs::Entry> entries;
    EXPECT_EQ(dosfs::ListDirectory(dos, entries), 0) << dos;
    std::map<std::string, std::string> out;
    // Keyed by the raw host name, so CP932 names must be looked up with their CP932 bytes. Callers
    // use operator[], which yields an empty string for a host name that was not listed;
    // comparisons with a real 8.3 name then fail.
    for (const auto& e : entries) out[e.hostName] = e.name;
    return out;
  }
  // Takes the path from tm and reads the host file directly, so that a check of file contents does
  // not depend on the dosfs read functions.
  std::string Content(std::string_view path) { return TestMachine::ReadHostFile(tm.HostPath(path)); }
  // The contents of a file read through the file services.
  std::string Read(std::string_view dos) {
    std::string bytes;
    EXPECT_EQ(dosfs::ReadFileBytes(dos, bytes), 0) << dos;
    return bytes;
  }

  TestMachine tm;
};

// --- paths ---------------------------------------------------------------------------------

TEST_F(DosFs, ParsesAndNormalisesPaths) {
  // A null normal marks a path that must be refused. Two numbers separate the syntax errors: 52
  // for a malformed name or path, 76 for a ".." that would climb above the root. A well-formed
  // path on a drive that is not mapped gives 68.
  struct {
    const char* in;
    int err;
    const char* normal;
  } cases[] = {
      {"C:\\WORK\\A.TXT", 0, "C:\\WORK\\A.TXT"},
      {"c:/work/a.txt", 0, "C:\\work\\a.txt"},
      {"C:", 0, "C:\\"},
      {"C:\\", 0, "C:\\"},
      {"c:work", 0, "C:\\work"},  // the current directory of every drive is its root
      {"C:\\WORK\\", 0, "C:\\WORK"},
      {"C:\\WORK\\.\\A", 0, "C:\\WORK\\A"},
      {"C:\\WORK\\..\\A", 0, "C:\\A"},
      {"C:\\WORK\\SUB\\..\\..", 0, "C:\\"},
      {"C:\\見積書.TXT", 0, "C:\\見積書.TXT"},        // 6 + 3 CP932 bytes
      {"C:\\ｱｲｳｴｵｶｷｸ.ﾃｷｽ", 0, "C:\\ｱｲｳｴｵｶｷｸ.ﾃｷｽ"},  // half-width katakana: one byte each
      {"C:\\A~1B.TXT", 0, "C:\\A~1B.TXT"},
      {"C:\\..", 76, nullptr},
      {"C:\\WORK\\..\\..\\X", 76, nullptr},
      {"C:\\WORK\\\\A", 52, nullptr},  // empty component
      {"C:\\\\", 52, nullptr},
      {"", 52, nullptr},
      {"C", 52, nullptr},
      {"1:\\A", 52, nullptr},
      {"\\WORK\\A.TXT", 52, nullptr},
      {"WORK\\A.TXT", 52, nullptr},
      {"\\\\SERVER\\SHARE\\A", 52, nullptr},
      {"Q:\\A.TXT", 68, nullptr},  // not mapped
      {"q:", 68, nullptr},
      {"C:\\ABCDEFGHI", 52, nullptr},
      {"C:\\A.TEXT", 52, nullptr},
      {"C:\\A.B.C", 52, nullptr},
      {"C:\\.PROFILE", 52, nullptr},
      {"C:\\...", 52, nullptr},
      {"C:\\A.", 52, nullptr},
      {"C:\\見積書見積書.TXT", 52, nullptr},  // 12 bytes
      {"C:\\😀.TXT", 52, nullptr},           // not in CP932
      {"C:\\\xff.TXT", 52, nullptr},          // not UTF-8
  };
  for (const auto& c : cases) {
    dosfs::DosPath p;
    // Parsing upper-cases the drive letter and turns slashes into backslashes, but leaves the case
    // of the components alone: "c:/work/a.txt" becomes "C:\work\a.txt".
    EXPECT_EQ(dosfs::ParsePath(c.in, p), c.err) << c.in;
    if (c.normal) {
      EXPECT_EQ(p.ToString(), c.normal) << c.in;
      EXPECT_EQ(dosfs::Normalize(c.in), c.normal) << c.in;
    } else {
      // Normalize has no error result; a path that does not parse comes back exactly as it went
      // in.
      EXPECT_EQ(dosfs::Normalize(c.in), c.in);
    }
  }
}

TEST_F(DosFs, CharactersDosForbidsAreBadFileNames) {
  for (const char* bad : {"A*B", "A?.TXT", "A B", "A|B", "A<B", "A>B", "A\"B", "A;B", "A,B", "A+B", "A=B", "A[B",
                          "A]B", "A:B", "A\x01", "A\x7f"}) {
    std::string path = std::string("C:\\WORK\\") + bad;
    dosfs::DosPath p;
    // C:\WORK does not exist in this test, yet the answer is 52 and not 76: the parser judges the
    // text alone and does not look at the disk.
    EXPECT_EQ(dosfs::ParsePath(path, p), 52) << bad;
    EXPECT_FALSE(dosfs::IsValid83(bad)) << bad;
    EXPECT_EQ(dosfs::MakeDirectory("C:\\" + std::string(bad)), 52) << bad;
  }
  // The root still holds just its two initial directories, so none of the refused MakeDirectory
  // calls left anything behind.
  EXPECT_EQ(HostNames(tm.DriveHost('C')), (std::set<std::string>{"FOLVANE", "WINDOWS"}));
}

TEST_F(DosFs, ValidShortNames) {
  // The limits of eight and three count CP932 bytes, not characters. "見積書" takes 6 bytes and fits,
  // and eight half-width katakana take exactly 8.
  for (const char* ok : {"A", "README.TXT", "readme.txt", "12345678.123", "A~1", "見積書", "表ソ能.Ｔ", "ｱｲｳｴｵｶｷｸ", "$!#%&'().@^_",
                         "A-B{C}"})
    EXPECT_TRUE(dosfs::IsValid83(ok)) << ok;
  // "見積書見積書" is six characters but 12 bytes, and the extension in "A.見積" is 4 bytes, so both are
  // too long. "." and ".." are steps in a path and do not count as names.
  for (const char* bad : {"", ".", "..", ".A", "A.", "A.B.C", "ABCDEFGHI", "A.ABCD", "見積書見積書", "A.見積", "😀"})
    EXPECT_FALSE(dosfs::IsValid83(bad)) << bad;
}

TEST_F(DosFs, DotDotNeverLeavesTheDrive) {
  // MACHINE.INI lies next to drive_c on the host: it must not be reachable from C:.
  std::string outside = tm.Dir() + "/MACHINE.INI";
  std::string before = TestMachine::ReadHostFile(outside);
  tm.WriteFile("C:\\A.TXT", "a");
  EXPECT_EQ(dosfs::CopyFile("C:\\A.TXT", "C:\\..\\MACHINE.INI"), 76);
  // The first ".." cancels FOLVANE and lands on the root; the second would leave the drive, which
  // gives 76. The depth has to be counted along the path, since a check for a leading ".." alone
  // would miss this one.
  EXPECT_EQ(dosfs::DeleteFile("C:\\FOLVANE\\..\\..\\MACHINE.INI"), 76);
  EXPECT_EQ(dosfs::MakeDirectory("C:\\..\\X"), 76);
  EXPECT_EQ(dosfs::RenameFile("C:\\A.TXT", "C:\\..\\A.TXT"), 76);
  std::string host;
  EXPECT_EQ(dosfs::ToHost("C:\\WINDOWS\\..\\..", host), 76);
  // The error numbers alone would not show that nothing happened, so the host side is checked as
  // well: the file next to the drive is unchanged and no X or A.TXT appeared beside it.
  EXPECT_EQ(TestMachine::ReadHostFile(outside), before);
  EXPECT_FALSE(fs::exists(tm.Dir() + "/X"));
  EXPECT_FALSE(fs::exists(tm.Dir() + "/A.TXT"));
}

TEST_F(DosFs, ResolvesWithoutRegardToCase) {
  // WriteFile returns the host path with the spelling it created, which is what every DOS spelling
  // below must resolve to.
  std::string host = tm.WriteFile("C:\\Work\\Report.Txt", "x");
  for (const char* spelling : {"C:\\WORK\\REPORT.TXT", "c:\\work\\report.txt", "C:/Work/Report.Txt", "C:\\WORK\\.\\REPORT.TXT"}) {
    std::string got;
    EXPECT_EQ(dosfs::ToHost(spelling, got), 0) << spelling;
    EXPECT_EQ(got, host) << spelling;
    EXPECT_TRUE(dosfs::FileExists(spelling)) << spelling;
  }
  std::string canonical;
  // Unlike Normalize, which keeps the letters as typed, CanonicalPath answers with the upper-case
  // 8.3 names of the entries.
  EXPECT_EQ(dosfs::CanonicalPath("c:\\work\\report.txt", canonical), 0);
  EXPECT_EQ(canonical, "C:\\WORK\\REPORT.TXT");
  // A missing last component is appended as given, for creating.
  std::string created;
  EXPECT_EQ(dosfs::ToHost("c:\\work\\New.Txt", created), 0);
  // The two halves are spelled differently on purpose: the existing directory takes its host
  // spelling "Work" although "work" was asked for, while the new name keeps the case of the
  // request.
  EXPECT_EQ(created, tm.DriveHost('C') + "/Work/New.Txt");
  EXPECT_EQ(dosfs::ToHost("C:\\NOPE\\NEW.TXT", created), 76);
  EXPECT_EQ(dosfs::ToHost("C:\\WORK\\REPORT.TXT\\X", created), 76);  // a file on the way
}

// --- the 8.3 view --------------------------------------------------------------------------

TEST_F(DosFs, HostNamesAreShownUnder83Names) {
  // An alias is up to four CP932 bytes of the cleaned stem, a "~", and as many characters as fill
  // the name to eight bytes. "a long name" gives ALON + ~ + 3, "x.y" gives XY + ~ + 5, and "日本" is
  // already four bytes, so it also leaves 3. The extension is what follows the last dot, cut to
  // three, so "markdown" becomes MAR; the leading dot of ".bashrc" starts no extension.
  struct {
    std::string host;
    const char* shown;  // regular expression
  } cases[] = {
      {"readme.txt", "README\\.TXT"},
      {"Makefile", "MAKEFILE"},
      {"a long name.txt", "ALON~[0-9A-Z]{3}\\.TXT"},
      {".bashrc", "BASH~[0-9A-Z]{3}"},
      {"archive.tar.gz", "ARCH~[0-9A-Z]{3}\\.GZ"},
      {"x.y.z", "XY~[0-9A-Z]{5}\\.Z"},
      {"README.markdown", "READ~[0-9A-Z]{3}\\.MAR"},
      {"日本語のファイル名.txt", "日本~[0-9A-Z]{3}\\.TXT"},
      {Sjis("見積書.TXT"), "見積書\\.TXT"},              // a CP932 host name is read as CP932
      {Sjis("長いファイル名の文書.doc"), "長い~[0-9A-Z]{3}\\.DOC"},
      {"café.txt", "CAF~[0-9A-Z]{4}\\.TXT"},           // é has no CP932 form
      {"\xff\xfe.txt", "~[0-9A-Z]{7}\\.TXT"},          // neither UTF-8 nor CP932
      {"a+b=c", "ABC~[0-9A-Z]{4}"},
  };
  // Each file contains its own host name, so reading it through an alias later proves which entry
  // the alias led to.
  for (const auto& c : cases) TestMachine::WriteHostFile(tm.DriveHost('C') + "/V/" + c.host, c.host);
  auto view = View("C:\\V");
  // Stops here if an entry is absent or extra, since the lookups below would otherwise add empty
  // names to the view.
  ASSERT_EQ(view.size(), std::size(cases));
  std::set<std::string> seen;
  for (const auto& c : cases) {
    const std::string& name = view[c.host];
    EXPECT_TRUE(std::regex_match(name, std::regex(c.shown))) << c.shown << " <- " << name;
    EXPECT_TRUE(dosfs::IsValid83(name)) << name;
    // insert reports false for a name already in the set, which catches two host entries shown
    // under the same 8.3 name.
    EXPECT_TRUE(seen.insert(name).second) << "twice: " << name;
    // The name leads back to its own host entry, in any letter case.
    std::string host;
    EXPECT_EQ(dosfs::ToHost("C:\\V\\" + name, host), 0) << name;
    EXPECT_EQ(host, tm.DriveHost('C') + "/V/" + c.host) << name;
    std::string lower = name;
    // Lower-cases ASCII letters only. The bytes of multibyte UTF-8 characters lie outside A to Z,
    // so the Japanese names pass through intact.
    for (char& ch : lower)
      if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    std::string bytes;
    EXPECT_EQ(dosfs::ReadFileBytes("C:\\V\\" + lower, bytes), 0) << lower;
    EXPECT_EQ(bytes, c.host);
  }
}

TEST_F(DosFs, AliasesStayWhenOtherFilesComeAndGo) {
  std::vector<std::string> kept;
  // All thirty names share the stem start "repo", so their aliases differ only in the three
  // characters after the "~".
  for (int i = 0; i < 30; ++i) kept.push_back("report " + std::to_string(i) + ".txt");
  for (const auto& n : kept) tm.WriteFile("C:\\D\\" + n);
  auto before = View("C:\\D");
  // Others arrive and some leave: names that cannot take the same aliases, plain names,
  // and one of the kept names.
  for (int i = 0; i < 300; ++i) tm.WriteFile("C:\\D\\memo draft " + std::to_string(i) + ".txt");
  // Names such as N7.TXT are valid 8.3 names already and need no alias, so they cannot compete for
  // one.
  for (int i = 0; i < 100; ++i) tm.WriteFile("C:\\D\\N" + std::to_string(i) + ".TXT");
  for (int i = 0; i < 300; i += 3) fs::remove(tm.DriveHost('C') + "/D/memo draft " + std::to_string(i) + ".txt");
  fs::remove(tm.DriveHost('C') + "/D/" + kept.back());
  // The removed file leaves the list too; otherwise the comparison below would look for an entry
  // that is no longer in the directory.
  kept.pop_back();
  auto after = View("C:\\D");
  // An alias may already have been handed to a program as a path, so it has to keep naming the
  // same file while unrelated entries come and go.
  for (const auto& n : kept) EXPECT_EQ(after[n], before[n]) << n;
  // Names that want the same aliases: only a collision may move one, and then its old
  // alias belongs to another entry.
  for (int i = 0; i < 300; ++i) tm.WriteFile("C:\\D\\Report draft " + std::to_string(i) + ".txt");
  auto crowded = View("C:\\D");
  std::set<std::string> names;
  for (const auto& [host, name] : crowded) EXPECT_TRUE(names.insert(name).second) << name;
  for (const auto& n : kept) {
    // A moved alias is tolerated under one condition: its old value is now in use by another
    // entry. A change without that means aliases depend on something other than a collision.
    if (crowded[n] != before[n]) {
      EXPECT_TRUE(names.count(before[n])) << n << ": " << before[n] << " -> " << crowded[n];
    }
  }
  // The same host names always give the same view.
  dosfs::ClearCache();
  // With the cache cleared the view has to be worked out again from the directory, so equality
  // shows that the aliases do not depend on the order in which the files arrived.
  EXPECT_EQ(View("C:\\D"), crowded);
}

TEST_F(DosFs, CaseTwinsTheFirstByBytesKeepsThePlainName) {
  tm.WriteFile("C:\\T\\readme.txt", "lower");
  // While it is alone, the lower-case file holds the plain name. It loses it below, because
  // upper-case letters sort before lower-case ones in byte order: README.TXT, then Readme.txt,
  // then readme.txt.
  EXPECT_EQ(View("C:\\T")["readme.txt"], "README.TXT");
  tm.WriteFile("C:\\T\\Readme.txt", "mixed");
  tm.WriteFile("C:\\T\\README.TXT", "upper");
  auto view = View("C:\\T");
  EXPECT_EQ(view["README.TXT"], "README.TXT");
  EXPECT_TRUE(std::regex_match(view["Readme.txt"], std::regex("READ~[0-9A-Z]{3}\\.TXT"))) << view["Readme.txt"];
  EXPECT_TRUE(std::regex_match(view["readme.txt"], std::regex("READ~[0-9A-Z]{3}\\.TXT"))) << view["readme.txt"];
  EXPECT_NE(view["Readme.txt"], view["readme.txt"]);
  for (const char* host : {"README.TXT", "Readme.txt", "readme.txt"}) {
    std::string bytes;
    // Each of the three shown names must open its own file. Matching without regard to case
    // against the host names would be ambiguous here.
    EXPECT_EQ(dosfs::ReadFileBytes("C:\\T\\" + view[host], bytes), 0);
    EXPECT_EQ(bytes, TestMachine::ReadHostFile(tm.DriveHost('C') + "/T/" + host)) << host;
  }
}

TEST_F(DosFs, ACollisionWithAPlainNameMovesOnlyTheAlias) {
  tm.WriteFile("C:\\K\\a long name.txt", "long");
  // The alias is read from the view instead of being written into the test, because its last three
  // characters are computed.
  std::string alias = View("C:\\K")["a long name.txt"];
  std::string plain = alias;
  // The lower-case form is a different host name whose plain 8.3 form is exactly the alias, which
  // forces the collision.
  for (char& ch : plain)
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  tm.WriteFile("C:\\K\\" + plain, "plain");  // a real file that has the alias as its name
  auto view = View("C:\\K");
  // A name that fits 8.3 by itself outranks a generated one, so the long name has to take another
  // alias. The reads below confirm that both names lead to the right contents.
  EXPECT_EQ(view[plain], alias);
  EXPECT_NE(view["a long name.txt"], alias);
  std::string bytes;
  EXPECT_EQ(dosfs::ReadFileBytes("C:\\K\\" + alias, bytes), 0);
  EXPECT_EQ(bytes, "plain");
  EXPECT_EQ(dosfs::ReadFileBytes("C:\\K\\" + view["a long name.txt"], bytes), 0);
  EXPECT_EQ(bytes, "long");
}

TEST_F(DosFs, ChangesMadeByOtherProgramsAreSeenAtOnce) {
  tm.WriteFile("C:\\W\\A.TXT");
  // Listing the directory first gives dosfs a chance to remember its contents; the changes that
  // follow go past dosfs, straight to the host, and must still show in the very next call.
  EXPECT_EQ(View("C:\\W").size(), 1u);
  tm.WriteFile("C:\\W\\B.TXT");
  EXPECT_TRUE(dosfs::FileExists("C:\\W\\B.TXT"));
  EXPECT_EQ(View("C:\\W").size(), 2u);
  fs::remove(tm.DriveHost('C') + "/W/A.TXT");
  EXPECT_FALSE(dosfs::FileExists("C:\\W\\A.TXT"));
  EXPECT_EQ(View("C:\\W").size(), 1u);
}

TEST_F(DosFs, HostPathsBackToDosPaths) {
  std::string host = tm.WriteFile("C:\\Apps\\my tool\\tool", "");
  std::string dos;
  EXPECT_EQ(dosfs::HostToDos(host, dos), 0);
  // Every component of the host path is translated, not just the last: "Apps" becomes APPS, "my
  // tool" gets an alias, and "tool" becomes TOOL.
  EXPECT_TRUE(std::regex_match(dos, std::regex("C:\\\\APPS\\\\MYTO~[0-9A-Z]{3}\\\\TOOL"))) << dos;
  std::string back;
  EXPECT_EQ(dosfs::ToHost(dos, back), 0);
  EXPECT_EQ(back, host);
  // The host directory of a drive maps to its root, with the trailing backslash that only a root
  // carries.
  EXPECT_EQ(dosfs::HostToDos(tm.DriveHost('C'), dos), 0);
  EXPECT_EQ(dos, "C:\\");
  EXPECT_EQ(dosfs::HostToDos(tm.Dir() + "/MACHINE.INI", dos), 76);  // outside every drive
}

// --- attributes ----------------------------------------------------------------------------

TEST_F(DosFs, AttributesRoundTrip) {
  std::string host = tm.WriteFile("C:\\A.TXT", "x");
  // The bits are 1 read-only, 2 hidden, 4 system and 32 archive. The list goes from 1 straight to
  // 2, so that SetAttr starts from a file the previous round left read-only and must still be able
  // to change it.
  for (int attr : {0, 1, 2, 4, 32, 1 | 2 | 4 | 32, 2 | 32, 1 | 4}) {
    EXPECT_EQ(dosfs::SetAttr("C:\\A.TXT", attr), 0) << attr;
    int got = -1;
    EXPECT_EQ(dosfs::GetAttr("c:\\a.txt", got), 0);
    EXPECT_EQ(got, attr);
    struct stat st{};
    stat(host.c_str(), &st);
    // Read-only is kept in the host's own permissions, as the absence of the owner's write bit,
    // and not in the extended attribute.
    EXPECT_EQ((st.st_mode & S_IWUSR) == 0, (attr & 1) != 0) << attr;
    char buf[32] = {};
    ssize_t n = getxattr(host.c_str(), "user.DOSATTRIB", buf, sizeof buf - 1);
    char want[16];
    // The other three bits are stored as hexadecimal text. For 1 | 2 | 4 | 32 = 39 the read-only
    // bit is masked out, leaving 38, stored as "0x26"; for 1 alone the text is "0x0".
    std::snprintf(want, sizeof want, "0x%x", attr & (2 | 4 | 32));
    EXPECT_EQ(std::string(buf, n > 0 ? n : 0), want);
  }
  // Bits that are no file attributes are not stored.
  EXPECT_EQ(dosfs::SetAttr("C:\\A.TXT", 16 | 8 | 2), 0);
  int got = -1;
  EXPECT_EQ(dosfs::GetAttr("C:\\A.TXT", got), 0);
  EXPECT_EQ(got, 2);
}

TEST_F(DosFs, AttributesWithoutTheExtendedAttribute) {
  tm.WriteFile("C:\\PLAIN.TXT");
  tm.WriteFile("C:\\.hidden");
  std::string ro = tm.WriteFile("C:\\RO.TXT");
  chmod(ro.c_str(), 0444);
  tm.MakeDir("C:\\SUB");
  tm.MakeDir("C:\\.config");
  // The dot files are reachable only by their aliases, so those are looked up before the table is
  // built.
  auto view = View("C:\\");
  struct {
    std::string path;
    int attr;
  } cases[] = {
      {"C:\\PLAIN.TXT", 32}, {"C:\\" + view[".hidden"], 32 | 2}, {"C:\\RO.TXT", 32 | 1},
      {"C:\\SUB", 16},       {"C:\\" + view[".config"], 16 | 2}, {"C:\\", 16},
  };
  for (const auto& c : cases) {
    int attr = -1;
    EXPECT_EQ(dosfs::GetAttr(c.path, attr), 0) << c.path;
    EXPECT_EQ(attr, c.attr) << c.path;
  }
  // Clearing every bit of a dot file makes it visible: the stored bits win.
  EXPECT_EQ(dosfs::SetAttr("C:\\" + view[".hidden"], 0), 0);
  int attr = -1;
  EXPECT_EQ(dosfs::GetAttr("C:\\" + view[".hidden"], attr), 0);
  EXPECT_EQ(attr, 0);
}

// --- failures ------------------------------------------------------------------------------

TEST_F(DosFs, EveryFailureHasThePlatformsNumber) {
  tm.WriteFile("C:\\A.TXT", "a");
  tm.WriteFile("C:\\B.TXT", "b");
  std::string ro = tm.WriteFile("C:\\RO.TXT", "ro");
  // POSIX lets a file without write permission be unlinked when its directory is writable, so the
  // 75 expected for deleting RO.TXT has to come from a check in dosfs itself.
  chmod(ro.c_str(), 0444);
  tm.MakeDir("C:\\SUB");
  tm.WriteFile("C:\\FULL\\IN.TXT", "in");
  std::string gone = tm.AddDrive('E', "fixed", "GONE");
  // E: stays mapped but its host directory is gone. That must read as an unavailable drive, 68,
  // and not as a missing path.
  fs::remove(gone);
  tm.AddDrive('D');

  // For file operations, 53 means that the last component is absent and 76 that a directory on the
  // way is. Removing or listing a directory has no 53: there the missing directory itself gives
  // 76. The 75s cover targets that exist but do not allow the operation.
  struct {
    const char* what;
    std::function<int()> op;
    int err;
  } cases[] = {
      {"copy missing", [] { return dosfs::CopyFile("C:\\NOPE.TXT", "C:\\X.TXT"); }, 53},
      {"copy from missing dir", [] { return dosfs::CopyFile("C:\\NODIR\\A.TXT", "C:\\X.TXT"); }, 76},
      {"copy to missing dir", [] { return dosfs::CopyFile("C:\\A.TXT", "C:\\NODIR\\X.TXT"); }, 76},
      {"copy onto a directory", [] { return dosfs::CopyFile("C:\\A.TXT", "C:\\SUB"); }, 75},
      {"copy a directory", [] { return dosfs::CopyFile("C:\\SUB\\", "C:\\X.TXT"); }, 75},
      {"copy onto itself", [] { return dosfs::CopyFile("C:\\A.TXT", "C:\\A.TXT"); }, 75},
      {"copy onto read-only", [] { return dosfs::CopyFile("C:\\A.TXT", "C:\\RO.TXT"); }, 75},
      {"copy to unmapped", [] { return dosfs::CopyFile("C:\\A.TXT", "Q:\\A.TXT"); }, 68},
      {"copy to gone drive", [] { return dosfs::CopyFile("C:\\A.TXT", "E:\\A.TXT"); }, 68},
      {"copy to bad name", [] { return dosfs::CopyFile("C:\\A.TXT", "C:\\A*.TXT"); }, 52},
      {"delete missing", [] { return dosfs::DeleteFile("C:\\NOPE.TXT"); }, 53},
      {"delete in missing dir", [] { return dosfs::DeleteFile("C:\\NODIR\\A.TXT"); }, 76},
      {"delete a directory", [] { return dosfs::DeleteFile("C:\\SUB"); }, 75},
      {"delete read-only", [] { return dosfs::DeleteFile("C:\\RO.TXT"); }, 75},
      {"rename missing", [] { return dosfs::RenameFile("C:\\NOPE.TXT", "C:\\X.TXT"); }, 53},
      {"rename onto existing", [] { return dosfs::RenameFile("C:\\A.TXT", "C:\\B.TXT"); }, 58},
      {"rename onto itself", [] { return dosfs::RenameFile("C:\\A.TXT", "C:\\a.txt"); }, 58},
      {"rename across drives", [] { return dosfs::RenameFile("C:\\A.TXT", "D:\\A.TXT"); }, 74},
      {"rename to long name", [] { return dosfs::RenameFile("C:\\A.TXT", "C:\\ABCDEFGHI.TXT"); }, 52},
      {"rename dir into itself", [] { return dosfs::RenameFile("C:\\SUB", "C:\\SUB\\IN"); }, 75},
      {"mkdir existing dir", [] { return dosfs::MakeDirectory("C:\\SUB"); }, 75},
      {"mkdir over a file", [] { return dosfs::MakeDirectory("C:\\A.TXT"); }, 75},
      {"mkdir two levels", [] { return dosfs::MakeDirectory("C:\\NODIR\\X"); }, 76},
      {"mkdir root", [] { return dosfs::MakeDirectory("C:\\"); }, 75},
      {"rmdir missing", [] { return dosfs::RemoveDirectory("C:\\NOPE"); }, 76},
      {"rmdir a file", [] { return dosfs::RemoveDirectory("C:\\A.TXT"); }, 76},
      {"rmdir not empty", [] { return dosfs::RemoveDirectory("C:\\FULL"); }, 75},
      {"rmdir root", [] { return dosfs::RemoveDirectory("C:\\"); }, 75},
      {"getattr missing", [] { int a; return dosfs::GetAttr("C:\\NOPE", a); }, 53},
      {"getattr in missing dir", [] { int a; return dosfs::GetAttr("C:\\NODIR\\X", a); }, 76},
      {"setattr missing", [] { return dosfs::SetAttr("C:\\NOPE", 0); }, 53},
      {"length missing", [] { int64_t n; return dosfs::FileLength("C:\\NOPE", n); }, 53},
      {"date missing", [] { time_t t; return dosfs::FileDateTime("C:\\NOPE", t); }, 53},
      {"read missing", [] { std::string b; return dosfs::ReadFileBytes("C:\\NOPE", b); }, 53},
      {"read a directory", [] { std::string b; return dosfs::ReadFileBytes("C:\\SUB", b); }, 75},
      {"text missing", [] { dosfs::TextReader r; return r.Open("C:\\NOPE"); }, 53},
      {"list missing", [] { std::vector<dosfs::Entry> e; return dosfs::ListDirectory("C:\\NOPE", e); }, 76},
      {"list a file", [] { std::vector<dosfs::Entry> e; return dosfs::ListDirectory("C:\\A.TXT", e); }, 76},
      {"list gone drive", [] { std::vector<dosfs::Entry> e; return dosfs::ListDirectory("E:\\", e); }, 68},
      {"dir listing missing", [] { dosfs::DirListing l; return l.SetPath("C:\\NOPE"); }, 76},
      {"file listing gone drive", [] { dosfs::FileListing l; return l.SetPath("E:\\"); }, 68},
  };
  // The operations run one after another on the same tree, so one that wrongly succeeded could
  // also upset later rows; the label tells which row failed first.
  for (const auto& c : cases) EXPECT_EQ(c.op(), c.err) << c.what;

  // Nothing was changed by any of them.
  EXPECT_EQ(HostNames(tm.DriveHost('C')), (std::set<std::string>{"A.TXT", "B.TXT", "RO.TXT", "SUB", "FULL", "FOLVANE", "WINDOWS"}));
  EXPECT_EQ(Content("C:\\A.TXT"), "a");
  EXPECT_EQ(Content("C:\\B.TXT"), "b");
  EXPECT_EQ(Content("C:\\RO.TXT"), "ro");
  EXPECT_TRUE(fs::is_empty(tm.DriveHost('C') + "/SUB"));
  EXPECT_TRUE(fs::is_empty(tm.DriveHost('D')));
  // The failed copy to E: must not have created the drive's directory again.
  EXPECT_FALSE(fs::exists(gone));
}

TEST_F(DosFs, ExistenceTests) {
  tm.WriteFile("C:\\A.TXT");
  tm.MakeDir("C:\\SUB");
  // The existence test answers with a positive value or -1, not with an error number, so a
  // directory, a missing path and an unmapped drive all look alike here.
  EXPECT_GT(dosfs::OpenFile("c:\\a.txt", dosfs::OF_EXIST), 0);
  EXPECT_EQ(dosfs::OpenFile("C:\\SUB", dosfs::OF_EXIST), -1);
  EXPECT_EQ(dosfs::OpenFile("C:\\NOPE.TXT", dosfs::OF_EXIST), -1);
  EXPECT_EQ(dosfs::OpenFile("C:\\NODIR\\A.TXT", dosfs::OF_EXIST), -1);
  EXPECT_EQ(dosfs::OpenFile("Q:\\A.TXT", dosfs::OF_EXIST), -1);
  EXPECT_TRUE(dosfs::FileExists("C:\\A.TXT"));
  EXPECT_FALSE(dosfs::FileExists("C:\\SUB"));
  EXPECT_TRUE(dosfs::DirectoryExists("C:\\SUB\\"));
  EXPECT_TRUE(dosfs::DirectoryExists("C:\\"));
  EXPECT_FALSE(dosfs::DirectoryExists("C:\\A.TXT"));
}

// --- file operations -----------------------------------------------------------------------

TEST_F(DosFs, CopyReplacesTheTargetAndKeepsTheDate) {
  std::string src = tm.WriteFile("C:\\A\\SRC.TXT", "new contents");
  // The first element is the access time, the second the modification time. They differ so that
  // the check below can tell which of the two was carried over.
  timespec times[2] = {{1000000000, 0}, {819767100, 0}};  // 1995-12-24
  utimensat(AT_FDCWD, src.c_str(), times, 0);
  // The target exists under a lower-case host name. Creating REPORT.TXT beside it would leave two
  // host files for one DOS name.
  std::string old = tm.WriteFile("C:\\B\\report.txt", "old");
  EXPECT_EQ(dosfs::CopyFile("C:\\A\\SRC.TXT", "C:\\B\\REPORT.TXT"), 0);
  EXPECT_EQ(TestMachine::ReadHostFile(old), "new contents");
  EXPECT_EQ(HostNames(tm.DriveHost('C') + "/B"), (std::set<std::string>{"report.txt"}));  // no second file
  time_t t = 0;
  EXPECT_EQ(dosfs::FileDateTime("C:\\B\\REPORT.TXT", t), 0);
  EXPECT_EQ(t, 819767100);
  EXPECT_EQ(dosfs::CopyFile("C:\\A\\SRC.TXT", "C:\\B\\NEW.TXT"), 0);
  EXPECT_EQ(Content("C:\\B\\NEW.TXT"), "new contents");
  int64_t n = 0;
  EXPECT_EQ(dosfs::FileLength("C:\\B\\NEW.TXT", n), 0);
  EXPECT_EQ(n, 12);
  // Across drives too.
  tm.AddDrive('A', "removable");
  EXPECT_EQ(dosfs::CopyFile("C:\\A\\SRC.TXT", "A:\\SRC.TXT"), 0);
  EXPECT_EQ(Content("A:\\SRC.TXT"), "new contents");
}

TEST_F(DosFs, CopyIfNewRefusesAnExistingFileBeforeLookingAtTheSource) {
  tm.WriteFile("C:\\A\\SRC.TXT", "new");
  std::string old = tm.WriteFile("C:\\B\\report.txt", "old");
  tm.MakeDir("C:\\B\\SUB");
  // The target is examined before anything else: an existing file gives 58 and a directory 75,
  // whatever the source is. If nothing is there, the call behaves like CopyFile, so with both the
  // source and the target's directory missing the source decides and gives 53.
  struct {
    const char* from;
    const char* to;
    int want;
  } cases[] = {
      {"C:\\A\\SRC.TXT", "C:\\B\\REPORT.TXT", 58},   // any spelling of the file there
      {"C:\\A\\NONE.TXT", "C:\\B\\REPORT.TXT", 58},  // the question comes before the source
      {"C:\\A\\SRC.TXT", "C:\\B\\SUB", 75},          // a directory is no file to replace
      {"C:\\A\\NONE.TXT", "C:\\Q\\NEW.TXT", 53},     // errors in CopyFile's order: the source first
      {"C:\\A\\SRC.TXT", "C:\\Q\\NEW.TXT", 76},
      {"C:\\A\\SRC.TXT", "C:\\B\\NEW.TXT", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(dosfs::CopyFileIfNew(c.from, c.to), c.want) << c.from << " -> " << c.to;
  EXPECT_EQ(TestMachine::ReadHostFile(old), "old");
  EXPECT_EQ(Content("C:\\B\\NEW.TXT"), "new");
  EXPECT_EQ(HostNames(tm.DriveHost('C') + "/B"), (std::set<std::string>{"report.txt", "SUB", "NEW.TXT"}));
}

TEST_F(DosFs, CopyOntoItselfUnderAnySpellingLeavesTheFile) {
  std::string host = tm.WriteFile("C:\\W\\a long name.txt", "precious");
  tm.WriteFile("C:\\W\\SAME.TXT", "same");
  // A hard link gives one file two unrelated names, so comparing paths is not enough to detect
  // this case; the identity of the host file has to be compared.
  link((tm.DriveHost('C') + "/W/SAME.TXT").c_str(), (tm.DriveHost('C') + "/W/LINK.TXT").c_str());
  std::string alias = View("C:\\W")["a long name.txt"];
  std::string lower = alias;
  for (char& ch : lower)
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  struct {
    std::string from, to;
  } cases[] = {
      {"C:\\W\\" + alias, "C:\\W\\" + alias},
      {"C:\\W\\" + alias, "c:/w/" + lower},
      {"C:\\W\\" + alias, "C:\\W\\..\\W\\.\\" + alias},
      {"C:\\W\\SAME.TXT", "C:\\W\\LINK.TXT"},  // one file under two names
  };
  for (const auto& c : cases) EXPECT_EQ(dosfs::CopyFile(c.from, c.to), 75) << c.from << " -> " << c.to;
  // Opening the target for writing with truncation would have emptied the source as well, so the
  // contents are checked, not just the error number.
  EXPECT_EQ(TestMachine::ReadHostFile(host), "precious");
  EXPECT_EQ(Content("C:\\W\\SAME.TXT"), "same");
  EXPECT_EQ(HostNames(tm.DriveHost('C') + "/W"), (std::set<std::string>{"a long name.txt", "SAME.TXT", "LINK.TXT"}));
}

TEST_F(DosFs, AFailedCopyLeavesTheOldTarget) {
  // One MiB is 16 times the 64 KiB limit set below, so the copy gets some data written before it
  // fails.
  tm.WriteFile("C:\\BIG.DAT", std::string(1 << 20, 'x'));
  tm.WriteFile("C:\\T\\BIG.DAT", "the good old file");
  // A file-size limit makes the copy fail half-way, as a full disk would.
  auto old = std::signal(SIGXFSZ, SIG_IGN);
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  rlimit small = saved;
  // Lowering just the soft limit keeps the hard one, so the process is allowed to raise it again
  // afterwards.
  small.rlim_cur = 64 * 1024;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  // The results are kept in variables and checked after the limit and the signal handler are
  // restored, because both apply to the whole process, including whatever the test framework
  // writes.
  int err = dosfs::CopyFile("C:\\BIG.DAT", "C:\\T\\BIG.DAT");
  int err2 = dosfs::CopyFile("C:\\BIG.DAT", "C:\\T\\NEW.DAT");
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, old);
  EXPECT_EQ(err, 61);
  EXPECT_EQ(err2, 61);
  // The old target survives because a failed copy must not touch it before the new contents are
  // complete; the listing below shows that the attempt to create NEW.DAT was cleaned up too.
  EXPECT_EQ(Content("C:\\T\\BIG.DAT"), "the good old file");
  EXPECT_EQ(HostNames(tm.DriveHost('C') + "/T"), (std::set<std::string>{"BIG.DAT"}));  // no half-written file
}

TEST_F(DosFs, DeleteRenameAndDirectories) {
  std::string ro = tm.WriteFile("C:\\RO.TXT", "ro");
  chmod(ro.c_str(), 0444);
  tm.WriteFile("C:\\a.txt", "a");
  // Renaming a read-only file is allowed; the new host name is the name as given.
  EXPECT_EQ(dosfs::RenameFile("C:\\RO.TXT", "C:\\Kept.Txt"), 0);
  EXPECT_EQ(Read("C:\\KEPT.TXT"), "ro");
  EXPECT_TRUE(fs::exists(tm.DriveHost('C') + "/Kept.Txt"));
  EXPECT_EQ(dosfs::RenameFile("C:\\A.TXT", "C:\\見積書"), 0);
  EXPECT_EQ(HostNames(tm.DriveHost('C')), (std::set<std::string>{"Kept.Txt", "見積書", "FOLVANE", "WINDOWS"}));
  EXPECT_EQ(dosfs::MakeDirectory("C:\\NEW"), 0);
  // The file gets a new directory and a new name in one call. 74 is reserved for a move to another
  // drive.
  EXPECT_EQ(dosfs::RenameFile("C:\\見積書", "C:\\NEW\\MOVED.TXT"), 0);  // to another directory of the drive
  EXPECT_EQ(Read("C:\\NEW\\MOVED.TXT"), "a");
  EXPECT_EQ(dosfs::RenameFile("C:\\NEW", "C:\\OLD"), 0);                // a directory
  EXPECT_TRUE(dosfs::FileExists("C:\\OLD\\MOVED.TXT"));
  EXPECT_FALSE(dosfs::DirectoryExists("C:\\NEW"));
  EXPECT_EQ(dosfs::DeleteFile("C:\\OLD\\MOVED.TXT"), 0);
  EXPECT_EQ(dosfs::RemoveDirectory("C:\\OLD"), 0);
  EXPECT_FALSE(fs::exists(tm.DriveHost('C') + "/OLD"));
  // The rename kept the file's permissions, so it is still read-only and DeleteFile would answer
  // 75. Clearing the attributes first makes the deletion possible.
  EXPECT_EQ(dosfs::SetAttr("C:\\KEPT.TXT", 0), 0);
  EXPECT_EQ(dosfs::DeleteFile("c:\\kept.txt"), 0);
  EXPECT_EQ(HostNames(tm.DriveHost('C')), (std::set<std::string>{"FOLVANE", "WINDOWS"}));
}

TEST_F(DosFs, CP932HostNamesTakePartInEveryOperation) {
  // 0x5C is also the code of the backslash. Code that splits or joins CP932 paths byte by byte
  // would cut each of these three characters in half.
  std::string host = tm.DriveHost('C') + "/" + Sjis("表ソ能.TXT");  // second bytes 0x5C
  TestMachine::WriteHostFile(host, "sjis");
  // The key is the CP932 host name and the value its UTF-8 form, so this also checks the
  // conversion.
  EXPECT_EQ(View("C:\\")[Sjis("表ソ能.TXT")], "表ソ能.TXT");
  EXPECT_EQ(Read("C:\\表ソ能.TXT"), "sjis");
  EXPECT_EQ(dosfs::CopyFile("C:\\表ソ能.TXT", "C:\\COPY.TXT"), 0);
  EXPECT_EQ(Read("C:\\COPY.TXT"), "sjis");
  EXPECT_EQ(dosfs::SetAttr("C:\\表ソ能.TXT", 1), 0);
  // The read-only bit protects a file with a CP932 host name like any other; setting 32 alone
  // clears that bit, and the second deletion succeeds.
  EXPECT_EQ(dosfs::DeleteFile("C:\\表ソ能.TXT"), 75);
  EXPECT_EQ(dosfs::SetAttr("C:\\表ソ能.TXT", 32), 0);
  EXPECT_EQ(dosfs::DeleteFile("C:\\表ソ能.TXT"), 0);
  EXPECT_FALSE(fs::exists(host));
}

TEST_F(DosFs, ReadsFilesAndTextLines) {
  // The text mixes CR LF and bare LF endings, has an empty line, and ends without a line break.
  // "ソ" has 0x5C as its second byte and is followed by a real backslash, so a decoder that loses
  // step would damage the last line.
  std::string data = Sjis("一行目") + "\r\n\r\nsecond\n" + Sjis("ソ") + "\\last";
  tm.WriteFile("C:\\T.TXT", data);
  dosfs::TextReader r;
  ASSERT_EQ(r.Open("C:\\T.TXT"), 0);
  std::vector<std::string> lines;
  std::string line;
  while (r.ReadLine(line)) lines.push_back(line);
  EXPECT_TRUE(r.Eof());
  EXPECT_EQ(lines, (std::vector<std::string>{"一行目", "", "second", "ソ\\last"}));
  std::string bytes;
  int64_t size = 0;
  // ReadFileBytes returns raw bytes with no decoding: a limit of 4 gives two characters of two
  // bytes each. The size still reports the whole file, here 24 bytes, so a caller can tell that
  // the result was cut short.
  EXPECT_EQ(dosfs::ReadFileBytes("C:\\T.TXT", bytes, 4, &size), 0);
  EXPECT_EQ(bytes, Sjis("一行"));
  EXPECT_EQ(size, static_cast<int64_t>(data.size()));
  tm.WriteFile("C:\\EMPTY.TXT");
  // The same reader is opened again after reaching the end of the first file, so Open has to reset
  // its state. On an empty file Eof holds before any read.
  ASSERT_EQ(r.Open("C:\\EMPTY.TXT"), 0);
  EXPECT_TRUE(r.Eof());
  EXPECT_FALSE(r.ReadLine(line));
}

// --- listings ------------------------------------------------------------------------------

TEST_F(DosFs, FileListingInNameOrderHiddenAndSystemOnlyWhenAsked) {
  // Each file contains its own name, which makes the sizes below predictable: "A.TXT" is 5 bytes.
  for (const char* n : {"b.txt", "A.TXT", "c.doc", "HID.TXT", "SYS.TXT", "BOTH.TXT", ".profile", "Z long name.txt"})
    tm.WriteFile(std::string("C:\\F\\") + n, n);
  tm.MakeDir("C:\\F\\SUBDIR");
  ASSERT_EQ(dosfs::SetAttr("C:\\F\\HID.TXT", 2 | 32), 0);
  ASSERT_EQ(dosfs::SetAttr("C:\\F\\SYS.TXT", 4 | 32), 0);
  ASSERT_EQ(dosfs::SetAttr("C:\\F\\BOTH.TXT", 2 | 4), 0);
  auto names = [](const dosfs::FileListing& l) {
    std::vector<std::string> out;
    for (int i = 0; i < l.ListCount(); ++i) out.push_back(l.List(i));
    return out;
  };
  dosfs::FileListing l;
  ASSERT_EQ(l.SetPath("c:\\f\\"), 0);
  EXPECT_EQ(l.Path(), "C:\\F");
  EXPECT_EQ(dosfs::FileListing::Pattern(), "*.*");
  // The aliases are computed, so they are taken from the view. They still have a known place in
  // the order: PROF~ falls between HID and SYS, and ZLON~ comes last.
  std::string z = View("C:\\F")["Z long name.txt"];
  std::string p = View("C:\\F")[".profile"];
  EXPECT_EQ(names(l), (std::vector<std::string>{"A.TXT", "B.TXT", "C.DOC", z}));
  l.SetShowHidden(true);
  ASSERT_EQ(l.Refresh(), 0);
  // BOTH.TXT is still absent: a file that is hidden and system needs both switches. The new
  // setting is followed by Refresh before the names are read.
  EXPECT_EQ(names(l), (std::vector<std::string>{"A.TXT", "B.TXT", "C.DOC", "HID.TXT", p, z}));
  l.SetShowSystem(true);
  ASSERT_EQ(l.Refresh(), 0);
  EXPECT_EQ(names(l), (std::vector<std::string>{"A.TXT", "B.TXT", "BOTH.TXT", "C.DOC", "HID.TXT", p, "SYS.TXT", z}));
  EXPECT_EQ(l.Item(0).hostName, "A.TXT");
  EXPECT_EQ(l.Item(0).size, 5);
  EXPECT_EQ(l.Item(0).attr, 32);
  // List gives the 8.3 name "B.TXT" while the item keeps the host spelling, which is what is
  // needed to reach the host file.
  EXPECT_EQ(l.Item(1).hostName, "b.txt");
}

TEST_F(DosFs, DirectoryListingAncestorsAndSubdirectories) {
  tm.MakeDir("C:\\Work\\Sub\\zeta");
  tm.MakeDir("C:\\Work\\Sub\\Alpha");
  tm.MakeDir("C:\\Work\\Sub\\a long dir");
  tm.MakeDir("C:\\Work\\Sub\\.cache");  // hidden: not listed
  tm.WriteFile("C:\\Work\\Sub\\FILE.TXT");
  dosfs::DirListing l;
  ASSERT_EQ(l.SetPath("c:\\work\\sub"), 0);
  EXPECT_EQ(l.Path(), "C:\\WORK\\SUB");
  // Negative indexes climb: -1 is the directory itself, -2 its parent, and so on to the root.
  // Beyond the root, as beyond the last subdirectory, the answer is an empty string.
  EXPECT_EQ(l.List(-1), "C:\\WORK\\SUB");
  EXPECT_EQ(l.List(-2), "C:\\WORK");
  EXPECT_EQ(l.List(-3), "C:\\");
  EXPECT_EQ(l.List(-4), "");
  std::string alias = View("C:\\WORK\\SUB")["a long dir"];
  ASSERT_EQ(l.ListCount(), 3);
  // Subdirectories are full paths, sorted by their 8.3 names and not by host names: ALON~ comes
  // before ALPHA because O precedes P.
  EXPECT_EQ(l.List(0), "C:\\WORK\\SUB\\" + alias);
  EXPECT_EQ(l.List(1), "C:\\WORK\\SUB\\ALPHA");
  EXPECT_EQ(l.List(2), "C:\\WORK\\SUB\\ZETA");
  EXPECT_EQ(l.List(3), "");
  ASSERT_EQ(l.SetPath("C:\\"), 0);
  EXPECT_EQ(l.List(-1), "C:\\");
  EXPECT_EQ(l.List(-2), "");
  // The root holds FOLVANE, WINDOWS and WORK, and -1 is already the top, so -2 is empty.
  EXPECT_EQ(l.ListCount(), 3);
  EXPECT_EQ(l.List(0), "C:\\FOLVANE");
  EXPECT_EQ(l.List(2), "C:\\WORK");
  // A refresh sees what was made since.
  tm.MakeDir("C:\\AAA");
  ASSERT_EQ(l.Refresh(), 0);
  EXPECT_EQ(l.List(0), "C:\\AAA");
}

TEST_F(DosFs, DriveListingTypesAndReadiness) {
  tm.AddDrive('A', "removable");
  tm.AddDrive('D', "cdrom", "CD_ROM");
  tm.AddDrive('N', "remote", "", "\\\\SERVER\\SHARE");
  tm.AddDrive('R', "remote");
  fs::remove(tm.AddDrive('E', "fixed", "GONE"));
  dosfs::DriveListing l;
  std::vector<std::string> entries;
  for (int i = 0; i < l.ListCount(); ++i) entries.push_back(l.List(i));
  // The entries are in letter order, in lower case. A label appears in brackets, and a remote
  // drive shows its share if it has one; N: has one and R: does not. E: is still listed although
  // its directory is gone.
  EXPECT_EQ(entries, (std::vector<std::string>{"a:", "c: [FOLVANE]", "d:", "e:", "h: [HOME]", "n: \\\\SERVER\\SHARE", "r:"}));
  EXPECT_EQ(l.Drive(), 'C');  // the drive of the program directory
  EXPECT_EQ(l.ListIndex(), 1);
  // The type and the readiness are separate answers: E: still reports 3 as a fixed drive but is
  // not ready. Type 4 covers both the CD-ROM and the remote drives, and 0 means not mapped.
  struct {
    char letter;
    int type;
    int ready;
  } cases[] = {{'A', 2, 0}, {'B', 0, 68}, {'C', 3, 0}, {'D', 4, 0}, {'E', 3, 68}, {'H', 3, 0}, {'N', 4, 0}, {'R', 4, 0}, {'Z', 0, 68}};
  for (const auto& c : cases) {
    // GetDriveType takes a number counted from zero, so C is 2, while DriveReady takes the letter
    // itself.
    EXPECT_EQ(dosfs::GetDriveType(c.letter - 'A'), c.type) << c.letter;
    EXPECT_EQ(dosfs::DriveReady(c.letter), c.ready) << c.letter;
  }
  // The valid numbers run from 0 to 25; the values just outside on either side count as unmapped
  // drives.
  EXPECT_EQ(dosfs::GetDriveType(-1), 0);
  EXPECT_EQ(dosfs::GetDriveType(26), 0);
  EXPECT_EQ(l.SetDrive('e'), 68);
  EXPECT_EQ(l.SetDrive('Q'), 68);
  // A refused SetDrive keeps the previous selection, for a mapped drive that is not ready and for
  // an unmapped one alike.
  EXPECT_EQ(l.Drive(), 'C');
  EXPECT_EQ(l.SetDrive('n'), 0);
  EXPECT_EQ(l.Drive(), 'N');
  // The index follows the drive and counts list entries, not letters: a, c, d, e and h come before
  // n.
  EXPECT_EQ(l.ListIndex(), 5);
  EXPECT_FALSE(dosfs::FileExists("E:\\A.TXT"));
}

}  // namespace
