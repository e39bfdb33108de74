// The main window's menu tree, shortcuts, enable rules and the Window and Options menus.
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <map>
#include <set>

#include "tests/frame/FrameFixture.h"

namespace {

using frametest::FrameTest;
using frametest::TestChild;

// One expected menu entry, in the form the window's QAction reports it: name is checked against
// objectName(), caption against Text(), and shortcut against the portable key text, where an empty
// string stands for no shortcut.
struct Item {
  const char* name;
  const char* caption;  // "-" for a separator
  const char* shortcut;
};

// A top-level menu with its entries from top to bottom. The menu tree test compares position by
// position, so an entry moved in the window has to move here too.
struct Menu {
  const char* name;
  const char* caption;
  std::vector<Item> items;
};

// The strings are compared exactly, so the "&" marks, the trailing "..." and the mix of half-width
// and full-width katakana all count. Separators need rows as well, because they have object names
// and take up a position.
const std::vector<Menu> kMenuTree = {
    {"mnuFile",
     "ﾌｧｲﾙ(&F)",
     {{"mnuNewFile", "新規作成(&R)", ""},
      {"mnuOpen", "開く(&O)", ""},
      {"mnuMove", "移動(&M)...", "F7"},
      {"mnuCopy", "コピー(&C)...", "F8"},
      {"mnuDelete", "削除(&D)...", "Del"},
      {"mnuChange", "名前の変更(&N)...", "Ctrl+N"},
      {"mnuAttr", "属性の変更(&T)...", ""},
      {"mnuView", "内容の表示(&V)", ""},
      {"mnuSep1", "-", ""},
      {"mnuDirectory", "ディレクトリの作成(&E)", ""},
      {"mnuSep2", "-", ""},
      {"mnuClip", "実ファイル名をクリップボードに転送(&B)", "Ctrl+C"},
      {"mnuSep3", "-", ""},
      {"mnuKaitou", "ファイルの解凍(&U)", ""},
      {"mnuSep4", "-", ""},
      {"mnuEnd", "フォルベインの終了(&X)", ""}}},
    {"mnuDsp",
     "表示(&V)",
     {{"mnuName", "名前のみ(&N)", ""},
      {"mnuAllInfo", "すべての情報(&A)", ""},
      {"mnuType", "表示情報の設定(&P)...", ""},
      {"mnuSep7", "-", ""},
      {"mnuSort0", "実ﾌｧｲﾙ名順(&V)", ""},
      {"mnuSort1", "名前順(&M)", ""},
      {"mnuSort2", "日付順(&D)", ""},
      {"mnuSort3", "-", ""},
      {"mnuSort4", "昇順(&U)", ""},
      {"mnuSort5", "降順(&O)", ""}}},
    {"mnuOpt", "ｵﾌﾟｼｮﾝ(&O)", {{"mnuSave", "終了時の状態を保存(&E)", ""}}},
    {"mnuWindow",
     "ｳｨﾝﾄﾞｳ(&W)",
     {{"mnuNewWindow", "新しいウィンドウを開く(&N)", ""},
      {"mnuAlignment", "重ねて表示(&C)", "Shift+F5"},
      {"mnuAlignmentUD", "上下に並べて表示(&T)", "Shift+F4"},
      {"mnuAlignmentLR", "左右に並べて表示(&V)", ""},
      {"mnuRefresh", "最新のファイル情報に更新(&R)", "F5"},
      {"mnuSep5", "-", ""},
      {"mnuProgman", "プログラムマネージャ(&P)", ""},
      {"mnuTemp", "作業ディレクトリを表示(&W)", ""}}},
    {"mnuHelp",
     "ﾍﾙﾌﾟ(&H)",
     {{"mnuMokuji", "目次(&C)", ""},
      {"mnuHelpOnHelp", "ヘルプの使い方(&H)", ""},
      {"mnuSep6", "-", ""},
      {"mnuAbout", "バージョン情報(&A)...", ""}}},
};

// Gives separators the table's "-", so that they can be compared with the same line as ordinary
// entries.
std::string Text(const QAction* a) { return a->isSeparator() ? "-" : a->text().toStdString(); }

// Checks the window before any child window is added and without a call of UpdateMenuState. That
// is why each entry is expected enabled and unchecked; the enable rules and marks have their own
// tests further down.
TEST_F(FrameTest, MenuTreeHasTheCaptionsAndShortcutsOfTheTable) {
  EXPECT_EQ(main->windowTitle().toStdString(), "フォルベイン");
  const QList<QAction*> top = main->menuBar()->actions();
  // The sizes are asserted, not just expected, because the loops index the window's lists and the
  // table with the same counter; a shorter list would be read past its end.
  ASSERT_EQ(top.size(), static_cast<qsizetype>(kMenuTree.size()));
  for (size_t m = 0; m < kMenuTree.size(); ++m) {
    const Menu& want = kMenuTree[m];
    QMenu* menu = top[m]->menu();
    ASSERT_NE(menu, nullptr) << want.name;
    EXPECT_EQ(menu->objectName().toStdString(), want.name);
    EXPECT_EQ(top[m]->text().toStdString(), want.caption);
    const QList<QAction*> items = menu->actions();
    ASSERT_EQ(items.size(), static_cast<qsizetype>(want.items.size())) << want.name;
    for (size_t i = 0; i < want.items.size(); ++i) {
      SCOPED_TRACE(want.items[i].name);
      EXPECT_EQ(items[i]->objectName().toStdString(), want.items[i].name);
      EXPECT_EQ(Text(items[i]), want.items[i].caption);
      // PortableText gives "Ctrl+N" or "Del" on each platform and in each language, which native
      // key text would not. An action without a shortcut yields an empty string and so matches "".
      EXPECT_EQ(items[i]->shortcut().toString(QKeySequence::PortableText).toStdString(), want.items[i].shortcut);
      EXPECT_TRUE(items[i]->isEnabled());
      EXPECT_FALSE(items[i]->isChecked());
    }
  }
}

// Each shortcut, pressed in the active main window, runs its item's handler.
TEST_F(FrameTest, ShortcutsRunTheHandlersOfTheirItems) {
  std::vector<std::string> ran;
  // The hooks stand in for the commands' work and only note that they ran, so pressing Delete here
  // deletes nothing.
  main->SetCommandWork(app::Command::Move, [&] { ran.push_back("move"); });
  main->SetCommandWork(app::Command::Copy, [&] { ran.push_back("copy"); });
  main->SetCommandWork(app::Command::Delete, [&] { ran.push_back("delete"); });
  main->SetCommandWork(app::Command::Change, [&] { ran.push_back("change"); });
  main->SetCommandWork(app::Command::Clip, [&] { ran.push_back("clip"); });
  TestChild* w = Add(app::Kind::File);
  // A file window without a current row has Delete disabled (see the table of kind tags below),
  // and the Del key would then record nothing.
  w->current = 0;
  ShowActive();
  // The row was set after the window had been added, so the enable states are computed again
  // before the first key is pressed.
  main->UpdateMenuState();

  const struct {
    QKeyCombination key;
    const char* hook;
  } cases[] = {
      {Qt::Key_F7, "move"},   {Qt::Key_F8, "copy"}, {Qt::Key_Delete, "delete"},
      {Qt::CTRL | Qt::Key_N, "change"}, {Qt::CTRL | Qt::Key_C, "clip"},
  };
  for (const auto& c : cases) {
    // Clearing before each key lets the comparison with a one-element list prove two things: the
    // right hook ran exactly once, and no other hook ran with it.
    ran.clear();
    QTest::keyClick(main.get(), c.key.key(), c.key.keyboardModifiers());
    EXPECT_EQ(ran, std::vector<std::string>{c.hook}) << c.hook;
  }

  // F5 refreshes every child window.
  w->log.clear();
  // The log was emptied just before, so its last entry can only come from this key press.
  QTest::keyClick(main.get(), Qt::Key_F5);
  EXPECT_EQ(w->log.back(), "cmdEnhance");
}

TEST_F(FrameTest, ArrangementShortcutsTileAndCascade) {
  TestChild* a = Add(app::Kind::File, "A");
  TestChild* b = Add(app::Kind::Pm, "B");
  ShowActive();
  // Taken after the window is shown, when its layout has settled. The viewport is the space the
  // arrangements divide, so the sizes below are measured against it.
  const QRect area = main->MdiArea()->viewport()->rect();

  QTest::keyClick(main.get(), Qt::Key_F4, Qt::ShiftModifier);  // one above the other
  EXPECT_EQ(a->SubWindow()->width(), area.width());
  EXPECT_EQ(b->SubWindow()->width(), area.width());
  // The sum is checked, not two equal halves, since an odd height cannot be split evenly: 501
  // pixels as 250 and 251 still pass, while a gap or an overlap fails.
  EXPECT_EQ(a->SubWindow()->height() + b->SubWindow()->height(), area.height());
  EXPECT_NE(a->SubWindow()->y(), b->SubWindow()->y());

  main->mnuAlignmentLR->trigger();  // side by side
  EXPECT_EQ(a->SubWindow()->height(), area.height());
  EXPECT_EQ(a->SubWindow()->width() + b->SubWindow()->width(), area.width());
  EXPECT_NE(a->SubWindow()->x(), b->SubWindow()->x());

  // Run after the side-by-side layout, where both windows fill the whole height. Differing y
  // values therefore show that the cascade really moved them.
  QTest::keyClick(main.get(), Qt::Key_F5, Qt::ShiftModifier);  // cascade: diagonal offsets
  const QPoint pa = a->SubWindow()->pos(), pb = b->SubWindow()->pos();
  EXPECT_NE(pa.x(), pb.x());
  EXPECT_NE(pa.y(), pb.y());
}

// The enable rules of the File and Display menus for each kind tag.
TEST_F(FrameTest, UpdateMenuStateFollowsTheTableOfKindTags) {
  // The first four fields are the input and the flags the expected result. A row of -1 means no
  // current row; general covers the seven commands that are enabled and disabled together.
  struct Case {
    app::Kind kind;
    int fileRow, treeRow, archive;
    bool general, del, dir, kaitou, sort;
  };
  // Neighbouring rows mostly differ in one input to show what it decides. For a file window,
  // losing the row turns off only Delete, and a missing or wrong archive library only mnuKaitou.
  // For Dir, going from tree row 1 to 0 turns off both Delete and mnuDirectory. Temp keeps Delete
  // even without a row.
  const Case cases[] = {
      {app::Kind::File, 0, -1, app::kArchiveUsable, true, true, false, true, true},
      {app::Kind::File, -1, -1, app::kArchiveUsable, true, false, false, true, true},
      {app::Kind::File, 0, -1, app::kArchiveMissing, true, true, false, false, true},
      {app::Kind::File, 0, -1, app::kArchiveWrongVersion, true, true, false, false, true},
      {app::Kind::Dir, 0, 1, app::kArchiveUsable, false, true, true, false, true},
      {app::Kind::Dir, 0, 0, app::kArchiveUsable, false, false, false, false, true},
      {app::Kind::Temp, -1, -1, app::kArchiveUsable, true, true, false, false, false},
      {app::Kind::Pm, 0, 1, app::kArchiveUsable, false, false, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(app::KindText(c.kind)) + " row " + std::to_string(c.fileRow) + " tree " +
                 std::to_string(c.treeRow) + " archive " + std::to_string(c.archive));
    // A new window for each case keeps enable states of the previous one from leaking in. The
    // archive status is global and outlives the window, so each case sets it explicitly.
    main = std::make_unique<app::frmMDI>();
    app::Global().archiveStatus = c.archive;
    TestChild* w = Add(c.kind);
    w->current = c.fileRow;
    w->treeRow = c.treeRow;
    main->UpdateMenuState();
    for (QAction* a : {main->mnuOpen, main->mnuMove, main->mnuCopy, main->mnuChange, main->mnuAttr, main->mnuView,
                       main->mnuClip})
      EXPECT_EQ(a->isEnabled(), c.general) << a->objectName().toStdString();
    EXPECT_EQ(main->mnuDelete->isEnabled(), c.del);
    EXPECT_EQ(main->mnuDirectory->isEnabled(), c.dir);
    EXPECT_EQ(main->mnuKaitou->isEnabled(), c.kaitou);
    // Index 3 is left out because mnuSort3 is the separator between the sort keys and the
    // directions.
    for (int k : {0, 1, 2, 4, 5}) EXPECT_EQ(main->mnuSort[k]->isEnabled(), c.sort) << k;
    // Never touched.
    for (QAction* a : {main->mnuNewFile, main->mnuEnd, main->mnuName, main->mnuSave, main->mnuNewWindow})
      EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
  }
}

// The one guard of the command table: a command with an enable rule does nothing while
// the active window's kind disables it, whichever way it is reached (its shortcut, its
// tool-bar button, its menu item or a direct run), and runs once while it is allowed.
TEST_F(FrameTest, EveryWayToAGuardedCommandStopsAtItsEnableRule) {
  using C = app::Command;
  // One command with the routes that lead to it. key holds key and modifiers combined in one int,
  // and button is an index into picButton. item tells the sort entries apart and is 0 for the
  // other commands.
  struct Way {
    C command;
    int item;      // the sort item
    int key;       // shortcut, 0 for none
    int button;    // tool-bar button, -1 for none
    QAction* menuItem;
  };
  // Keyed by command and item, so that sort items 0 and 5 are counted apart. Reading a missing key
  // with [] yields 0, which is the count expected of a blocked command.
  std::map<std::pair<C, int>, int> runs;
  // Makes one counting hook per command. The command is captured by value because the parameter is
  // gone when the hook runs; the map is captured by reference and outlives the windows made in the
  // loop.
  auto count = [&runs](C command) { return [&runs, command](int item) { ++runs[{command, item}]; }; };
  struct Case {
    app::Kind kind;
    int fileRow, treeRow;
    // Commands not in this set are expected to stay blocked on each of their routes.
    std::set<C> allowed;
  };
  const Case cases[] = {
      {app::Kind::Dir, 0, 0, {C::Sort}},
      {app::Kind::Dir, 0, 1, {C::Delete, C::Directory, C::Sort}},
      {app::Kind::Temp, -1, -1, {C::Open, C::Move, C::Copy, C::Delete, C::Change, C::Attr, C::View, C::Clip}},
      {app::Kind::Pm, 0, 1, {C::Directory}},
      {app::Kind::File, -1, -1, {C::Open, C::Move, C::Copy, C::Change, C::Attr, C::View, C::Clip, C::Kaitou, C::Sort}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(app::KindText(c.kind)) + " row " + std::to_string(c.fileRow) + " tree " +
                 std::to_string(c.treeRow));
    // The hooks are set through the window object, so each new window is given them again below.
    main = std::make_unique<app::frmMDI>();
    main->setGeometry(40, 30, 800, 600);
    for (C command : {C::Open, C::Move, C::Copy, C::Delete, C::Change, C::Attr, C::View, C::Directory, C::Clip,
                      C::Kaitou, C::Sort})
      main->SetCommandWork(command, app::CommandWork(count(command)));
    TestChild* w = Add(c.kind);
    w->current = c.fileRow;
    w->treeRow = c.treeRow;
    ShowActive();
    main->UpdateMenuState();
    // Built inside the loop because the action pointers belong to the window just created and must
    // not be kept when the next case replaces it.
    const Way ways[] = {
        {C::Open, 0, 0, 0, main->mnuOpen},
        {C::Move, 0, Qt::Key_F7, 1, main->mnuMove},
        {C::Copy, 0, Qt::Key_F8, 2, main->mnuCopy},
        {C::Delete, 0, Qt::Key_Delete, 3, main->mnuDelete},
        {C::Change, 0, (Qt::CTRL | Qt::Key_N).toCombined(), 4, main->mnuChange},
        {C::Attr, 0, 0, 5, main->mnuAttr},
        {C::View, 0, 0, 6, main->mnuView},
        {C::Directory, 0, 0, 7, main->mnuDirectory},
        {C::Clip, 0, (Qt::CTRL | Qt::Key_C).toCombined(), 8, main->mnuClip},
        {C::Kaitou, 0, 0, 9, main->mnuKaitou},
        {C::Sort, 0, 0, -1, main->mnuSort[0]},
        {C::Sort, 5, 0, -1, main->mnuSort[5]},
    };
    for (const Way& way : ways) {
      // The exact count matters: a route that ran the command twice would fail as well. With Dir
      // and tree row 1, Delete must give 1 by key, button, menu item and direct call, while Move
      // must give 0 by all four.
      const int expected = c.allowed.count(way.command) ? 1 : 0;
      const std::string what = way.menuItem->objectName().toStdString();
      const std::pair<C, int> key{way.command, way.item};
      if (way.key) {
        runs.clear();
        // Splits the int again, for instance Ctrl+N into the key N and the Ctrl modifier, which
        // keyClick takes as separate arguments.
        const QKeyCombination k = QKeyCombination::fromCombined(way.key);
        QTest::keyClick(main.get(), k.key(), k.keyboardModifiers());
        EXPECT_EQ(runs[key], expected) << what << " by its shortcut";
      }
      if (way.button >= 0) {
        runs.clear();
        QTest::mouseClick(main->picButton[way.button], Qt::LeftButton, {}, QPoint(16, 10));
        EXPECT_EQ(runs[key], expected) << what << " by its button";
      }
      runs.clear();
      way.menuItem->trigger();
      EXPECT_EQ(runs[key], expected) << what << " by its menu item";
      runs.clear();
      // QAction itself ignores trigger() while it is disabled, so the menu route alone would not
      // prove the guard. This call does not go through the action.
      main->RunCommand(way.command, way.item);
      EXPECT_EQ(runs[key], expected) << what << " run directly";
    }
  }
}

TEST_F(FrameTest, UpdateMenuStateChangesNothingWithoutAKindTag) {
  // The empty tag stands for no child window at all, "NO" for a window of kind No.
  for (const char* tag : {"", "NO"}) {
    main = std::make_unique<app::frmMDI>();
    if (*tag) Add(app::Kind::No);
    // The two items get opposite states, so that neither enabling everything nor disabling
    // everything could pass. They are set after Add, since a change of the active window
    // recomputes the commands.
    main->mnuCopy->setEnabled(false);
    main->mnuDirectory->setEnabled(true);
    main->UpdateMenuState();
    EXPECT_FALSE(main->mnuCopy->isEnabled()) << tag;
    EXPECT_TRUE(main->mnuDirectory->isEnabled()) << tag;
  }
}

// sortMode is indexed by window number. A mode shows as two marks, a key (items 0 to 2) and a
// direction (4 or 5): mode 4 checks items 1 and 5, mode 2 checks items 2 and 4.
TEST_F(FrameTest, SortMarksShowTheSortModeOfTheActiveWindowsNumber) {
  TestChild* one = static_cast<TestChild*>(app::OpenFileWindow());
  TestChild* two = static_cast<TestChild*>(app::OpenFileWindow());
  ASSERT_NE(two, nullptr);
  EXPECT_EQ(app::WindowNumber(one), 1);
  EXPECT_EQ(app::WindowNumber(two), 2);
  app::Global().sortMode[1] = 4;  // long name, descending
  app::Global().sortMode[2] = 2;  // date, ascending
  auto checked = [&] {
    std::vector<int> items;
    for (int k : {0, 1, 2, 4, 5})
      if (main->mnuSort[k]->isChecked()) items.push_back(k);
    return items;
  };
  Activate(one);
  EXPECT_EQ(checked(), (std::vector<int>{1, 5}));
  Activate(two);
  EXPECT_EQ(checked(), (std::vector<int>{2, 4}));
}

// The enabled commands follow the active window and its tag without a menu being
// opened, so that a shortcut never runs a command the window does not allow.
TEST_F(FrameTest, ChangingTheActiveWindowOrItsTagRecomputesTheCommands) {
  int copies = 0;
  main->SetCommandWork(app::Command::Copy, [&] { ++copies; });
  TestChild* file = Add(app::Kind::File, "File");
  TestChild* pm = Add(app::Kind::Pm, "PM");
  ShowActive();
  // The PM window was added last and is the active one here, which is why Copy starts out
  // disabled.
  EXPECT_FALSE(main->mnuCopy->isEnabled());
  QTest::keyClick(main.get(), Qt::Key_F8);
  EXPECT_EQ(copies, 0);
  main->RunCommand(app::Command::Copy);  // the guard holds also when the handler is called directly
  EXPECT_EQ(copies, 0);

  Activate(file);
  EXPECT_TRUE(main->mnuCopy->isEnabled());
  QTest::keyClick(main.get(), Qt::Key_F8);
  EXPECT_EQ(copies, 1);

  // Here the active window stays the same and only its kind changes. The counter is not reset, so
  // a Copy that slipped through would show as 2.
  file->SetKind(app::Kind::Dir);  // the tree got the focus
  EXPECT_FALSE(main->mnuCopy->isEnabled());
  QTest::keyClick(main.get(), Qt::Key_F8);
  EXPECT_EQ(copies, 1);
  (void)pm;
}

TEST_F(FrameTest, SaveItemTogglesTheSaveAtExitFlagAndItsMark) {
  // The flag is global, so its starting value is checked first; the second trigger then shows that
  // the item toggles and does not merely set it.
  EXPECT_EQ(app::Global().saveAtExit, 0);
  main->mnuSave->trigger();
  EXPECT_EQ(app::Global().saveAtExit, 1);
  EXPECT_TRUE(main->mnuSave->isChecked());
  main->mnuSave->trigger();
  EXPECT_EQ(app::Global().saveAtExit, 0);
  EXPECT_FALSE(main->mnuSave->isChecked());
}

// The Window menu lists the open child windows' captions, the active one checked, and
// offers a new window only while fewer than two file windows are open.
TEST_F(FrameTest, WindowMenuListsTheChildWindows) {
  ShowActive();
  TestChild* file = static_cast<TestChild*>(app::OpenFileWindow());
  TestChild* pm = static_cast<TestChild*>(app::ShowProgman());
  ASSERT_TRUE(file && pm);
  auto list = [&] {
    // Emitting the signal by hand brings the menu up to date as opening it would, without a popup
    // that waits for input. The window entries share one object name, which separates them from
    // the fixed items.
    emit main->mnuWindow->aboutToShow();
    std::vector<std::pair<std::string, bool>> out;
    for (QAction* a : main->mnuWindow->actions())
      if (a->objectName() == "mnuWindowList") out.push_back({a->text().toStdString(), a->isChecked()});
    return out;
  };
  EXPECT_EQ(list(), (std::vector<std::pair<std::string, bool>>{{"&1 File 1", false}, {"&2 Program Manager 2", true}}));
  EXPECT_TRUE(main->mnuNewWindow->isEnabled());

  // Choosing an entry activates its window.
  for (QAction* a : main->mnuWindow->actions())
    if (a->text().startsWith("&1 ")) a->trigger();
  EXPECT_EQ(app::ActiveChild(), file);
  // Only the check mark has moved; the entries keep their order and numbers when another window
  // becomes active.
  EXPECT_EQ(list(), (std::vector<std::pair<std::string, bool>>{{"&1 File 1", true}, {"&2 Program Manager 2", false}}));

  main->mnuNewWindow->trigger();
  EXPECT_EQ(app::CountFileWindows(), 2);
  // Called only for its aboutToShow signal, so that the state of mnuNewWindow is current when it
  // is checked; the returned list is not needed.
  list();
  EXPECT_FALSE(main->mnuNewWindow->isEnabled());
  main->mnuNewWindow_Click();  // the registry refuses a third all the same
  EXPECT_EQ(app::CountFileWindows(), 2);
}

// The Program Manager window is opened second and so is the active one. Triggering mnuTemp again
// must then bring the work area forward while the count stays at 2. The log is read from the
// Program Manager window, which is no longer active, to show that the repaint reaches it too.
TEST_F(FrameTest, ProgmanAndWorkAreaItemsShowTheirSingleWindow) {
  main->mnuTemp->trigger();
  main->mnuProgman->trigger();
  ASSERT_EQ(app::ChildWindows().size(), 2u);
  EXPECT_EQ(app::ActiveChild()->Tag(), "PM");
  main->mnuTemp->trigger();  // the open one comes forward, no second one
  EXPECT_EQ(app::ChildWindows().size(), 2u);
  EXPECT_EQ(app::ActiveChild()->Tag(), "TEMP");
  // Each item repaints the child windows afterwards.
  EXPECT_EQ(static_cast<TestChild*>(app::FindChild(app::Kind::Pm))->log.back(), "RepaintPanes");
}

}  // namespace
