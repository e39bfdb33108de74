// Every command of the main window, reached by its menu item, by its shortcut and by its
// tool-bar button, with each kind of active child window (none, a file window with its
// file list or its tree focused, the work area, the Program Manager window): the enabled
// state the item must have and the work the command must reach. The program is started
// as it starts for the user (the parts plugged in, the main window opened through the
// start steps); what a command does is seen from outside: the dialog it opens and what
// that dialog was filled with, the messages, the clipboard, the program the shell
// starts, the windows, the display and sort settings, the help viewer.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "frame/frmMDI.h"
#include "app/plugins.h"
#include "frame/registry.h"
#include "state/settings.h"
#include "state/state.h"
#include "frame/windowstart.h"
#include "fileops/frmAttr.h"
#include "fileops/frmChange.h"
#include "fileops/frmCopy.h"
#include "fileops/frmDelete.h"
#include "fileops/frmDirectory.h"
#include "filewin/frmFm.h"
#include "names/longname.h"
#include "platform/profile.h"
#include "tests/support/ProgramFixture.h"
#include "tests/support/RecordingOpener.h"
#include "ui/clipboard.h"
#include "ui/odlistbox.h"
#include "ui/winhelp.h"

namespace {

constexpr const char* kSettings = "C:\\FOLVANE\\FOLVANE.INI";

// The kinds of active child window, in the order the test takes them.
enum Kind { kNone, kFile, kDir, kTemp, kPm, kKinds };
const char* const kKindNames[kKinds] = {"none", "FILE", "DIR", "TEMP", "PM"};

// One command: its menu item, its shortcut (portable text, "" for none), its tool-bar
// button (-1 for none), whether the item is enabled with each kind of active window
// ('1' or '0', in the order of Kind; without a child window the items keep the states
// of the start), and what the command does with each kind when it runs.
struct Row {
  const char* item;
  const char* key;
  int button;
  const char* enabled;
  std::array<std::string, kKinds> effect;
};

// What every row expects of the windows as the test sets them up (SetUp, Prepare):
// the file window shows C:\WORK sorted by display name, descending: C.DOC (long name
// 資料), B.TXT, A.TXT; its current row is 0 (C.DOC), B.TXT and A.TXT are selected; the
// tree's current row is C:\WORK\SUB. The work area lists T1.TXT and T2.LZH of
// C:\FOLVANE\TEMP, T1.TXT current and T2.LZH selected. The display flags are
// 1,0,1,0,1 with mnuType checked.
const std::string kAsk = " を削除してもよろしいですか？";
const std::string kNotArchive = "box ファイルが違います。圧縮ファイルを指定して下さい。";
const std::string kSeenAll = "windows FILE,TEMP,PM";

// A second file window is number 2, sorted by real file name, ascending.
const std::string kSecond = " marks mnuSort0 mnuSort4";

std::array<std::string, kKinds> Same(const std::string& effect) { return {effect, effect, effect, effect, effect}; }
// Without a child window there is nothing to re-read.
std::array<std::string, kKinds> Refreshed(const std::string& effect) {
  const std::string r = effect + " refresh";
  return {effect, r, r, r, r};
}

const std::vector<Row>& Table() {
  static const std::vector<Row> rows = {
      {"mnuNewFile", "", -1, "11111", Same("frmNewFile")},
      {"mnuOpen", "", 0, "11010", {"", "open C.DOC", "", "open T1.TXT", ""}},
      {"mnuMove", "F7", 1, "11010",
       {"", "frmMove from=B.TXT A.TXT to= dir=C:\\WORK\\", "",
        "frmMove from=T2.LZH to= dir=C:\\FOLVANE\\TEMP\\", ""}},
      {"mnuCopy", "F8", 2, "11010",
       {"", "frmCopy from=B.TXT A.TXT to= dir=C:\\WORK\\", "",
        "frmCopy from=T2.LZH to= dir=C:\\FOLVANE\\TEMP\\", ""}},
      {"mnuDelete", "Del", 3, "11110",
       {"", "frmDelete file=B.TXT A.TXT dir=C:\\WORK\\", "box C:\\WORK\\SUB" + kAsk,
        "frmDelete file=T2.LZH dir=C:\\FOLVANE\\TEMP\\", ""}},
      {"mnuChange", "Ctrl+N", 4, "11010",
       {"", "frmChange from=C.DOC to=資料 dir=C:\\WORK", "",
        "frmChange from=T1.TXT to=T1.TXT dir=C:\\FOLVANE\\TEMP", ""}},
      {"mnuAttr", "", 5, "11010", {"", "frmAttr C.DOC", "", "frmAttr T1.TXT", ""}},
      {"mnuView", "", 6, "11010", {"", "frmView C:\\WORK\\B.TXT", "", "frmView C:\\FOLVANE\\TEMP\\T2.LZH", ""}},
      {"mnuDirectory", "", 7, "10101",
       {"", "", "frmDirectory file= dir=C:\\WORK\\SUB", "", "frmDirectory file= dir=プログラムマネージャ"}},
      {"mnuClip", "Ctrl+C", 8, "11010", {"", "clip C:\\WORK\\C.DOC", "", "clip C:\\FOLVANE\\TEMP\\T1.TXT", ""}},
      {"mnuKaitou", "", 9, "11000", {"", kNotArchive, "", "", ""}},
      {"mnuEnd", "", 10, "11111", Same("closed")},
      {"mnuName", "", -1, "11111", Refreshed("columns 00000 marks mnuName")},
      {"mnuAllInfo", "", -1, "11111", Refreshed("columns 11111 marks mnuAllInfo")},
      {"mnuType", "", -1, "11111", Same("frmType")},
      // The file window's sort mode is 4 (display name, descending) before each, with
      // mnuSort1 and mnuSort5 checked; without a child window entry 0 is 0 and no sort
      // item is checked, as at start.
      {"mnuSort0", "", -1, "11100",
       {"sort 0:3 marks mnuSort0", "sort 1:3 marks mnuSort0 refresh", "sort 1:3 marks mnuSort0 refresh",
        "", ""}},
      {"mnuSort1", "", -1, "11100", {"sort 0:4 marks mnuSort1", "refresh", "refresh", "", ""}},
      {"mnuSort2", "", -1, "11100",
       {"sort 0:5 marks mnuSort2", "sort 1:5 marks mnuSort2 refresh", "sort 1:5 marks mnuSort2 refresh",
        "", ""}},
      {"mnuSort3", "", -1, "11111", Same("")},
      {"mnuSort4", "", -1, "11100",
       {"marks mnuSort4", "sort 1:1 marks mnuSort4 refresh", "sort 1:1 marks mnuSort4 refresh", "", ""}},
      {"mnuSort5", "", -1, "11100", {"marks mnuSort5", "refresh", "refresh", "", ""}},
      {"mnuSave", "", -1, "11111", Same("save 1 marks mnuSave")},
      {"mnuNewWindow", "", 11, "11111",
       {"windows FILE active FILE" + kSecond, kSeenAll + ",FILE active FILE" + kSecond,
        "windows DIR,TEMP,PM,FILE active FILE" + kSecond, kSeenAll + ",FILE active FILE" + kSecond,
        kSeenAll + ",FILE active FILE" + kSecond}},
      {"mnuAlignment", "Shift+F5", 14, "11111", {"", "cascade", "cascade", "cascade", "cascade"}},
      {"mnuAlignmentUD", "Shift+F4", 12, "11111", {"", "tile-ud", "tile-ud", "tile-ud", "tile-ud"}},
      {"mnuAlignmentLR", "", 13, "11111", {"", "tile-lr", "tile-lr", "tile-lr", "tile-lr"}},
      {"mnuRefresh", "F5", 15, "11111", {"", "refresh", "refresh", "refresh", "refresh"}},
      {"mnuProgman", "", -1, "11111", {"windows PM active PM", "active PM", "active PM", "active PM", ""}},
      {"mnuTemp", "", -1, "11111", {"windows TEMP active TEMP", "active TEMP", "active TEMP", "", "active TEMP"}},
      {"mnuMokuji", "", -1, "11111", Same("help フォルベイン ヘルプ")},
      {"mnuHelpOnHelp", "", -1, "11111", Same("help ヘルプの使い方")},
      {"mnuAbout", "", -1, "11111", Same("frmAbout")},
  };
  return rows;
}

// "refresh" in the table stands for every child window re-read, in the order of creation.
std::string Expanded(std::string effect, Kind kind) {
  const std::string word = "refresh";
  if (effect.size() >= word.size() && effect.compare(effect.size() - word.size(), word.size(), word) == 0)
    effect += kind == kDir ? " DIR,TEMP,PM" : " FILE,TEMP,PM";
  return effect;
}

std::string Text(const QLineEdit* box) { return box->text().toStdString(); }
std::string Text(const QLabel* label) { return label->text().toStdString(); }

// A dialog by its name and what it was filled with.
std::string Describe(QWidget* modal) {
  std::string d = modal->objectName().toStdString();
  if (auto* f = qobject_cast<fileops::CopyMoveForm*>(modal))
    d += " from=" + Text(f->txtFrom) + " to=" + Text(f->txtTo) + " dir=" + Text(f->lblDir);
  else if (auto* f = qobject_cast<fileops::frmDelete*>(modal))
    d += " file=" + Text(f->txtFile) + " dir=" + Text(f->lblDir);
  else if (auto* f = qobject_cast<fileops::frmChange*>(modal))
    d += " from=" + Text(f->txtFrom) + " to=" + Text(f->txtTo) + " dir=" + Text(f->lblDir);
  else if (auto* f = qobject_cast<fileops::frmAttr*>(modal))
    d += " " + Text(f->lblFileName);
  else if (auto* f = qobject_cast<fileops::frmDirectory*>(modal))
    d += " file=" + Text(f->txtFile) + " dir=" + Text(f->lblDir);
  else if (d == "frmView")
    d += " " + modal->windowTitle().toStdString();
  return d;
}

// Records and cancels every modal dialog shown while it lives.
class DialogCatcher {
 public:
  DialogCatcher() {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      QWidget* modal = QApplication::activeModalWidget();
      if (!modal || !modal->isVisible()) return;
      seen.push_back(Describe(modal));
      if (auto* dialog = qobject_cast<QDialog*>(modal))
        dialog->reject();
      else
        modal->close();
    });
    timer_.start();
  }
  std::vector<std::string> seen;

 private:
  QTimer timer_;
};

