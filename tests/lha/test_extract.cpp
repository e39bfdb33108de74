// The command E: data and names of real archives and of archives no archiver makes,
// and that nothing is ever written outside the destination.
#include <sys/stat.h>
#include <unistd.h>

#include "platform/dosfs.h"
#include "tests/lha/LhaFixture.h"

namespace {

namespace fs = std::filesystem;
using lhatest::Files;
using lhatest::LhaTest;
using testsupport::LzhEntry;

// Runs the E command end to end through the LhaTest fixture. A test reads a prepared archive or
// builds one from LzhEntry values, Extract stores it as C:\DL\TEST.LZH and runs the command, and
// the test checks the result code, the messages and the content of the work area. Work() is
// compared as a whole map, so an extra file or directory fails a test just as a missing one does.
// The work area lasts for a whole test, so loops over several archives must clear it between
// rounds.
std::string Data(const std::string& rel) {
  return testsupport::TestMachine::ReadHostFile(std::string(LHA_DATA_DIR) + "/src/" + rel);
}

std::string Fixture(const std::string& name) {
  return testsupport::TestMachine::ReadHostFile(std::string(LHA_DATA_DIR) + "/" + name);
}

// Archives made by jlha: -lh5-, -lh6-, -lh7-, header levels 0 to 2, a Japanese name
// whose first character has the second byte 0x5C. Every file comes out as it went in,
// without its directory, under its own name.
TEST_F(LhaTest, ArchivesOfAnArchiverComeOutAsTheyWentIn) {
  for (const char* archive : {"lh5_level0.lzh", "lh6_level1.lzh", "lh7_level2.lzh"}) {
    SCOPED_TRACE(archive);
    // Files left by the previous archive could satisfy the comparison below. The directory must
    // exist again before Extract, because E does not make its destination and fails without it.
    fs::remove_all(work);
    fs::create_directories(work);
    const lhatest::Result r = Extract(Fixture(archive));
    EXPECT_EQ(r.code, LHA_OK) << r.output;
    // Keys are paths relative to the work area, so a.txt, read from sub/, must appear with no
    // "sub/" in front and no "sub/" entry beside it.
    const std::map<std::string, std::string> expected = {
        {"readme.txt", Data("readme.txt")},
        {"表示.txt", Data("表示.txt")},
        {"random.bin", Data("random.bin")},
        {"a.txt", Data("sub/a.txt")},
    };
    EXPECT_EQ(Work(), expected);
    EXPECT_NE(r.output.find("展開しました: 表示.txt"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("4 個のファイルを展開しました。"), std::string::npos) << r.output;
    // The platform shows the Japanese name through an 8.3 alias.
    std::vector<dosfs::Entry> entries;
    ASSERT_EQ(dosfs::ListDirectory("C:\\FOLVANE\\TEMP", entries), 0);
    bool seen = false;
    // hostName is compared because the entry's other name may be the 8.3 alias.
    for (const dosfs::Entry& e : entries) seen = seen || e.hostName == "表示.txt";
    EXPECT_TRUE(seen);
  }
}

// A character without a CP932 form fails the running test but does not stop it.
std::string Sjis(const std::string& utf8) {
  std::string out;
  EXPECT_TRUE(cp932::FromUtf8(utf8, out));
  return out;
}

// Low byte first, without a terminator: ユ (U+30E6) becomes E6 30.
std::string Utf16(const std::u16string& text) {
  std::string out;
  for (char16_t c : text) {
    out += static_cast<char>(c & 0xFF);
    out += static_cast<char>(c >> 8);
  }
  return out;
}

LzhEntry File(const std::string& name, int level, const std::string& data = "data") {
  LzhEntry e;
  e.name = name;
  e.level = level;
  e.data = data;
  return e;
}

// How stored names become host names: CP932 by default, another code page when the
// header says so, names that are not valid mended, directories dropped.
TEST_F(LhaTest, StoredNamesBecomeHostNames) {
  const struct {
    const char* what;
    LzhEntry entry;
    const char* host;   // the file's host name in the work area
    // True when the output must mention 「_」. Each bad byte becomes one underscore: in "x\x81.txt"
    // the dot cannot be a second byte, so only 81 is replaced and "x_.txt" remains, while
    // "u\xE3\x81.txt" loses two bytes and gives "u__.txt".
    bool mended;
  } cases[] = {
      {"CP932 at level 0 (表 is 95 5C)", File(Sjis("表示.txt"), 0), "表示.txt", false},
      {"CP932 at level 1 with its directory", File(Sjis("ソフト\\説明.txt"), 1), "説明.txt", false},
      {"CP932 at level 2", File(Sjis("表示.txt"), 2), "表示.txt", false},
      {"a level-2 directory header", [] { LzhEntry e = File("b.txt", 2); e.dir = "sub\xFFsub2\xFF"; return e; }(),
       "b.txt", false},
      {"a directory header in CP932 ending in 0x5C",
       [] { LzhEntry e = File("c.txt", 2); e.dir = Sjis("表") + "\xFF"; return e; }(), "c.txt", false},
      {"UTF-8 by the code-page header",
       [] { LzhEntry e = File("日本語.txt", 2); e.codePage = 65001; return e; }(), "日本語.txt", false},
      {"UTF-8 from a Unix archiver", [] { LzhEntry e = File("日本語.txt", 1); e.os = 'U'; return e; }(),
       "日本語.txt", false},
      {"the UTF-16 name header",
       [] { LzhEntry e = File("X.TXT", 2); e.utf16Name = Utf16(u"ユニコード.txt"); return e; }(), "ユニコード.txt",
       false},
      {"a long name", File("A long file name.txt", 0), "A long file name.txt", false},
      {"bytes that are no CP932", File("bad\xFF\x80.txt", 0), "bad__.txt", true},
      {"a lead byte without its second byte", File("x\x81.txt", 0), "x_.txt", true},
      {"a control character", File("a\x01z.txt", 2), "a_z.txt", true},
      {"DEL", File("a\x7Fz.txt", 0), "a_z.txt", true},
      {"the other characters of DOS names", File("~!#$%&'()-@^_`{}.TXT", 0), "~!#$%&'()-@^_`{}.TXT", false},
      {"a level-1 file-name header", [] { LzhEntry e = File("BASE.TXT", 1); e.extName = "EXT.TXT"; return e; }(),
       "EXT.TXT", false},
      {"the UTF-16 name header at level 1",
       [] { LzhEntry e = File("X.TXT", 1); e.utf16Name = Utf16(u"ユニコード.txt"); return e; }(), "ユニコード.txt",
       false},
      {"the code-page header at level 1",
       [] { LzhEntry e = File("a\xB1" "b.txt", 1); e.codePage = 1252; return e; }(), "a±b.txt", false},
      {"invalid UTF-8 by the code-page header",
       [] { LzhEntry e = File("u\xE3\x81.txt", 2); e.codePage = 65001; return e; }(), "u__.txt", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(work);
    fs::create_directories(work);
    const lhatest::Result r = Extract({c.entry});
    EXPECT_EQ(r.code, LHA_OK) << r.output;
    EXPECT_EQ(Work(), (std::map<std::string, std::string>{{c.host, "data"}})) << r.output;
    // Comparing the two booleans checks both directions: a mended name must be reported, and a
    // valid one must not be.
    EXPECT_EQ(r.output.find("「_」") != std::string::npos, c.mended) << r.output;
    EXPECT_NE(r.output.find(c.host), std::string::npos) << r.output;
  }
}

// Names that would leave the destination, links and devices are refused and reported,
// the other files go on; nothing at all is written outside the work area.
TEST_F(LhaTest, NothingIsWrittenOutsideTheDestination) {
  // Made before the snapshot below, so it belongs to the expected content of every round.
  machine.MakeDir("C:\\FOLVANE\\TEMP\\EXISTS");
  // Mode 0120777 is the Unix symbolic-link type 0120000 with permissions 0777. The name holds both
  // parts, as link|target, and there is no data.
  auto link = [](const std::string& name, int level, int mode = 0120777) {
    LzhEntry e = File(name, level, "");
    e.method = "-lhd-";
    e.unixMode = mode;
    return e;
  };
  auto withMode = [](LzhEntry e, int mode) {
    e.unixMode = mode;
    return e;
  };
  // 0xFF separates the parts of a directory header, so "..\xFF..\xFF" climbs two levels.
  auto withDir = [](LzhEntry e, const std::string& dir) {
    e.dir = dir;
    return e;
  };
  // Directories are normally dropped, which would turn many of these names into a plain evil.txt.
  // The entry must be refused instead of being saved under its last part.
  const struct {
    const char* what;
    LzhEntry entry;
    const char* message;
  } cases[] = {
      {"parent directories", File("..\\..\\..\\evil.txt", 0), "展開先の外"},
      {"parent directories with slashes", File("../../evil.txt", 1), "展開先の外"},
      {"parent directory inside", File("sub\\..\\..\\evil.txt", 0), "展開先の外"},
      {"an absolute name", File("\\tmp\\evil.txt", 0), "展開先の外"},
      {"an absolute name of one part", File("\\NAME.TXT", 0), "展開先の外"},
      {"an absolute host name", File("/tmp/evil.txt", 0), "展開先の外"},
      {"a drive", File("C:\\evil.txt", 0), "展開先の外"},
      {"a drive without a root", File("C:evil.txt", 0), "展開先の外"},
      {"parent directories in a directory header", withDir(File("evil.txt", 2), "..\xFF..\xFF"), "展開先の外"},
      {"a parent directory in a level-1 directory header", withDir(File("evil.txt", 1), "..\xFF"), "展開先の外"},
      {"a CP932 name whose second byte 0x5C hides a parent",
       File(Sjis("表") + "..\\..\\evil.txt", 0), "展開先の外"},
      {"a symbolic link at level 1", link("evil|/tmp/evil.txt", 1), "シンボリックリンク"},
      {"a symbolic link at level 2", link("evil|../evil.txt", 2), "シンボリックリンク"},
      {"a link stored as data", withMode(File("evil", 2, "/tmp/evil.txt"), 0120777), "シンボリックリンク"},
      {"a character device", withMode(File("evil", 2), 020644), "特殊ファイル"},
      {"a pipe", withMode(File("evil", 1), 010644), "特殊ファイル"},
      {"no name", File("sub\\", 0), "名前のない"},
  };
  const auto before = Files(machine.Root());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The good files on both sides show that a refused entry neither undoes what came before it
    // nor makes the reader lose its place in the archive.
    const lhatest::Result r = Extract({File("GOOD1.TXT", 0, "1"), c.entry, File("GOOD2.TXT", 2, "2")});
    EXPECT_EQ(r.code, LHA_WARNING) << r.output;
    EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("2 個のファイルを展開しました。"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("1 個のファイルは展開しませんでした。"), std::string::npos) << r.output;
    EXPECT_EQ(Work(), (std::map<std::string, std::string>{{"EXISTS/", ""}, {"GOOD1.TXT", "1"}, {"GOOD2.TXT", "2"}}));
    // Without this, the next round could pass on old files, and the final comparison with the
    // snapshot would fail.
    fs::remove(work + "/GOOD1.TXT");
    fs::remove(work + "/GOOD2.TXT");
  }
  // Only the archive was added, in C:\DL.
  auto after = Files(machine.Root());
  // Every round overwrites the same default archive name, so one key covers them all.
  after.erase("machine/drive_c/DL/TEST.LZH");
  EXPECT_EQ(after, before);
  // /tmp lies outside the machine's root, where the snapshots cannot see it. A file of this name
  // already on the host would fail the test.
  EXPECT_FALSE(fs::exists("/tmp/evil.txt"));
}

// Stored directories are dropped without a word; directories and links are never made.
TEST_F(LhaTest, StoredDirectoriesAreDropped) {
  // A level-2 directory entry has an empty name and keeps its path in the directory header; the
  // level-0 one below has the path in its name, ending in a backslash.
  LzhEntry dir = File("", 2, "");
  dir.method = "-lhd-";
  dir.dir = "sub\xFF";
  LzhEntry dir0 = File("SUB2\\", 0, "");
  dir0.method = "-lhd-";
  LzhEntry file = File("a.txt", 2);
  file.dir = "sub\xFF";
  const lhatest::Result r = Extract({dir, dir0, file});
  // The method -lhd- makes the difference: "sub\" stored as an ordinary file is refused as
  // nameless with LHA_WARNING, while a directory entry leaves the result at LHA_OK.
  EXPECT_EQ(r.code, LHA_OK) << r.output;
  EXPECT_EQ(Work(), (std::map<std::string, std::string>{{"a.txt", "data"}}));
}

}  // namespace
