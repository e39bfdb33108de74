/*
 * Checks how settings text turns into values and back, on plain strings with no settings file
 * involved. ParseWindowRecord splits a record at its commas and fills what is absent from the
 * screen size and the program directory. That directory is read from app::Global(), so the fixture
 * sets it before a record is parsed. LeadingNumber, ToInteger, NumberText and ParseNumberList are
 * checked on their own for prefixes, rounding, text form and list defaults.
 */
#include <gtest/gtest.h>

#include "state/settings.h"
#include "state/state.h"

namespace {

const app::ScreenSize kScreen{9600, 7200};

class ParseTest : public ::testing::Test {
 protected:
  void SetUp() override { app::Global().programDir = "C:\\FOLVANE\\"; }
};

// The numbers and the directory are the complete expected result, so a default shows up as a value
// in its row.
struct RecordCase {
  const char* text;  // as parsed: stored text with its appended comma
  double left, top, width, height, splitter;
  const char* directory;
  int sortMode;
};

// A field counts only when a comma closes it: in "1,2,3" the 3 is dropped and the width stays
// 9600. Absent sizes come from kScreen, and the absent directory from programDir without its last
// backslash.
TEST_F(ParseTest, WindowRecordKeepsDefaultsOfAbsentFields) {
  const RecordCase cases[] = {
      {"", 0, 0, 9600, 7200, 2560, "C:\\FOLVANE", 0},
      {",", 0, 0, 9600, 7200, 2560, "C:\\FOLVANE", 0},
      {"100,", 100, 0, 9600, 7200, 2560, "C:\\FOLVANE", 0},
      {"100,200,", 100, 200, 9600, 7200, 2560, "C:\\FOLVANE", 0},
      {"100,200,300,", 100, 200, 300, 7200, 2560, "C:\\FOLVANE", 0},
      {"0,0,6000,4000,", 0, 0, 6000, 4000, 2560, "C:\\FOLVANE", 0},
      {"0,0,6000,4000,1000,", 0, 0, 6000, 4000, 1000, "C:\\FOLVANE", 0},
      {"0,0,6000,4000,1000,D:\\DOCS,", 0, 0, 6000, 4000, 1000, "D:\\DOCS", 0},
      {"0,0,6000,4000,2560,C:\\WORK,4,", 0, 0, 6000, 4000, 2560, "C:\\WORK", 4},
      // The last field without a comma after it is not taken.
      {"0,0,6000,4000,2560,C:\\WORK,4", 0, 0, 6000, 4000, 2560, "C:\\WORK", 0},
      {"1,2,3", 1, 2, 9600, 7200, 2560, "C:\\FOLVANE", 0},
      // Extra fields are ignored.
      {"1,2,3,4,5,C:\\X,2,9,9,", 1, 2, 3, 4, 5, "C:\\X", 2},
      // Shorter records with their placeholders.
      {"6000,0,3600,4000,1800,Dummy,0,", 6000, 0, 3600, 4000, 1800, "Dummy", 0},
      {"10,20,30,40,0,Dummy,0,", 10, 20, 30, 40, 0, "Dummy", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    app::WindowRecord r = app::ParseWindowRecord(c.text, kScreen);
    EXPECT_EQ(r.left, c.left);
    EXPECT_EQ(r.top, c.top);
    EXPECT_EQ(r.width, c.width);
    EXPECT_EQ(r.height, c.height);
    EXPECT_EQ(r.splitter, c.splitter);
    EXPECT_EQ(r.directory, c.directory);
    EXPECT_EQ(r.sortMode, c.sortMode);
  }
}

// Nothing is clamped here: a height of -40 passes through. "2e3x" gives 2000 because the exponent
// belongs to the number and only the x is cut off.
TEST_F(ParseTest, WindowRecordTakesLeadingNumbersOfNonNumericFields) {
  app::WindowRecord r = app::ParseWindowRecord("abc,12abc, 30,-40,2e3x,  C:\\MY DIR ,4.6,", kScreen);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.top, 12);
  EXPECT_EQ(r.width, 30);
  EXPECT_EQ(r.height, -40);
  EXPECT_EQ(r.splitter, 2000);
  EXPECT_EQ(r.directory, "  C:\\MY DIR ");  // field 6 stays text, blanks included
  EXPECT_EQ(r.sortMode, 5);                 // rounded to an integer
}

// A root keeps its backslash, since "C:" alone would mean the drive's current directory on DOS.
TEST_F(ParseTest, ProgramDirectoryDefaultIsWithoutBackslashExceptForARoot) {
  EXPECT_EQ(app::ParseWindowRecord("", kScreen).directory, "C:\\FOLVANE");
  app::Global().programDir = "C:\\";
  EXPECT_EQ(app::ParseWindowRecord("", kScreen).directory, "C:\\");
}

// An incomplete exponent is dropped, so "1e" is 1. Full-width digits, hexadecimal and "inf" are
// not read as numbers: "0x10" stops after its first 0.
TEST(LeadingNumber, ValueOfTheLeadingNumber) {
  const struct {
    const char* text;
    double value;
  } cases[] = {
      {"", 0},        {"abc", 0},    {"12", 12},     {"12abc", 12},  {"  7", 7},    {"-15", -15},
      {"+3", 3},      {"0.5", 0.5},  {".5", 0.5},    {"5.", 5},      {"1.5e2", 150}, {"1e", 1},
      {"-", 0},       {".", 0},      {"10.5pt", 10.5}, {"１２", 0},  {"0x10", 0},   {"inf", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(app::LeadingNumber(c.text), c.value) << c.text;
}

// A value beyond the range of int is held at its limit, so 1e30 gives INT_MAX.
TEST(ToInteger, RoundsHalvesToEven) {
  EXPECT_EQ(app::ToInteger(2.5), 2);
  EXPECT_EQ(app::ToInteger(3.5), 4);
  EXPECT_EQ(app::ToInteger(-1.6), -2);
  EXPECT_EQ(app::ToInteger(1e30), INT_MAX);
}

// Negative zero loses its sign, and whole values carry no decimal point.
TEST(NumberText, DefaultConversion) {
  EXPECT_EQ(app::NumberText(0), "0");
  EXPECT_EQ(app::NumberText(-0.0), "0");
  EXPECT_EQ(app::NumberText(1200), "1200");
  EXPECT_EQ(app::NumberText(-15), "-15");
  EXPECT_EQ(app::NumberText(0.5), "0.5");
  EXPECT_EQ(app::NumberText(6720.0 * 0.7), "4704");
  EXPECT_EQ(app::NumberText(1234.25), "1234.25");
}

// A field that is present but empty or not numeric gives 0; only a missing one takes its default.
// With defaults {1, 0, 7, 8}, "0,0," gives 0, 0, 7, 8.
TEST(ParseNumberList, FieldsBetweenCommasWithDefaults) {
  EXPECT_EQ(app::ParseNumberList("1,1,0,1,0,1,", 6), (std::vector<double>{1, 1, 0, 1, 0, 1}));
  EXPECT_EQ(app::ParseNumberList("1200,900,9600,7200,", 4), (std::vector<double>{1200, 900, 9600, 7200}));
  EXPECT_EQ(app::ParseNumberList("0,x,,5,", 4), (std::vector<double>{0, 0, 0, 5}));
  EXPECT_EQ(app::ParseNumberList("0,0,", 4, {1, 0, 7, 8}), (std::vector<double>{0, 0, 7, 8}));
  EXPECT_EQ(app::ParseNumberList("", 4, {1, 0, 0, 0}), (std::vector<double>{1, 0, 0, 0}));
}

}  // namespace
