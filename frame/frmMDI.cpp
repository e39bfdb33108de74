#include "frame/frmMDI.h"

#include <QAction>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <cmath>

#include "frame/frmFukidashi.h"
#include "state/messages.h"
#include "frame/registry.h"
#include "state/settings.h"
#include "state/state.h"
#include "platform/winapi.h"
#include "ui/artwork.h"
#include "ui/ddelink.h"
#include "ui/drag.h"
#include "ui/fonts.h"
#include "ui/sspanel.h"
#include "ui/twips.h"
#include "ui/winhelp.h"

namespace app {
namespace {

frmMDI*& TheMain() {
  static frmMDI* main = nullptr;
  return main;
}

// When a command is enabled, by the kind of the active child window.
enum class Enable {
  Always,     // never changed
  FileOrTemp, // a file list is active: the file window's (tag FILE) or the work area's
  Delete,     // FILE with a current file row, DIR below the tree's top row, TEMP
  Directory,  // DIR below the tree's top row, PM
  Kaitou,     // FILE with the archive library usable
  Sort,       // a file window (FILE or DIR)
};

// One command of the main window: its menu item (a row without caption is a
// separator), the command that the item, its shortcut and its tool-bar button run (with
// the main window's own handler, or the work another part gives it), the button's place
// and the first of its three cells in the strip, the button's hint text, and when the
// command is enabled.
struct CommandRow {
  QAction* frmMDI::*action;
  const char* name;
  const char* caption;  // nullptr for a separator
  int key;              // shortcut, 0 for none
  Command command;
  void (frmMDI::*own)();  // the main window's own handler, nullptr for given work
  int button;             // place on the tool bar, -1 for none
  int cell;
  const char* hint;
  Enable enable;
};

using F = frmMDI;
using C = Command;

CommandRow Item(QAction* F::*action, const char* name, const char* caption, int key, Command command,
                int button = -1, int cell = -1, const char* hint = "", Enable enable = Enable::Always) {
  return {action, name, caption, key, command, nullptr, button, cell, hint, enable};
}
CommandRow Own(QAction* F::*action, const char* name, const char* caption, int key, Command command,
               void (F::*own)(), int button = -1, int cell = -1, const char* hint = "") {
  return {action, name, caption, key, command, own, button, cell, hint, Enable::Always};
}
CommandRow Separator(QAction* F::*action, const char* name) {
  return {action, name, nullptr, 0, Command::NewFile, nullptr, -1, -1, "", Enable::Always};
}

constexpr int kNoKey = 0;

// The frame's keys for its child windows: the next one, close the active one.
constexpr QKeyCombination kNextWindowKey = Qt::CTRL | Qt::Key_F6;
constexpr QKeyCombination kCloseWindowKey = Qt::CTRL | Qt::Key_F4;
constexpr int kCtrlN = (Qt::CTRL | Qt::Key_N).toCombined();
constexpr int kCtrlC = (Qt::CTRL | Qt::Key_C).toCombined();
constexpr int kShiftF5 = (Qt::SHIFT | Qt::Key_F5).toCombined();
constexpr int kShiftF4 = (Qt::SHIFT | Qt::Key_F4).toCombined();

// The menus and their commands, in menu order. The sort items of the display menu
// follow its commands (one command, Sort, for all six).
struct Menu {
  QMenu* frmMDI::*menu;
  const char* name;
  const char* caption;
  std::vector<CommandRow> commands;
};

const std::vector<Menu>& Menus() {
  static const std::vector<Menu> menus = {
      {&F::mnuFile,
       "mnuFile",
       "ﾌｧｲﾙ(&F)",
       {
           Item(&F::mnuNewFile, "mnuNewFile", "新規作成(&R)", kNoKey, C::NewFile),
           Item(&F::mnuOpen, "mnuOpen", "開く(&O)", kNoKey, C::Open, 0, 18, "開く", Enable::FileOrTemp),
           Item(&F::mnuMove, "mnuMove", "移動(&M)...", Qt::Key_F7, C::Move, 1, 0, "移動", Enable::FileOrTemp),
           Item(&F::mnuCopy, "mnuCopy", "コピー(&C)...", Qt::Key_F8, C::Copy, 2, 3, "コピー", Enable::FileOrTemp),
           Item(&F::mnuDelete, "mnuDelete", "削除(&D)...", Qt::Key_Delete, C::Delete, 3, 6, "削除", Enable::Delete),
           Item(&F::mnuChange, "mnuChange", "名前の変更(&N)...", kCtrlN, C::Change, 4, 9, "名前の変更",
                Enable::FileOrTemp),
           Item(&F::mnuAttr, "mnuAttr", "属性の変更(&T)...", kNoKey, C::Attr, 5, 12, "属性の変更", Enable::FileOrTemp),
           Item(&F::mnuView, "mnuView", "内容の表示(&V)", kNoKey, C::View, 6, 15, "内容の表示", Enable::FileOrTemp),
           Separator(&F::mnuSep1, "mnuSep1"),
           Item(&F::mnuDirectory, "mnuDirectory", "ディレクトリの作成(&E)", kNoKey, C::Directory, 7, 27,
                "ディレクトリの作成", Enable::Directory),
           Separator(&F::mnuSep2, "mnuSep2"),
           Item(&F::mnuClip, "mnuClip", "実ファイル名をクリップボードに転送(&B)", kCtrlC, C::Clip, 8, 21,
                "実ファイル名をクリップボードに転送", Enable::FileOrTemp),
           Separator(&F::mnuSep3, "mnuSep3"),
           Item(&F::mnuKaitou, "mnuKaitou", "ファイルの解凍(&U)", kNoKey, C::Kaitou, 9, 24, "ファイルの解凍",
                Enable::Kaitou),
           Separator(&F::mnuSep4, "mnuSep4"),
           Own(&F::mnuEnd, "mnuEnd", "フォルベインの終了(&X)", kNoKey, C::End, &F::mnuEnd_Click, 10, 30,
               "フォルベインの終了"),
       }},
      {&F::mnuDsp,
       "mnuDsp",
       "表示(&V)",
       {
           Item(&F::mnuName, "mnuName", "名前のみ(&N)", kNoKey, C::Name),
           Item(&F::mnuAllInfo, "mnuAllInfo", "すべての情報(&A)", kNoKey, C::AllInfo),
           Item(&F::mnuType, "mnuType", "表示情報の設定(&P)...", kNoKey, C::Type),
           Separator(&F::mnuSep7, "mnuSep7"),
       }},
      {&F::mnuOpt,
       "mnuOpt",
       "ｵﾌﾟｼｮﾝ(&O)",
       {
           Own(&F::mnuSave, "mnuSave", "終了時の状態を保存(&E)", kNoKey, C::Save, &F::mnuSave_Click),
       }},
      {&F::mnuWindow,
       "mnuWindow",
       "ｳｨﾝﾄﾞｳ(&W)",
       {
           Own(&F::mnuNewWindow, "mnuNewWindow", "新しいウィンドウを開く(&N)", kNoKey, C::NewWindow,
               &F::mnuNewWindow_Click, 11, 33, "新しいウィンドウを開く"),
           Own(&F::mnuAlignment, "mnuAlignment", "重ねて表示(&C)", kShiftF5, C::Alignment, &F::mnuAlignment_Click, 14,
               42, "重ねて表示"),
           Own(&F::mnuAlignmentUD, "mnuAlignmentUD", "上下に並べて表示(&T)", kShiftF4, C::AlignmentUD,
               &F::mnuAlignmentUD_Click, 12, 36, "上下に並べて表示"),
           Own(&F::mnuAlignmentLR, "mnuAlignmentLR", "左右に並べて表示(&V)", kNoKey, C::AlignmentLR,
               &F::mnuAlignmentLR_Click, 13, 39, "左右に並べて表示"),
           Own(&F::mnuRefresh, "mnuRefresh", "最新のファイル情報に更新(&R)", Qt::Key_F5, C::Refresh,
               &F::mnuRefresh_Click, 15, 45, "最新のファイル情報に更新"),
           Separator(&F::mnuSep5, "mnuSep5"),
           Own(&F::mnuProgman, "mnuProgman", "プログラムマネージャ(&P)", kNoKey, C::Progman, &F::mnuProgman_Click),
           Own(&F::mnuTemp, "mnuTemp", "作業ディレクトリを表示(&W)", kNoKey, C::Temp, &F::mnuTemp_Click),
       }},
      {&F::mnuHelp,
       "mnuHelp",
       "ﾍﾙﾌﾟ(&H)",
       {
           Own(&F::mnuMokuji, "mnuMokuji", "目次(&C)", kNoKey, C::Mokuji, &F::mnuMokuji_Click),
           Own(&F::mnuHelpOnHelp, "mnuHelpOnHelp", "ヘルプの使い方(&H)", kNoKey, C::HelpOnHelp,
               &F::mnuHelpOnHelp_Click),
           Separator(&F::mnuSep6, "mnuSep6"),
           Own(&F::mnuAbout, "mnuAbout", "バージョン情報(&A)...", kNoKey, C::About, &F::mnuAbout_Click),
       }},
  };
  return menus;
}

// The sort items of the display menu (one command, Sort, for all six).
const char* const kSortCaptions[6] = {"実ﾌｧｲﾙ名順(&V)", "名前順(&M)", "日付順(&D)", "-", "昇順(&U)", "降順(&O)"};
constexpr int kSortSeparator = 3;

// Whether a key is the shortcut of a command. A key of the keypad counts as its main
// key, as the shortcuts take it.
bool IsCommandKey(const QKeyEvent& key) {
  const int combined = QKeyCombination(key.modifiers() & ~Qt::KeypadModifier, Qt::Key(key.key())).toCombined();
  for (const Menu& m : Menus())
    for (const CommandRow& c : m.commands)
      if (c.key != kNoKey && c.key == combined) return true;
  return false;
}

// The row of a tool-bar cell, or nullptr.
const CommandRow* CommandOfCell(int cell) {
  for (const Menu& m : Menus())
    for (const CommandRow& c : m.commands)
      if (c.button >= 0 && c.cell == cell) return &c;
  return nullptr;
}

// The row of a command (the sort command has none), or nullptr.
const CommandRow* RowOf(Command command) {
  for (const Menu& m : Menus())
    for (const CommandRow& c : m.commands)
      if (c.caption && c.command == command) return &c;
  return nullptr;
}


// Designed geometry, in twips.
constexpr int kButtonWidth = 480, kButtonHeight = 300;
constexpr int kStatusBarHeight = 345;
constexpr int kPanelLeft = 120, kPanelTop = 30, kPanelHeight = 315, kPanelMargin = 240;

QRect TwipsRect(int left, int top, int width, int height) {
  return ui::TwipsToPixels(QRect(left, top, width, height));
}

// Shows or removes a check mark. Only a checked item is checkable, so that an item
// without its mark shows nothing, as the platform's menus do.
void SetMark(QAction* item, bool checked) {
  item->setCheckable(checked);
  item->setChecked(checked);
}

}  // namespace

frmMDI* MainForm() { return TheMain(); }

void SetStatusText(const std::string& text) {
  if (frmMDI* main = MainForm()) main->SetStatusText(text);
}

std::string HintText(int cell) {
  const CommandRow* c = CommandOfCell(cell);
  return c ? c->hint : "";
}

// ---- frmMDI ----

frmMDI::frmMDI(QWidget* parent) : QMainWindow(parent) {
  TheMain() = this;
  setWindowTitle(QString::fromUtf8(kTitle));
  setWindowIcon(QIcon(ui::ProgramIcon()));

  auto* client = new QWidget(this);
  auto* layout = new QVBoxLayout(client);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  CreateToolBar();
  layout->addWidget(picToolBar);
  mdiArea_ = new QMdiArea(client);
  // A child window that reaches past the client area is reached with scroll bars.
  mdiArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  mdiArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  layout->addWidget(mdiArea_, 1);
  CreateStatusBar();
  layout->addWidget(picStatusBar);
  setCentralWidget(client);

  Label1 = new ui::DdeLink(this);
  Label1->setObjectName("Label1");
  Label1->hide();

  CreateMenus();
  // The frame's own keys for its child windows, as the platform's multiple-document
  // frame has them wherever the focus is inside it: Ctrl+F6 activates the next child
  // window, Ctrl+F4 closes the active one (as its close button does).
  auto frameKey = [this](const char* name, QKeyCombination key, std::function<void()> run) {
    auto* a = new QAction(this);
    a->setObjectName(name);
    a->setShortcut(key);
    a->setShortcutContext(Qt::WindowShortcut);
    connect(a, &QAction::triggered, this, [run](bool) { run(); });
    addAction(a);
  };
  frameKey("keyNextWindow", kNextWindowKey, [this] { mdiArea_->activateNextSubWindow(); });
  frameKey("keyCloseWindow", kCloseWindowKey, [this] {
    if (QMdiSubWindow* frame = mdiArea_->currentSubWindow()) frame->close();
  });
  // The enabled commands follow the active child window at once, so that a shortcut
  // never runs a command the window does not allow.
  connect(mdiArea_, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow*) { UpdateMenuState(); });
  resize(640, 480);
}

