// Host names as long names: the name an entry shows, and copies and moves that keep the
// host name where the target keeps the source's 8.3 name.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/dosfs.h"
#include "platform/machine.h"
#include "tests/support/TestMachine.h"

namespace {

namespace fs = std::filesystem;
using testsupport::TestMachine;

// The tests write files through a TestMachine, look up the listed entry of a host name, and pass
// that entry's 8.3 name back into the file services. Results are then read on the host side, as
// the set of names in the target directory and the bytes of the files. A set with one name
// therefore also proves that no second file was left. The TestMachine comes first in each test,
// because the DOS paths and the current machine that SetHostNames changes depend on it.
std::set<std::string> HostNames(const std::string& dir) { return TestMachine::HostNames(dir); }

// The listed entry of a host name in a directory.
dosfs::Entry EntryOf(const char* dos, const std::string& host) {
  std::vector<dosfs::Entry> entries;
  EXPECT_EQ(dosfs::ListDirectory(dos, entries), 0);
  // The comparison is exact, so README.TXT and Readme.txt in one directory are two different
  // entries here.
  for (const dosfs::Entry& e : entries)
    if (e.hostName == host) return e;
  // The failure is not fatal, since a function that returns a value cannot use ASSERT. The caller
  // goes on with a default entry, and later checks may fail as a consequence.
  ADD_FAILURE() << host << " is not listed";
  return {};
}

void SetHostNames(bool on) {
  // Works on a copy of the current machine and sets it back, so that the drives and directories
  // stay as they are and just the switch changes.
  machine::Machine m = machine::Current();
  m.hostNames = on;
  machine::SetCurrent(m);
}

struct ShownCase {
  const char* host;
  bool showsHost;  // false: the 8.3 name shows
};

TEST(HostNames, AnEntryShowsItsHostNameWhereThatIsNotIts83Name) {
  TestMachine m;
  const ShownCase cases[] = {
      {"README.TXT", false},                  // an 8.3 name
      {"notes.txt", false},                   // the same letters in another case
      {"Quarterly report 2026.pdf", true},    // blanks, too long
      {".bashrc", true},                      // a leading dot
      {"Documents", true},                    // nine letters
      {"日本語メモ.TXT", true},               // Japanese, ten bytes before the dot
      {"写真.txt", false},                    // Japanese that fits 8.3
      {"smile \xF0\x9F\x98\x80.txt", true},   // a character CP932 has not
      {"a.b.c", true},                        // two dots
  };
  for (const ShownCase& c : cases) m.WriteFile(std::string("C:\\SHOWN\\") + c.host, "x");
  for (const ShownCase& c : cases) {
    const dosfs::Entry e = EntryOf("C:\\SHOWN", c.host);
    // Where the 8.3 name shows, the expected text is the entry's own name and not a literal, so
    // the test does not depend on how an alias is spelled.
    EXPECT_EQ(dosfs::ShownName(e), c.showsHost ? std::string(c.host) : e.name) << c.host;
    std::string shown;
    // The form that takes a DOS path has to give the same text as the form that takes an entry.
    ASSERT_EQ(dosfs::ShownName("C:\\SHOWN\\" + e.name, shown), 0) << c.host;
    EXPECT_EQ(shown, dosfs::ShownName(e)) << c.host;
  }
  // The files stay as written. Entries still carry their host names with the switch off, or
  // EntryOf could not find them, but ShownName now gives the 8.3 name for all cases.
  SetHostNames(false);
  for (const ShownCase& c : cases) {
    const dosfs::Entry e = EntryOf("C:\\SHOWN", c.host);
    EXPECT_EQ(dosfs::ShownName(e), e.name) << c.host;
  }
}

TEST(HostNames, TwoNamesThatDifferInCaseOnlyShowTheOneWithTheAlias) {
  TestMachine m;
  m.WriteFile("C:\\CASE\\README.TXT", "1");
  m.WriteFile("C:\\CASE\\Readme.txt", "2");
  const dosfs::Entry own = EntryOf("C:\\CASE", "README.TXT");
  const dosfs::Entry alias = EntryOf("C:\\CASE", "Readme.txt");
  EXPECT_EQ(dosfs::ShownName(own), "README.TXT");
  // Both names come to README.TXT in upper case, and the file spelled exactly so keeps it.
  // Readme.txt gets another alias, so its host name is no longer a mere case variant of its 8.3
  // name and is shown.
  EXPECT_NE(alias.name, "README.TXT");
  EXPECT_EQ(dosfs::ShownName(alias), "Readme.txt");
}

TEST(HostNames, MissingAndRootPaths) {
  TestMachine m;
  std::string shown;
  EXPECT_EQ(dosfs::ShownName("C:\\NOWHERE.TXT", shown), 53);
  // The root has no entry in a parent directory, so its path is the answer.
  ASSERT_EQ(dosfs::ShownName("C:\\", shown), 0);
  EXPECT_EQ(shown, "C:\\");
}

TEST(HostNames, TheDirectoryListingShowsHostNamesOfAncestorsAndSubdirectories) {
  TestMachine m;
  m.MakeDir("H:\\Documents\\写真フォルダ\\Old photos");
  m.MakeDir("H:\\Documents\\写真フォルダ\\RAW");
  const dosfs::Entry docs = EntryOf("H:\\", "Documents");
  // The path is put together level by level from 8.3 names, because "Documents" has nine letters
  // and its alias is known only from the listing.
  const std::string docsPath = "H:\\" + docs.name;
  const dosfs::Entry photos = EntryOf(docsPath.c_str(), "写真フォルダ");
  dosfs::DirListing list;
  ASSERT_EQ(list.SetPath(docsPath + "\\" + photos.name), 0);
  // Negative indexes climb from the directory itself: -1 is the listed directory, -2 its parent,
  // -3 the root. One step further gives an empty text, as does an index equal to the count.
  EXPECT_EQ(list.Shown(-1), "写真フォルダ");
  EXPECT_EQ(list.Shown(-2), "Documents");
  EXPECT_EQ(list.Shown(-3), "H:\\");
  EXPECT_EQ(list.Shown(-4), "");
  ASSERT_EQ(list.ListCount(), 2);
  // A set, so the order of the subdirectories is not tested.
  std::set<std::string> subdirs = {list.Shown(0), list.Shown(1)};
  EXPECT_EQ(subdirs, (std::set<std::string>{"Old photos", "RAW"}));
  EXPECT_EQ(list.Shown(2), "");
}

TEST(HostNameCopy, ACopyUnderTheSource83NameKeepsTheHostName) {
  TestMachine m;
  m.WriteFile("C:\\A\\Quarterly report 2026.pdf", "report");
  const std::string target = m.MakeDir("C:\\B");
  const dosfs::Entry e = EntryOf("C:\\A", "Quarterly report 2026.pdf");
  // The same 8.3 name on both sides is what makes the copy take over the long host name.
  ASSERT_EQ(dosfs::CopyFile("C:\\A\\" + e.name, "C:\\B\\" + e.name), 0);
  EXPECT_EQ(HostNames(target), (std::set<std::string>{"Quarterly report 2026.pdf"}));
  EXPECT_EQ(EntryOf("C:\\B", "Quarterly report 2026.pdf").name, e.name);
  EXPECT_EQ(TestMachine::ReadHostFile(target + "/Quarterly report 2026.pdf"), "report");
  // The letter case of the 8.3 name does not matter.
  const std::string other = m.MakeDir("C:\\D");
  ASSERT_EQ(dosfs::CopyFileIfNew("c:\\a\\" + e.name, "c:\\d\\" + e.name, true), 0);
  EXPECT_EQ(HostNames(other), (std::set<std::string>{"Quarterly report 2026.pdf"}));
}

TEST(HostNameCopy, ANewNameGivesThatName) {
  TestMachine m;
  m.WriteFile("C:\\A\\Quarterly report 2026.pdf", "report");
  const std::string target = m.MakeDir("C:\\B");
  const dosfs::Entry e = EntryOf("C:\\A", "Quarterly report 2026.pdf");
  // NEW.PDF is not the source's 8.3 name, so the caller's choice wins over the host name.
  ASSERT_EQ(dosfs::CopyFile("C:\\A\\" + e.name, "C:\\B\\NEW.PDF"), 0);
  EXPECT_EQ(HostNames(target), (std::set<std::string>{"NEW.PDF"}));
}

TEST(HostNameCopy, ALowerCaseHostNameStaysLowerCase) {
  TestMachine m;
  m.WriteFile("C:\\A\\notes.txt", "n");
  const std::string target = m.MakeDir("C:\\B");
  // The host name is carried over even where ShownName would give the 8.3 name: notes.txt does not
  // become NOTES.TXT.
  ASSERT_EQ(dosfs::CopyFile("C:\\A\\NOTES.TXT", "C:\\B\\NOTES.TXT"), 0);
  EXPECT_EQ(HostNames(target), (std::set<std::string>{"notes.txt"}));
}

TEST(HostNameCopy, ReplacingTheEntryThatHasThe83NameInTheTarget) {
  TestMachine m;
  m.WriteFile("C:\\A\\notes.txt", "new");
  const std::string target = m.WriteFile("C:\\B\\NOTES.TXT", "old");
  // CopyFileIfNew finds the target by its 8.3 name and refuses with 58, although the host name to
  // be written, notes.txt, is not there yet.
  ASSERT_EQ(dosfs::CopyFileIfNew("C:\\A\\NOTES.TXT", "C:\\B\\NOTES.TXT"), 58);
  ASSERT_EQ(dosfs::CopyFile("C:\\A\\NOTES.TXT", "C:\\B\\NOTES.TXT"), 0);
  const std::string dir = fs::path(target).parent_path().string();
  // On a host that tells case apart, writing notes.txt alone would leave NOTES.TXT beside it. The
  // single name shows that the old entry went.
  EXPECT_EQ(HostNames(dir), (std::set<std::string>{"notes.txt"}));
  EXPECT_EQ(TestMachine::ReadHostFile(dir + "/notes.txt"), "new");
}

TEST(HostNameCopy, ATargetWhoseAliasAnotherHostNameHolds) {
  // The target directory holds the alias that the source's host name has, under another
  // host name: the alias itself, which as a valid 8.3 name is its own 8.3 name.
  TestMachine m;
  m.WriteFile("C:\\A\\Quarterly report 2026.pdf", "mine");
  const dosfs::Entry mine = EntryOf("C:\\A", "Quarterly report 2026.pdf");
  const std::string theirs = m.WriteFile("C:\\B\\" + mine.name, "theirs");
  const std::string dir = fs::path(theirs).parent_path().string();
  ASSERT_EQ(dosfs::CopyFileIfNew("C:\\A\\" + mine.name, "C:\\B\\" + mine.name), 58);
  ASSERT_EQ(dosfs::CopyFile("C:\\A\\" + mine.name, "C:\\B\\" + mine.name), 0);
  EXPECT_EQ(HostNames(dir), (std::set<std::string>{"Quarterly report 2026.pdf"}));
  EXPECT_EQ(TestMachine::ReadHostFile(dir + "/Quarterly report 2026.pdf"), "mine");
  // With the former holder gone, the alias is free, and the copied file gets the same 8.3 name as
  // in the source directory.
  EXPECT_EQ(EntryOf("C:\\B", "Quarterly report 2026.pdf").name, mine.name);
}

TEST(HostNameCopy, AHostNameTakenByAnotherEntryOfTheTargetFallsBackTo83) {
  // The target directory has the source's host name already, under another 8.3 name:
  // that file is not touched, the copy goes under the 8.3 name as without host names.
  TestMachine m;
  m.WriteFile("C:\\A\\readme.txt", "mine");
  const std::string dir = fs::path(m.WriteFile("C:\\B\\README.TXT", "upper")).parent_path().string();
  m.WriteFile("C:\\B\\readme.txt", "lower");
  const dosfs::Entry lower = EntryOf("C:\\B", "readme.txt");
  // Precondition of the test: README.TXT owns the 8.3 name, so the copy's target is that file and
  // not readme.txt.
  ASSERT_NE(lower.name, "README.TXT");
  ASSERT_EQ(dosfs::CopyFile("C:\\A\\README.TXT", "C:\\B\\README.TXT"), 0);
  EXPECT_EQ(HostNames(dir), (std::set<std::string>{"README.TXT", "readme.txt"}));
  EXPECT_EQ(TestMachine::ReadHostFile(dir + "/README.TXT"), "mine");
  EXPECT_EQ(TestMachine::ReadHostFile(dir + "/readme.txt"), "lower");
}

TEST(HostNameCopy, WithTheSwitchOffTheCopyHasThe83Name) {
  TestMachine m;
  m.WriteFile("C:\\A\\Quarterly report 2026.pdf", "report");
  const std::string target = m.MakeDir("C:\\B");
  const dosfs::Entry e = EntryOf("C:\\A", "Quarterly report 2026.pdf");
  // Switched off only after the source is written and looked up, so the copy alone runs under the
  // changed setting.
  SetHostNames(false);
  ASSERT_EQ(dosfs::CopyFile("C:\\A\\" + e.name, "C:\\B\\" + e.name), 0);
  EXPECT_EQ(HostNames(target), (std::set<std::string>{e.name}));
}

TEST(HostNameCopy, AMoveByRenameKeepsTheHostName) {
  TestMachine m;
  m.WriteFile("C:\\A\\日本語メモ.TXT", "memo");
  const std::string target = m.MakeDir("C:\\B");
  const dosfs::Entry e = EntryOf("C:\\A", "日本語メモ.TXT");
  ASSERT_EQ(dosfs::RenameFile("C:\\A\\" + e.name, "C:\\B\\" + e.name), 0);
  EXPECT_EQ(HostNames(target), (std::set<std::string>{"日本語メモ.TXT"}));
  // The 8.3 name now leads nowhere in the source directory and to the moved file in the target.
  EXPECT_FALSE(dosfs::FileExists("C:\\A\\" + e.name));
  EXPECT_TRUE(dosfs::FileExists("C:\\B\\" + e.name));
}

}  // namespace
