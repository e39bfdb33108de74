// Extracting an archive into the work area through the main window's command: the
// front end's name test, the library calls in their order with the settings set back
// before every extraction, the wait on a busy library, the command line, the window
// shown with the archive path as caption, and failures that leave the window alone.
#include <QAction>
#include <QTimer>

#include "tests/workarea/WorkAreaFixture.h"

namespace {

using watest::kWorkArea;

class ExtractTest : public watest::WorkAreaTest {
 protected:
  void SetUp() override {
    WorkAreaTest::SetUp();
    machine.MakeDir("C:\\DL");
    machine.WriteFile("C:\\DL\\ARC.LZH", "-lh5- stand-in");
    NamesOnly();
  }

  // A file window on C:\DL with the line of `name` current.
  filewin::frmFm* PointAt(const std::string& name) {
    if (!fm) fm = OpenFileWindow("C:\\DL");
    if (!fm) return nullptr;
    fm->PressRefresh();
    Activate(fm);
    fm->lstFile->setFocus();
    QApplication::processEvents();
    for (int row = 0; row < fm->lstFile->ListCount(); ++row)
      if (fm->FileNameOfRow(row) == name) {
        QTest::mouseClick(fm->lstFile->viewport(), Qt::LeftButton, Qt::NoModifier, LinePoint(fm->lstFile, row));
        return fm;
      }
    ADD_FAILURE() << name << " is not listed";
    return fm;
  }

  // The extraction command, as the menu item runs it.
  void Extract() {
    Main().UpdateMenuState();
    ASSERT_TRUE(Main().mnuKaitou->isEnabled());
    Main().mnuKaitou->trigger();
  }