frmMDI::~frmMDI() {
  // The child windows go with the MDI area; nothing may ask this window about them then.
  mdiArea_->disconnect(this);
  if (TheMain() == this) TheMain() = nullptr;
}

void frmMDI::CreateToolBar() {
  picToolBar = new ui::PictureBox(this);
  picToolBar->setObjectName("picToolBar");
  clpToolBar = ui::PictureClip(ui::ToolBarStrip(), kStripRows, kStripCols);
  for (const Menu& m : Menus())
    for (const CommandRow& c : m.commands)
      if (c.button >= 0) ButtonCell[c.button] = c.cell;
  for (int i = 0; i < kButtonCount; ++i) {
    auto* b = new ui::PictureBox(picToolBar);
    b->setObjectName(QString("picButton%1").arg(i));
    b->setGeometry(TwipsRect(kButtonWidth * i, 0, kButtonWidth, kButtonHeight));
    b->ShowCell(ButtonCell[i], clpToolBar.GraphicCell(ButtonCell[i]));
    b->onPress = [this, i](QMouseEvent* e) {
      picButton_MouseDown(i, ui::ButtonBits(e->button()), e->position().toPoint().x(),
                          e->position().toPoint().y());
    };
    b->onMove = [this, i](QMouseEvent* e) {
      picButton_MouseMove(i, ui::ButtonBits(e->buttons()), e->position().toPoint().x(),
                          e->position().toPoint().y());
    };
    b->onRelease = [this, i](QMouseEvent* e) {
      picButton_MouseUp(i, ui::ButtonBits(e->button()), e->position().toPoint().x(),
                        e->position().toPoint().y());
    };
    picButton[i] = b;
  }
  // One pixel below the buttons for linToolBar.
  picToolBar->setFixedHeight(ui::TwipsToPixelsY(kButtonHeight + ui::TwipsPerPixelY()));
  linToolBar = {0, kButtonHeight, 0, kButtonHeight};
  picToolBar->AddLine(&linToolBar);
}

