#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "state/archivelib.h"
#include "platform/machine.h"
#include "tests/support/ScriptedMsgBox.h"
#include "tests/support/TestMachine.h"

namespace {

namespace fs = std::filesystem;

// Puts a file at a DOS path of the machine: a copy of a host file, or the given text.
void Place(const testsupport::TestMachine& m, const std::string& dos, const std::string& hostSource,
           const std::string& text = "") {
  const std::string host = m.WriteFile(dos, text);
  if (!hostSource.empty()) fs::copy_file(hostSource, host, fs::copy_options::overwrite_existing);
}

std::string SystemLibrary() { return machine::GetSystemDirectory() + "\\LHA.DLL"; }

TEST(ArchiveLibrary, StatusByVersionAndPlace) {
  const struct {
    const char* what;
    std::function<void(const testsupport::TestMachine&)> place;
    int status;
    const char* message;  // of ConfirmArchiveLibrary, "" for none
  } cases[] = {
      {"version 1.10", [](auto& m) { Place(m, SystemLibrary(), LHA_STUB_110); }, 0, ""},
      {"version 1.11", [](auto& m) { Place(m, SystemLibrary(), LHA_STUB_111); }, 1, "LHA.DLLはVer.1.10を使用して下さい。"},
      {"version 1.00", [](auto& m) { Place(m, SystemLibrary(), LHA_STUB_100); }, 1, "LHA.DLLはVer.1.10を使用して下さい。"},
      {"missing", [](auto&) {}, 2, "LHA.DLLがありません。"},
      {"only outside the system directory",
       [](auto& m) {
         Place(m, machine::GetWindowsDirectory() + "\\LHA.DLL", LHA_STUB_110);
         Place(m, "C:\\FOLVANE\\LHA.DLL", LHA_STUB_110);
       },
       2, "LHA.DLLがありません。"},
      {"not a library: there, but not version 1.10", [](auto& m) { Place(m, SystemLibrary(), "", "MZ not really a library"); }, 1, "LHA.DLLはVer.1.10を使用して下さい。"},
      {"a library without LhaGetVersion", [](auto& m) { Place(m, SystemLibrary(), LHA_STUB_NONE); }, 1, "LHA.DLLはVer.1.10を使用して下さい。"},
      {"the library the build makes", [](auto& m) { Place(m, SystemLibrary(), LHA_DLL); }, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::TestMachine machine;
    fs::remove(machine.HostPath(SystemLibrary()));  // whatever a new machine brings
    c.place(machine);
    EXPECT_EQ(app::CheckArchiveLibrary(), c.status);
    testsupport::ScriptedMsgBox boxes;
    if (*c.message) boxes.Answer(winapi::IDOK);
    EXPECT_EQ(app::ConfirmArchiveLibrary(), c.status == 0 ? 0 : 1);
    if (*c.message) {
      ASSERT_EQ(boxes.Count(), 1u);
      EXPECT_EQ(boxes.Boxes()[0].text, c.message);
      EXPECT_EQ(boxes.Boxes()[0].title, "フォルベイン");
      EXPECT_EQ(boxes.Boxes()[0].style, 48);
    }
  }
}

// A new machine has the library the build makes in its system directory, and it is usable.
TEST(ArchiveLibrary, NewMachineBringsTheLibrary) {
  testsupport::TestMachine machine;
  EXPECT_TRUE(fs::is_regular_file(machine.HostPath(SystemLibrary())));
  EXPECT_EQ(app::CheckArchiveLibrary(), 0);
  testsupport::ScriptedMsgBox boxes;
  EXPECT_EQ(app::ConfirmArchiveLibrary(), 0);
  EXPECT_EQ(boxes.Count(), 0u);
}

// The extraction's functions come from the library of the system directory. (A library
// once loaded stays loaded for the process, as a library in use is on the platform:
// each case has a machine of its own.)
TEST(ArchiveLibrary, LoadsTheFunctionsOfTheSystemLibrary) {
  app::ArchiveLibrary lib;
  {
    testsupport::TestMachine machine;
    ASSERT_TRUE(app::LoadArchiveLibrary(lib));
    EXPECT_EQ(lib.LhaGetRunning(), 0);
    EXPECT_EQ(lib.LhaGetCursorInterval(), 80);
    char out[256] = {};
    EXPECT_NE(lib.LHA("X", out, sizeof out), 0);  // a command the library does not have
    EXPECT_NE(out[0], '\0');
  }
  {
    testsupport::TestMachine machine;  // a library without the functions
    fs::remove(machine.HostPath(SystemLibrary()));
    Place(machine, SystemLibrary(), LHA_STUB_110);
    EXPECT_FALSE(app::LoadArchiveLibrary(lib));
    EXPECT_EQ(lib.LHA, nullptr);
  }
  {
    testsupport::TestMachine machine;  // none at all
    fs::remove(machine.HostPath(SystemLibrary()));
    EXPECT_FALSE(app::LoadArchiveLibrary(lib));
  }
}

}  // namespace
