#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cctype>
#include <filesystem>

#include "names/longname.h"
#include "platform/cp932.h"
#include "platform/dosfs.h"
#include "platform/machine.h"
#include "platform/profile.h"
#include "tests/support/ScriptedMsgBox.h"
#include "tests/support/TestMachine.h"

namespace {

const std::string kSettings = "C:\\FOLVANE\\FOLVANE.INI";

std::string Sjis(const std::string& utf8) {
  std::string out;
  EXPECT_TRUE(cp932::FromUtf8(utf8, out)) << utf8;
  return out;
}

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

class LongNameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    machine_.AddDrive('D');
    machine_.MakeDir("C:\\FOLVANE");
    names::SetSettingsFile(kSettings);
  }

  std::string Host(const std::string& dos) const { return machine_.HostPath(dos); }
  // The bytes of a file on a drive ("" when it does not exist).
  std::string Bytes(const std::string& dos) const { return testsupport::TestMachine::ReadHostFile(Host(dos)); }
  void PutBytes(const std::string& dos, const std::string& bytes) const { machine_.WriteFile(dos, bytes); }
  // A value as the profile service reads it, "*" when missing.
  static std::string Stored(const std::string& file, const std::string& section, const std::string& key) {
    std::string out;
    profile::GetPrivateProfileString(section.c_str(), key.c_str(), "*", out, 4096, file);
    return out;
  }
  static std::string Lookup(const std::string& dir, const std::string& name) {
    std::string display = "unset";
    names::LookupLongName(dir, name, display);
    return display;
  }

  testsupport::TestMachine machine_;
  testsupport::ScriptedMsgBox boxes_;  // any box fails the test unless scripted
};

TEST_F(LongNameTest, EnsureTrailingBackslash) {
  const std::pair<std::string, std::string> cases[] = {
      {"C:\\WORK", "C:\\WORK\\"}, {"C:\\WORK\\", "C:\\WORK\\"}, {"C:", "C:\\"}, {"", "\\"}, {"C:\\表", "C:\\表\\"}};
  for (auto [in, want] : cases) {
    names::EnsureTrailingBackslash(in);
    EXPECT_EQ(in, want);
  }
}

TEST_F(LongNameTest, FileExistsOnlyForExistingFiles) {
  PutBytes("C:\\FOLVANE\\A.TXT", "x");
  EXPECT_EQ(names::FileExists("C:\\FOLVANE\\A.TXT"), 0);
  EXPECT_EQ(names::FileExists("c:\\folvane\\a.txt"), 0);
  EXPECT_EQ(names::FileExists("C:\\FOLVANE\\B.TXT"), 1);
  EXPECT_EQ(names::FileExists("C:\\NOWHERE\\A.TXT"), 1);
  EXPECT_EQ(names::FileExists("Q:\\A.TXT"), 1);  // drive not mapped
}

// Every form of a directory addresses one section: the full path in the central map,
// the path without drive in a drive map.
TEST_F(LongNameTest, DirectoryFormsAddressOneSection) {
  PutBytes("D:\\FOLVANE.INI", "");
  struct Case {
    std::string written, read, file, section;
  };
  const Case cases[] = {
      {"C:\\WORK", "C:\\WORK\\", kSettings, "C:\\WORK"},
      {"C:\\WORK\\", "C:\\WORK ", kSettings, "C:\\WORK"},
      {"C:\\WORK ", "c:\\work", kSettings, "C:\\WORK"},
      {"C:\\WORK\\DOCS\\  ", "C:\\WORK\\DOCS", kSettings, "C:\\WORK\\DOCS"},
      {"C:", "C:\\", kSettings, "C:\\"},
      {"C:\\", "C: ", kSettings, "C:\\"},
      {"C: ", "C:", kSettings, "C:\\"},
      {"D:\\WORK", "D:\\WORK\\", "D:\\FOLVANE.INI", "\\WORK"},
      {"D:\\WORK ", "d:\\work", "D:\\FOLVANE.INI", "\\WORK"},
      {"D:\\WORK\\DOCS\\", "D:\\WORK\\DOCS ", "D:\\FOLVANE.INI", "\\WORK\\DOCS"},
      {"D:", "D:\\", "D:\\FOLVANE.INI", "\\"},
      {"D:\\", "D: ", "D:\\FOLVANE.INI", "\\"},
      {"D: ", "D:", "D:\\FOLVANE.INI", "\\"},
  };
  int i = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE("written as '" + c.written + "', read as '" + c.read + "'");
    const std::string name = "長い名前" + std::to_string(++i);
    names::SetLongName(c.written, "REPORT.TXT", name);
    EXPECT_EQ(Stored(c.file, c.section, "REPORT.TXT"), name);
    EXPECT_EQ(Lookup(c.read, "REPORT.TXT"), name);
  }
  // Nothing of drive D went to the central map, nothing of C to the drive map.
  EXPECT_EQ(Stored("D:\\FOLVANE.INI", "C:\\WORK", "REPORT.TXT"), "*");
  EXPECT_EQ(Stored(kSettings, "D:\\WORK", "REPORT.TXT"), "*");
  EXPECT_EQ(Stored(kSettings, "\\WORK", "REPORT.TXT"), "*");
}