void frmMDI::CreateStatusBar() {
  picStatusBar = new ui::PictureBox(this);
  picStatusBar->setObjectName("picStatusBar");
  picStatusBar->setFont(ui::DesignFont());
  picStatusBar->setFixedHeight(ui::TwipsToPixelsY(kStatusBarHeight));
  linStatusBar = {0, 0, 0, 0};
  picStatusBar->AddLine(&linStatusBar);
  pnlStatusBar = new ui::SSPanel(picStatusBar);
  pnlStatusBar->setObjectName("pnlStatusBar");
  // The panel keeps the font it was designed with when the status bar takes the
  // display font at start.
  pnlStatusBar->setFont(ui::DesignFont());
  pnlStatusBar->setGeometry(TwipsRect(kPanelLeft, kPanelTop, 2 * kPanelMargin, kPanelHeight));
  pnlStatusBar->SetCaption("Status");
  picStatusBar->onResize = [this] { ResizeStatusBar(); };
}

void frmMDI::ResizeStatusBar() {
  linToolBar.x2 = ui::PixelsToTwipsX(picToolBar->width());
  linStatusBar.x2 = ui::PixelsToTwipsX(picStatusBar->width());
  const int clientWidth = centralWidget() ? centralWidget()->width() : width();
  const int panelWidth = clientWidth - ui::TwipsToPixelsX(kPanelMargin);
  pnlStatusBar->resize(panelWidth > 0 ? panelWidth : 0, pnlStatusBar->height());
  picToolBar->update();
  picStatusBar->update();
}