  filewin::frmFm* fm = nullptr;
};

TEST_F(ExtractTest, TheNameMustEndInLzhInAnyCase) {
  struct Case {
    const char* name;
    bool archive;
  } cases[] = {{"DATA.LZH", true}, {"data.lzh", true}, {"DATA.lzh", true}, {"A.LzH", true}, {"LZH", true},
               {"DATA.ZIP", false}, {"DATA.LZ", false}, {"DATA.LZHX", false}, {"ZH", false}, {"", false},
               {"DATA.ＬＺＨ", false}};
  for (const Case& c : cases) EXPECT_EQ(workarea::IsArchiveName(c.name), c.archive) << c.name;
}

TEST_F(ExtractTest, AnArchiveIsUnpackedAndTheWorkAreaOpensWithItsPathAsCaption) {
  machine.WriteFile("C:\\DL\\data.lzh", "stand-in");  // listed as DATA.LZH
  lha.SetFiles("README.TXT SETUP.EXE");
  ASSERT_TRUE(PointAt("DATA.LZH"));
  ASSERT_EQ(WorkAreaWindow(), nullptr);
  Extract();

  EXPECT_EQ(boxes.Count(), 0u);
  EXPECT_EQ(lha.Settings(), (std::vector<std::string>{"LhaGetBackGroundMode", "LhaGetCursorMode",
                                                       "LhaGetCursorInterval",
                                                       "LHA(E C:\\DL\\DATA.LZH C:\\FOLVANE\\TEMP\\,4096)"}));
  workarea::frmTemp* w = WorkAreaWindow();
  ASSERT_TRUE(w);
  EXPECT_EQ(Caption(w), "C:\\DL\\DATA.LZH");
  EXPECT_EQ(app::ActiveChild(), w);
  EXPECT_TRUE(w->SubWindow()->isVisible());
  EXPECT_EQ(Lines(w->lstFile), (std::vector<std::string>{"README.TXT", "SETUP.EXE"}));
}

TEST_F(ExtractTest, AnyOtherNameIsRefusedWithAMessage) {
  machine.WriteFile("C:\\DL\\DATA.ZIP");
  ASSERT_TRUE(PointAt("DATA.ZIP"));
  boxes.Answer(winapi::IDOK);
  Extract();
  ASSERT_EQ(boxes.Count(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].text, "ファイルが違います。圧縮ファイルを指定して下さい。");
  EXPECT_EQ(boxes.Boxes()[0].title, "フォルベイン");
  EXPECT_EQ(boxes.Boxes()[0].style, winapi::MB_OK | winapi::MB_ICONEXCLAMATION);
  EXPECT_EQ(lha.Calls(), std::vector<std::string>{});
  EXPECT_EQ(WorkAreaWindow(), nullptr);
}

TEST_F(ExtractTest, AnOpenWorkAreaIsBroughtForwardAndListsTheUnpackedFilesAtOnce) {
  workarea::frmTemp* w = ShowWorkArea();
  ASSERT_TRUE(w);
  ASSERT_EQ(w->lstFile->ListCount(), 0);
  ASSERT_TRUE(PointAt("ARC.LZH"));
  ASSERT_EQ(app::ActiveChild(), fm);
  Extract();
  EXPECT_EQ(WorkAreaWindow(), w);
  EXPECT_EQ(app::ChildWindows().size(), 2u);
  EXPECT_EQ(app::ActiveChild(), w);
  EXPECT_EQ(Caption(w), "C:\\DL\\ARC.LZH");
  EXPECT_EQ(Lines(w->lstFile), (std::vector<std::string>{"README.TXT"}));
}

TEST_F(ExtractTest, AFailureIsReportedAndLeavesTheWorkAreaAsItWas) {
  // Open: its caption and its list stay, although the library left a file behind.
  workarea::frmTemp* w = ShowWorkArea();
  ASSERT_TRUE(w);
  ASSERT_TRUE(PointAt("ARC.LZH"));
  lha.SetResult(3);
  lha.SetFiles("PART.TXT");
  boxes.Answer(winapi::IDOK);
  Extract();
  ASSERT_EQ(boxes.Count(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].text, "解凍に失敗しました。");
  EXPECT_EQ(boxes.Boxes()[0].title, "フォルベイン");
  EXPECT_EQ(boxes.Boxes()[0].style, winapi::MB_OK | winapi::MB_ICONEXCLAMATION);
  EXPECT_EQ(Caption(w), "作業領域");
  EXPECT_EQ(w->lstFile->ListCount(), 0);
  EXPECT_EQ(app::ActiveChild(), fm);
  EXPECT_TRUE(Exists("C:\\FOLVANE\\TEMP\\PART.TXT"));

  // Closed: it stays closed.
  w->SubWindow()->close();
  QApplication::processEvents();
  ASSERT_EQ(WorkAreaWindow(), nullptr);
  boxes.Clear();
  boxes.Answer(winapi::IDOK);
  Extract();
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"解凍に失敗しました。"});
  EXPECT_EQ(WorkAreaWindow(), nullptr);
}