TEST_F(LongNameTest, DriveMapHidesTheCentralMapWhileItExists) {
  names::SetLongName("D:\\DOCS", "A.TXT", "中央の名前");
  EXPECT_EQ(Lookup("D:\\DOCS", "A.TXT"), "中央の名前");
  EXPECT_EQ(Stored(kSettings, "D:\\DOCS", "A.TXT"), "中央の名前");

  PutBytes("D:\\FOLVANE.INI", "");
  EXPECT_EQ(Lookup("D:\\DOCS", "A.TXT"), "A.TXT");
  names::SetLongName("D:\\DOCS", "A.TXT", "ドライブの名前");
  EXPECT_EQ(Lookup("D:\\DOCS", "A.TXT"), "ドライブの名前");
  EXPECT_EQ(Stored("D:\\FOLVANE.INI", "\\DOCS", "A.TXT"), "ドライブの名前");
  EXPECT_EQ(Stored(kSettings, "D:\\DOCS", "A.TXT"), "中央の名前");

  std::filesystem::remove(Host("D:\\FOLVANE.INI"));
  EXPECT_EQ(Lookup("D:\\DOCS", "A.TXT"), "中央の名前");
  // Drive C has no map of its own throughout.
  names::SetLongName("C:\\", "B.TXT", "ルート");
  EXPECT_EQ(Stored(kSettings, "C:\\", "B.TXT"), "ルート");
}