void frmMDI::CreateMenus() {
  QMenuBar* bar = menuBar();
  // An item whose handler runs on the item, its shortcut and the tool bar alike. A
  // checked item is checkable; the handler, not the click, sets its marks.
  auto item = [this](QMenu* menu, const char* name, const char* caption, QKeySequence key,
                     std::function<void()> handler) {
    QAction* a = menu->addAction(QString::fromUtf8(caption));
    a->setObjectName(name);
    if (!key.isEmpty()) a->setShortcut(key);
    connect(a, &QAction::triggered, this, [a, handler](bool) {
      if (a->isCheckable()) {
        QSignalBlocker block(a);
        a->setChecked(!a->isChecked());
      }
      if (handler) handler();
    });
    return a;
  };
  auto separator = [](QMenu* menu, const char* name) {
    QAction* a = menu->addSeparator();
    a->setObjectName(name);
    return a;
  };
  auto menu = [bar](const char* name, const char* caption) {
    QMenu* m = bar->addMenu(QString::fromUtf8(caption));
    m->setObjectName(name);
    m->menuAction()->setObjectName(name);
    return m;
  };

  for (const Menu& m : Menus()) {
    QMenu* into = this->*m.menu = menu(m.name, m.caption);
    for (const CommandRow& c : m.commands) {
      const Command command = c.command;
      this->*c.action = c.caption ? item(into, c.name, c.caption, c.key ? QKeySequence(c.key) : QKeySequence(),
                                         [this, command] { RunCommand(command); })
                                  : separator(into, c.name);
    }
  }
  for (int k = 0; k < 6; ++k) {
    const QByteArray name = QByteArray("mnuSort") + QByteArray::number(k);
    mnuSort[k] = k == kSortSeparator
                     ? separator(mnuDsp, name.constData())
                     : item(mnuDsp, name.constData(), kSortCaptions[k], {}, [this, k] { RunCommand(Command::Sort, k); });
  }
  connect(mnuFile, &QMenu::aboutToShow, this, [this] { UpdateMenuState(); });
  connect(mnuDsp, &QMenu::aboutToShow, this, [this] { UpdateMenuState(); });
  connect(mnuWindow, &QMenu::aboutToShow, this, [this] { mnuWindow_Click(); });
}

