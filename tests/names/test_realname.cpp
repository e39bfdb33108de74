// The real-name generator: today's date, the first free counter, the extension.
#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "names/realname.h"
#include "tests/support/TestMachine.h"

namespace {

class RealNameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    machine_.MakeDir("C:\\WORK");
    FixDate({1995, 12, 24});
  }
  void TearDown() override { names::SetDateSource(nullptr); }

  static void FixDate(names::Date date) {
    names::SetDateSource([date] { return date; });
  }
  void Put(const std::string& name) const { machine_.WriteFile("C:\\WORK\\" + name, "x"); }
  static std::string Make(const std::string& extension, const std::string& dir = "C:\\WORK") {
    std::string name = "unset";
    names::MakeRealName(dir, extension, name);
    return name;
  }

  testsupport::TestMachine machine_;
};

TEST_F(RealNameTest, FirstNameOfTodayThatDoesNotExist) {
  struct Case {
    std::vector<std::string> existing;
    const char* extension;
    const char* expected;
  } cases[] = {
      {{}, "TXT", "95122400.TXT"},
      {{"95122400.TXT"}, "TXT", "95122401.TXT"},
      {{"95122400.TXT", "95122401.TXT"}, "TXT", "95122402.TXT"},
      {{"95122401.TXT"}, "TXT", "95122400.TXT"},  // a gap is filled first
      {{"95122400.DOC", "95122300.TXT"}, "TXT", "95122400.TXT"},  // other kinds and days do not count
      {{"95122400.TXT"}, "txt", "95122401.txt"},  // the existence test ignores letter case
      {{}, "", "95122400."},                      // no extension: the name ends with the dot
      {{"95122400"}, "", "95122401."},            // ... and 95122400. is the file 95122400
      {{"95122400.TXT"}, "", "95122400."},
  };
  for (const Case& c : cases) {
    testsupport::TestMachine machine;  // an empty directory for each case
    machine.MakeDir("C:\\WORK");
    for (const std::string& name : c.existing) machine.WriteFile("C:\\WORK\\" + name, "x");
    EXPECT_EQ(Make(c.extension), c.expected) << c.extension << " after " << c.existing.size() << " names";
    EXPECT_EQ(Make(c.extension, "C:\\WORK\\"), c.expected) << "with a trailing backslash";
  }
}

TEST_F(RealNameTest, AllHundredTakenGivesTheLastOne) {
  for (int n = 0; n < 100; ++n) Put("951224" + std::string(n < 10 ? "0" : "") + std::to_string(n) + ".TXT");
  EXPECT_EQ(Make("TXT"), "95122499.TXT");
  EXPECT_EQ(Make("DOC"), "95122400.DOC");
}

TEST_F(RealNameTest, DigitsOfTheDateAreTwoEachZeroPadded) {
  const std::pair<names::Date, const char*> cases[] = {
      {{2005, 1, 2}, "05010200.TXT"}, {{2000, 10, 31}, "00103100.TXT"}, {{1999, 9, 9}, "99090900.TXT"}};
  for (const auto& [date, expected] : cases) {
    FixDate(date);
    EXPECT_EQ(Make("TXT"), expected);
  }
}

// The local date of the system clock.
names::Date ClockDate() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

bool operator==(const names::Date& a, const names::Date& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day;
}

TEST_F(RealNameTest, WithoutAFixedDateTheSystemClockCounts) {
  names::DateSource previous = names::SetDateSource(nullptr);
  EXPECT_TRUE(previous);  // the fixture's date
  EXPECT_FALSE(names::SetDateSource(nullptr));
  // Around midnight the readings may fall on two days: the generator's is one of them.
  const names::Date before = ClockDate();
  const names::Date today = names::Today();
  const names::Date after = ClockDate();
  EXPECT_TRUE(today == before || today == after) << today.year << "-" << today.month << "-" << today.day;
}

TEST_F(RealNameTest, NameOnDiskDropsOnlyAnEmptyExtensionsDot) {
  const std::pair<const char*, const char*> cases[] = {
      {"95122400.", "95122400"}, {"95122400.TXT", "95122400.TXT"}, {"A", "A"}, {".", "."}, {"..", ".."},
      {"A..", "A.."},            {"", ""}};
  for (const auto& [in, out] : cases) EXPECT_EQ(names::NameOnDisk(in), out) << in;
}

}  // namespace