// CopyLongName reads where LookupLongName reads and writes where SetLongName writes,
// whichever drives have a map of their own, also with the drive letter spelt otherwise.
TEST_F(LongNameTest, CopyLongNameUsesTheMapOfEachDirectory) {
  struct Case {
    bool mapOnC, mapOnD;
    std::string from, to;
  };
  const Case cases[] = {
      {false, false, "C:\\SRC", "c:\\DST"}, {false, true, "C:\\SRC", "D:\\DST"}, {true, false, "C:\\SRC", "D:\\DST"},
      {true, false, "C:\\SRC", "c:\\DST"},  {false, true, "D:\\SRC", "d:\\DST\\"}, {true, true, "D:\\SRC", "C:\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from + " -> " + c.to + " maps C " + std::to_string(c.mapOnC) + " D " + std::to_string(c.mapOnD));
    for (const char* map : {"C:\\FOLVANE.INI", "D:\\FOLVANE.INI"}) std::filesystem::remove(Host(map));
    profile::WritePrivateProfileString(nullptr, nullptr, nullptr, kSettings);
    std::filesystem::remove(Host(kSettings));
    if (c.mapOnC) PutBytes("C:\\FOLVANE.INI", "");
    if (c.mapOnD) PutBytes("D:\\FOLVANE.INI", "");
    names::SetLongName(c.from, "A.TXT", "元の名前");
    names::CopyLongName(c.from, "A.TXT", c.to, "B.TXT");
    EXPECT_EQ(Lookup(c.to, "B.TXT"), "元の名前");
    names::CopyLongName(c.from, "NONAME.TXT", c.to, "C.TXT");
    EXPECT_EQ(Lookup(c.to, "C.TXT"), "NONAME.TXT");
    // The entry is where SetLongName puts it: the target drive's own map when it has one.
    const bool targetMap = std::toupper(static_cast<unsigned char>(c.to[0])) == 'C' ? c.mapOnC : c.mapOnD;
    const std::string file = targetMap ? std::string(1, c.to[0]) + ":\\FOLVANE.INI" : kSettings;
    std::string section = c.to;
    if (section.size() > 3 && section.back() == '\\') section.pop_back();
    if (targetMap) section = section.substr(2);
    EXPECT_EQ(Stored(file, section, "B.TXT"), "元の名前");
  }
}

TEST_F(LongNameTest, ProgramInADriveRootSharesOneFile) {
  names::SetSettingsFile("C:\\FOLVANE.INI");
  profile::WritePrivateProfileString("Folvane", "Save", "1", "C:\\FOLVANE.INI");
  names::SetLongName("C:\\WORK", "A.TXT", "作業");
  EXPECT_EQ(Stored("C:\\FOLVANE.INI", "\\WORK", "A.TXT"), "作業");
  EXPECT_EQ(Stored("C:\\FOLVANE.INI", "Folvane", "Save"), "1");
  std::string display;
  names::LookupLongName("C:\\WORK\\", "a.txt", display);
  EXPECT_EQ(display, "作業");
  std::string value;
  EXPECT_EQ(names::ReadProfileEntry("Folvane", "Save", value), 0);
  EXPECT_EQ(value, "1");
}

TEST_F(LongNameTest, KeysMatchWithoutRegardToCase) {
  names::SetLongName("C:\\WORK\\", "REPORT.TXT", "報告書");
  EXPECT_EQ(Lookup("C:\\WORK", "report.txt"), "報告書");
  names::SetLongName("c:\\Work", "Report.Txt", "新しい報告書");
  EXPECT_EQ(Lookup("C:\\WORK", "REPORT.TXT"), "新しい報告書");
  const std::string text = cp932::ToUpper(Bytes(kSettings));
  const size_t first = text.find("REPORT.TXT=");
  ASSERT_NE(first, std::string::npos);
  EXPECT_EQ(text.find("REPORT.TXT=", first + 1), std::string::npos) << "one line per key";
}

TEST_F(LongNameTest, MissingAndEmptyLongNames) {
  EXPECT_EQ(Lookup("C:\\WORK", "NONE.TXT"), "NONE.TXT");    // no file
  names::SetLongName("C:\\WORK", "EMPTY.TXT", "");
  EXPECT_EQ(Lookup("C:\\WORK", "EMPTY.TXT"), "");           // found, empty
  EXPECT_EQ(Lookup("C:\\WORK", "NONE.TXT"), "NONE.TXT");    // no key
  EXPECT_EQ(Lookup("C:\\OTHER", "EMPTY.TXT"), "EMPTY.TXT"); // no section
  names::SetLongName("C:\\WORK", "SAME.TXT", "SAME.TXT");
  EXPECT_EQ(Lookup("C:\\WORK", "SAME.TXT"), "SAME.TXT");
  EXPECT_EQ(Stored(kSettings, "C:\\WORK", "SAME.TXT"), "SAME.TXT");
}

TEST_F(LongNameTest, ReadsStopAt499BytesNeverHalfACharacter) {
  const struct {
    std::string stored, read;
  } cases[] = {
      {std::string(600, 'x'), std::string(499, 'x')},
      {Repeat("あ", 300), Repeat("あ", 249)},            // 498 bytes: the 499th is a lead byte
      {"A" + Repeat("表", 300), "A" + Repeat("表", 249)},  // 499 bytes
      {"AB" + Repeat("ソ", 300), "AB" + Repeat("ソ", 248)},
      {std::string(499, 'y'), std::string(499, 'y')},
  };
  for (const auto& c : cases) {
    names::SetLongName("C:\\WORK", "LONG.TXT", c.stored);
    EXPECT_EQ(Stored(kSettings, "C:\\WORK", "LONG.TXT"), c.stored) << "stored whole";
    EXPECT_NE(Bytes(kSettings).find("LONG.TXT=" + Sjis(c.stored) + "\r\n"), std::string::npos);
    std::string display = Lookup("C:\\WORK", "LONG.TXT");
    EXPECT_EQ(display, c.read);
    EXPECT_LE(cp932::ByteLength(display), 499u);
  }
}

TEST_F(LongNameTest, StarRemovesTheKeyLineAndNothingElse) {
  const std::string before = "[Folvane]\r\nSave=1\r\n[C:\\WORK]\r\nA.TXT=" + Sjis("一") + "\r\nB.TXT=\x95\x5C\xFF\r\n" +
                             "C.TXT=" + Sjis("三") + "\r\n";
  PutBytes(kSettings, before);
  EXPECT_EQ(Lookup("C:\\WORK", "B.TXT"), "表\xEF\xBF\xBD");  // damaged text is shown as well as it can be
  names::SetLongName("C:\\WORK\\", "a.txt", "*");
  EXPECT_EQ(Bytes(kSettings),
            "[Folvane]\r\nSave=1\r\n[C:\\WORK]\r\nB.TXT=\x95\x5C\xFF\r\nC.TXT=" + Sjis("三") + "\r\n");
  EXPECT_EQ(Lookup("C:\\WORK", "A.TXT"), "A.TXT");
  EXPECT_EQ(Lookup("C:\\WORK", "C.TXT"), "三");
  // Removing what is not there changes nothing and reports nothing.
  const std::string now = Bytes(kSettings);
  names::SetLongName("C:\\WORK", "A.TXT", "*");
  EXPECT_EQ(Bytes(kSettings), now);
}

// The store shows nothing: it tells its caller, who shows the message.
TEST_F(LongNameTest, ReadOnlyMapReportsTheWriteFailureAndStaysAsItWas) {
  const std::string before = "[\\DOCS]\r\nA.TXT=" + Sjis("元の名前") + "\r\n";
  PutBytes("D:\\FOLVANE.INI", before);
  ASSERT_EQ(chmod(Host("D:\\FOLVANE.INI").c_str(), 0444), 0);
  EXPECT_FALSE(names::SetLongName("D:\\DOCS", "A.TXT", "新しい名前"));
  EXPECT_FALSE(names::SetLongName("D:\\DOCS", "A.TXT", "*"));
  EXPECT_EQ(boxes_.Count(), 0u);
  EXPECT_EQ(Bytes("D:\\FOLVANE.INI"), before);
  EXPECT_EQ(Lookup("D:\\DOCS", "A.TXT"), "元の名前");
}

TEST_F(LongNameTest, ProfileEntriesActOnTheSettingsFileOrTheFileGiven) {
  std::string value = "x";
  EXPECT_EQ(names::ReadProfileEntry("Folvane", "FontName", value), 1);
  EXPECT_EQ(value, "");
  names::WriteProfileEntry("Folvane", "FontName", "ＭＳ ゴシック");
  EXPECT_EQ(names::ReadProfileEntry("folvane", "fontname", value), 0);
  EXPECT_EQ(value, "ＭＳ ゴシック");
  names::WriteProfileEntry("Folvane", "FontName", "*");
  EXPECT_EQ(names::ReadProfileEntry("Folvane", "FontName", value), 1);
  // A stored "*" reads as missing.
  PutBytes(kSettings, "[Folvane]\r\nFontSize=*\r\n");
  EXPECT_EQ(names::ReadProfileEntry("Folvane", "FontSize", value), 1);
  EXPECT_EQ(value, "");
  // Another profile file, given.
  const profile::ResolvedFile other("C:\\OTHER.INI");
  EXPECT_TRUE(names::WriteProfileEntry(other, "S", "K", "v"));
  EXPECT_EQ(Stored("C:\\OTHER.INI", "S", "K"), "v");
  EXPECT_EQ(names::ReadProfileEntry(profile::ResolvedFile("C:\\OTHER.INI"), "s", "k", value), 0);
  EXPECT_EQ(value, "v");
  EXPECT_EQ(names::ReadProfileEntry("S", "K", value), 1);
}

// A loop of many files looks for a drive map once per drive: its entries all go to the
// map chosen for its first file; the next operation finds a map that appeared meanwhile.
TEST_F(LongNameTest, InsideABatchEachDriveIsLookedAtOnceForADriveMap) {
  {
    profile::WriteBatch batch;
    EXPECT_TRUE(names::SetLongName("D:\\DOCS", "A.TXT", "一"));
    PutBytes("D:\\FOLVANE.INI", "");
    EXPECT_TRUE(names::SetLongName("D:\\DOCS", "B.TXT", "二"));
    EXPECT_TRUE(batch.End());
  }
  EXPECT_EQ(Stored(kSettings, "D:\\DOCS", "A.TXT"), "一");
  EXPECT_EQ(Stored(kSettings, "D:\\DOCS", "B.TXT"), "二");
  EXPECT_TRUE(names::SetLongName("D:\\DOCS", "C.TXT", "三"));
  EXPECT_EQ(Stored("D:\\FOLVANE.INI", "\\DOCS", "C.TXT"), "三");
  EXPECT_EQ(Stored(kSettings, "D:\\DOCS", "C.TXT"), "*");
}

TEST_F(LongNameTest, ChangesByAnotherProgramAreSeenAtTheNextLookup) {
  names::SetLongName("C:\\WORK", "A.TXT", "前");
  EXPECT_EQ(Lookup("C:\\WORK", "A.TXT"), "前");
  std::string text = Bytes(kSettings);
  const std::string from = Sjis("前"), to = Sjis("後ろ");
  text.replace(text.find(from), from.size(), to);
  PutBytes(kSettings, text);
  EXPECT_EQ(Lookup("C:\\WORK", "A.TXT"), "後ろ");
}

}  // namespace