QMdiSubWindow* frmMDI::AddChild(ChildForm* child) {
  const bool sized = child->testAttribute(Qt::WA_Resized);
  const QSize size = child->size();
  QMdiSubWindow* frame = mdiArea_->addSubWindow(child);
  // The frame's own window keys serve every child window: the system menu of the
  // child's frame does not claim them too (two claims would leave the key to neither).
  if (QMenu* menu = frame->systemMenu()) {
    for (QAction* a : menu->actions()) {
      QList<QKeySequence> keys = a->shortcuts();
      keys.removeAll(QKeySequence(kNextWindowKey));
      keys.removeAll(QKeySequence(kCloseWindowKey));
      if (keys.size() != a->shortcuts().size()) a->setShortcuts(keys);
    }
  }
  child->show();
  frame->show();
  // The frame goes around the size the window was given.
  if (sized) frame->resize(size.grownBy(frame->contentsMargins()));
  // Showing a child window shows the main window too.
  if (!isVisible()) show();
  mdiArea_->setActiveSubWindow(frame);
  return frame;
}

void frmMDI::BuildWindowList() {
  for (QAction* a : windowList_) {
    mnuWindow->removeAction(a);
    a->deleteLater();
  }
  windowList_.clear();
  const QList<QMdiSubWindow*> frames = mdiArea_->subWindowList(QMdiArea::CreationOrder);
  if (frames.isEmpty()) return;
  windowList_.push_back(mnuWindow->addSeparator());
  QMdiSubWindow* current = mdiArea_->currentSubWindow();
  int n = 0;
  for (QMdiSubWindow* frame : frames) {
    ++n;
    QAction* a = mnuWindow->addAction(QString("&%1 %2").arg(n).arg(frame->windowTitle()));
    a->setObjectName("mnuWindowList");
    SetMark(a, frame == current);
    QPointer<QMdiSubWindow> target(frame);
    connect(a, &QAction::triggered, this, [this, target] {
      if (target) mdiArea_->setActiveSubWindow(target);
    });
    windowList_.push_back(a);
  }
}