// What the commands can change, taken before and after each one.
struct Snapshot {
  std::vector<std::string> windows;  // kind tags, in the order of creation
  const app::ChildForm* active = nullptr;
  std::vector<QRect> frames;
  std::string columns;  // display flags 0 to 4
  std::array<int, 3> sort{};
  int save = 0;
  std::string marks;  // the checked items
  bool closed = false;
  std::string help;  // title of the help viewer
};

class CommandsTest : public testsupport::ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    boxes.AcceptAny();  // questions are answered No, and every box is recorded
    machine.WriteFile("C:\\WORK\\A.TXT", "a");
    machine.WriteFile("C:\\WORK\\B.TXT", "b");
    machine.WriteFile("C:\\WORK\\C.DOC", "c");
    machine.MakeDir("C:\\WORK\\SUB");
    machine.WriteFile("C:\\FOLVANE\\TEMP\\T1.TXT", "t1");
    machine.WriteFile("C:\\FOLVANE\\TEMP\\T2.LZH", "t2");
    names::SetSettingsFile(kSettings);
    names::SetLongName("C:\\WORK", "C.DOC", "資料");
    // No child window is reopened at start; the display flags ask for mnuType.
    profile::WritePrivateProfileString("Folvane", "Window", "0,0,0,0", kSettings);
    profile::WritePrivateProfileString("Folvane", "DspType", "1,0,1,0,1,0", kSettings);
    app::PlugInWindows();
  }

  void TearDown() override {
    ui::WinHelp(nullptr, "", ui::HELP_QUIT);
    ProgramTest::TearDown();
  }

  // The program's start: the main window and its state as the start steps make them.
  void Start() {
    fm = nullptr;
    temp = pm = nullptr;
    main.reset();
    app::Global() = app::State{};
    app::Global().programDir = "C:\\FOLVANE\\";
    app::Global().helpFile = "C:\\FOLVANE\\FOLVANE.HLP";
    main.reset(app::OpenMainWindow());
    ASSERT_NE(main, nullptr);
    ASSERT_EQ(app::Global().archiveStatus, app::kArchiveUsable);
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
  }

  // The windows of the kinds FILE to PM: one file window, the work area, the Program
  // Manager window, each opened through its command.
  void OpenAll() {
    main->mnuNewWindow->trigger();
    fm = static_cast<filewin::frmFm*>(app::ChildWindows().at(0));
    const int n = app::WindowNumber(fm);
    ASSERT_EQ(n, 1);
    app::Global().sortMode[n] = 4;
    ASSERT_EQ(fm->SetDirectory('C', "C:\\WORK"), 0);
    main->mnuTemp->trigger();
    main->mnuProgman->trigger();
    temp = app::FindChild(app::Kind::Temp);
    pm = app::FindChild(app::Kind::Pm);
    ASSERT_TRUE(temp && pm);
  }

  // Brings the program to the state every row starts from, with `kind` active.
  void Prepare(Kind kind) {
    const bool fresh = !main || main->Tag() == app::kTagEnd;
    if (fresh || (kind == kNone ? !app::ChildWindows().empty() : !fm)) Start();
    if (kind != kNone && !fm) OpenAll();
    if (HasFatalFailure()) return;
    // What a row may have changed.
    ui::WinHelp(main.get(), "", ui::HELP_QUIT);
    for (app::ChildForm* w : app::ChildWindows())
      if (w->IsFileWindow() && w != fm) delete w->SubWindow();
    app::State& s = app::Global();
    const bool reread = (fm && s.sortMode[1] != 4) || s.sortMode[0] != 0 || Columns() != "10101";
    s.sortMode[0] = 0;
    if (fm) s.sortMode[1] = 4;
    for (int i = 0; i < 5; ++i) s.displayFlags[i] = i % 2 == 0 ? 1 : 0;
    main->SetDisplayMarks(false, false, true);
    // The sort marks: none at start, those of the file window's mode once it is open.
    if (fm)
      app::ShowSortMarks(*main, 4);
    else
      for (int k = 0; k < 6; ++k) main->SetSortMark(k, false);
    if (s.saveAtExit) main->mnuSave->trigger();
    if (reread) app::RefreshAllWindows();
    ui::SetClipboardText("");
    main->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(main.get()));

    const QRect places[3] = {{10, 10, 300, 200}, {40, 40, 250, 180}, {70, 70, 260, 170}};
    int i = 0;
    for (app::ChildForm* w : app::ChildWindows()) w->SubWindow()->setGeometry(places[i++ % 3]);
    switch (kind) {
      case kNone: break;
      case kFile:
      case kDir:
        Activate(fm);
        fm->lstFile->ClearSelection();
        fm->lstFile->SetListIndex(0);
        fm->lstFile->SetSelected(1, true);
        fm->lstFile->SetSelected(2, true);
        fm->lstDir->SetListIndex(2);
        (kind == kFile ? fm->lstFile : fm->lstDir)->setFocus();
        break;
      case kTemp:
        Activate(temp);
        if (auto* list = temp->findChild<ui::ODListBox*>("lstFile")) {
          list->ClearSelection();
          list->SetListIndex(0);
          list->SetSelected(1, true);
          list->setFocus();
        } else {
          temp->setFocus();
        }
        break;
      case kPm:
        Activate(pm);
        if (auto* list = pm->findChild<ui::ODListBox*>("lstGroup"))
          list->setFocus();
        else
          pm->setFocus();
        break;
      case kKinds: break;
    }
    QApplication::processEvents();
    ASSERT_EQ(app::KindTag(app::ActiveChild()), kind == kNone ? "" : kKindNames[kind]);
    boxes.Clear();
  }

  void Activate(app::ChildForm* w) { main->MdiArea()->setActiveSubWindow(w->SubWindow()); }

  static std::string Columns() {
    std::string c;
    for (int i = 0; i < 5; ++i) c += std::to_string(app::Global().displayFlags[i]);
    return c;
  }

  Snapshot Take() const {
    Snapshot s;
    s.closed = main->Tag() == app::kTagEnd || !main->isVisible();
    for (app::ChildForm* w : app::ChildWindows()) {
      s.windows.push_back(w->Tag());
      s.frames.push_back(w->SubWindow()->geometry());
    }
    s.active = app::ActiveChild();
    s.columns = Columns();
    for (int i = 0; i < 3; ++i) s.sort[i] = app::Global().sortMode[i];
    s.save = app::Global().saveAtExit;
    for (QAction* a : main->findChildren<QAction*>())
      if (a->isChecked() && a->objectName() != "mnuWindowList") s.marks += " " + a->objectName().toStdString();
    if (QWidget* viewer = ui::HelpViewer()) s.help = viewer->windowTitle().toStdString();
    return s;
  }

  // How the child windows were arranged, from their frames after the command.
  std::string Arrangement(const Snapshot& after) const {
    const QRect area = main->MdiArea()->viewport()->rect();
    bool wide = true, tall = true;
    for (const QRect& r : after.frames) {
      wide = wide && r.width() == area.width();
      tall = tall && r.height() == area.height();
    }
    return wide ? "tile-ud" : tall ? "tile-lr" : "cascade";
  }

  // The changes between two snapshots and what was seen meanwhile, as the table writes them.
  std::string Effect(const Snapshot& before, const Snapshot& after, const std::vector<std::string>& dialogs,
                     const std::string& opened, const std::vector<std::string>& rereads) const {
    std::vector<std::string> parts = dialogs;
    for (const testsupport::Box& b : boxes.Boxes()) parts.push_back("box " + b.text);
    if (!opened.empty()) parts.push_back("open " + opened);
    if (const std::string clip = ui::ClipboardText(); !clip.empty()) parts.push_back("clip " + clip);
    auto joined = [&parts] {
      std::string text;
      for (const std::string& p : parts) text += (text.empty() ? "" : " ") + p;
      return text;
    };
    // Once the main window has closed, nothing else of it counts.
    if (after.closed) {
      parts.push_back("closed");
      return joined();
    }
    if (after.windows != before.windows) {
      std::string w;
      for (const std::string& t : after.windows) w += (w.empty() ? "" : ",") + t;
      parts.push_back("windows " + w);
    } else if (after.frames != before.frames) {
      parts.push_back(Arrangement(after));
    }
    if (after.active != before.active) parts.push_back("active " + app::KindTag(after.active));
    if (after.columns != before.columns) parts.push_back("columns " + after.columns);
    for (int i = 0; i < 3; ++i)
      if (after.sort[i] != before.sort[i])
        parts.push_back("sort " + std::to_string(i) + ":" + std::to_string(after.sort[i]));
    if (after.save != before.save) parts.push_back("save " + std::to_string(after.save));
    if (after.marks != before.marks) {
      // The marks the command set.
      std::string set;
      size_t at = 0;
      const std::string& m = after.marks;
      while (at < m.size()) {
        const size_t next = m.find(' ', at + 1);
        const std::string name = m.substr(at, next - at);
        if ((before.marks + " ").find(name + " ") == std::string::npos) set += name;
        at = next == std::string::npos ? m.size() : next;
      }
      if (!set.empty()) parts.push_back("marks" + set);
    }
    if (!after.help.empty() && after.help != before.help) parts.push_back("help " + after.help);
    if (!rereads.empty()) {
      std::string r;
      for (const std::string& t : rereads) r += (r.empty() ? "" : ",") + t;
      parts.push_back("refresh " + r);
    }
    return joined();
  }

  filewin::frmFm* fm = nullptr;
  app::ChildForm* temp = nullptr;
  app::ChildForm* pm = nullptr;
};

