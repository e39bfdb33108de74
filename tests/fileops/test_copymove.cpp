/*
 * Exercises the single-file copy and move calls and the helpers under them: path splitting, name
 * lists, error messages, long names and window refreshes. A test builds files on the fixture's
 * emulated drives, queues the answers to the message boxes it expects, makes the call, then
 * compares file bytes, long-name entries and the boxes shown. Answers have to be queued before the
 * call that opens the box. Entry() reads the long-name map, and "*" from it means that the map has
 * no entry for that file. The last tests add host file names, which reach the DOS side as 8.3
 * names.
 */
#include "fileops/copymove.h"

#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <vector>

#include "names/longname.h"
#include "platform/dosfs.h"
#include "platform/machine.h"
#include "platform/vberror.h"
#include "tests/fileops/FileOpsFixture.h"

namespace {

using fileopstest::FileOpsTest;
using testsupport::Box;

// Style of the overwrite questions; kPlain is the style of reports that offer only OK.
constexpr int kQuestion = winapi::MB_YESNO | winapi::MB_ICONEXCLAMATION;
constexpr int kPlain = winapi::MB_OK | winapi::MB_ICONEXCLAMATION;
const std::string kBad = "ファイル名に誤りがあります。";

// Uses EXPECT rather than ASSERT, so a wrong text, style and title all show up in one run.
void ExpectBox(const Box& box, const std::string& text, int style) {
  EXPECT_EQ(box.text, text);
  EXPECT_EQ(box.style, style);
  EXPECT_EQ(box.title, "フォルベイン");
}

// ---- Name lists and paths ----

TEST(NameList, SplitPath) {
  // The directory comes back without its closing backslash, so a root file gives "C:" and not
  // "C:\". The last row guards against splitting by bytes: in Shift-JIS the second byte of 表 has
  // the same code as a backslash.
  const struct {
    const char* path;
    const char* dir;
    const char* file;
  } cases[] = {
      {"C:\\WORK\\A.TXT", "C:\\WORK", "A.TXT"}, {"C:\\A.TXT", "C:", "A.TXT"},
      {"A.TXT", "", "A.TXT"},                   {"C:\\WORK\\", "C:\\WORK", ""},
      {"C:\\見積\\表.TXT", "C:\\見積", "表.TXT"},
  };
  for (const auto& c : cases) {
    // The "unset" marker proves that the file part is written even when the result is empty, as
    // for "C:\WORK\".
    std::string file = "unset";
    EXPECT_EQ(fileops::SplitPath(c.path, file), c.dir) << c.path;
    EXPECT_EQ(file, c.file) << c.path;
  }
}

TEST(NameList, WordsAtSingleSpaces) {
  // The count is the number of spaces plus one, so an empty list still counts as one name. A
  // caller has to test for an empty list itself.
  EXPECT_EQ(fileops::CountWords(""), 1);
  EXPECT_EQ(fileops::CountWords("A.TXT"), 1);
  EXPECT_EQ(fileops::CountWords("A.TXT B.DOC C.BMP"), 3);
  // Two adjacent spaces hold an empty name.
  const std::string list = "A.TXT  B.DOC";
  // Two spaces give 1 + 2 = 3 names. NthWord counts from 1, and name 2 is the empty one.
  ASSERT_EQ(fileops::CountWords(list), 3);
  EXPECT_EQ(fileops::NthWord(list, 1), "A.TXT");
  EXPECT_EQ(fileops::NthWord(list, 2), "");
  EXPECT_EQ(fileops::NthWord(list, 3), "B.DOC");
  EXPECT_EQ(fileops::NthWord("A.TXT B.DOC C.BMP", 3), "C.BMP");
  // Only the ends are trimmed; the space between the names stays as their separator.
  EXPECT_EQ(fileops::TrimBlanks("  A.TXT B.DOC "), "A.TXT B.DOC");
  EXPECT_EQ(fileops::TrimBlanks("   "), "");
}

TEST_F(FileOpsTest, SelectedNamesComeFromTheActiveWindowTrimmed) {
  std::string list = "unset";
  // The return value is 0 here and also with a selection below, so only the emptied list tells
  // that there was nothing to collect.
  EXPECT_EQ(fileops::GetSelectedNames(list), 0);
  EXPECT_EQ(list, "");  // no window
  auto* files = AddWindow(app::Kind::File, "C:\\A", {"A.TXT", "B.TXT"});
  files->selected = {1};
  // The window added last is the active one, so B.TXT in the first window is ignored. Rows 0, 1
  // and 3 give X, Y and W.
  auto* temp = AddWindow(app::Kind::Temp, "C:\\FOLVANE\\TEMP", {"X.TXT", "Y.TXT", "Z.TXT", "W.TXT"});
  temp->selected = {0, 1, 3};
  EXPECT_EQ(fileops::GetSelectedNames(list), 0);
  EXPECT_EQ(list, "X.TXT Y.TXT W.TXT");
  Main().MdiArea()->setActiveSubWindow(files->SubWindow());
  fileops::GetSelectedNames(list);
  EXPECT_EQ(list, "B.TXT");
}

TEST_F(FileOpsTest, FileErrorReports) {
  boxes.AcceptAny();
  // Errors 53, 75 and 76 share the file-name message, while 70 and 61 show their own vberror text.
  // The order here fixes the box indexes used below.
  for (int err : {53, 75, 76, 70, 61}) fileops::ReportFileError(err);
  ASSERT_EQ(boxes.Count(), 5u);
  for (int i = 0; i < 3; ++i) ExpectBox(boxes.Boxes()[i], kBad, kPlain);
  ExpectBox(boxes.Boxes()[3], vberror::Text(70), kPlain);
  ExpectBox(boxes.Boxes()[4], vberror::Text(61), kPlain);
}

// ---- Copy ----

TEST_F(FileOpsTest, CopyCarriesTheLongName) {
  Put("C:\\A\\A.TXT", "contents");
  machine.MakeDir("C:\\B");
  SetLongName("C:\\A", "A.TXT", "見積書");
  fileops::CopyOneFile("C:\\A\\A.TXT", "C:\\B\\A.TXT");
  EXPECT_EQ(Bytes("C:\\B\\A.TXT"), "contents");
  EXPECT_EQ(Entry("C:\\B", "A.TXT"), "見積書");
  EXPECT_EQ(Entry("C:\\A", "A.TXT"), "見積書");
  EXPECT_EQ(Bytes("C:\\A\\A.TXT"), "contents");
  EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(FileOpsTest, CopyWithoutLongNameGivesTheTargetTheRealName) {
  Put("C:\\A\\A.TXT");
  machine.MakeDir("C:\\B");
  ASSERT_EQ(Entry("C:\\A", "A.TXT"), "*");
  fileops::CopyOneFile("C:\\A\\A.TXT", "C:\\B\\A.TXT");
  // A source without an entry passes on its own file name as the long name.
  EXPECT_EQ(Entry("C:\\B", "A.TXT"), "A.TXT");
  fileops::CopyOneFile("C:\\A\\A.TXT", "C:\\B\\NEW.TXT");
  // The entry holds the source's name, not the name typed for the target.
  EXPECT_EQ(Entry("C:\\B", "NEW.TXT"), "A.TXT");
  EXPECT_EQ(Entry("C:\\A", "A.TXT"), "*");  // the source gets no entry
}

TEST_F(FileOpsTest, OverwriteAnsweredNoChangesNothing) {
  Put("C:\\A\\A.TXT", "new");
  Put("C:\\B\\A.TXT", "old");
  SetLongName("C:\\A", "A.TXT", "新しい");
  SetLongName("C:\\B", "A.TXT", "古い");
  boxes.Answer(winapi::IDNO);
  fileops::CopyOneFile("C:\\A\\A.TXT", "C:\\B\\A.TXT");
  ASSERT_EQ(boxes.Count(), 1u);
  ExpectBox(boxes.Boxes()[0], "同名のファイルが存在します。上書きコピーしてもよろしいですか？", kQuestion);
  EXPECT_EQ(Bytes("C:\\B\\A.TXT"), "old");
  EXPECT_EQ(Entry("C:\\B", "A.TXT"), "古い");

  // The same call answered with Yes replaces the entry together with the bytes, so the old long
  // name does not outlive the contents it belonged to.
  boxes.Answer(winapi::IDYES);
  fileops::CopyOneFile("C:\\A\\A.TXT", "C:\\B\\A.TXT");
  EXPECT_EQ(Bytes("C:\\B\\A.TXT"), "new");
  EXPECT_EQ(Entry("C:\\B", "A.TXT"), "新しい");
}

// A target that is the source itself, however spelt, is asked about and then fails:
// the file and its long name stay as they were.
TEST_F(FileOpsTest, CopyOntoItselfLeavesTheFileIntact) {
  Put("C:\\A\\A.TXT", "precious");
  SetLongName("C:\\A", "A.TXT", "大事な書類");
  // Drive D: is the same host directory as C:\A.
  machine.AddDrive('D', "fixed", "", "", machine.HostPath("C:\\A"));
  // The spellings differ by nothing, by case, by a "." step and by drive. Comparing path strings
  // exactly would catch only the first.
  const char* targets[] = {"C:\\A\\A.TXT", "c:\\a\\a.txt", "C:\\A\\.\\A.TXT", "D:\\A.TXT"};
  for (const char* target : targets) {
    boxes.Clear();
    // Yes goes to the overwrite question and OK to the failure report that follows it.
    boxes.Answer(winapi::IDYES).Answer(winapi::IDOK);
    fileops::CopyOneFile("C:\\A\\A.TXT", target);
    ASSERT_EQ(boxes.Count(), 2u) << target;
    EXPECT_EQ(boxes.Boxes()[0].style, kQuestion) << target;
    ExpectBox(boxes.Boxes()[1], kBad, kPlain);
    EXPECT_EQ(Bytes("C:\\A\\A.TXT"), "precious") << target;
    EXPECT_EQ(Entry("C:\\A", "A.TXT"), "大事な書類") << target;
  }
  // Entries are kept per DOS directory, so the one under C:\A is not seen through D:\. The "*"
  // shows that the failed copy wrote none there either.
  EXPECT_EQ(Entry("D:\\", "A.TXT"), "*");
}

// A move copies first and deletes the source afterwards. If the copy onto itself counted as done,
// the delete would remove the only file.
TEST_F(FileOpsTest, MoveOntoItselfNeverDeletes) {
  Put("C:\\A\\A.TXT", "precious");
  SetLongName("C:\\A", "A.TXT", "大事な書類");
  boxes.Answer(winapi::IDYES);
  boxes.AcceptAny();
  fileops::MoveOneFile("C:\\A\\A.TXT", "c:\\A\\A.TXT");
  ASSERT_EQ(boxes.Count(), 2u);
  ExpectBox(boxes.Boxes()[0], "同名のファイルが存在します。上書き移動してもよろしいですか？", kQuestion);
  ExpectBox(boxes.Boxes()[1], kBad, kPlain);
  EXPECT_EQ(Bytes("C:\\A\\A.TXT"), "precious");
  EXPECT_EQ(Entry("C:\\A", "A.TXT"), "大事な書類");
}

TEST_F(FileOpsTest, FailedCopiesReportAndChangeNothing) {
  Put("C:\\A\\A.TXT");
  machine.MakeDir("C:\\B");
  boxes.AcceptAny();
  fileops::CopyOneFile("C:\\A\\MISSING.TXT", "C:\\B\\MISSING.TXT");  // 53
  fileops::CopyOneFile("C:\\A\\A.TXT", "C:\\NODIR\\A.TXT");          // 76
  // An existing directory is not taken for a file of the same name: no overwrite question appears,
  // only the error.
  fileops::CopyOneFile("C:\\A\\A.TXT", "C:\\B");                     // the directory itself
  ASSERT_EQ(boxes.Count(), 3u);
  for (const Box& box : boxes.Boxes()) ExpectBox(box, kBad, kPlain);
  // A failed copy must not leave an entry behind for a file that was never created.
  EXPECT_EQ(Entry("C:\\B", "MISSING.TXT"), "*");
  EXPECT_EQ(Entry("C:\\NODIR", "A.TXT"), "*");
  EXPECT_EQ(Entry("C:\\", "B"), "*");
}

// SplitPath turns C:\ROOT.TXT into "C:", yet root entries are set and read here under "C:\". The
// root is the source of the copy and the target of the move, so both directions are covered.
TEST_F(FileOpsTest, FilesInTheRootDirectory) {
  Put("C:\\ROOT.TXT", "r");
  SetLongName("C:\\", "ROOT.TXT", "ルート");
  machine.MakeDir("C:\\B");
  fileops::CopyOneFile("C:\\ROOT.TXT", "C:\\B\\ROOT.TXT");
  EXPECT_EQ(Entry("C:\\B", "ROOT.TXT"), "ルート");
  Put("C:\\B\\X.TXT", "x");
  SetLongName("C:\\B", "X.TXT", "エックス");
  fileops::MoveOneFile("C:\\B\\X.TXT", "C:\\X.TXT");
  EXPECT_EQ(Bytes("C:\\X.TXT"), "x");
  EXPECT_EQ(Entry("C:\\", "X.TXT"), "エックス");
  EXPECT_EQ(Entry("C:\\B", "X.TXT"), "*");
}

// ---- Move ----

TEST_F(FileOpsTest, MoveTakesTheLongNameAlong) {
  Put("C:\\A\\A.TXT", "data");
  machine.MakeDir("C:\\B");
  SetLongName("C:\\A", "A.TXT", "見積書");
  fileops::MoveOneFile("C:\\A\\A.TXT", "C:\\B\\A.TXT");
  EXPECT_FALSE(Exists("C:\\A\\A.TXT"));
  EXPECT_EQ(Bytes("C:\\B\\A.TXT"), "data");
  // Entries are found by directory and 8.3 name, so one left here would attach itself to the next
  // A.TXT created in C:\A.
  EXPECT_EQ(Entry("C:\\A", "A.TXT"), "*");
  EXPECT_EQ(Entry("C:\\B", "A.TXT"), "見積書");
  EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(FileOpsTest, MoveWhoseDeleteFailsKeepsBothFiles) {
  Put("C:\\A\\A.TXT", "data");
  machine.MakeDir("C:\\B");
  SetLongName("C:\\A", "A.TXT", "見積書");
  // POSIX lets a file be unlinked whatever its own mode is, so the refusal comes from the DOS
  // layer, which treats a file without write permission as read-only.
  ASSERT_EQ(::chmod(machine.HostPath("C:\\A\\A.TXT").c_str(), 0444), 0);  // read-only: cannot be deleted
  boxes.AcceptAny();
  fileops::MoveOneFile("C:\\A\\A.TXT", "C:\\B\\A.TXT");
  ASSERT_EQ(boxes.Count(), 1u);
  ExpectBox(boxes.Boxes()[0], kBad, kPlain);
  EXPECT_EQ(Bytes("C:\\A\\A.TXT"), "data");
  EXPECT_EQ(Entry("C:\\A", "A.TXT"), "見積書");
  // The finished copy is not rolled back. It has no entry because the long name is carried over
  // only after the delete has succeeded.
  EXPECT_EQ(Bytes("C:\\B\\A.TXT"), "data");
  EXPECT_EQ(Entry("C:\\B", "A.TXT"), "*");
}

TEST_F(FileOpsTest, MoveOverwriteAnsweredNo) {
  Put("C:\\A\\A.TXT", "new");
  Put("C:\\B\\A.TXT", "old");
  SetLongName("C:\\A", "A.TXT", "新しい");
  boxes.Answer(winapi::IDNO);
  fileops::MoveOneFile("C:\\A\\A.TXT", "C:\\B\\A.TXT");
  EXPECT_EQ(Bytes("C:\\A\\A.TXT"), "new");
  EXPECT_EQ(Bytes("C:\\B\\A.TXT"), "old");
  EXPECT_EQ(Entry("C:\\A", "A.TXT"), "新しい");
  EXPECT_EQ(Entry("C:\\B", "A.TXT"), "*");
}

// Every completed file re-reads every child window; a refused or failed one does not.
TEST_F(FileOpsTest, EachCompletedFileRefreshesAllWindows) {
  Put("C:\\A\\A.TXT");
  Put("C:\\A\\B.TXT");
  Put("C:\\B\\B.TXT");
  auto* one = AddWindow(app::Kind::File, "C:\\A", {});
  // This window shows a directory that none of the calls touch, yet it is refreshed as well.
  auto* two = AddWindow(app::Kind::Temp, "C:\\FOLVANE\\TEMP", {});
  fileops::CopyOneFile("C:\\A\\A.TXT", "C:\\B\\A.TXT");
  EXPECT_EQ(one->refreshes, 1);
  EXPECT_EQ(two->refreshes, 1);
  // A move counts as one completed file: its copy and its delete together add one refresh, from 1
  // to 2.
  fileops::MoveOneFile("C:\\A\\A.TXT", "C:\\B\\C.TXT");
  EXPECT_EQ(one->refreshes, 2);
  // One refused copy and one failed copy follow, and both counters have to stay at 2.
  boxes.Answer(winapi::IDNO);
  fileops::CopyOneFile("C:\\A\\B.TXT", "C:\\B\\B.TXT");
  boxes.AcceptAny();
  fileops::CopyOneFile("C:\\A\\GONE.TXT", "C:\\B\\GONE.TXT");
  EXPECT_EQ(one->refreshes, 2);
  EXPECT_EQ(two->refreshes, 2);
}

// ---- Host names ----

// The 8.3 name a host name of a directory has.
std::string NameOf(const std::string& dosDir, const std::string& hostName) {
  std::vector<dosfs::Entry> entries;
  EXPECT_EQ(dosfs::ListDirectory(dosDir, entries), 0);
  for (const dosfs::Entry& e : entries)
    if (e.hostName == hostName) return e.name;
  // Records the failure and returns an empty name, so the test goes on and its later checks fail
  // too.
  ADD_FAILURE() << hostName;
  return "";
}

// Reads the host directory directly, past the DOS layer, to see the real names. The set makes the
// comparison independent of directory order, which the iterator does not define.
std::set<std::string> HostNamesIn(const std::string& hostDir) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(hostDir)) names.insert(e.path().filename().string());
  return names;
}

TEST_F(FileOpsTest, CopyAndMoveKeepTheHostNameAndCarryTheShownName) {
  machine.WriteFile("C:\\A\\Quarterly report 2026.pdf", "q");
  machine.WriteFile("C:\\A\\日本語メモ.TXT", "m");
  // MakeDir returns the host path of the new directory, which HostNamesIn needs.
  const std::string b = machine.MakeDir("C:\\B");
  const std::string report = NameOf("C:\\A", "Quarterly report 2026.pdf");
  const std::string memo = NameOf("C:\\A", "日本語メモ.TXT");
  fileops::CopyOneFile("C:\\A\\" + report, "C:\\B\\" + report);
  fileops::MoveOneFile("C:\\A\\" + memo, "C:\\B\\" + memo);
  // The targets were given as 8.3 names, yet the host files keep their full names, because the
  // target name equals the source's 8.3 name.
  EXPECT_EQ(HostNamesIn(b), (std::set<std::string>{"Quarterly report 2026.pdf", "日本語メモ.TXT"}));
  EXPECT_EQ(Entry("C:\\B", report), "Quarterly report 2026.pdf");
  EXPECT_EQ(Entry("C:\\B", memo), "日本語メモ.TXT");  // the move's source was gone when it was carried
  EXPECT_EQ(Entry("C:\\A", report), "*");
  EXPECT_EQ(Entry("C:\\A", memo), "*");
  // A typed new name gives that name; the shown name goes with it.
  fileops::CopyOneFile("C:\\A\\" + report, "C:\\B\\NEW.PDF");
  EXPECT_TRUE(HostNamesIn(b).count("NEW.PDF"));
  EXPECT_EQ(Entry("C:\\B", "NEW.PDF"), "Quarterly report 2026.pdf");
  EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(FileOpsTest, AHostNameTheMapCannotHoldTravelsWithoutAnEntryAndWithoutAMessage) {
  const std::string host = "smile \xF0\x9F\x98\x80.txt";
  machine.WriteFile("C:\\A\\" + host, "s");
  const std::string b = machine.MakeDir("C:\\B");
  const std::string name = NameOf("C:\\A", host);
  // This stale entry has to be removed by the copy, or the new file would be shown under the old
  // file's name.
  SetLongName("C:\\B", name, "古い名前");  // an entry of a file that was there before
  fileops::CopyOneFile("C:\\A\\" + name, "C:\\B\\" + name);
  EXPECT_EQ(HostNamesIn(b), (std::set<std::string>{host}));
  EXPECT_EQ(Entry("C:\\B", name), "*");
  std::string shown;
  // Without an entry the lookup falls back to the host name, so the file is still shown correctly.
  names::LookupLongName("C:\\B", name, shown);
  EXPECT_EQ(shown, host);
  const std::string c = machine.MakeDir("C:\\C");
  fileops::MoveOneFile("C:\\B\\" + name, "C:\\C\\" + name);
  EXPECT_EQ(HostNamesIn(c), (std::set<std::string>{host}));
  EXPECT_TRUE(HostNamesIn(b).empty());
  EXPECT_EQ(Entry("C:\\C", name), "*");
  EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(FileOpsTest, WithTheSwitchOffCopiesCarryThe83Name) {
  machine.WriteFile("C:\\A\\Quarterly report 2026.pdf", "q");
  const std::string b = machine.MakeDir("C:\\B");
  const std::string report = NameOf("C:\\A", "Quarterly report 2026.pdf");
  // SetCurrent takes a whole Machine, so the current one is fetched and only the switch is
  // changed.
  machine::Machine m = machine::Current();
  m.hostNames = false;
  machine::SetCurrent(m);
  fileops::CopyOneFile("C:\\A\\" + report, "C:\\B\\" + report);
  EXPECT_EQ(HostNamesIn(b), (std::set<std::string>{report}));
  // With the switch off the host name is not used as the shown name, so the 8.3 name is stored
  // instead.
  EXPECT_EQ(Entry("C:\\B", report), report);
}

}  // namespace
