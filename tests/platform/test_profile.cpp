#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <grp.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/cp932.h"
#include "platform/machine.h"
#include "platform/profile.h"
#include "tests/platform/ProfileDir.h"
#include "tests/support/TestMachine.h"

namespace {

namespace fs = std::filesystem;

using profiletest::J;
using profiletest::Show;
using namespace std::literals;

// A write and the file's bytes before and after it.
struct EditCase {
  const char* what;
  std::string before;
  const char* sec;
  const char* key;
  const char* value;
  std::string after;
};

class ProfileFiles : public profiletest::ProfileDir {
 protected:
  // Makes the write on the file's bytes before: it succeeds, gives the bytes after, reads
  // back from the cache and from the file, and leaves no other file.
  void ExpectEdit(const EditCase& c) {
    SCOPED_TRACE(c.what);
    Put("E.INI", c.before);
    EXPECT_NE(profile::WriteHostProfileString(c.sec, c.key, c.value, Path("E.INI")), 0);
    EXPECT_EQ(Show(Bytes("E.INI")), Show(c.after));
    if (c.key && c.value) {
      EXPECT_EQ(Get("E.INI", c.sec, c.key, "d"), c.value);  // from the cache the write updated
      profile::ClearCache();
      EXPECT_EQ(Get("E.INI", c.sec, c.key, "d"), c.value);  // from the file
    }
    EXPECT_EQ(Entries(), std::vector<std::string>{"E.INI"});  // no temporary file left
    profile::ClearCache();
  }
  std::string Get(const std::string& name, const char* sec, const char* key, const char* def = "",
                  int size = 256, int* ret = nullptr) const {
    std::string out;
    int n = profile::GetHostProfileString(sec, key, def, out, size, Path(name));
    if (ret) *ret = n;
    return out;
  }
  void SetMtime(const std::string& name, time_t sec, long nsec) const {
    timespec t[2] = {{sec, nsec}, {sec, nsec}};
    ASSERT_EQ(utimensat(AT_FDCWD, Path(name).c_str(), t, 0), 0);
  }
  // Rewrites the file in place (same inode), as an editor that does not rename would.
  void Overwrite(const std::string& name, std::string_view bytes) const {
    int fd = open(Path(name).c_str(), O_WRONLY | O_TRUNC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    close(fd);
  }
};

// A FOLVANE.INI-like file. Traps for byte-wise matching: 表 = 95 5C and ソ = 83 5C end
// in "\"; ゾ = 83 5D ends in "]"; ツ = 83 63 and ハ = 83 6E have lower-case letters as
// second bytes, so folding them would make ツ equal イ (83 43) and ハ equal ク (83 4E).
const std::string kFolvaneIni =
    J("; フォルベイン\r\n"
      "[Folvane]\r\n"
      "Version=1.1\r\n"
      "  Window = 10 20 \t\r\n"
      "Window=second\r\n"
      ";Hidden=comment\r\n"
      "no equals sign\r\n"
      "Quoted=\"  a b  \"\r\n"
      "Empty=\r\n"
      "Cut=A能\r\n"
      "\r\n"
      "[表]\r\n"
      "ソ=能\r\n"
      "表=ソ表能\r\n"
      "\r\n"
      "[ツ]\r\n"
      "ハ=ツのハ\r\n"
      "\r\n"
      "[ ゾ ]\r\n"
      "ホ=ゾのホ\r\n"
      "[ツa]\r\n"
      "x=kana then a letter\r\n"
      "[folvane]\r\n"
      "Version=shadowed\r\n") +
    "[Bad]\r\nv=A\xFF" "B\r\n";

TEST_F(ProfileFiles, ReadsWithThePlatformsMatchingAndCuts) {
  Put("FOLVANE.INI", kFolvaneIni);
  struct Case {
    const char* sec;
    const char* key;
    const char* def;
    int size;
    const char* want;
    int ret;  // -1: the CP932 length of want
  } cases[] = {
      {"Folvane", "Version", "d", 256, "1.1", -1},
      {"FOLVANE", "vERSION", "d", 256, "1.1", -1},        // letter case; the first section wins
      {"Folvane", "Window", "d", 256, "10 20", -1},       // blanks trimmed, first key wins
      {" Folvane\t", " Window ", "d", 256, "10 20", -1},  // blanks around the arguments too
      {"Folvane", ";Hidden", "d", 256, "comment", -1},    // a comment line, read by its name
      {"Folvane", "no equals sign", "d", 256, "d", -1},
      {"Folvane", "Quoted", "d", 256, "  a b  ", -1},      // enclosing quotes taken off
      {"Folvane", "Empty", "d", 256, "", 0},               // present but empty: not the default
      {"Folvane", "Missing", "既定", 256, "既定", 4},
      {"Missing", "Version", "d", 256, "d", -1},
      {"表", "ソ", "d", 256, "能", 2},
      {"表", "表", "d", 256, "ソ表能", 6},
      {"ツ", "ハ", "d", 256, "ツのハ", 6},
      {"イ", "ハ", "d", 256, "d", -1},
      {"ツ", "ク", "d", 256, "d", -1},
      {"ゾ", "ホ", "d", 256, "ゾのホ", 6},
      {"ツA", "X", "d", 256, "kana then a letter", -1},  // the letter after a kana folds
      {"Folvane", "Cut", "d", 3, "A", 1},                 // size - 1 = 2 would split 能
      {"Folvane", "Cut", "d", 4, "A能", 3},
      {"表", "ソ", "d", 2, "", 0},
      {"Missing", "k", "既定値", 4, "既", 2},              // the default is cut the same way
      {"Folvane", "Version", "d", 1, "", 0},
      {"Bad", "v", "d", 256, "A\xEF\xBF\xBD" "B", 3},      // a byte that is no CP932
      {"😀", "k", "d", 256, "d", -1},                      // not expressible in CP932
      {"表", "😀", "d", 256, "d", -1},
  };
  for (const auto& c : cases) {
    int ret = -2;
    std::string got = Get("FOLVANE.INI", c.sec, c.key, c.def, c.size, &ret);
    EXPECT_EQ(got, c.want) << c.sec << " / " << c.key << " size " << c.size;
    EXPECT_EQ(ret, c.ret >= 0 ? c.ret : static_cast<int>(cp932::ByteLength(c.want))) << c.sec << " / " << c.key;
  }
  EXPECT_EQ(Get("NOFILE.INI", "Folvane", "Version", "none"), "none");
  EXPECT_EQ(kFolvaneIni, Bytes("FOLVANE.INI"));
}

TEST_F(ProfileFiles, NullKeyListsTheKeysWithThePlatformsRuleForSmallBuffers) {
  Put("L.INI", J("[List]\r\nK1=a\r\n;C=no\r\nキー2=b\r\n k3 = c\r\n[Empty]\r\n; nothing\r\n"));
  // The list is K1 \0 キー2 \0 k3 \0: 3 + 6 + 3 = 12 CP932 bytes.
  const std::string full = std::string("K1\0キー2\0k3\0", 3 + 8 + 3);
  struct Case {
    int size;
    std::string want;
    int ret;
  } cases[] = {
      {256, full, 12},
      {13, full, 12},                                  // exactly fits with the final NUL
      {12, std::string("K1\0キー2\0k", 3 + 8 + 1), 10},  // does not fit: size - 2 bytes
      {7, std::string("K1\0キ", 3 + 3), 5},
      {6, std::string("K1\0", 3), 3},                  // size - 2 = 4 would split キ
      {2, "", 0},
  };
  for (const auto& c : cases) {
    int ret = -2;
    EXPECT_EQ(Get("L.INI", "list", nullptr, "d", c.size, &ret), c.want) << c.size;
    EXPECT_EQ(ret, c.ret) << c.size;
  }
  EXPECT_EQ(Get("L.INI", "Empty", nullptr, "none"), "none");
  EXPECT_EQ(Get("L.INI", "Missing", nullptr, "none"), "none");
}

TEST_F(ProfileFiles, WritesChangeOnlyTheirLine) {
  const std::string junk = "\xFF\xFE\x80 not a key\n";  // bytes that are no CP932, an LF-only line
  const EditCase cases[] = {
      {"replace in place", "; c\n[A]\r\nx=1\r\n" + junk + "[B]\r\n  y = 2 \r\nz=3", "B", "y", "new",
       "; c\n[A]\r\nx=1\r\n" + junk + "[B]\r\ny=new\r\nz=3"},
      {"replace the last line, no final break kept", "[A]\r\nx=1", "A", "x", "2", "[A]\r\nx=2"},
      {"replace keeps an LF-only break", "[A]\nx=1\ny=2\n", "a", "X", "9", "[A]\nx=9\ny=2\n"},
      {"first of two sections and keys", "[A]\r\nx=1\r\nx=2\r\n[a]\r\nx=3\r\n", "A", "x", "9",
       "[A]\r\nx=9\r\nx=2\r\n[a]\r\nx=3\r\n"},
      {"new key after the last key, before the blank line", "[A]\r\nx=1\r\n;note\r\n\r\n[B]\r\n", "A", "z", "9",
       "[A]\r\nx=1\r\nz=9\r\n;note\r\n\r\n[B]\r\n"},
      {"new key in a section without keys", "[A]\r\n\r\n[B]\r\n", "A", "z", "9", "[A]\r\nz=9\r\n\r\n[B]\r\n"},
      {"new key after a last line without break", "[A]\r\nx=1", "A", "z", "9", "[A]\r\nx=1\r\nz=9\r\n"},
      {"new section at the end", "[A]\r\nx=1\r\n" + junk, "N", "k", "v", "[A]\r\nx=1\r\n" + junk + "\r\n[N]\r\nk=v\r\n"},
      {"new section, no final break", "[A]\r\nx=1", "N", "k", "v", "[A]\r\nx=1\r\n\r\n[N]\r\nk=v\r\n"},
      {"new section after a blank last line", "[A]\r\nx=1\r\n\r\n", "N", "k", "v", "[A]\r\nx=1\r\n\r\n[N]\r\nk=v\r\n"},
      {"new section in an empty file", "", "N", "k", "v", "[N]\r\nk=v\r\n"},
      {"remove a key", "[A]\r\nx=1\r\n" + junk + "y=2\r\n", "A", "x", nullptr, "[A]\r\n" + junk + "y=2\r\n"},
      {"remove the last key without break", "[A]\r\nx=1\r\ny=2", "A", "Y", nullptr, "[A]\r\nx=1\r\n"},
      {"remove a section", "[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n" + junk + "\r\n[C]\r\n", "b", nullptr, nullptr,
       "[A]\r\nx=1\r\n\r\n[C]\r\n"},
      {"remove the last section", "[A]\r\nx=1\r\n\r\n[B]\r\ny=2", "B", nullptr, nullptr, "[A]\r\nx=1\r\n\r\n"},
      {"the key keeps its own spelling", "[Sec]\r\nKey=1\r\n", "SEC", "KEY", "2", "[Sec]\r\nKey=2\r\n"},
      {"a new key is written as the caller spells it", "[Sec]\r\nKey=1\r\n", "SEC", "NEW", "2",
       "[Sec]\r\nKey=1\r\nNEW=2\r\n"},
      {"kana second bytes are not letters", J("[ツ]\r\nハ=1\r\n[イ]\r\nク=2\r\n"), "イ", "ハ", "新",
       J("[ツ]\r\nハ=1\r\n[イ]\r\nク=2\r\nハ=新\r\n")},
      {"kana second bytes are not letters (key)", J("[ツ]\r\nハ=1\r\n[イ]\r\nク=2\r\n"), "ツ", "ク", "x",
       J("[ツ]\r\nハ=1\r\nク=x\r\n[イ]\r\nク=2\r\n")},
      {"second byte 5C", J("[表]\r\nソ=能\r\n表=1\r\n"), "表", "ソ", "表示", J("[表]\r\nソ=表示\r\n表=1\r\n")},
      {"second byte 5D in a header", J("[ゾ]\r\na=1\r\n"), "ゾ", "a", "2", J("[ゾ]\r\na=2\r\n")},
      {"remove a kana key, the other stays", J("[表]\r\nツ=1\r\nイ=2\r\n"), "表", "イ", nullptr, J("[表]\r\nツ=1\r\n")},
  };
  for (const auto& c : cases) ExpectEdit(c);
}

// Lines other programs write: the lines before the first header form the section whose
// name is empty, a header's name runs to the last "]" of its line, and every other line
// with "=" is a key, "[b=1", "=2" and the comment line ";c=v" too.
const std::string kOddLines = J(
    "top=before any header\r\n"
    ";c=top comment\r\n"
    "[x]y]\r\n"
    "k=in x]y\r\n"
    "[S]\r\n"
    "[b=1\r\n"
    " = 2 \r\n"
    "z=3\r\n"
    ";c=v\r\n"
    "no equals sign\r\n"
    "[ゾ=4\r\n"  // ゾ = 83 5D: no "]"
    "[T] ; an old [note]\r\n"
    "k=t\r\n"
    "[x]\r\n"
    "k=in x\r\n");

TEST_F(ProfileFiles, EveryLineReadsAsThePlatformReadsIt) {
  Put("O.INI", kOddLines);
  struct Case {
    const char* sec;
    const char* key;
    const char* want;
  } cases[] = {
      {"", "top", "before any header"},
      {" ", "TOP", "before any header"},
      {"", ";c", "top comment"},  // a comment line, read by its name
      {"x]y", "k", "in x]y"},
      {"x", "k", "in x"},  // [x]y] heads no section x
      {"S", "[b", "1"},
      {"S", "[B", "1"},
      {"S", "", "2"},
      {"S", " ", "2"},
      {"S", "z", "3"},
      {"S", ";c", "v"},
      {"S", "no equals sign", "d"},
      {"S", "[ゾ", "4"},
      {"S", "top", "d"},
      {"T] ; an old [note", "k", "t"},
      {"T", "k", "d"},
  };
  struct stat st;
  ASSERT_EQ(stat(Path("O.INI").c_str(), &st), 0);
  for (const auto& c : cases) {
    EXPECT_EQ(Get("O.INI", c.sec, c.key, "d"), c.want) << c.sec << " / " << c.key;
    // A snapshot of the section (the long names of a listing) finds the same.
    profile::SectionSnapshot snapshot;
    snapshot.ReadHost(c.sec, Path("O.INI"), &st);
    std::string out;
    snapshot.Get(c.key, "d", out, 256);
    EXPECT_EQ(out, c.want) << "snapshot " << c.sec << " / " << c.key;
  }
  // Key lists leave out comment lines and lines without "="; the section list names the
  // header lines.
  struct List {
    const char* sec;
    std::string want;
  } lists[] = {
      {"", "top\0"s},
      {"S", "[b\0\0z\0[ゾ\0"s},
      {"x]y", "k\0"s},
      {nullptr, "x]y\0S\0T] ; an old [note\0x\0"s},
  };
  for (const auto& l : lists) EXPECT_EQ(Show(Get("O.INI", l.sec, nullptr, "d")), Show(l.want)) << l.sec;

  // Without a key before the first header, an empty header names the section.
  struct File {
    std::string bytes;
    const char* want;
  } files[] = {
      {"; only a comment\r\n[]\r\nk=empty header\r\n", "empty header"},
      {"[ ]\r\nk=empty header\r\n", "empty header"},
      {"k=leading\r\n[]\r\nk=empty header\r\n", "leading"},
      {"[A]\r\nk=1\r\n", "d"},
  };
  for (const auto& f : files) {
    Put("F.INI", f.bytes);
    EXPECT_EQ(Get("F.INI", "", "k", "d"), f.want) << Show(f.bytes);
  }
}

TEST_F(ProfileFiles, KeysOfEveryKindAreWrittenAndReadBack) {
  const EditCase cases[] = {
      {"a comment key, after the last key", "[S]\r\nx=1\r\n;note\r\n", "S", ";c", "v", "[S]\r\nx=1\r\n;c=v\r\n;note\r\n"},
      {"a comment key replaced", "[S]\r\n ;c = old\r\nx=1\r\n", "S", ";C", "v", "[S]\r\n;c=v\r\nx=1\r\n"},
      {"a comment key removed", "[S]\r\n;c=old\r\nx=1\r\n", "S", ";c", nullptr, "[S]\r\nx=1\r\n"},
      {"new keys do not follow a comment key", "[S]\r\nx=1\r\n;c=v\r\n", "S", "y", "2", "[S]\r\nx=1\r\ny=2\r\n;c=v\r\n"},
      {"a key that starts with [", "[S]\r\nx=1\r\n", "S", "[b", "v", "[S]\r\nx=1\r\n[b=v\r\n"},
      {"the empty name", "[S]\r\nx=1\r\n", "S", "", "v", "[S]\r\nx=1\r\n=v\r\n"},
      {"the empty name replaced", "[S]\r\n = old \r\nx=1\r\n", "S", " ", "v", "[S]\r\n=v\r\nx=1\r\n"},
      {"new keys follow keys of every listed kind", "[S]\r\n[b=1\r\n=2\r\n", "S", "z", "3", "[S]\r\n[b=1\r\n=2\r\nz=3\r\n"},
      {"a leading key replaced", "k=1\r\n[S]\r\n", "", "K", "v", "k=v\r\n[S]\r\n"},
      {"a leading key added after the last one", "k=1\r\n; c\r\n[S]\r\n", "", "j", "v", "k=1\r\nj=v\r\n; c\r\n[S]\r\n"},
      {"a leading key added before a leading comment key", "; a\r\n;c=1\r\n[S]\r\n", "", "j", "v",
       "j=v\r\n; a\r\n;c=1\r\n[S]\r\n"},
      {"no key before the first header: an empty header", "; c\r\n[S]\r\nx=1\r\n", "", "j", "v",
       "; c\r\n[S]\r\nx=1\r\n\r\n[]\r\nj=v\r\n"},
      {"a leading key removed", "k=1\r\nj=2\r\n[S]\r\n", "", "k", nullptr, "j=2\r\n[S]\r\n"},
      {"the leading section removed", "; c\r\nk=1\r\n\r\n[S]\r\nx=1\r\n", "", nullptr, nullptr, "[S]\r\nx=1\r\n"},
      {"a section whose name holds ]", "[x]y]\r\nk=1\r\n[x]\r\nk=2\r\n", "x]y", "k", "v", "[x]y]\r\nk=v\r\n[x]\r\nk=2\r\n"},
      {"a new section whose name holds ]", "[A]\r\nx=1\r\n", "A]", "k", "v", "[A]\r\nx=1\r\n\r\n[A]]\r\nk=v\r\n"},
      {"a value holding ] after a plain key", "[A]\r\nx=1\r\n", "A", "x", "[a]", "[A]\r\nx=[a]\r\n"},
  };
  for (const auto& c : cases) ExpectEdit(c);
  // Written keys of every kind in a key list: the comment line stays out.
  Put("K.INI", "[S]\r\nx=1\r\n");
  for (const char* key : {";c", "[b", ""}) EXPECT_NE(profile::WriteHostProfileString("S", key, "v", Path("K.INI")), 0) << key;
  EXPECT_EQ(Show(Get("K.INI", "S", nullptr)), Show("x\0[b\0\0"s));
  // Once the last key before the first header is gone, the empty header names the section.
  Put("L.INI", "k=1\r\n[]\r\nk=2\r\n");
  EXPECT_NE(profile::WriteHostProfileString("", "k", nullptr, Path("L.INI")), 0);
  EXPECT_EQ(Get("L.INI", "", "k"), "2");
}

TEST_F(ProfileFiles, WritesThatChangeNothingLeaveTheFileAlone) {
  Put("N.INI", "[A]\r\nx=1\r\n");
  struct stat before, after;
  ASSERT_EQ(stat(Path("N.INI").c_str(), &before), 0);
  EXPECT_NE(profile::WriteHostProfileString("A", "x", "1", Path("N.INI")), 0);
  EXPECT_NE(profile::WriteHostProfileString("A", "y", nullptr, Path("N.INI")), 0);
  EXPECT_NE(profile::WriteHostProfileString("B", nullptr, nullptr, Path("N.INI")), 0);
  ASSERT_EQ(stat(Path("N.INI").c_str(), &after), 0);
  EXPECT_EQ(before.st_ino, after.st_ino);
  EXPECT_EQ(Bytes("N.INI"), "[A]\r\nx=1\r\n");
  // Removing from a file that does not exist creates nothing.
  EXPECT_NE(profile::WriteHostProfileString("A", "x", nullptr, Path("NEW.INI")), 0);
  EXPECT_EQ(Entries(), std::vector<std::string>{"N.INI"});
}

TEST_F(ProfileFiles, AMissingFileIsCreatedWithTheUsualPermissions) {
  mode_t old = umask(022);
  EXPECT_NE(profile::WriteHostProfileString("表", "ソ", "能", Path("NEW.INI")), 0);
  umask(old);
  EXPECT_EQ(Bytes("NEW.INI"), J("[表]\r\nソ=能\r\n"));
  struct stat st;
  ASSERT_EQ(stat(Path("NEW.INI").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
}

TEST_F(ProfileFiles, ArgumentsThatCannotBeWrittenAreRefused) {
  Put("R.INI", "[A]\r\nx=1\r\n");
  struct Case {
    const char* sec;
    const char* key;
    const char* value;
  } cases[] = {
      {"A\r\n[B", "k", "v"}, {"A", "k=v", "v"},     {"A", "k", "v\r\nz=1"},
      {"😀", "k", "v"},        {"A", "😀", "v"},      {"A", "k", "😀"},  {nullptr, "k", "v"},
      // A line that starts with "[" and holds a "]" is a section header.
      {"A", "[k]", "v"},       {"A", "[k", "v]"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(profile::WriteHostProfileString(c.sec, c.key, c.value, Path("R.INI")), 0)
        << (c.sec ? c.sec : "null") << " " << c.key << " " << c.value;
  }
  EXPECT_EQ(Bytes("R.INI"), "[A]\r\nx=1\r\n");
  // ゾ ends in 5D but is no "]": it may be written, also after a "[".
  EXPECT_NE(profile::WriteHostProfileString("ゾ", "k", "v", Path("R.INI")), 0);
  EXPECT_EQ(Get("R.INI", "ゾ", "k"), "v");
  EXPECT_NE(profile::WriteHostProfileString("ゾ", "[ゾ", "ゾ", Path("R.INI")), 0);
  EXPECT_EQ(Get("R.INI", "ゾ", "[ゾ"), "ゾ");
}

TEST_F(ProfileFiles, FailedWritesLeaveTheOldFileByteForByte) {
  const std::string old = "[A]\r\nx=1\r\n\xFF junk";
  struct Case {
    const char* what;
    const char* file;        // relative to the test directory
    bool create;             // put the old bytes there first
    mode_t fileMode, dirMode;  // 0: leave as created
    rlim_t sizeLimit;        // 0: none; otherwise the largest file the process may write
  } cases[] = {
      {"read-only file", "D/RO.INI", true, 0444, 0, 0},
      {"file in a read-only directory", "D/F.INI", true, 0, 0555, 0},
      {"new file in a read-only directory", "D/NEW.INI", false, 0, 0555, 0},
      {"missing directory", "D/NODIR/NEW.INI", false, 0, 0, 0},
      {"the file is a directory", "D/SUB", false, 0, 0, 0},
      {"disk full", "D/FULL.INI", true, 0, 0, 20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::create_directory(Path("D"));
    if (std::string(c.file) == "D/SUB") fs::create_directory(Path("D/SUB"));
    if (c.create) Put(c.file, old);
    if (c.fileMode) chmod(Path(c.file).c_str(), c.fileMode);
    if (c.dirMode) chmod(Path("D").c_str(), c.dirMode);
    std::vector<std::string> entries = Entries("D");
    if (c.create) {
      EXPECT_EQ(Get(c.file, "A", "x"), "1");  // cached before the failed write
    }

    rlimit saved{};
    if (c.sizeLimit) {
      signal(SIGXFSZ, SIG_IGN);
      getrlimit(RLIMIT_FSIZE, &saved);
      rlimit small = saved;
      small.rlim_cur = c.sizeLimit;
      setrlimit(RLIMIT_FSIZE, &small);
    }
    int ret = profile::WriteHostProfileString("A", "x", "a value longer than the limit", Path(c.file));
    if (c.sizeLimit) setrlimit(RLIMIT_FSIZE, &saved);

    EXPECT_EQ(ret, 0);
    chmod(Path("D").c_str(), 0755);
    EXPECT_EQ(Entries("D"), entries);  // nothing created, no temporary file left
    if (c.create) {
      EXPECT_EQ(Bytes(c.file), old);
      EXPECT_EQ(Get(c.file, "A", "x"), "1");
    }
    fs::remove_all(Path("D"));
  }
}

TEST_F(ProfileFiles, AWriteKeepsPermissionsAttributesAndSymbolicLinks) {
  Put("P.INI", "[A]\r\nx=1\r\n");
  chmod(Path("P.INI").c_str(), 0640);
  bool xattrs = setxattr(Path("P.INI").c_str(), "user.DOSATTRIB", "0x22", 4, 0) == 0;
  fs::create_symlink("P.INI", Path("LINK.INI"));
  EXPECT_NE(profile::WriteHostProfileString("A", "x", "2", Path("LINK.INI")), 0);
  EXPECT_TRUE(fs::is_symlink(Path("LINK.INI")));
  EXPECT_EQ(Bytes("P.INI"), "[A]\r\nx=2\r\n");
  struct stat st;
  ASSERT_EQ(stat(Path("P.INI").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  if (xattrs) {
    char buf[16] = {};
    EXPECT_EQ(getxattr(Path("P.INI").c_str(), "user.DOSATTRIB", buf, sizeof buf), 4);
    EXPECT_STREQ(buf, "0x22");
  }
  EXPECT_EQ(Get("LINK.INI", "A", "x"), "2");
  EXPECT_EQ(Get("P.INI", "A", "x"), "2");
}

TEST_F(ProfileFiles, AChangeByAnotherProgramIsSeenWithinTheSameSecond) {
  // An old stamp, so that only the nanoseconds tell the two versions apart.
  const time_t then = time(nullptr) - 100;
  Put("S.INI", "[S]\r\nk=aaaa\r\n");
  SetMtime("S.INI", then, 100);
  EXPECT_EQ(Get("S.INI", "S", "k"), "aaaa");
  Overwrite("S.INI", "[S]\r\nk=bbbb\r\n");  // same inode, same size
  SetMtime("S.INI", then, 200);
  EXPECT_EQ(Get("S.INI", "S", "k"), "bbbb");

  // Replaced by renaming a new file over it, with the very same size and stamp.
  Put("S2.INI", "[S]\r\nk=cccc\r\n");
  SetMtime("S2.INI", then, 200);
  fs::rename(Path("S2.INI"), Path("S.INI"));
  EXPECT_EQ(Get("S.INI", "S", "k"), "cccc");
}

TEST_F(ProfileFiles, AFreshFileRewrittenWithinOneClockTickIsSeen) {
  // Two writes within one tick of a coarse file-system clock leave the same stamp. The
  // stamp here lies ahead of the clock, so that it stays unsettled however slowly the
  // test runs.
  Put("T.INI", "[S]\r\nk=aaaa\r\n");
  const time_t ahead = time(nullptr) + 5;
  SetMtime("T.INI", ahead, 123456789);
  EXPECT_EQ(Get("T.INI", "S", "k"), "aaaa");
  Overwrite("T.INI", "[S]\r\nk=bbbb\r\n");
  SetMtime("T.INI", ahead, 123456789);
  EXPECT_EQ(Get("T.INI", "S", "k"), "bbbb");
  // Our own write is stamped so that another program's rewrite right after it, within
  // the same tick, gets another stamp, and is seen.
  ASSERT_NE(profile::WriteHostProfileString("S", "k", "cccc", Path("T.INI")), 0);
  struct stat ours, theirs;
  ASSERT_EQ(stat(Path("T.INI").c_str(), &ours), 0);
  EXPECT_EQ(Get("T.INI", "S", "k"), "cccc");
  Overwrite("T.INI", "[S]\r\nk=dddd\r\n");
  ASSERT_EQ(stat(Path("T.INI").c_str(), &theirs), 0);
  EXPECT_NE(std::pair(ours.st_mtim.tv_sec, ours.st_mtim.tv_nsec), std::pair(theirs.st_mtim.tv_sec, theirs.st_mtim.tv_nsec));
  EXPECT_EQ(Get("T.INI", "S", "k"), "dddd");
}

TEST_F(ProfileFiles, MalformedFilesNeitherCrashNorLoseBytes) {
  const std::string longValue(100000, 'x');
  std::string binary;
  unsigned seed = 12345;
  for (int i = 0; i < 8192; ++i) {
    seed = seed * 1103515245u + 12345u;
    binary += static_cast<char>(seed >> 16);
  }
  struct Case {
    const char* what;
    std::string bytes;
    const char* sec;
    const char* key;
    const char* want;  // read before the write
  } cases[] = {
      {"binary data", binary, "S", "k", "d"},
      {"binary data with a section", binary + "\n[S]\r\nk=1\r\n" + binary, "S", "k", "1"},
      {"a line of 100 000 bytes", "[S]\r\nlong=" + longValue + "\r\nk=1", "S", "long", longValue.c_str()},
      {"no final line break", "[S]\r\nk=1", "S", "k", "1"},
      {"[ without ]", "[broken\r\nk=0\r\n[S]\r\nk=1\r\n[T\r\ny=2\r\n", "S", "y", "2"},
      {"[ without ] is no section", "[broken\r\nk=0\r\n", "broken", "k", "d"},
      {"NUL bytes", std::string("[S]\r\nk=a\0b\r\nn\0m=1\r\n\0\0\0", 22), "S", "k", "a"},
      {"NUL bytes in a header", std::string("[S\0T]\r\nk=1\r\n", 12), "S", "k", "d"},
      {"a lead byte at the end of a line", "[S\x81]\r\nk=1\r\n[S]\r\nk=2\r\n\x81", "S", "k", "2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Put("M.INI", c.bytes);
    EXPECT_EQ(Get("M.INI", c.sec, c.key, "d", 200000), c.want);
    std::string list;
    profile::GetHostProfileString(c.sec, nullptr, "", list, 100, Path("M.INI"));
    // A write into a new section appends and keeps every byte before it.
    ASSERT_NE(profile::WriteHostProfileString("Fresh", "k", "v", Path("M.INI")), 0);
    std::string now = Bytes("M.INI");
    EXPECT_EQ(now.substr(0, c.bytes.size()), c.bytes);
    EXPECT_EQ(Get("M.INI", "Fresh", "k"), "v");
    // Removing it again leaves the old bytes and at most the line breaks that came with it.
    ASSERT_NE(profile::WriteHostProfileString("Fresh", nullptr, nullptr, Path("M.INI")), 0);
    now = Bytes("M.INI");
    EXPECT_EQ(now.substr(0, c.bytes.size()), c.bytes);
    EXPECT_LE(now.size(), c.bytes.size() + 4);
    profile::ClearCache();
  }
  // Editing a key next to the NUL bytes keeps them.
  Put("M.INI", std::string("[S]\r\nk=a\0b\r\nn\0m=1\r\n", 19));
  ASSERT_NE(profile::WriteHostProfileString("S", "k", "z", Path("M.INI")), 0);
  EXPECT_EQ(Bytes("M.INI"), std::string("[S]\r\nk=z\r\nn\0m=1\r\n", 17));
  std::string list;
  EXPECT_EQ(profile::GetHostProfileString("S", nullptr, "", list, 100, Path("M.INI")), 4);
  EXPECT_EQ(list, std::string("k\0n\0", 4));  // a key name ends at its NUL
}

TEST_F(ProfileFiles, EnclosingQuotesAreTakenOffOnRead) {
  Put("Q.INI",
      "[Q]\r\n"
      "d=\"dq\"\r\n"
      "s='sq'\r\n"
      "e=\"\"\r\n"
      "sp=  \"x\"  \r\n"
      "in=\" a b \"\r\n"
      "u=\"open\r\n"
      "m=\"a\" b\r\n"
      "mixed=\"a'\r\n"
      "one=\"\r\n"
      "inner=a\"b\"\r\n"
      "twice=\"\"x\"\"\r\n" +
          J("kanji=\"案\"\r\n"));
  struct Case {
    const char* key;
    const char* want;
  } cases[] = {
      {"d", "dq"},           {"s", "sq"},       {"e", ""},          {"sp", "x"},
      {"in", " a b "},       {"u", "\"open"},   {"m", "\"a\" b"},   {"mixed", "\"a'"},
      {"one", "\""},         {"inner", "a\"b\""}, {"twice", "\"x\""}, {"kanji", "案"},
  };
  for (const auto& c : cases) {
    int ret = -1;
    EXPECT_EQ(Get("Q.INI", "Q", c.key, "d", 256, &ret), c.want) << c.key;
    EXPECT_EQ(ret, static_cast<int>(cp932::ByteLength(c.want))) << c.key;
  }
  // The cut counts the value without its quotes.
  EXPECT_EQ(Get("Q.INI", "Q", "d", "", 2), "d");
}

TEST_F(ProfileFiles, ValuesThatWouldNotReadBackAreQuoted) {
  struct Case {
    const char* value;
    std::string stored;  // the line written
  } cases[] = {
      {"見積書", J("k=見積書")},          // reads back as it is: byte for byte as before
      {"", "k="},
      {"a \"b\" c", "k=a \"b\" c"},
      {"\"open", "k=\"open"},
      {"a'", "k=a'"},
      {"\"案\"", J("k=\"\"案\"\"")},      // enclosing quotes
      {"'x'", "k=\"'x'\""},
      {"\"\"", "k=\"\"\"\""},
      {" 案 ", J("k=\" 案 \"")},          // outer blanks
      {"\tx", "k=\"\tx\""},
      {"x ", "k=\"x \""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    Put("W.INI", "[S]\r\nk=old\r\n");
    ASSERT_NE(profile::WriteHostProfileString("S", "k", c.value, Path("W.INI")), 0);
    EXPECT_EQ(Show(Bytes("W.INI")), Show("[S]\r\n" + c.stored + "\r\n"));
    EXPECT_EQ(Get("W.INI", "S", "k", "d"), c.value);
    profile::ClearCache();
    EXPECT_EQ(Get("W.INI", "S", "k", "d"), c.value);
    // Writing the same value again changes nothing.
    struct stat before, after;
    ASSERT_EQ(stat(Path("W.INI").c_str(), &before), 0);
    ASSERT_NE(profile::WriteHostProfileString("S", "k", c.value, Path("W.INI")), 0);
    ASSERT_EQ(stat(Path("W.INI").c_str(), &after), 0);
    EXPECT_EQ(before.st_ino, after.st_ino);
  }
}

TEST_F(ProfileFiles, TheDefaultLosesItsTrailingBlanks) {
  struct Case {
    const char* def;
    int size;
    const char* want;
  } cases[] = {
      {"  既定  \t ", 256, "  既定"},  // leading blanks stay
      {"a b ", 256, "a b"},
      {"   ", 256, ""},
      {"既定 ", 5, "既定"},            // the blank does not count against the size
      {nullptr, 256, ""},
  };
  for (const auto& c : cases) {
    int ret = -1;
    EXPECT_EQ(Get("NOFILE.INI", "S", "k", c.def, c.size, &ret), c.want) << (c.def ? c.def : "null");
    EXPECT_EQ(ret, static_cast<int>(cp932::ByteLength(c.want)));
  }
}

TEST_F(ProfileFiles, ANullSectionListsTheSectionNames) {
  Put("S.INI", J("; c\r\nk=before any section\r\n[A]\r\nx=1\r\n[ 表 ]\r\n[A]\r\ny=2\r\n[B\r\n[ツ]\r\n"));
  // A \0 表 \0 A \0 ツ \0: 2 + 3 + 2 + 3 = 10 bytes.
  const std::string full = std::string("A\0表\0A\0ツ\0", 2 + 4 + 2 + 4);
  struct Case {
    const char* key;  // ignored
    int size;
    std::string want;
    int ret;
  } cases[] = {
      {nullptr, 256, full, 10},
      {"x", 256, full, 10},
      {nullptr, 11, full, 10},                          // fits with the final NUL
      {nullptr, 10, std::string("A\0表\0A\0", 8), 7},  // size - 2 = 8 would split ツ
      {nullptr, 5, std::string("A\0", 2), 2},           // size - 2 = 3 would split 表
      {nullptr, 2, "", 0},
  };
  for (const auto& c : cases) {
    int ret = -2;
    std::string out;
    ret = profile::GetHostProfileString(nullptr, c.key, "d", out, c.size, Path("S.INI"));
    EXPECT_EQ(out, c.want) << c.size;
    EXPECT_EQ(ret, c.ret) << c.size;
  }
  Put("NOSEC.INI", "k=1\r\n");
  for (const char* file : {"NOSEC.INI", "NOFILE.INI"}) {
    std::string out;
    EXPECT_EQ(profile::GetHostProfileString(nullptr, nullptr, "none ", out, 256, Path(file)), 4) << file;
    EXPECT_EQ(out, "none") << file;
  }
}

TEST_F(ProfileFiles, LettersAfterASecondByteInTheLeadByteRangeFold) {
  // 字 = 8E 9A: the second byte 9A lies in the lead-byte range.
  Put("Z.INI", J("[字a]\r\n字a=1\r\n字b=2\r\n"));
  for (int round = 0; round < 2; ++round) {  // the first lookup scans, the next ones use the index
    SCOPED_TRACE(round);
    profile::ClearCache();
    EXPECT_EQ(Get("Z.INI", "字A", "字A"), "1");
    EXPECT_EQ(Get("Z.INI", "字a", "字B"), "2");
    EXPECT_EQ(Get("Z.INI", "字A", "字a"), "1");
  }
  ASSERT_NE(profile::WriteHostProfileString("字A", "字A", "3", Path("Z.INI")), 0);
  EXPECT_EQ(Bytes("Z.INI"), J("[字a]\r\n字a=3\r\n字b=2\r\n"));
}

// Runs body as the unprivileged user nobody in a child process; its exit status, or
// -1 when it could not run or did not exit.
template <class Body>
int AsNobody(Body body) {
  pid_t pid = fork();
  if (pid == 0) {
    if (getuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) _exit(100);
    profile::ClearCache();
    _exit(body());
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

TEST_F(ProfileFiles, OnlyAUserWhoMayWriteTheFileReplacesIt) {
  // Permissions mean nothing to root: the checks run as nobody. Directories are
  // open to everyone, so that only the file's own permissions decide.
  ASSERT_EQ(getuid(), 0u) << "the test creates files of other users";
  chmod(dir_.c_str(), 0755);
  const std::string old = "[A]\r\nx=1\r\n";
  struct Case {
    const char* what;
    uid_t owner;
    mode_t mode;
    bool batch;
    bool written;
  } cases[] = {
      {"another user's file, read-only to us", 0, 0644, false, false},
      {"the same in a batch", 0, 0644, true, false},
      {"another user's file, writable to us", 0, 0666, false, true},
      {"our own file", 65534, 0644, false, true},
      {"our own file that we cannot read", 65534, 0200, false, false},
      {"the same in a batch", 65534, 0200, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::create_directory(Path("U"));
    chmod(Path("U").c_str(), 01777 & ~01000);  // world-writable, not sticky
    Put("U/X.INI", old);
    ASSERT_EQ(chown(Path("U/X.INI").c_str(), c.owner, c.owner), 0);
    ASSERT_EQ(chmod(Path("U/X.INI").c_str(), c.mode), 0);
    const std::string file = Path("U/X.INI");
    int status = AsNobody([&] {
      int ret;
      if (c.batch) {
        profile::WriteBatch batch;
        ret = profile::WriteHostProfileString("A", "y", "2", file);
        if (!batch.End()) ret = 0;
      } else {
        ret = profile::WriteHostProfileString("A", "y", "2", file);
      }
      return ret != 0 ? 1 : 0;
    });
    EXPECT_EQ(status, c.written ? 1 : 0);
    struct stat st;
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    if (c.written) {
      EXPECT_EQ(Bytes("U/X.INI"), "[A]\r\nx=1\r\ny=2\r\n");
    } else {
      EXPECT_EQ(Bytes("U/X.INI"), old);
      EXPECT_EQ(st.st_uid, c.owner);  // the same file, not a replacement
      EXPECT_EQ(st.st_mode & 07777, c.mode);
    }
    EXPECT_EQ(Entries("U"), std::vector<std::string>{"X.INI"});
    fs::remove_all(Path("U"));
  }
}

TEST_F(ProfileFiles, RootReplacingAFileKeepsItsOwnerAndGroup) {
  ASSERT_EQ(getuid(), 0u) << "the test creates files of other users";
  Put("O.INI", "[A]\r\nx=1\r\n");
  ASSERT_EQ(chown(Path("O.INI").c_str(), 65534, 65534), 0);
  ASSERT_EQ(chmod(Path("O.INI").c_str(), 0640), 0);
  struct stat before;
  ASSERT_EQ(stat(Path("O.INI").c_str(), &before), 0);
  ASSERT_NE(profile::WriteHostProfileString("A", "x", "2", Path("O.INI")), 0);
  struct stat after;
  ASSERT_EQ(stat(Path("O.INI").c_str(), &after), 0);
  EXPECT_NE(after.st_ino, before.st_ino);  // replaced
  EXPECT_EQ(after.st_uid, 65534u);
  EXPECT_EQ(after.st_gid, 65534u);
  EXPECT_EQ(after.st_mode & 07777, 0640u);
}

TEST_F(ProfileFiles, AFileSizeLimitFailsTheWriteInsteadOfEndingTheProgram) {
  const std::string old = "[A]\r\nx=1\r\n";
  Put("L.INI", old);
  pid_t pid = fork();
  if (pid == 0) {
    machine::IgnoreFileSizeSignal();
    rlimit small{};
    getrlimit(RLIMIT_FSIZE, &small);
    small.rlim_cur = 16;
    setrlimit(RLIMIT_FSIZE, &small);
    _exit(profile::WriteHostProfileString("A", "x", "a value longer than the limit", Path("L.INI")) == 0 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_FALSE(WIFSIGNALED(status)) << "killed by signal " << WTERMSIG(status);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);  // the write reported its failure
  EXPECT_EQ(Bytes("L.INI"), old);
  EXPECT_EQ(Entries(), std::vector<std::string>{"L.INI"});
}

// Every file below the machine directory with its contents.
std::vector<std::pair<std::string, std::string>> Tree(const std::string& root) {
  std::vector<std::pair<std::string, std::string>> files;
  for (auto& e : fs::recursive_directory_iterator(root))
    files.emplace_back(e.path(), e.is_regular_file() ? testsupport::TestMachine::ReadHostFile(e.path()) : "");
  std::sort(files.begin(), files.end());
  return files;
}

TEST(ProfileDos, WinIniAndBareNamesLiveInTheWindowsDirectory) {
  testsupport::TestMachine m;
  std::string out;
  EXPECT_EQ(profile::GetProfileString("Windows", "programs", "", out, 256), 15);
  EXPECT_EQ(out, "com exe bat pif");
  EXPECT_NE(profile::WriteProfileString("表示", "ソ", "能"), 0);
  std::string winIni = testsupport::TestMachine::ReadHostFile(m.HostPath("C:\\WINDOWS\\WIN.INI"));
  EXPECT_NE(winIni.find("[windows]\r\nPrograms=com exe bat pif\r\n"), std::string::npos);
  const std::string added = J("\r\n[表示]\r\nソ=能\r\n");  // after a blank line
  ASSERT_GT(winIni.size(), added.size());
  EXPECT_EQ(winIni.substr(winIni.size() - added.size()), added);

  EXPECT_NE(profile::WritePrivateProfileString("Folvane", "Version", "1.1", "FOLVANE.INI"), 0);
  EXPECT_EQ(testsupport::TestMachine::ReadHostFile(m.HostPath("C:\\WINDOWS\\FOLVANE.INI")),
            "[Folvane]\r\nVersion=1.1\r\n");
  EXPECT_EQ(profile::GetPrivateProfileString("folvane", "version", "", out, 256, "C:\\windows\\folvane.ini"), 3);
  EXPECT_EQ(out, "1.1");

  // A full path, matched without regard to letter case.
  std::string host = m.WriteFile("C:\\FOLVANE\\FOLVANE.INI", J("[長い名前]\r\nA.TXT=見積書\r\n"));
  EXPECT_EQ(profile::GetPrivateProfileString("長い名前", "a.txt", "", out, 256, "c:\\folvane\\folvane.ini"), 6);
  EXPECT_EQ(out, "見積書");
  EXPECT_NE(profile::WritePrivateProfileString("長い名前", "B.TXT", "請求書", "c:\\folvane\\Folvane.Ini"), 0);
  EXPECT_EQ(testsupport::TestMachine::ReadHostFile(host), J("[長い名前]\r\nA.TXT=見積書\r\nB.TXT=請求書\r\n"));
}

TEST(ProfileDos, PathsThatCannotBeResolvedGiveTheDefaultAndWriteNothing) {
  testsupport::TestMachine m;
  const auto before = Tree(m.Root());
  for (const char* path : {"Q:\\X.INI", "C:\\NODIR\\X.INI", "C:\\..\\..\\X.INI", ""}) {
    std::string out;
    EXPECT_EQ(profile::GetPrivateProfileString("S", "k", "既定", out, 256, path), 4) << path;
    EXPECT_EQ(out, "既定") << path;
    EXPECT_EQ(profile::WritePrivateProfileString("S", "k", "v", path), 0) << path;
  }
  EXPECT_EQ(Tree(m.Root()), before);
}

}  // namespace