namespace {

// The long names of a directory read at once give what the lookups one by one give,
// whatever the map holds: repeated keys (the first wins), quoted and blank-edged values,
// the "*" that means missing, empty values, long values cut at 499 bytes, keys in
// another letter case, a batch's edits not yet on the disk.
TEST_F(LongNameTest, DirectoryLongNamesGiveWhatTheLookupsGive) {
  const std::string longValue = Repeat("表", 300);
  PutBytes(kSettings, Sjis("[C:\\WORK]\r\nA.TXT=見積書\r\na.txt=二つ目\r\nB.TXT=\"  案  \"\r\nC.TXT=*\r\nD.TXT=\r\n"
                           "E.TXT=" + longValue + "\r\nf.txt=小文字\r\nG.TXT=  'q'  \r\n[c:\\work]\r\nH.TXT=二つ目の節\r\n"));
  const char* names[] = {"A.TXT", "B.TXT", "C.TXT", "D.TXT", "E.TXT", "F.TXT", "G.TXT", "H.TXT", "NONE.TXT", "新.TXT"};
  auto same = [&](const char* when) {
    SCOPED_TRACE(when);
    for (const char* dir : {"C:\\WORK", "C:\\WORK\\", "c:\\work "}) {
      const names::DirectoryLongNames all(dir);
      for (const char* name : names) {
        std::string shown;
        all.Lookup(name, shown);
        EXPECT_EQ(shown, Lookup(dir, name)) << dir << " " << name;
      }
    }
  };
  same("as stored");
  {
    profile::WriteBatch batch;
    names::SetLongName("C:\\WORK", "a.txt", "直した");
    names::SetLongName("C:\\WORK", "B.TXT", "*");
    names::SetLongName("C:\\WORK", "新.TXT", "新しい");
    same("inside a batch");
    EXPECT_TRUE(batch.End());
  }
  same("after the batch");
}

// What is read at once stays as it was read: a later change of the map, or a drive map
// that appears, shows in the next reading only.
TEST_F(LongNameTest, DirectoryLongNamesStayAsTheMapsWereWhenRead) {
  names::SetLongName("D:\\DOCS", "A.TXT", "前");
  const names::DirectoryLongNames before("D:\\DOCS");
  names::SetLongName("D:\\DOCS", "A.TXT", "後");
  names::SetLongName("D:\\DOCS", "B.TXT", "新");
  std::string shown;
  before.Lookup("A.TXT", shown);
  EXPECT_EQ(shown, "前");
  before.Lookup("B.TXT", shown);
  EXPECT_EQ(shown, "B.TXT");
  PutBytes("D:\\FOLVANE.INI", Sjis("[\\DOCS]\r\nA.TXT=ドライブの\r\n"));
  before.Lookup("A.TXT", shown);
  EXPECT_EQ(shown, "前");
  const names::DirectoryLongNames after("D:\\DOCS");
  after.Lookup("A.TXT", shown);
  EXPECT_EQ(shown, "ドライブの");
  after.Lookup("B.TXT", shown);
  EXPECT_EQ(shown, "B.TXT");  // the drive map hides the central one
}

// A file without a long name shows its host name where that is no 8.3 name; an entry
// still wins, and a file that is not there shows its real name.
TEST_F(LongNameTest, LookupGivesTheHostNameOfAFileWithoutAnEntry) {
  const std::string host = machine_.WriteFile("C:\\WORK\\Quarterly report 2026.pdf");
  machine_.WriteFile("C:\\WORK\\notes.txt");
  std::string dos;
  ASSERT_EQ(dosfs::HostToDos(host, dos), 0);
  const std::string name = dos.substr(dos.rfind('\\') + 1);
  std::string shown;
  for (const char* dir : {"C:\\WORK", "C:\\WORK\\", "C:\\WORK "}) {
    names::LookupLongName(dir, name, shown);
    EXPECT_EQ(shown, "Quarterly report 2026.pdf") << dir;
  }
  names::LookupLongName("C:\\WORK", "NOTES.TXT", shown);
  EXPECT_EQ(shown, "NOTES.TXT");
  names::LookupLongName("C:\\WORK", "GONE.TXT", shown);
  EXPECT_EQ(shown, "GONE.TXT");
  names::SetLongName("C:\\WORK", name, "四半期報告");
  names::LookupLongName("C:\\WORK", name, shown);
  EXPECT_EQ(shown, "四半期報告");
  names::SetLongName("C:\\WORK", name, "*");
  machine::Machine m = machine::Current();
  m.hostNames = false;
  machine::SetCurrent(m);
  names::LookupLongName("C:\\WORK", name, shown);
  EXPECT_EQ(shown, name);
}

}  // namespace