enum Way { kMenu, kShortcut, kButton };
const char* const kWayNames[] = {"menu", "shortcut", "button"};

TEST_F(CommandsTest, EveryItemShortcutAndButtonReachesItsWorkWithEveryKindOfWindow) {
  testsupport::RecordingOpener opener(machine);
  int opens = 0;
  for (int kind = kNone; kind < kKinds; ++kind) {
    for (const Row& row : Table()) {
      for (Way way : {kMenu, kShortcut, kButton}) {
        if (way == kShortcut && !*row.key) continue;
        if (way == kButton && row.button < 0) continue;
        SCOPED_TRACE(std::string(kKindNames[kind]) + " " + row.item + " by " + kWayNames[way]);
        Prepare(static_cast<Kind>(kind));
        if (HasFatalFailure()) return;
        auto* item = main->findChild<QAction*>(row.item);
        ASSERT_NE(item, nullptr);
        const bool enabled = row.enabled[kind] == '1';

        // The windows re-read (their hidden button cmdEnhance pressed), in order.
        std::vector<std::string> rereads;
        std::vector<QMetaObject::Connection> counting;
        for (app::ChildForm* w : app::ChildWindows())
          if (auto* b = w->findChild<QPushButton*>("cmdEnhance", Qt::FindDirectChildrenOnly))
            counting.push_back(
                QObject::connect(b, &QPushButton::clicked, [&rereads, w] { rereads.push_back(w->Tag()); }));
        const Snapshot before = Take();
        std::vector<std::string> dialogs;
        {
          DialogCatcher catcher;
          switch (way) {
            case kMenu: {
              // The menu that holds the item opens first.
              for (QAction* top : main->menuBar()->actions())
                if (top->menu() && top->menu()->actions().contains(item)) emit top->menu()->aboutToShow();
              EXPECT_EQ(item->isEnabled(), enabled);
              item->trigger();
              break;
            }
            case kShortcut: {
              EXPECT_EQ(item->shortcut().toString(QKeySequence::PortableText).toStdString(), row.key);
              EXPECT_EQ(item->isEnabled(), enabled);
              const QKeyCombination key = item->shortcut()[0];
              QWidget* focus = QApplication::focusWidget();
              QTest::keyClick(focus ? focus : main.get(), key.key(), key.keyboardModifiers());
              break;
            }
            case kButton:
              QTest::mouseClick(main->picButton[row.button], Qt::LeftButton);
              if (main->Tag() != app::kTagEnd) {
                EXPECT_EQ(item->isEnabled(), enabled);
              }
              break;
          }
          QApplication::processEvents();
          dialogs = catcher.seen;
        }
        for (const QMetaObject::Connection& c : counting) QObject::disconnect(c);
        const std::string want = enabled ? Expanded(row.effect[kind], static_cast<Kind>(kind)) : std::string();
        std::string opened;
        if (want.rfind("open ", 0) == 0) {
          const std::string record = opener.WaitForLines(++opens);
          const size_t end = record.rfind('\n'), start = record.rfind('/', end);
          opened = record.substr(start + 1, end - start - 1);
        }
        EXPECT_EQ(Effect(before, Take(), dialogs, opened, rereads), want);
      }
    }
  }
}

}  // namespace
