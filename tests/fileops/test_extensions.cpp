/*
 * Checks how the lists of associated and program extensions are built from the profile and how
 * names are looked up in them. Both lists are global strings of cells, each a dot and three
 * characters, with shorter extensions padded by blanks. Profile entries must be written before
 * Load, which builds both strings anew. ExtensionText cuts the text to look up out of a file name.
 */
#include <gtest/gtest.h>

#include "fileops/extensions.h"
#include "platform/profile.h"
#include "tests/support/TestMachine.h"

namespace {

class ExtensionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A null key deletes the whole section and a null value deletes one key, so each test starts
    // without either setting.
    profile::WriteProfileString("Extensions", nullptr, nullptr);
    profile::WriteProfileString("windows", "Programs", nullptr);
  }
  // The lists are globals and would otherwise carry over into the next test.
  void TearDown() override {
    fileops::AssociatedExtensions.clear();
    fileops::ProgramExtensions.clear();
  }
  // The command is the same for every extension, since the lists are built from the keys alone.
  void Associate(const char* ext) { ASSERT_NE(profile::WriteProfileString("Extensions", ext, "notepad.exe ^.txt"), 0); }
  void Load() {
    fileops::LoadAssociatedExtensions();
    fileops::LoadProgramExtensions();
  }

  testsupport::TestMachine tm_;
};

TEST_F(ExtensionsTest, ListsTakeTheirCellForms) {
  for (const char* ext : {"txt", "doc", "bmp", "c"}) Associate(ext);
  ASSERT_NE(profile::WriteProfileString("windows", "Programs", "com exe bat pif"), 0);
  Load();
  EXPECT_EQ(fileops::AssociatedExtensions, ".txt.doc.bmp.c  .");
  // Four programs fill four of five places, and the unused fifth leaves a lone dot.
  EXPECT_EQ(fileops::ProgramExtensions, ".com.exe.bat.pif.");
}

TEST_F(ExtensionsTest, MissingSectionAndKeyGiveTheDefaults) {
  Load();
  EXPECT_EQ(fileops::AssociatedExtensions, "");
  // The default text has no dot for a fifth place, unlike the same four extensions read from the
  // key.
  EXPECT_EQ(fileops::ProgramExtensions, ".com.exe.bat.pif");
  EXPECT_FALSE(fileops::IsAssociatedExtension(".TXT"));
  for (const char* ext : {".com", ".EXE", ".bat", ".Pif"}) EXPECT_TRUE(fileops::IsProgramExtension(ext)) << ext;
}

TEST_F(ExtensionsTest, AtMostFiveProgramExtensionsOfThreeLetters) {
  ASSERT_NE(profile::WriteProfileString("windows", "Programs", "exe com bat pif cmd scr"), 0);
  Load();
  EXPECT_EQ(fileops::ProgramExtensions, ".exe.com.bat.pif.cmd");
  // The list is full after five entries, so the sixth, scr, is dropped.
  EXPECT_FALSE(fileops::IsProgramExtension(".SCR"));

  ASSERT_NE(profile::WriteProfileString("windows", "Programs", "exe"), 0);
  Load();
  // One cell and four unused places give .exe and four dots.
  EXPECT_EQ(fileops::ProgramExtensions, ".exe....");
}

// How each name is decided when it is opened, with txt, doc, a key longer than three
// letters and a one-letter key in [Extensions].
TEST_F(ExtensionsTest, LookupsOfFileNames) {
  for (const char* ext : {"txt", "doc", "html", "c"}) Associate(ext);
  Load();
  EXPECT_EQ(fileops::AssociatedExtensions, ".txt.doc.htm.c  .");
  struct Case {
    const char* name;
    const char* ext;
    bool associated, program;
  };
  // ExtensionText takes at most four bytes from the first dot, so A.B.TXT gives .B.T, and a name
  // without a dot comes back whole. Lookups ignore case, and .C matches the padded cell of c while
  // .CC does not.
  const Case cases[] = {
      {"README.TXT", ".TXT", true, false},
      {"memo.Doc", ".Doc", true, false},
      {"README", "README", false, false},  // no extension: neither list
      {"GAME.EXE", ".EXE", false, true},
      {"INDEX.HTM", ".HTM", true, false},  // the key "html" is matched by three letters
      {"MAIN.C", ".C", true, false},
      {"MAIN.CC", ".CC", false, false},
      {"GAME.EX", ".EX", false, false},     // a lookup matches whole cells only
      {"A.B.TXT", ".B.T", false, false},    // from the first dot
      {"TXT", "TXT", false, false},
  };
  for (const Case& c : cases) {
    std::string ext = fileops::ExtensionText(c.name);
    EXPECT_EQ(ext, c.ext) << c.name;
    EXPECT_EQ(fileops::IsAssociatedExtension(ext), c.associated) << c.name;
    EXPECT_EQ(fileops::IsProgramExtension(ext), c.program) << c.name;
  }
}

// Unlike IsProgramExtension, this is a plain search within the string: .EX is found inside .exe.
// Empty text counts as not found.
TEST_F(ExtensionsTest, IconTestFindsTheTextAnywhere) {
  Load();
  EXPECT_TRUE(fileops::OccursInProgramExtensions(".EX"));
  EXPECT_TRUE(fileops::OccursInProgramExtensions(".bat"));
  EXPECT_FALSE(fileops::OccursInProgramExtensions(".TXT"));
  EXPECT_FALSE(fileops::OccursInProgramExtensions(""));
}

TEST_F(ExtensionsTest, ExtensionTextNeverSplitsACharacter) {
  // "." + "あ" + "い" would be five CP932 bytes: the second character is left out.
  EXPECT_EQ(fileops::ExtensionText("メモ.あい"), ".あ");
  // The dot and three one-byte characters fill the four bytes exactly, so the fourth character is
  // cut.
  EXPECT_EQ(fileops::ExtensionText("メモ.ｱｲｳｴ"), ".ｱｲｳ");  // half-width: one byte each
}

}  // namespace