void frmMDI::SetDisplayMarks(bool nameOnly, bool allInfo, bool type) {
  SetMark(mnuName, nameOnly);
  SetMark(mnuAllInfo, allInfo);
  SetMark(mnuType, type);
}

void frmMDI::SetSortMark(int item, bool checked) {
  if (item >= 0 && item < 6 && item != kSortSeparator) SetMark(mnuSort[item], checked);
}

void frmMDI::UpdateMenuState() {
  ChildForm* w = ActiveChild();
  const bool file = IsKind(w, Kind::File), dir = IsKind(w, Kind::Dir), temp = IsKind(w, Kind::Temp),
             pm = IsKind(w, Kind::Pm);
  if (!file && !dir && !temp && !pm) return;

  const bool treeBelowTop = dir && w->TreeRow() > 0;
  auto enabled = [&](Enable rule) {
    switch (rule) {
      case Enable::FileOrTemp: return file || temp;
      case Enable::Delete: return file ? w->FileListRow() >= 0 : dir ? treeBelowTop : temp;
      case Enable::Directory: return dir ? treeBelowTop : pm;
      case Enable::Kaitou: return file && Global().archiveStatus == kArchiveUsable;
      case Enable::Sort: return file || dir;
      case Enable::Always: break;
    }
    return true;
  };
  for (const Menu& m : Menus())
    for (const CommandRow& c : m.commands)
      if (c.enable != Enable::Always) (this->*c.action)->setEnabled(enabled(c.enable));
  for (int k = 0; k < 6; ++k)
    if (k != kSortSeparator) mnuSort[k]->setEnabled(enabled(Enable::Sort));

  if (file || dir) {
    const int n = WindowNumber(w);
    ShowSortMarks(*this, Global().sortMode[n >= 0 && n <= 2 ? n : 0]);
  }
}

void frmMDI::SetStatusText(const std::string& text) {
  pnlStatusBar->SetCaption(text);
  pnlStatusBar->repaint();
  winapi::DoEvents();
}

