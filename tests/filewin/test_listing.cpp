/*
 * Checks the text, order and pictures that the listing functions give for directories and files
 * made in a temporary DOS-like machine. The fixture first writes and loads the extension tables,
 * then makes C:\WORK. Most tests then fill it, read it into a FileList or DirectoryTree and
 * compare the lines, mapping each line back to its real name or path. Expected columns and blanks
 * are counted in CP932 bytes, not in UTF-8 bytes or characters. The extension tables are global,
 * so the fixture clears them after each test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <set>
#include <sys/stat.h>
#include <sys/xattr.h>

#include "fileops/extensions.h"
#include "filewin/listing.h"
#include "names/longname.h"
#include "platform/cp932.h"
#include "platform/dosfs.h"
#include "platform/machine.h"
#include "platform/profile.h"
#include "tests/support/TestMachine.h"

namespace {

using filewin::DisplayFlags;

// Flags 0 to 4 switch on the columns size, date, time, attributes and real name; flag 5 adds no
// column but lets hidden and system files into the list.
constexpr DisplayFlags kAll{1, 1, 1, 1, 1, 1};
// No column before the display name, yet flag 5 is set, so a hidden file made by a test still
// counts as a line.
constexpr DisplayFlags kNameOnly{0, 0, 0, 0, 0, 1};
constexpr int kTextHeight = 13;  // "あ" in the display font

// A local calendar time with the full year and months from 1, in the order used by the brace lists
// of the tests.
struct Stamp {
  int year, month, day, hour, minute, second;
};

// Turns the local time into seconds for the file system. The tm fields count years from 1900 and
// months from 0, so December 1995 goes in as 95 and 11.
time_t LocalTime(const Stamp& s) {
  struct tm tm {};
  tm.tm_year = s.year - 1900;
  tm.tm_mon = s.month - 1;
  tm.tm_mday = s.day;
  tm.tm_hour = s.hour;
  tm.tm_min = s.minute;
  tm.tm_sec = s.second;
  // -1 lets mktime find out whether summer time applies on that date. The 0 left by the braces
  // would mean standard time, and a summer stamp could come back an hour off in the list.
  tm.tm_isdst = -1;
  return mktime(&tm);
}

// Each test gets a new fixture object and so its own machine; tm_ is already constructed when
// SetUp makes its first directory.
class ListingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!dosfs::DirectoryExists("C:\\FOLVANE")) {
      ASSERT_EQ(dosfs::MakeDirectory("C:\\FOLVANE"), 0);
    }
    names::SetSettingsFile("C:\\FOLVANE\\FOLVANE.INI");
    // In the Windows call of this name a null key removes the whole section, so the associations
    // written below are the complete set.
    profile::WriteProfileString("Extensions", nullptr, nullptr);
    profile::WriteProfileString("windows", "Programs", "com exe bat pif");
    // Three extensions share one player but expect different pictures, so the program alone cannot
    // decide the kind. "abc" has a .com program on purpose: KindPictures expects the plain picture
    // for it.
    const char* associations[][2] = {{"txt", "notepad.exe ^.txt"}, {"hlp", "winhelp.exe ^.hlp"},
                                     {"avi", "mplayer.exe ^.avi"}, {"wav", "mplayer.exe ^.wav"},
                                     {"mid", "mplayer.exe ^.mid"}, {"bmp", "pbrush.exe ^.bmp"},
                                     {"abc", "viewer.com ^.abc"}};
    for (auto& a : associations) ASSERT_NE(profile::WriteProfileString("Extensions", a[0], a[1]), 0);
    // Both loads come after the profile writes, since the tables are to hold the entries just
    // written.
    fileops::LoadAssociatedExtensions();
    fileops::LoadProgramExtensions();
    ASSERT_EQ(dosfs::MakeDirectory(kDir), 0);
  }
  void TearDown() override {
    // The tables live outside the fixture; entries left here would still be there for the next
    // test in the same process.
    fileops::AssociatedExtensions.clear();
    fileops::ProgramExtensions.clear();
  }

  // A file of the test directory with its size, time, attributes and long name.
  void MakeFile(const std::string& name, size_t size = 10, Stamp when = {1995, 12, 24, 9, 5, 0},
                int attr = dosfs::ATTR_ARCHIVE, const char* longName = nullptr) {
    // Writes the file through its host path but sets attributes and long name through the DOS one.
    // The assertions in here leave this helper, not the calling test, which runs on with the
    // failure recorded.
    std::string path = filewin::FullPath(kDir, name), host;
    ASSERT_EQ(dosfs::ToHost(path, host), 0) << name;
    // The stream is a temporary, closed at the end of this statement. The time must be set after
    // that, because writing the data gives the file a new modification time.
    std::ofstream(host, std::ios::binary) << std::string(size, 'x');
    struct timespec times[2];
    times[0].tv_sec = times[1].tv_sec = LocalTime(when);
    times[0].tv_nsec = times[1].tv_nsec = 0;
    ASSERT_EQ(::utimensat(AT_FDCWD, host.c_str(), times, 0), 0);
    ASSERT_EQ(dosfs::SetAttr(path, attr), 0) << name;
    // With a null longName no entry is made, and the file is displayed by its own name.
    if (longName) names::SetLongName(kDir, name, longName);
  }

  // Uses EXPECT because a gtest ASSERT cannot stand in a function that returns a value; after a
  // failed read the caller gets the list as it was left.
  filewin::FileList Read(const DisplayFlags& flags, int sortMode) {
    filewin::FileList list;
    EXPECT_EQ(filewin::ReadFileList(kDir, flags, sortMode, kTextHeight, list), 0);
    return list;
  }

  // The real file names in display order.
  static std::vector<std::string> Order(const filewin::FileList& list) {
    // Goes through FileNameOfLine rather than the line text, so the result holds for descending
    // modes and for files shown under a long name.
    std::vector<std::string> names;
    for (size_t p = 0; p < list.lines.size(); ++p) names.push_back(filewin::FileNameOfLine(list, static_cast<int>(p)));
    return names;
  }

  const std::string kDir = "C:\\WORK";
  testsupport::TestMachine tm_;
};

TEST_F(ListingTest, LineOfAFileWithEveryColumn) {
  MakeFile("README.TXT", 1234, {1995, 12, 24, 9, 5, 30}, dosfs::ATTR_ARCHIVE, "お知らせ");
  filewin::FileList list = Read(kAll, 0);
  ASSERT_EQ(list.lines.size(), 1u);
  // The columns are the name padded to 13, the size right-aligned in 10 plus a blank, date and
  // time in 15 and the attributes in 5. The 30 seconds of the stamp do not appear.
  EXPECT_EQ(list.lines[0].text, "README.TXT   " "      1234 " "95/12/24 09:05 " "   a " "お知らせ");
  EXPECT_EQ(list.lines[0].picture, 2);

  struct Case {
    DisplayFlags flags;
    const char* line;
  };
  // A column that is off takes no room at all. The last case shows that the real name, though it
  // is flag 4, stands before the size, which is flag 0.
  const Case cases[] = {
      {{0, 0, 0, 0, 0, 1}, "お知らせ"},
      {{0, 1, 0, 0, 0, 1}, "95/12/24 お知らせ"},
      {{0, 0, 1, 0, 0, 1}, "09:05 お知らせ"},
      {{1, 0, 0, 0, 1, 1}, "README.TXT         1234 お知らせ"},
  };
  for (const Case& c : cases) {
    filewin::FileList l = Read(c.flags, 0);
    ASSERT_EQ(l.lines.size(), 1u);
    EXPECT_EQ(l.lines[0].text, c.line);
  }
}

// Formats an entry built by hand, without a file. The letters r, h, s, a have fixed places with a
// blank for each one missing, and one blank follows: attribute 0 gives five blanks before the X.
TEST_F(ListingTest, AttributeLettersStandInTheirPlaces) {
  filewin::FileEntry e;
  e.displayName = "X";
  const std::pair<int, const char*> cases[] = {
      {0, "     X"},
      {dosfs::ATTR_READONLY | dosfs::ATTR_HIDDEN | dosfs::ATTR_SYSTEM | dosfs::ATTR_ARCHIVE, "rhsa X"},
      {dosfs::ATTR_READONLY | dosfs::ATTR_SYSTEM, "r s  X"},
  };
  for (const auto& [attr, line] : cases) {
    e.attributes = attr;
    EXPECT_EQ(filewin::FormatFileLine(e, {0, 0, 0, 1, 0, 0}), line);
  }
}

// The real-name column is 13 bytes wide. In the third case seven characters need 14 bytes; cutting
// at 13 would leave half of the last one, so 12 bytes stay and a blank fills the column.
TEST_F(ListingTest, ColumnsCountCp932BytesAndNeverCutACharacter) {
  filewin::FileEntry e;
  e.displayName = "長い名前";
  const std::pair<const char*, const char*> cases[] = {
      {"日本.TXT", "日本.TXT     長い名前"},         // 8 bytes + 5 blanks
      {"あいうえおかX", "あいうえおかX長い名前"},     // exactly 13 bytes
      {"あいうえおかき", "あいうえおか 長い名前"},    // 14 bytes: the last character goes whole
      {"ｱｲｳｴｵｶｷｸ.ｹｺｻ", "ｱｲｳｴｵｶｷｸ.ｹｺｻ 長い名前"},  // half-width katakana: one byte each
  };
  for (const auto& [name, line] : cases) {
    e.realName = name;
    EXPECT_EQ(filewin::FormatFileLine(e, {0, 0, 0, 0, 1, 0}), line) << name;
  }
}

TEST_F(ListingTest, JapaneseNamesKeepTheColumnsAligned) {
  MakeFile("日本.TXT", 5, {2001, 2, 3, 4, 5, 6}, dosfs::ATTR_ARCHIVE, "日本語の長い名前です");
  MakeFile("A.TXT", 123456, {2001, 2, 3, 4, 5, 6}, dosfs::ATTR_READONLY, "ｶﾀｶﾅ");
  MakeFile("B.TXT", 0, {2001, 2, 3, 4, 5, 6}, dosfs::ATTR_ARCHIVE);
  // By display name: B.TXT (ASCII), 日本語... (93 FA..), ｶﾀｶﾅ (B6..).
  const std::pair<const char*, const char*> expected[] = {
      {"B.TXT        " "         0 " "01/02/03 04:05 " "   a ", "B.TXT"},
      {"日本.TXT     " "         5 " "01/02/03 04:05 " "   a ", "日本語の長い名前です"},
      {"A.TXT        " "    123456 " "01/02/03 04:05 " "r    ", "ｶﾀｶﾅ"},
  };
  filewin::FileList list = Read(kAll, 1);
  // The counts must agree before the loop uses the line number as an index into the expected rows.
  ASSERT_EQ(list.lines.size(), std::size(expected));
  for (size_t p = 0; p < list.lines.size(); ++p) {
    std::string sjis, columns, name;
    // The comparison is made in CP932 because the column offsets are byte offsets there: 日本 takes
    // 4 bytes, but 6 in UTF-8, where a cut at 44 would fall elsewhere on each line.
    ASSERT_TRUE(cp932::FromUtf8(list.lines[p].text, sjis));
    ASSERT_TRUE(cp932::FromUtf8(expected[p].first, columns));
    ASSERT_TRUE(cp932::FromUtf8(expected[p].second, name));
    // 13 + 11 + 15 + 5 bytes of columns before the display name on every line.
    ASSERT_EQ(columns.size(), 44u);
    EXPECT_EQ(sjis.substr(0, 44), columns) << p;
    EXPECT_EQ(sjis.substr(44), name) << p;
  }
}

// Mode 2 sorts by date upwards and mode 5 downwards. The key is text with a two-digit year, so
// "00/01/01 00:00" of 2000 comes before "99/12/31 23:59" of 1999. A.TXT and C.TXT differ in
// seconds, which the key leaves out.
TEST_F(ListingTest, DateSortComparesTheTwoDigitYearText) {
  MakeFile("A.TXT", 1, {2000, 1, 1, 0, 0, 10});
  MakeFile("B.TXT", 1, {1999, 12, 31, 23, 59, 0});
  MakeFile("C.TXT", 1, {2000, 1, 1, 0, 0, 50});  // same minute as A.TXT: equal keys
  EXPECT_EQ(Order(Read(kNameOnly, 2)), (std::vector<std::string>{"A.TXT", "C.TXT", "B.TXT"}));
  EXPECT_EQ(Order(Read(kNameOnly, 5)), (std::vector<std::string>{"B.TXT", "C.TXT", "A.TXT"}));
  filewin::FileList list = Read(kNameOnly, 2);
  EXPECT_EQ(list.lstTmp[0].key, "00/01/01 00:00");
  EXPECT_EQ(list.lstTmp[2].key, "99/12/31 23:59");
}

TEST_F(ListingTest, EqualKeysKeepTheRealNameOrder) {
  std::vector<std::string> byName;
  // The counter doubles as the second, so it must stay below 60. Forty equal keys give a sort that
  // is not stable a good chance to show itself, which three files might not.
  for (int i = 0; i < 40; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "E%02d.TXT", i);
    byName.push_back(name);
    MakeFile(name, 1, {1998, 7, 1, 12, 30, i});  // one minute: one key
  }
  EXPECT_EQ(Order(Read(kNameOnly, 2)), byName);
  // Descending is the exact reverse of the ascending list, so files with equal keys appear in
  // reverse name order too.
  EXPECT_EQ(Order(Read(kNameOnly, 5)), std::vector<std::string>(byName.rbegin(), byName.rend()));
}

TEST_F(ListingTest, LongNameSortMixesFilesWithoutLongNames) {
  MakeFile("A.TXT", 1, {1995, 1, 1, 0, 0, 0}, dosfs::ATTR_ARCHIVE, "いろは");
  MakeFile("B.TXT");
  MakeFile("C.TXT", 1, {1995, 1, 1, 0, 0, 0}, dosfs::ATTR_ARCHIVE, "abc");
  MakeFile("D.TXT", 1, {1995, 1, 1, 0, 0, 0}, dosfs::ATTR_ARCHIVE, "Zebra");
  MakeFile("E.TXT");
  // Shift JIS order, not Unicode order: 亜 is 88 9F, 一 is 88 EA (U+4E9C > U+4E00).
  MakeFile("F.TXT", 1, {1995, 1, 1, 0, 0, 0}, dosfs::ATTR_ARCHIVE, "一");
  MakeFile("G.TXT", 1, {1995, 1, 1, 0, 0, 0}, dosfs::ATTR_ARCHIVE, "亜");
  MakeFile("H.TXT", 1, {1995, 1, 1, 0, 0, 0}, dosfs::ATTR_ARCHIVE, "ABC");  // equal to "abc"
  // Keys compare without case: "abc" and "ABC" are equal and keep the order C, H; "Zebra" comes
  // after "E.TXT". A file without a long name takes part with its real name. The double-byte names
  // follow, as their lead bytes lie above the ASCII letters.
  const std::vector<std::string> ascending{"C.TXT", "H.TXT", "B.TXT", "E.TXT", "D.TXT", "A.TXT", "G.TXT", "F.TXT"};
  filewin::FileList list = Read(kNameOnly, 1);
  EXPECT_EQ(Order(list), ascending);
  EXPECT_EQ(list.lines[1].text, "ABC");
  EXPECT_EQ(list.lines[2].text, "B.TXT");

  // Descending: line 0 is the file of the last key, and the lines map back through it.
  filewin::FileList down = Read(kNameOnly, 4);
  // Equal keys ("abc", "ABC") are visited last to first as well.
  const std::vector<std::string> descending(ascending.rbegin(), ascending.rend());
  EXPECT_EQ(Order(down), descending);
  EXPECT_EQ(down.lines[0].text, "一");
  // lstTmp stays in ascending key order even in mode 4; the mapping turns the direction. The index
  // it yields is a position in filFile, not a line number.
  EXPECT_EQ(filewin::LineToFileIndex(down.lstTmp, 4, 0), down.lstTmp.back().index);
  EXPECT_EQ(down.filFile.List(down.lstTmp.back().index), "F.TXT");
}

// 字 is 8E 9A: its second byte lies in the lead-byte range, and the letter after it is
// still a letter of its own, folded like any other.
TEST_F(ListingTest, LongNameSortFoldsTheLetterAfterADoubleByteCharacter) {
  // If 9A were taken as a lead byte, the letter behind it would go unfolded and the order would be
  // 字A, 字C, 字a, 字b. Folded, 字C comes last.
  const char* names[][2] = {{"P1.TXT", "字b"}, {"P2.TXT", "字A"}, {"P3.TXT", "字a"}, {"P4.TXT", "字C"}};
  for (auto& n : names) MakeFile(n[0], 1, {1995, 1, 1, 0, 0, 0}, dosfs::ATTR_ARCHIVE, n[1]);
  // 字A and 字a are equal keys and keep the real-name order.
  EXPECT_EQ(Order(Read(kNameOnly, 1)), (std::vector<std::string>{"P2.TXT", "P3.TXT", "P1.TXT", "P4.TXT"}));
}

TEST_F(ListingTest, RealNameSortIgnoresCaseOfTheListBox) {
  // The files are made out of order, so the result cannot come from the order of creation. "A.TXT"
  // precedes "A_.TXT" because the full stop (2E) is below the underscore (5F).
  for (const char* n : {"B.TXT", "A_.TXT", "A.TXT", "_.TXT"}) MakeFile(n);
  // "_" (5F) sorts after the letters folded to upper case (41..5A).
  EXPECT_EQ(Order(Read(kNameOnly, 0)), (std::vector<std::string>{"A.TXT", "A_.TXT", "B.TXT", "_.TXT"}));
  EXPECT_EQ(Order(Read(kNameOnly, 3)), (std::vector<std::string>{"_.TXT", "B.TXT", "A_.TXT", "A.TXT"}));
}

TEST_F(ListingTest, LineToFileIndexFollowsTheDirection) {
  std::vector<filewin::SortKey> keys{{"a", 2}, {"b", 0}, {"c", 1}};
  const int cases[][3] = {
      // sort mode, line, listing index
      {0, 0, 2}, {1, 2, 1}, {2, 1, 0}, {3, 0, 1}, {4, 2, 2}, {5, 1, 0},
      {0, 3, -1}, {3, -1, -1},
  };
  for (const auto& c : cases) EXPECT_EQ(filewin::LineToFileIndex(keys, c[0], c[1]), c[2]) << c[0] << " " << c[1];
}

TEST_F(ListingTest, KindPictures) {
  const int hidden = dosfs::ATTR_HIDDEN | dosfs::ATTR_ARCHIVE;
  struct Case {
    const char* name;
    int attr;
    int picture;
  };
  // The program test outranks the hidden attribute: SETUP.BAT is hidden and still gets 0. For
  // other files hidden changes the picture just where an association exists, 8 instead of 2;
  // without one it stays 1.
  const Case cases[] = {
      {"README.TXT", dosfs::ATTR_ARCHIVE, 2},
      {"HIDDEN.TXT", hidden, 8},                           // hidden with an association
      {"HIDDEN.XYZ", hidden, 1},                           // hidden without one
      {"SYSTEM.TXT", dosfs::ATTR_SYSTEM, 2},               // system but not hidden
      {"HELP.HLP", dosfs::ATTR_ARCHIVE, 3},
      {"MOVIE.AVI", dosfs::ATTR_ARCHIVE, 4},
      {"SOUND.WAV", dosfs::ATTR_ARCHIVE, 5},
      {"SONG.MID", dosfs::ATTR_ARCHIVE, 6},
      {"PICTURE.BMP", dosfs::ATTR_ARCHIVE, 7},
      {"VIEW.ABC", dosfs::ATTR_ARCHIVE, 1},                // its program does not end in ".EXE"
      {"NOTE.XYZ", dosfs::ATTR_ARCHIVE, 1},
      {"GAME.EXE", dosfs::ATTR_ARCHIVE, 0},
      {"GAME.EX", dosfs::ATTR_ARCHIVE, 0},                 // ".EX" occurs in the program list
      {"SETUP.BAT", hidden, 0},
  };
  for (const Case& c : cases) MakeFile(c.name, 1, {1995, 1, 1, 0, 0, 0}, c.attr);
  filewin::FileList list = Read(kAll, 0);
  ASSERT_EQ(list.lines.size(), std::size(cases));
  for (size_t p = 0; p < list.lines.size(); ++p) {
    std::string name = filewin::FileNameOfLine(list, static_cast<int>(p));
    // The lines come in real-name order, not in the order of the cases, so each line looks up its
    // case by name.
    for (const Case& c : cases)
      if (name == c.name) {
        EXPECT_EQ(list.lines[p].picture, c.picture) << name;
      }
  }

  // Without flag 5 hidden and system files are not listed at all.
  std::vector<std::string> shown = Order(Read({1, 1, 1, 1, 1, 0}, 0));
  for (const char* name : {"HIDDEN.TXT", "HIDDEN.XYZ", "SETUP.BAT", "SYSTEM.TXT"})
    EXPECT_EQ(std::count(shown.begin(), shown.end(), name), 0) << name;
  // The three hidden files and the system one drop out, which leaves 10 of the 14. The total also
  // catches a file that vanished without being named above.
  EXPECT_EQ(shown.size(), std::size(cases) - 4);

  // The work area tests whole cells of the program list.
  EXPECT_EQ(filewin::KindPicture(kDir, "GAME.EX", dosfs::ATTR_ARCHIVE, filewin::ProgramTest::WholeCell), 1);
  // "exe" is a whole cell of the program list, while "ex" is merely part of one. Hence GAME.EX
  // gets 1 here but 0 in the file list read above.
  EXPECT_EQ(filewin::KindPicture(kDir, "GAME.EXE", dosfs::ATTR_ARCHIVE, filewin::ProgramTest::WholeCell), 0);
}

// The shell is asked once per extension within a read; a file that has gone between the
// listing and the question gets no answer, and that says nothing about the other files
// of its extension, which keep the picture of their association.
TEST_F(ListingTest, AFileGoneBeforeItsAssociationIsAskedLeavesTheOthersOfItsExtensionAlone) {
  for (const char* name : {"A.TXT", "B.TXT", "C.TXT"}) MakeFile(name);
  // The listing is taken before the file is removed, so it still names A.TXT. That file is the
  // first line; if its missing answer were kept for the whole extension, B.TXT and C.TXT would get
  // picture 1 too.
  dosfs::FileListing listing;
  ASSERT_EQ(listing.SetPath(kDir), 0);
  ASSERT_EQ(listing.ListCount(), 3);
  std::string host;
  ASSERT_EQ(dosfs::ToHost(kDir + "\\A.TXT", host), 0);
  ASSERT_EQ(std::remove(host.c_str()), 0);  // by another program
  filewin::FileList list;
  ASSERT_EQ(filewin::ReadFileList(listing, kAll, 0, kTextHeight, list), 0);
  EXPECT_EQ(Order(list), (std::vector<std::string>{"A.TXT", "B.TXT", "C.TXT"}));
  ASSERT_EQ(list.lines.size(), 3u);
  EXPECT_EQ(list.lines[0].picture, 1);  // no answer for the file that has gone
  EXPECT_EQ(list.lines[1].picture, 2);
  EXPECT_EQ(list.lines[2].picture, 2);
}

TEST_F(ListingTest, ReadingShowsItsStatusAndDisablesTheWindow) {
  MakeFile("A.TXT");
  std::vector<std::string> events;
  filewin::ReadHooks hooks;
  hooks.statusText = [&](const std::string& t) { events.push_back("status:" + t); };
  // Both hooks write into one vector, so the test can check their order against each other: the
  // window is enabled again before the status text is cleared.
  hooks.setEnabled = [&](bool on) { events.push_back(on ? "enable" : "disable"); };
  filewin::FileList list;
  ASSERT_EQ(filewin::ReadFileList(kDir, kAll, 0, kTextHeight, list, hooks), 0);
  EXPECT_EQ(events, (std::vector<std::string>{"status:ファイルを読込んでいます", "disable", "enable", "status:"}));
  // The hooks keep adding to the same vector, so it is emptied before each read that is checked.
  events.clear();
  filewin::DirectoryTree tree;
  ASSERT_EQ(filewin::ReadDirectoryTree(kDir, kTextHeight, tree, hooks), 0);
  EXPECT_EQ(events, (std::vector<std::string>{"status:ディレクトリを読込んでいます", "disable", "enable", "status:"}));

  // A directory that is not there: the error number, an empty list, the window enabled again.
  events.clear();
  // The list still holds A.TXT from the first read, so the check for no lines proves that a failed
  // read empties it.
  EXPECT_NE(filewin::ReadFileList("C:\\NOWHERE", kAll, 0, kTextHeight, list, hooks), 0);
  EXPECT_TRUE(list.lines.empty());
  EXPECT_EQ(events.back(), "status:");
}

TEST_F(ListingTest, LineHeightIsTheTextHeightPlusTwoAtLeast16) {
  // Heights up to 14 give the minimum: 13 + 2 = 15 is raised to 16, and 14 + 2 reaches it exactly.
  // From 15 on the sum counts.
  EXPECT_EQ(filewin::LineHeight(13), 16);
  EXPECT_EQ(filewin::LineHeight(14), 16);
  EXPECT_EQ(filewin::LineHeight(15), 17);
  EXPECT_EQ(filewin::LineHeight(24), 26);
}

TEST_F(ListingTest, TreeOfTheRoot) {
  filewin::DirectoryTree tree;
  ASSERT_EQ(filewin::ReadDirectoryTree("C:\\", kTextHeight, tree), 0);
  // The offset is minus the number of lines from the root down to the directory read: -1 for the
  // root itself, -3 for C:\WORK\SUB in the deep tree below.
  EXPECT_EQ(tree.rootOffset, -1);
  ASSERT_EQ(tree.items.size(), 1u + tree.dirDir.ListCount());
  EXPECT_EQ(tree.items[0].text, "C:\\");
  EXPECT_EQ(tree.items[0].indent, 3);
  EXPECT_EQ(tree.items[0].picture, 1);
  // The root holds other directories as well, C:\FOLVANE among them, so WORK is searched for. This
  // also keeps the loop from passing with nothing to check.
  bool sawWork = false;
  for (size_t q = 1; q < tree.items.size(); ++q) {
    std::string path = tree.dirDir.List(static_cast<int>(q) - 1);
    EXPECT_EQ(tree.items[q].text, "   " + path.substr(3));
    EXPECT_EQ(tree.items[q].indent, 13);
    EXPECT_EQ(tree.items[q].picture, 0);
    EXPECT_EQ(filewin::DirectoryOfTreeLine(tree, static_cast<int>(q)), path);
    sawWork = sawWork || tree.items[q].text == "   WORK";
  }
  EXPECT_TRUE(sawWork);
}

// A subdirectory with the system attribute is left out of the tree as a hidden one is,
// and comes back once the attribute is cleared, by the file services (as the attribute
// dialog does) or by another program on the host.
TEST_F(ListingTest, SystemAndHiddenDirectoriesAreNotInTheTreeUntilTheirAttributeIsCleared) {
  for (const char* name : {"A", "HID", "SYS", "Z"}) ASSERT_EQ(dosfs::MakeDirectory(kDir + "\\" + name), 0);
  ASSERT_EQ(dosfs::SetAttr(kDir + "\\SYS", dosfs::ATTR_SYSTEM), 0);
  ASSERT_EQ(dosfs::SetAttr(kDir + "\\HID", dosfs::ATTR_HIDDEN), 0);
  dosfs::DirListing listing;
  ASSERT_EQ(listing.SetPath(kDir), 0);
  // Captures the listing by reference, so each call sees its latest Refresh. The second tree is
  // read from the path alone and must have as many lines, which ties the refreshed listing to a
  // new read.
  auto subdirectories = [&] {
    std::vector<std::string> out;
    filewin::DirectoryTree tree;
    EXPECT_EQ(filewin::ReadDirectoryTree(listing, kTextHeight, tree), 0);
    for (size_t q = 2; q < tree.items.size(); ++q) out.push_back(filewin::DirectoryOfTreeLine(tree, static_cast<int>(q)));
    filewin::DirectoryTree fresh;
    EXPECT_EQ(filewin::ReadDirectoryTree(kDir, kTextHeight, fresh), 0);
    EXPECT_EQ(fresh.items.size(), tree.items.size());
    return out;
  };
  EXPECT_EQ(subdirectories(), (std::vector<std::string>{"C:\\WORK\\A", "C:\\WORK\\Z"}));

  ASSERT_EQ(dosfs::SetAttr(kDir + "\\SYS", 0), 0);
  // The same listing object is used throughout and is refreshed after each change, before the tree
  // is built from it. HID keeps its attribute and stays out of every expected list.
  ASSERT_EQ(listing.Refresh(), 0);
  EXPECT_EQ(subdirectories(), (std::vector<std::string>{"C:\\WORK\\A", "C:\\WORK\\SYS", "C:\\WORK\\Z"}));

  // Another program sets and clears the attribute on the host.
  const std::string host = tm_.HostPath(kDir + "\\SYS");
  // The length 3 covers "0x4" without the terminating null. 4 is the DOS system bit, so the
  // directory must vanish just as after SetAttr.
  ASSERT_EQ(::setxattr(host.c_str(), "user.DOSATTRIB", "0x4", 3, 0), 0);
  ASSERT_EQ(listing.Refresh(), 0);
  EXPECT_EQ(subdirectories(), (std::vector<std::string>{"C:\\WORK\\A", "C:\\WORK\\Z"}));
  ASSERT_EQ(::removexattr(host.c_str(), "user.DOSATTRIB"), 0);
  ASSERT_EQ(listing.Refresh(), 0);
  EXPECT_EQ(subdirectories(), (std::vector<std::string>{"C:\\WORK\\A", "C:\\WORK\\SYS", "C:\\WORK\\Z"}));
}

TEST_F(ListingTest, TreeOfADeepDirectory) {
  ASSERT_EQ(dosfs::MakeDirectory("C:\\WORK\\SUB"), 0);
  ASSERT_EQ(dosfs::MakeDirectory("C:\\WORK\\SUB\\X"), 0);
  filewin::DirectoryTree tree;
  ASSERT_EQ(filewin::ReadDirectoryTree("C:\\WORK\\SUB", 20, tree), 0);
  EXPECT_EQ(tree.rootOffset, -3);
  EXPECT_EQ(tree.lineHeight, 22);
  struct Line {
    std::string text;
    int indent, picture;
    std::string directory;
  };
  // The blanks stand for the parent path and its separator: "C:\WORK" has 7 bytes, so SUB gets 8;
  // "C:\WORK\SUB" has 11, so X gets 12. The root already ends in its separator and gives 3. The
  // indent grows by 10 a level, and picture 1 marks the directory that was read.
  const Line expected[] = {
      {"C:\\", 3, 0, "C:\\"},
      {"   WORK", 13, 0, "C:\\WORK"},
      {"        SUB", 23, 1, "C:\\WORK\\SUB"},
      {"            X", 33, 0, "C:\\WORK\\SUB\\X"},
  };
  ASSERT_EQ(tree.items.size(), std::size(expected));
  for (size_t q = 0; q < tree.items.size(); ++q) {
    EXPECT_EQ(tree.items[q].text, expected[q].text) << q;
    EXPECT_EQ(tree.items[q].indent, expected[q].indent) << q;
    EXPECT_EQ(tree.items[q].picture, expected[q].picture) << q;
    EXPECT_EQ(filewin::DirectoryOfTreeLine(tree, static_cast<int>(q)), expected[q].directory) << q;
  }
}

// The last line tells the ways of counting apart: characters would give 11 blanks and UTF-8 bytes
// 15, against the 13 expected.
TEST_F(ListingTest, TreeBlanksCountCp932Bytes) {
  ASSERT_EQ(dosfs::MakeDirectory("C:\\WORK\\日本"), 0);
  ASSERT_EQ(dosfs::MakeDirectory("C:\\WORK\\日本\\ｶﾅ"), 0);
  filewin::DirectoryTree tree;
  ASSERT_EQ(filewin::ReadDirectoryTree("C:\\WORK\\日本", kTextHeight, tree), 0);
  ASSERT_EQ(tree.items.size(), 4u);
  EXPECT_EQ(tree.items[2].text, std::string(8, ' ') + "日本");
  // "C:\WORK\日本" is 12 bytes (10 characters), and one blank for the separator.
  EXPECT_EQ(tree.items[3].text, std::string(13, ' ') + "ｶﾅ");
}

// ---- host names as long names ----

void SetHostNames(bool on) {
  // Works on a copy of the current machine and sets it back, so the other settings stay as they
  // were.
  machine::Machine m = machine::Current();
  m.hostNames = on;
  machine::SetCurrent(m);
}

TEST_F(ListingTest, FilesWithoutLongNamesShowTheirHostNames) {
  tm_.WriteFile("C:\\WORK\\Quarterly report 2026.pdf", "12345");
  tm_.WriteFile("C:\\WORK\\notes.txt");
  tm_.WriteFile("C:\\WORK\\日本語メモ.TXT");
  tm_.WriteFile("C:\\WORK\\Has a long name.txt");
  std::string named;
  // The 8.3 name is asked for rather than written into the test, because dosfs derives it. The
  // long-name entry has to be stored under that name, not under the host name.
  ASSERT_EQ(dosfs::HostToDos(tm_.HostPath("C:\\WORK\\Has a long name.txt"), named), 0);
  const std::string file = named.substr(named.rfind('\\') + 1);
  names::SetLongName(kDir, file, "見積書");  // an entry wins over the host name

  filewin::FileList list = Read(kNameOnly, 1);  // sorted by display name
  std::vector<std::string> lines;
  for (const auto& l : list.lines) lines.push_back(l.text);
  // notes.txt differs from its 8.3 name just in case and is shown as NOTES.TXT. The last two
  // follow CP932 order: 見 is 8C A9, 日 is 93 FA.
  EXPECT_EQ(lines, (std::vector<std::string>{"NOTES.TXT", "Quarterly report 2026.pdf", "見積書", "日本語メモ.TXT"}));
  // The real-name column keeps the 8.3 name.
  list = Read(DisplayFlags{0, 0, 0, 0, 1, 1}, 0);
  // An 8.3 name has at most 12 bytes and so fits the 13-byte column uncut, which lets the start of
  // the line be compared with the full name.
  for (size_t p = 0; p < list.lines.size(); ++p) {
    const std::string real = filewin::FileNameOfLine(list, static_cast<int>(p));
    EXPECT_EQ(list.lines[p].text.substr(0, real.size()), real);
    EXPECT_TRUE(dosfs::IsValid83(real)) << real;
  }
  SetHostNames(false);
  list = Read(kNameOnly, 0);
  for (size_t p = 0; p < list.lines.size(); ++p) {
    // The file with the entry is passed over: its long name does not come from the host and need
    // not equal its 8.3 name.
    if (filewin::FileNameOfLine(list, static_cast<int>(p)) != file) {
      EXPECT_EQ(list.lines[p].text, filewin::FileNameOfLine(list, static_cast<int>(p)));
    }
  }
}

TEST_F(ListingTest, TreeLinesShowHostNamesBehindTheBlanksOfTheShownPath) {
  tm_.MakeDir("C:\\WORK\\Documents\\写真フォルダ\\Old photos");
  tm_.MakeDir("C:\\WORK\\Documents\\写真フォルダ\\smile \xF0\x9F\x98\x80");
  std::string dos;
  ASSERT_EQ(dosfs::HostToDos(tm_.HostPath("C:\\WORK\\Documents\\写真フォルダ"), dos), 0);
  filewin::DirectoryTree tree;
  ASSERT_EQ(filewin::ReadDirectoryTree(dos, kTextHeight, tree), 0);
  ASSERT_EQ(tree.items.size(), 6u);
  EXPECT_EQ(tree.items[0].text, "C:\\");
  EXPECT_EQ(tree.items[1].text, "   WORK");
  EXPECT_EQ(tree.items[2].text, std::string(8, ' ') + "Documents");
  // "C:\WORK\Documents" is 17 bytes, and one blank for the separator.
  EXPECT_EQ(tree.items[3].text, std::string(18, ' ') + "写真フォルダ");
  // "C:\WORK\Documents\写真フォルダ" is 30 bytes.
  std::set<std::string> subdirs = {tree.items[4].text, tree.items[5].text};
  // Compared as a set, so the test does not depend on how the two derived 8.3 names sort. The
  // emoji is shown whole although CP932 has no code for it.
  EXPECT_EQ(subdirs, (std::set<std::string>{std::string(31, ' ') + "Old photos",
                                            std::string(31, ' ') + "smile \xF0\x9F\x98\x80"}));
  // The lines still lead to the DOS paths.
  EXPECT_EQ(filewin::DirectoryOfTreeLine(tree, 3), dos);
  SetHostNames(false);
  ASSERT_EQ(filewin::ReadDirectoryTree(dos, kTextHeight, tree), 0);
  // With host names off the blanks follow the DOS path: the position of the last backslash is the
  // length of the parent path, and one more stands for the separator.
  EXPECT_EQ(tree.items[3].text, std::string(dos.rfind('\\') + 1, ' ') + dos.substr(dos.rfind('\\') + 1));
}

TEST_F(ListingTest, AnEntryWhoseNameCp932CannotHoldCountsTwoBytesEach) {
  // Each emoji takes four bytes in UTF-8; counting those would put 21 blanks before SUB instead of
  // 17.
  tm_.MakeDir("C:\\WORK\\\xF0\x9F\x98\x80\xF0\x9F\x98\x80 dir\\SUB");
  std::string dos;
  ASSERT_EQ(dosfs::HostToDos(tm_.HostPath("C:\\WORK\\\xF0\x9F\x98\x80\xF0\x9F\x98\x80 dir"), dos), 0);
  filewin::DirectoryTree tree;
  ASSERT_EQ(filewin::ReadDirectoryTree(dos, kTextHeight, tree), 0);
  ASSERT_EQ(tree.items.size(), 4u);
  EXPECT_EQ(tree.items[2].text, std::string(8, ' ') + "\xF0\x9F\x98\x80\xF0\x9F\x98\x80 dir");
  // "C:\WORK\" 8 bytes, two characters of two, " dir" 4: 16, and one for the separator.
  EXPECT_EQ(tree.items[3].text, std::string(17, ' ') + "SUB");
}

TEST_F(ListingTest, ListingTextGivesDirectoriesThenFilesInRealNameOrder) {
  MakeFile("B.TXT", 7, {2026, 1, 2, 3, 4, 0});
  MakeFile("A.TXT", 3, {2026, 1, 2, 3, 4, 0}, dosfs::ATTR_ARCHIVE, "お知らせ");
  MakeFile("HIDDEN.TXT", 1, {2026, 1, 2, 3, 4, 0}, dosfs::ATTR_HIDDEN);
  tm_.WriteFile("C:\\WORK\\Quarterly report 2026.pdf", "12345");
  ASSERT_EQ(dosfs::MakeDirectory("C:\\WORK\\SUB"), 0);
  tm_.MakeDir("C:\\WORK\\Documents");
  std::string report, docs;
  ASSERT_EQ(dosfs::HostToDos(tm_.HostPath("C:\\WORK\\Quarterly report 2026.pdf"), report), 0);
  ASSERT_EQ(dosfs::HostToDos(tm_.HostPath("C:\\WORK\\Documents"), docs), 0);
  // Drops the 8 bytes of "C:\WORK\" and leaves the bare 8.3 name, the first field of a line.
  report = report.substr(8);
  docs = docs.substr(8);
  // The directories and the report carry the time of their creation, so their expected text is
  // built from the time read back, unlike the fixed stamps of the other files.
  time_t t = 0;
  ASSERT_EQ(dosfs::FileDateTime("C:\\WORK\\" + report, t), 0);
  const std::string reportTime = filewin::FormatDateTime(t);
  ASSERT_EQ(dosfs::FileDateTime("C:\\WORK\\SUB", t), 0);
  const std::string subTime = filewin::FormatDateTime(t);
  ASSERT_EQ(dosfs::FileDateTime("C:\\WORK\\" + docs, t), 0);
  const std::string docsTime = filewin::FormatDateTime(t);

  std::vector<std::string> lines;
  ASSERT_EQ(filewin::ListingText(kDir, kNameOnly, lines), 0);
  std::vector<std::string> dirs = {docs + "\tDocuments\t<DIR>\t" + docsTime, "SUB\tSUB\t<DIR>\t" + subTime};
  // Directories and files are sorted apart, since all directories come first. Sorting whole lines
  // gives the real-name order, as the tab after the name is lower than any character in it.
  std::sort(dirs.begin(), dirs.end());
  std::vector<std::string> files = {"A.TXT\tお知らせ\t3\t26/01/02 03:04", "B.TXT\tB.TXT\t7\t26/01/02 03:04",
                                    "HIDDEN.TXT\tHIDDEN.TXT\t1\t26/01/02 03:04",
                                    report + "\tQuarterly report 2026.pdf\t5\t" + reportTime};
  std::sort(files.begin(), files.end());
  std::vector<std::string> expected = dirs;
  expected.insert(expected.end(), files.begin(), files.end());
  EXPECT_EQ(lines, expected);
  // Hidden files only with their display flag, as in the window.
  ASSERT_EQ(filewin::ListingText(kDir, DisplayFlags{0, 0, 0, 0, 0, 0}, lines), 0);
  // lines still holds the earlier result with HIDDEN.TXT in it, so the count of 0 also shows that
  // the call replaces the old contents.
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("HIDDEN", 0) == 0; }),
            0);
  // A directory that does not exist gives 76 and leaves no lines from the call before.
  EXPECT_EQ(filewin::ListingText("C:\\NOWHERE", kNameOnly, lines), 76);
  EXPECT_TRUE(lines.empty());
}

}  // namespace
