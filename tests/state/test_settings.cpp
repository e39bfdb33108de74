/*
 * Runs the settings readers and writers on an INI file of a test machine, with fakes in place of
 * the windows and the menu. A case either puts bytes in the file, calls readers and checks what
 * reached the fakes and app::Global(), or fills those, calls writers and compares the file's
 * bytes. The global state outlives a case, so the fixture resets it and removes the settings file
 * each time. Message boxes are scripted, and a case that expects one sets up its answer before the
 * call that shows it.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <cstdio>
#include <map>

#include "state/settings.h"
#include "state/state.h"
#include "names/longname.h"
#include "platform/cp932.h"
#include "platform/profile.h"
#include "platform/vberror.h"
#include "tests/support/ScriptedMsgBox.h"
#include "tests/support/TestMachine.h"

namespace {

const std::string kSettings = "C:\\FOLVANE\\FOLVANE.INI";
const app::ScreenSize kScreen{9600, 7200};

// Records what the code under test sets. Geometry and splitter start at -1, so a case can tell a
// value that was never set from one that was set to 0.
class FakeWindow : public app::SplitWindow {
 public:
  void SetGeometry(const app::Geometry& g) override { geometry = g; }
  app::Geometry GetGeometry() const override { return geometry; }
  void MakeNormal() override { ++madeNormal; }
  void SetSplitter(double x) override { splitter = x; }
  double Splitter() const override { return splitter; }
  app::Geometry geometry{-1, -1, -1, -1};
  double splitter = -1;
  int madeNormal = 0;
};

class FakeFileWindow : public app::FileRecordWindow {
 public:
  void SetGeometry(const app::Geometry& g) override { geometry = g; }
  app::Geometry GetGeometry() const override { return geometry; }
  void MakeNormal() override { ++madeNormal; }
  void SetSplitter(double x) override { splitter = x; }
  double Splitter() const override { return splitter; }
  // A directory listed in errors returns its error number and leaves drive and directory as they
  // were, like a failed change of directory. One that is not listed succeeds, so a fallback to
  // another directory can still work in the same case.
  int SetDirectory(char drive, const std::string& dir) override {
    auto it = errors.find(dir);
    if (it != errors.end()) return it->second;
    this->drive = drive;
    directory = dir;
    return 0;
  }
  std::string Directory() const override { return directory; }
  void PressRefresh() override { ++refreshes; }
  void SetNumber(int n) override { number = n; }

  app::Geometry geometry{-1, -1, -1, -1};
  double splitter = -1;
  char drive = 0;
  std::string directory;
  int refreshes = 0, number = -1, madeNormal = 0;
  // Keys must match the directory text exactly as the reader passes it, drive included.
  std::map<std::string, int> errors;  // directory -> error number of SetDirectory
};

class FakeMarks : public app::MenuMarks {
 public:
  void SetDisplayMarks(bool n, bool a, bool t) override { display = {n, a, t}; }
  // An item outside 0 to 5 makes at() throw, which fails the case.
  void SetSortMark(int item, bool checked) override { sort.at(item) = checked; }
  std::array<bool, 3> display{};
  // All marks start as set, so a false in a result proves that the reader cleared it, and item 3
  // remaining true proves that it was left alone.
  std::array<bool, 6> sort{true, true, true, true, true, true};
};

class SettingsTest : public ::testing::Test {
 protected:
  // The directory must exist before a case writes the file. State is replaced as a whole, so
  // programDir has to be set after that, not before.
  void SetUp() override {
    machine_.MakeDir("C:\\FOLVANE");
    app::Global() = app::State{};
    app::Global().programDir = "C:\\FOLVANE\\";
    names::SetSettingsFile(kSettings);
    // Every case starts without a settings file (a new machine's holds template names).
    std::remove(Host().c_str());
  }
  std::string Host() const { return machine_.HostPath(kSettings); }
  // Raw bytes, so comparisons cover the CR LF line ends and the order of the entries as well as
  // the values.
  std::string Bytes() const { return testsupport::TestMachine::ReadHostFile(Host()); }
  void PutBytes(const std::string& bytes) const { machine_.WriteFile(kSettings, bytes); }
  bool Exists() const {
    struct stat st;
    return stat(Host().c_str(), &st) == 0;
  }

  testsupport::TestMachine machine_;
  testsupport::ScriptedMsgBox boxes_;
  FakeMarks marks_;
};

// A full round trip: reading a file and writing the unchanged state must give back the same bytes.
// The window flags decide which records are read, as 1,0,1,0 opens the first file window and the
// ChildPm window only.
TEST_F(SettingsTest, ExampleStateReadsAndWritesBackToTheSameText) {
  const std::string text =
      "[Folvane]\r\nDspType=1,1,0,1,0,1\r\nSave=1\r\nMDI=1200,900,9600,7200\r\nWindow=1,0,1,0\r\n"
      "Child1=0,0,6000,4000,2560,C:\\WORK,4\r\nChildPm=6000,0,3600,4000,1800\r\n";
  PutBytes(text);
  FakeWindow mainWindow, pm;
  FakeFileWindow file;
  app::ReadDisplayFlags(marks_);
  app::ReadMainEntries(mainWindow, kScreen);
  const app::State& s = app::Global();
  if (s.windowFlags[0] == 1) app::ReadWindowRecord(file, 1, marks_, kScreen);
  if (s.windowFlags[2] == 1) app::ReadPmRecord(pm, kScreen);

  EXPECT_EQ(std::vector<int>(s.displayFlags, s.displayFlags + 6), (std::vector<int>{1, 1, 0, 1, 0, 1}));
  // The first five flags are 1,1,0,1,0, neither all set nor all clear, which selects the third
  // mark.
  EXPECT_EQ(marks_.display, (std::array<bool, 3>{false, false, true}));
  EXPECT_EQ(s.saveAtExit, 1);
  EXPECT_EQ(mainWindow.geometry, (app::Geometry{1200, 900, 9600, 7200}));
  EXPECT_EQ(std::vector<int>(s.windowFlags, s.windowFlags + 4), (std::vector<int>{1, 0, 1, 0}));
  EXPECT_EQ(file.geometry, (app::Geometry{0, 0, 6000, 4000}));
  EXPECT_EQ(file.drive, 'C');
  EXPECT_EQ(file.directory, "C:\\WORK");
  EXPECT_EQ(file.splitter, 2560);
  EXPECT_EQ(file.refreshes, 1);
  EXPECT_EQ(file.number, 1);
  EXPECT_EQ(s.sortMode[1], 4);
  // Sort mode 4: "名前順" and "降順"; item 3 (the separator) is not touched.
  EXPECT_EQ(marks_.sort, (std::array<bool, 6>{false, true, false, true, false, true}));
  EXPECT_EQ(pm.geometry, (app::Geometry{6000, 0, 3600, 4000}));
  EXPECT_EQ(pm.splitter, -1) << "the splitter of ChildPm is not applied";

  // Exit, in the stop sequence's order.
  pm.splitter = 1800;
  // The writers run in another order than the entries have in the file. The bytes still match
  // because an existing entry is replaced where it stands and not moved to the end.
  app::WriteWindowRecord(file, 1);
  app::WritePmRecord(pm);
  app::WriteDisplayFlags();
  app::WriteMainEntries(mainWindow);
  EXPECT_EQ(Bytes(), text);
  // Writing a record first needs the window in its normal state, so each of these writes asks for
  // that once.
  EXPECT_EQ(file.madeNormal, 1);
  EXPECT_EQ(pm.madeNormal, 1);
}

// With no file to begin with, each new entry goes after the last, so the file shows the order of
// the calls. Negative positions and the fraction in 2560.5 must survive as text.
TEST_F(SettingsTest, FreshFileGetsTheEntriesInWritingOrder) {
  app::State& s = app::Global();
  s.saveAtExit = 1;
  s.windowFlags[0] = 1, s.windowFlags[1] = 1, s.windowFlags[2] = 0, s.windowFlags[3] = 1;
  s.sortMode[1] = 0, s.sortMode[2] = 5;
  // Only the sixth flag is changed. The other five are written as 1, the value a fresh State gives
  // them.
  s.displayFlags[5] = 0;
  FakeFileWindow one, two;
  one.geometry = {0, 0, 4800, 7200}, one.splitter = 2000, one.directory = "C:\\";
  two.geometry = {4800, 0, 4800, 7200}, two.splitter = 2560.5, two.directory = "D:\\MY DOCS";
  FakeWindow temp, mainWindow;
  temp.geometry = {-15, 30, 3000, 2000};
  mainWindow.geometry = {0, 0, 12000, 9000};
  app::WriteWindowRecord(one, 1);
  app::WriteWindowRecord(two, 2);
  app::WriteTempRecord(temp);
  app::WriteDisplayFlags();
  app::WriteMainEntries(mainWindow);
  EXPECT_EQ(Bytes(),
            "[Folvane]\r\nChild1=0,0,4800,7200,2000,C:\\,0\r\nChild2=4800,0,4800,7200,2560.5,D:\\MY DOCS,5\r\n"
            "ChildTemp=-15,30,3000,2000\r\nDspType=1,1,1,1,1,0\r\nSave=1\r\nMDI=0,0,12000,9000\r\n"
            "Window=1,1,0,1\r\n");
}

// A section that holds one entry must not disturb the defaults of the others: all display flags
// are 1, saving is off, the main window fills the screen and the font is FixedSys at size 0.
TEST_F(SettingsTest, OnlyWindowFlagsZero) {
  PutBytes("[Folvane]\r\nWindow=0,0,0,0\r\n");
  FakeWindow mainWindow;
  app::ReadFontSettings();
  app::ReadDisplayFlags(marks_);
  app::ReadMainEntries(mainWindow, kScreen);
  const app::State& s = app::Global();
  EXPECT_EQ(std::vector<int>(s.windowFlags, s.windowFlags + 4), (std::vector<int>{0, 0, 0, 0}));
  EXPECT_EQ(s.saveAtExit, 0);
  EXPECT_EQ(mainWindow.geometry, (app::Geometry{0, 0, 9600, 7200}));
  EXPECT_EQ(std::vector<int>(s.displayFlags, s.displayFlags + 6), (std::vector<int>{1, 1, 1, 1, 1, 1}));
  EXPECT_EQ(marks_.display, (std::array<bool, 3>{false, true, false}));
  EXPECT_EQ(s.fontName, "FixedSys");
  EXPECT_EQ(s.fontSize, 0);
}

// Without a file the flags come out as 1,0,0,0, so one file window is open. Reading must not
// create the file as a side effect, which the last check confirms.
TEST_F(SettingsTest, NoSettingsFileGivesEveryDefaultAndWritesNothing) {
  FakeWindow mainWindow, pm, temp;
  FakeFileWindow file;
  app::ReadFontSettings();
  app::ReadDisplayFlags(marks_);
  app::ReadMainEntries(mainWindow, kScreen);
  app::ReadWindowRecord(file, 1, marks_, kScreen);
  app::ReadPmRecord(pm, kScreen);
  app::ReadTempRecord(temp, kScreen);
  const app::State& s = app::Global();
  EXPECT_EQ(std::vector<int>(s.windowFlags, s.windowFlags + 4), (std::vector<int>{1, 0, 0, 0}));
  EXPECT_EQ(s.saveAtExit, 0);
  EXPECT_EQ(mainWindow.geometry, (app::Geometry{0, 0, 9600, 7200}));
  EXPECT_EQ(file.geometry, (app::Geometry{0, 0, 9600, 7200}));
  EXPECT_EQ(file.directory, "C:\\");  // the root of the program's drive
  EXPECT_EQ(file.drive, 'C');
  // With no record at all the refresh button is not pressed, unlike after a restored record, where
  // it is pressed once.
  EXPECT_EQ(file.refreshes, 0);
  EXPECT_EQ(file.number, 1);
  EXPECT_EQ(s.sortMode[1], 0);
  EXPECT_EQ(marks_.sort, (std::array<bool, 6>{true, false, false, true, true, false}));
  EXPECT_EQ(pm.geometry, (app::Geometry{0, 0, 9600, 7200}));
  EXPECT_EQ(temp.geometry, (app::Geometry{0, 0, 9600, 7200}));
  EXPECT_EQ(s.fontName, "FixedSys");
  EXPECT_FALSE(Exists());
}

// A record that exists but stops early takes the program directory, not the drive's root that a
// wholly absent record gives. The sort mode is preset to 3 to show that a missing field resets it
// to 0 and does not keep the old value.
TEST_F(SettingsTest, ShortFileWindowRecordKeepsDefaultsOfMissingFields) {
  PutBytes("[Folvane]\r\nChild2=0,0,6000,4000\r\n");
  app::Global().sortMode[2] = 3;
  FakeFileWindow file;
  app::ReadWindowRecord(file, 2, marks_, kScreen);
  EXPECT_EQ(file.geometry, (app::Geometry{0, 0, 6000, 4000}));
  EXPECT_EQ(file.splitter, 2560);
  EXPECT_EQ(file.directory, "C:\\FOLVANE");
  EXPECT_EQ(app::Global().sortMode[2], 0);
  EXPECT_EQ(file.number, 2);
}

// The sort mode at the end of a file-window record: 0 to 5 come back with their two
// check marks (key and direction) and are written back as read; anything else is 0.
TEST_F(SettingsTest, SortModeOfTheRecordSurvivesARestartWithinZeroToFive) {
  // In these cases the mode's remainder by 3 picks the key mark among items 0 to 2, and modes from
  // 3 up mark item 5 in place of item 4. Mode 5 thus marks items 2 and 5.
  struct Case {
    const char* field;
    int mode;
    std::array<bool, 6> marks;  // items 0..5; item 3 is the separator, never touched
  };
  const Case cases[] = {
      {"5", 5, {false, false, true, true, false, true}},  // date, descending
      {"0", 0, {true, false, false, true, true, false}},
      {"3", 3, {true, false, false, true, false, true}},
      {"6", 0, {true, false, false, true, true, false}},
      {"-1", 0, {true, false, false, true, true, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    const std::string record = std::string("Child1=0,0,6000,4000,2560,C:\\WORK,") + c.field;
    PutBytes("[Folvane]\r\n" + record + "\r\n");
    // A leftover 4 matches no expected mode, so a reader that failed to store its result would be
    // noticed.
    app::Global().sortMode[1] = 4;
    marks_ = FakeMarks{};
    FakeFileWindow file;
    app::ReadWindowRecord(file, 1, marks_, kScreen);
    EXPECT_EQ(app::Global().sortMode[1], c.mode);
    EXPECT_EQ(marks_.sort, c.marks);
    app::WriteWindowRecord(file, 1);
    // An out-of-range mode is corrected in the file too: "6" is read as 0 and written back as 0.
    EXPECT_EQ(Bytes(), "[Folvane]\r\nChild1=0,0,6000,4000,2560,C:\\WORK," + std::to_string(c.mode) + "\r\n");
  }
}

// Only the directory falls back when its device is unavailable. The rest of the record still
// applies: splitter 3000, sort mode 2, one refresh and the window's number.
TEST_F(SettingsTest, UnavailableDeviceShowsTheProgramDirectory) {
  PutBytes("[Folvane]\r\nChild1=10,20,6000,4000,3000,E:\\GONE,2\r\n");
  FakeFileWindow file;
  file.errors["E:\\GONE"] = vberror::kDeviceUnavailable;
  app::ReadWindowRecord(file, 1, marks_, kScreen);  // no box expected
  EXPECT_EQ(file.directory, "C:\\FOLVANE");
  EXPECT_EQ(file.drive, 'C');
  EXPECT_EQ(file.splitter, 3000);
  EXPECT_EQ(file.refreshes, 1);
  EXPECT_EQ(file.number, 1);
  EXPECT_EQ(app::Global().sortMode[1], 2);
}

// Any answer needed by the box is queued first. The checks also pin the order of the restore: the
// geometry is applied before the directory is tried, while the splitter, the refresh and the
// number come after it and are skipped once it fails.
TEST_F(SettingsTest, OtherDirectoryErrorIsShownAndEndsTheRestore) {
  PutBytes("[Folvane]\r\nChild1=10,20,6000,4000,3000,C:\\GONE,2\r\n");
  FakeFileWindow file;
  file.errors["C:\\GONE"] = vberror::kPathNotFound;
  boxes_.Answer(winapi::IDOK);
  app::ReadWindowRecord(file, 1, marks_, kScreen);
  ASSERT_EQ(boxes_.Count(), 1u);
  EXPECT_EQ(boxes_.Boxes()[0].text, vberror::Text(vberror::kPathNotFound));
  EXPECT_EQ(boxes_.Boxes()[0].title, "フォルベイン");
  EXPECT_EQ(boxes_.Boxes()[0].style, 48);
  EXPECT_EQ(file.geometry, (app::Geometry{10, 20, 6000, 4000}));
  EXPECT_EQ(file.splitter, -1);
  EXPECT_EQ(file.refreshes, 0);
  EXPECT_EQ(file.number, -1);
}

// Five zeros select the first mark, five ones the second, and a mixture the third. The sixth flag
// has no say: "0,0,0,0,0,1" still selects the first.
TEST_F(SettingsTest, DisplayMarksFollowTheFirstFiveFlags) {
  const struct {
    const char* value;
    std::array<bool, 3> marks;
  } cases[] = {
      {"0,0,0,0,0,1", {true, false, false}},
      {"1,1,1,1,1,0", {false, true, false}},
      {"1,0,0,0,0,0", {false, false, true}},
      {"0,0,0,0,0,0", {true, false, false}},
      {"1,1,1,1,0,1", {false, false, true}},
  };
  for (const auto& c : cases) {
    PutBytes(std::string("[Folvane]\r\nDspType=") + c.value + "\r\n");
    app::ReadDisplayFlags(marks_);
    EXPECT_EQ(marks_.display, c.marks) << c.value;
  }
}

// What counts is that the entry exists, not its value, so "Save=0" and an empty "Save=" both turn
// saving on. A value of "*" reads the same as no entry.
TEST_F(SettingsTest, AnySaveEntryTurnsTheOptionOn) {
  const struct {
    const char* file;
    int flag;
  } cases[] = {{"[Folvane]\r\nSave=0\r\n", 1}, {"[Folvane]\r\nSave=\r\n", 1}, {"[Folvane]\r\nSave=*\r\n", 0},
               {"[Folvane]\r\n", 0}};
  for (const auto& c : cases) {
    PutBytes(c.file);
    FakeWindow mainWindow;
    app::ReadMainEntries(mainWindow, kScreen);
    EXPECT_EQ(app::Global().saveAtExit, c.flag) << c.file;
  }
}

// The state is not reset between the rows, so each must overwrite what the one before left. The
// last row proves it for the name: FixedSys has to replace the earlier font. A size that does not
// start with a number is 0, and "12pt" is 12.
TEST_F(SettingsTest, FontSettings) {
  const struct {
    const char* file;
    const char* name;
    float size;
  } cases[] = {
      {"[Folvane]\r\nFontName=ＭＳ ゴシック\r\nFontSize=10.5\r\n", "ＭＳ ゴシック", 10.5f},
      {"[Folvane]\r\nFontName=ＭＳ ゴシック\r\nFontSize=large\r\n", "ＭＳ ゴシック", 0},
      {"[Folvane]\r\nFontName=ＭＳ ゴシック\r\n", "ＭＳ ゴシック", 0},
      {"[Folvane]\r\nFontSize=12pt\r\n", "FixedSys", 12},
  };
  for (const auto& c : cases) {
    // The file holds CP932 bytes while the state holds UTF-8, so the text is converted before it
    // is written and compared unconverted after it is read.
    std::string sjis;
    ASSERT_TRUE(cp932::FromUtf8(c.file, sjis));
    PutBytes(sjis);
    app::ReadFontSettings();
    EXPECT_EQ(app::Global().fontName, c.name);
    EXPECT_EQ(app::Global().fontSize, c.size);
  }
}

// The first value is 6 + 24 + 1 = 31 characters and keeps its last flag. One more blank makes 32,
// the final 1 is cut off and the blank field reads as 0, replacing the 1 from the first read.
TEST_F(SettingsTest, ValuesAreCutAtTheirBufferLimits) {
  FakeWindow mainWindow;
  // "Window" has room for 31 characters: the fourth flag survives only within them.
  PutBytes("[Folvane]\r\nWindow=0,0,0," + std::string(24, ' ') + "1\r\n");
  app::ReadMainEntries(mainWindow, kScreen);
  EXPECT_EQ(app::Global().windowFlags[3], 1);
  PutBytes("[Folvane]\r\nWindow=0,0,0," + std::string(25, ' ') + "1\r\n");
  app::ReadMainEntries(mainWindow, kScreen);
  EXPECT_EQ(app::Global().windowFlags[3], 0);

  // A window record has room for 511.
  const std::string head = "0,0,100,100,2560,C:\\";
  for (size_t total : {511u, 512u}) {
    // The head has 20 characters and ",4" adds 2, so the directory part fills the rest: 489
    // letters for 511, 490 for 512. In the longer record only the "4" falls off, which resets the
    // sort mode and leaves the directory whole.
    std::string dir(total - head.size() - 2, 'D');
    PutBytes("[Folvane]\r\nChild1=" + head + dir + ",4\r\n");
    FakeFileWindow file;
    app::ReadWindowRecord(file, 1, marks_, kScreen);
    EXPECT_EQ(app::Global().sortMode[1], total == 511 ? 4 : 0) << total;
    EXPECT_EQ(file.directory, "C:\\" + dir);
  }
}

// The file is made read-only after it is filled. Three boxes mean that the writes of Save, MDI and
// Window each failed by themselves, with no early stop after the first, and the old contents are
// intact.
TEST_F(SettingsTest, FailedWritesAreEachReportedAndTheNextIsStillTried) {
  PutBytes("[Folvane]\r\nSave=1\r\n");
  ASSERT_EQ(chmod(Host().c_str(), 0444), 0);
  boxes_.AcceptAny();
  FakeWindow mainWindow;
  mainWindow.geometry = {0, 0, 100, 100};
  app::Global().saveAtExit = 1;
  app::WriteMainEntries(mainWindow);
  ASSERT_EQ(boxes_.Count(), 3u);
  for (const auto& box : boxes_.Boxes()) {
    EXPECT_EQ(box.text, "INIファイルの書き込みに失敗しました");
    EXPECT_EQ(box.title, "フォルベイン");
    EXPECT_EQ(box.style, 48);
  }
  EXPECT_EQ(Bytes(), "[Folvane]\r\nSave=1\r\n");
}

// The main window closed while a drop's batch is open: the settings are written at once
// and each failure is the settings' own message, not the batch's, however many came
// before in the batch.
TEST_F(SettingsTest, SettingsWrittenInsideABatchAreWrittenAtOnceAndReportTheirOwnFailures) {
  // The file is writable at first, so the first call shows no box and its MDI entry is found in
  // the file while the batch is still open.
  PutBytes("[Folvane]\r\nSave=1\r\n");
  boxes_.AcceptAny();
  FakeWindow mainWindow;
  mainWindow.geometry = {0, 0, 100, 100};
  app::Global().saveAtExit = 1;
  profile::WriteBatch batch;
  app::WriteMainEntries(mainWindow);
  EXPECT_EQ(boxes_.Count(), 0u);
  EXPECT_NE(Bytes().find("MDI=0,0,100,100\r\n"), std::string::npos) << Bytes();
  // A failure of the batch is reported once; the settings' failures each time after it.
  const std::string other = machine_.WriteFile("C:\\FOLVANE\\OTHER.INI", "[A]\r\n");
  ASSERT_EQ(chmod(other.c_str(), 0444), 0);
  // Within a batch the first failed write to a file returns 0, and a repeat returns 1 since that
  // failure has already been reported.
  EXPECT_EQ(profile::WritePrivateProfileString("A", "K", "V", "C:\\FOLVANE\\OTHER.INI"), 0);
  EXPECT_EQ(profile::WritePrivateProfileString("A", "K", "V", "C:\\FOLVANE\\OTHER.INI"), 1);
  ASSERT_EQ(chmod(Host().c_str(), 0444), 0);
  const std::string before = Bytes();
  // The geometry differs from the one already stored, so a write that got through, or was put off
  // until the batch ends, would change the bytes compared at the end.
  mainWindow.geometry = {10, 10, 100, 100};
  app::WriteMainEntries(mainWindow);
  ASSERT_EQ(boxes_.Count(), 3u);
  for (const auto& box : boxes_.Boxes()) EXPECT_EQ(box.text, "INIファイルの書き込みに失敗しました");
  // The end of the batch succeeds despite the failures already reported, and it must not write the
  // refused settings afterwards.
  EXPECT_TRUE(batch.End());
  EXPECT_EQ(Bytes(), before);
}

// For ChildPm the height comes out as 0 and not as the screen's 7200, because the placeholder
// makes the fourth field present, and a present field does not take its default.
TEST_F(SettingsTest, ShortRecordsForTheOtherWindows) {
  PutBytes("[Folvane]\r\nChildTemp=10,20,3000,4000\r\nChildPm=1,2,3\r\n");
  FakeWindow temp, pm;
  app::ReadTempRecord(temp, kScreen);
  EXPECT_EQ(temp.geometry, (app::Geometry{10, 20, 3000, 4000}));
  // Too short a record takes the appended placeholders as its fields.
  app::ReadPmRecord(pm, kScreen);
  EXPECT_EQ(pm.geometry, (app::Geometry{1, 2, 3, 0}));
}

// With no entry, the viewer is placed from its designed size and only then grows to 0.7 of the
// main window. Left is 1000 + (10001 - 4000) / 2 = 4000.5, top is 500 + (8000 - 3000) / 2 = 3000,
// and the size is 7000.7 by 5600. The odd width shows that fractions are kept.
TEST_F(SettingsTest, ViewerRecord) {
  FakeWindow viewer;
  viewer.geometry = {0, 0, 4000, 3000};  // as designed
  const app::Geometry mainWindow{1000, 500, 10001, 8000};
  app::ReadViewRecord(viewer, mainWindow);
  EXPECT_EQ(viewer.geometry.left, 1000 + (10001 - 4000) / 2.0);
  EXPECT_EQ(viewer.geometry.top, 500 + (8000 - 3000) / 2.0);
  EXPECT_DOUBLE_EQ(viewer.geometry.width, 7000.7);
  EXPECT_DOUBLE_EQ(viewer.geometry.height, 5600);

  app::WriteViewRecord(viewer);  // save-at-exit off: nothing written
  EXPECT_FALSE(Exists());
  EXPECT_EQ(viewer.madeNormal, 0);
  app::Global().saveAtExit = 1;
  app::WriteViewRecord(viewer);
  EXPECT_EQ(viewer.madeNormal, 1);
  EXPECT_EQ(Bytes(), "[Folvane]\r\nChildView=4000.5,3000,7000.7,5600\r\n");

  // Cleared so that the next values can come only from the file. Centring a viewer of zero width
  // would give 1000 + 10001 / 2 = 6000.5, not the stored 4000.5.
  viewer.geometry = {};
  app::ReadViewRecord(viewer, mainWindow);
  EXPECT_EQ(viewer.geometry.left, 4000.5);
  EXPECT_EQ(viewer.geometry.top, 3000);
  EXPECT_DOUBLE_EQ(viewer.geometry.width, 7000.7);
}

}  // namespace