void frmMDI::LoadFukidashi() {
  if (!fukidashi_) fukidashi_ = new frmFukidashi(this);
  fukidashi_->hide();
}

// ---- tool bar ----

void frmMDI::picButton_MouseDown(int index, int button, int, int) {
  const int c = ButtonCell[index];
  if (button == ui::kButtonLeft) {
    picButton[index]->ShowCell(c + 1, clpToolBar.GraphicCell(c + 1));
  } else if (button == ui::kButtonRight) {
    ShowHint(index);
  }
}

void frmMDI::picButton_MouseMove(int index, int buttons, int x, int y) {
  if (!(buttons & ui::kButtonLeft)) return;
  const ui::PictureBox* b = picButton[index];
  const bool inside = x >= 0 && x < b->width() && y >= 0 && y < b->height();
  const int cell = ButtonCell[index] + (inside ? 1 : 0);
  picButton[index]->ShowCell(cell, clpToolBar.GraphicCell(cell));
}

void frmMDI::picButton_MouseUp(int index, int button, int x, int y) {
  const int c = ButtonCell[index];
  if (button == ui::kButtonLeft) {
    const ui::PictureBox* b = picButton[index];
    const bool inside = x >= 0 && x < b->width() && y >= 0 && y < b->height();
    if (inside) UpdateMenuState();
    picButton[index]->ShowCell(c, clpToolBar.GraphicCell(c));
    if (inside) DispatchButton(index);
  }
  if (fukidashi_) fukidashi_->hide();
}

void frmMDI::ShowHint(int index) {
  if (!fukidashi_) return;
  const ui::PictureBox* b = picButton[index];
  fukidashi_->SetGuide(HintText(ButtonCell[index]));
  const QPoint screen = b->mapToGlobal(QPoint(0, 0));
  const int buttonLeft = ui::PixelsToTwipsX(screen.x()), buttonTop = ui::PixelsToTwipsY(screen.y());
  const int buttonWidth = ui::PixelsToTwipsX(b->width()), buttonHeight = ui::PixelsToTwipsY(b->height());
  const int width = ui::PixelsToTwipsX(fukidashi_->width());
  fukidashi_->move(ui::TwipsToPixelsX(buttonLeft + (buttonWidth - width) / 2),
                   ui::TwipsToPixelsY(buttonTop + buttonHeight));
  fukidashi_->show();
}

void frmMDI::DispatchButton(int index) {
  if (index < 0 || index >= kButtonCount) return;
  if (const CommandRow* c = CommandOfCell(ButtonCell[index])) RunCommand(c->command);
}

// ---- commands ----

void frmMDI::SetCommandWork(Command command, CommandWork work) { work_[command] = std::move(work); }

void frmMDI::SetCommandWork(Command command, std::function<void()> work) {
  if (!work) {
    work_.erase(command);
    return;
  }
  work_[command] = [work = std::move(work)](int) { work(); };
}

void frmMDI::SetCommandWork(std::initializer_list<std::pair<Command, std::function<void()>>> works) {
  for (const auto& [command, work] : works) SetCommandWork(command, work);
}

void frmMDI::RunCommand(Command command, int item) {
  // The one guard of every command: a command with an enable rule runs only while the
  // rule has left its menu item enabled (the states are recomputed before a menu opens,
  // before a shortcut is looked up and when a tool-bar button is released).
  if (command == Command::Sort) {
    if (item < 0 || item >= 6 || item == kSortSeparator || !mnuSort[item]->isEnabled()) return;
  } else {
    const CommandRow* row = RowOf(command);
    if (!row) return;
    if (row->enable != Enable::Always && !(this->*row->action)->isEnabled()) return;
    if (row->own) {
      (this->*row->own)();
      return;
    }
  }
  auto it = work_.find(command);
  if (it != work_.end() && it->second) it->second(item);
}