TEST_F(ExtractTest, TheSettingsAreSetBackBeforeEveryExtractionOnlyWhereTheyDiffer) {
  struct Case {
    int background, cursorMode, interval;
    std::vector<std::string> sets;
  } cases[] = {
      {0, 1, 80, {}},
      {1, 1, 80, {"LhaSetBackGroundMode(0)"}},
      {0, 0, 80, {"LhaSetCursorMode(1)"}},
      {0, 1, 100, {"LhaSetCursorInterval(80)"}},
      {0, 1, 79, {"LhaSetCursorInterval(80)"}},
      {0, 2, 80, {}},  // any busy-cursor mode but 0 is left as it is
      {-1, 0, 0, {"LhaSetBackGroundMode(0)", "LhaSetCursorMode(1)", "LhaSetCursorInterval(80)"}},
  };
  ASSERT_TRUE(PointAt("ARC.LZH"));
  for (const Case& c : cases) {
    // Another program of the machine has changed the settings since.
    lha.SetBackGroundMode(c.background);
    lha.SetCursorMode(c.cursorMode);
    lha.SetCursorInterval(c.interval);
    lha.ClearLog();
    Activate(fm);
    Extract();
    std::vector<std::string> sets;
    for (const std::string& call : lha.Settings())
      if (call.rfind("LhaSet", 0) == 0) sets.push_back(call);
    EXPECT_EQ(sets, c.sets) << c.background << "," << c.cursorMode << "," << c.interval;
    // The settings come before the extraction.
    ASSERT_FALSE(lha.Settings().empty());
    EXPECT_EQ(lha.Settings().back().rfind("LHA(", 0), 0u);
  }
  EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(ExtractTest, ABusyLibraryIsWaitedForWhileOtherWorkRuns) {
  ASSERT_TRUE(PointAt("ARC.LZH"));
  lha.SetBusy(5);
  // Work that arrives while the library is busy runs before the extraction.
  bool ranDuringTheWait = false;
  QTimer::singleShot(0, [&] { ranDuringTheWait = lha.Count("LhaGetRunning") >= 1 && lha.Count("LHA(") == 0; });
  Extract();
  EXPECT_TRUE(ranDuringTheWait);
  const std::vector<std::string> calls = lha.Calls();
  ASSERT_GE(calls.size(), 6u);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(calls[i], "LhaGetRunning") << i;
  EXPECT_EQ(lha.Count("LHA("), 1);
  EXPECT_TRUE(WorkAreaWindow());
}

TEST_F(ExtractTest, ALibraryThatStaysBusyIsGivenUpAfterTheLimit) {
  const auto before = workarea::BusyWaitLimit();
  EXPECT_EQ(before, std::chrono::seconds(30));
  workarea::SetBusyWaitLimit(std::chrono::milliseconds(50));
  ASSERT_TRUE(PointAt("ARC.LZH"));
  lha.SetBusy(-1);
  boxes.Answer(winapi::IDOK);
  Extract();
  workarea::SetBusyWaitLimit(before);
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"解凍に失敗しました。"});
  EXPECT_EQ(lha.Count("LHA("), 0);
  EXPECT_EQ(lha.Count("LhaSet"), 0);
  EXPECT_EQ(WorkAreaWindow(), nullptr);
}

TEST_F(ExtractTest, AMissingOrForeignLibraryGetsItsOwnMessageAndNothingElse) {
  ASSERT_TRUE(PointAt("ARC.LZH"));
  // Replaced by a library of another version since the start.
  ReleaseLibrary();
  ReplaceLibrary(LHA_STUB_111);
  boxes.Answer(winapi::IDOK);
  Extract();
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"LHA.DLLはVer.1.10を使用して下さい。"});
  // Removed.
  std::filesystem::remove(machine.HostPath(machine::GetSystemDirectory() + "\\LHA.DLL"));
  boxes.Clear();
  boxes.Answer(winapi::IDOK);
  Extract();
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"LHA.DLLがありません。"});
  EXPECT_EQ(WorkAreaWindow(), nullptr);
  EXPECT_FALSE(Exists("C:\\FOLVANE\\TEMP\\README.TXT"));
}

TEST_F(ExtractTest, AWorkAreaDirectoryThatHasGoneIsMadeAgainForTheExtraction) {
  std::filesystem::remove_all(machine.HostPath(kWorkArea));
  ASSERT_TRUE(PointAt("ARC.LZH"));
  Extract();
  EXPECT_EQ(boxes.Count(), 0u);
  EXPECT_TRUE(Exists("C:\\FOLVANE\\TEMP\\README.TXT"));
  ASSERT_TRUE(WorkAreaWindow());
  EXPECT_EQ(Lines(WorkAreaWindow()->lstFile), (std::vector<std::string>{"README.TXT"}));
}

// A window whose current entry is a lower-case name, as another kind of window may
// give it: the front end takes it and hands the whole path on unchanged.
class NamedEntry : public app::ChildForm {
 public:
  NamedEntry() : ChildForm(app::Kind::File) { resize(200, 100); }
  std::string FileListPath() const override { return "C:\\DL"; }
  int FileListRow() const override { return 0; }
  std::string FileNameOfRow(int) const override { return "arc.lzh"; }
};

TEST_F(ExtractTest, TheFrontEndPassesTheDirectoryAndTheNameAsGiven) {
  Main().AddChild(new NamedEntry);
  Extract();
  EXPECT_EQ(lha.Count("LHA(E C:\\DL\\arc.lzh C:\\FOLVANE\\TEMP\\,"), 1);
  ASSERT_TRUE(WorkAreaWindow());
  EXPECT_EQ(Caption(WorkAreaWindow()), "C:\\DL\\arc.lzh");
}

}  // namespace