// ---- geometry and closing ----

QRect frmMDI::NormalOuterRect() const {
  const bool special = isMinimized() || isMaximized() || isFullScreen();
  QRect client = special ? normalGeometry() : geometry();
  if (client.isEmpty()) client = geometry();
  QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
  // The frame of the maximised or minimised window is not the one the normal window
  // gets back: adding it would move and shrink the rectangle at every such exit.
  if (special && normalFrameSeen_) frame = normalFrame_;
  return client.marginsAdded(frame);
}

void frmMDI::NoteNormalFrame() {
  if (!shown_ || !windowHandle() || isMinimized() || isMaximized() || isFullScreen()) return;
  normalFrame_ = windowHandle()->frameMargins();
  normalFrameSeen_ = true;
}

void frmMDI::SetOuterRect(const QRect& outer) {
  const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
  appliedFrame_ = frame;
  move(outer.topLeft());
  resize(outer.width() - frame.left() - frame.right(), outer.height() - frame.top() - frame.bottom());
}

void frmMDI::SetGeometry(const Geometry& g) {
  // On the available screen, and not smaller than the window can be with its frame.
  const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
  const QSize least = minimumSizeHint().expandedTo(minimumSize()).grownBy(frame);
  SetOuterRect(geometry_.Set(FitGeometry(g, ui::AvailableScreen(), least)));
}

Geometry frmMDI::GetGeometry() const {
  if (closed_) return closedGeometry_;
  return geometry_.Get(NormalOuterRect());
}

void frmMDI::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // The frame is known once the window is shown: a rectangle given before gets its
  // outer size now.
  if (!shown_ && geometry_.IsSet() && !isMaximized() && !isMinimized()) {
    SetOuterRect(geometry_.Set(geometry_.Twips()));
  }
  shown_ = true;
  FitFrameOnceKnown();
  NoteNormalFrame();
}

void frmMDI::FitFrameOnceKnown() {
  if (!shown_ || frameSeen_ || !windowHandle()) return;
  const QMargins frame = windowHandle()->frameMargins();
  if (frame.isNull()) return;
  frameSeen_ = true;
  if (frame != appliedFrame_ && geometry_.IsSet() && !isMaximized() && !isMinimized() && !isFullScreen())
    SetOuterRect(geometry_.Set(geometry_.Twips()));
}

bool frmMDI::event(QEvent* event) {
  // A key reaches the main window first as a shortcut override, passed up from the
  // focused control, and only then runs the command of its shortcut. The guard of the
  // command then sees the states of the moment the key is pressed: the focus, the
  // current rows and the active window may all have changed since the states were
  // last computed, without anything telling the main window (a click that makes a
  // row current after the focus has come to the list).
  if (event->type() == QEvent::ShortcutOverride && IsCommandKey(*static_cast<QKeyEvent*>(event)))
    UpdateMenuState();
  // The window manager's frame arrives with the move into it.
  if (event->type() == QEvent::Move || event->type() == QEvent::Resize) {
    FitFrameOnceKnown();
    NoteNormalFrame();
  }
  return QMainWindow::event(event);
}

void frmMDI::MakeNormal() {
  if (isMinimized() || isMaximized() || isFullScreen()) showNormal();
}

void frmMDI::closeEvent(QCloseEvent* event) {
  if (closed_) {
    event->accept();
    return;
  }
  // The normal rectangle, also when the window is minimised or maximised.
  closedGeometry_ = geometry_.Get(NormalOuterRect());
  MakeNormal();
  closed_ = true;
  tag_ = kTagEnd;
  if (Global().saveAtExit == 1) RecordLayout();
  if (fukidashi_) fukidashi_->close();
  ui::WinHelp(this, Global().helpFile, ui::HELP_QUIT, 0);
  mdiArea_->closeAllSubWindows();
  event->accept();
}

}  // namespace app
