/*
 * Builds and runs the main window: menus on top, then a tool bar of pictures, an MDI area for the
 * child windows and a status bar. A tool bar click is followed through press, move and release and
 * ends in DispatchButton, which calls the same handlers as the menu items. The enabled commands
 * depend on the active child's tag; UpdateMenuState works them out again on activation, when a
 * menu with such commands opens and before a button's command runs. On closing, the geometry and,
 * if asked for, the layout are recorded while the child windows still exist, and only then are
 * those closed.
 */
#include "app/frmMDI.h"

#include <QAction>
#include <QCloseEvent>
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

#include "app/frmFukidashi.h"
#include "app/messages.h"
#include "app/registry.h"
#include "app/settings.h"
#include "app/state.h"
#include "platform/winapi.h"
#include "ui/artwork.h"
#include "ui/drag.h"
#include "ui/fonts.h"
#include "ui/sspanel.h"
#include "ui/twips.h"
#include "ui/winhelp.h"

namespace app {
namespace {

// Returned by reference so that the constructor can set the pointer and the destructor clear it.
// It is null before and after the main window's life, which users of MainForm must expect.
frmMDI*& TheMain() {
  static frmMDI* main = nullptr;
  return main;
}


// The button cell table: the first cell of each button's three cells in the strip.
constexpr int kButtonCells[kButtonCount] = {18, 0, 3, 6, 9, 12, 15, 27, 21, 24, 30, 33, 36, 39, 42, 45};

// Designed geometry, in twips.
constexpr int kButtonWidth = 480, kButtonHeight = 300;
// The status panel's top and height add up to exactly this: 30 + 315 = 345.
constexpr int kStatusBarHeight = 345;
// kPanelMargin is both side margins together: the panel starts at 120, and a width 240 less than
// the client's leaves another 120 free on the right.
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

// Does nothing while there is no main window, so callers need not check for one.
void SetStatusText(const std::string& text) {
  if (frmMDI* main = MainForm()) main->SetStatusText(text);
}

// A button is known by its first cell here and in DispatchButton, so the numbers in both must
// agree with kButtonCells. A number that is not a button's first cell gives an empty hint.
std::string HintText(int cell) {
  switch (cell) {
    case 18: return "開く";
    case 0: return "移動";
    case 3: return "コピー";
    case 6: return "削除";
    case 9: return "名前の変更";
    case 12: return "属性の変更";
    case 15: return "内容の表示";
    case 27: return "ディレクトリの作成";
    case 21: return "実ファイル名をクリップボードに転送";
    case 24: return "ファイルの解凍";
    case 30: return "フォルベインの終了";
    case 33: return "新しいウィンドウを開く";
    case 36: return "上下に並べて表示";
    case 39: return "左右に並べて表示";
    case 42: return "重ねて表示";
    case 45: return "最新のファイル情報に更新";
    default: return "";
  }
}

// ---- frmMDI ----

frmMDI::frmMDI(QWidget* parent) : QMainWindow(parent) {
  // Registered before anything else is built, because ActiveChild, and through it UpdateMenuState,
  // finds the MDI area by way of MainForm.
  TheMain() = this;
  setWindowTitle(QString::fromUtf8(kTitle));
  setWindowIcon(QIcon(ui::ProgramIcon()));

  auto* client = new QWidget(this);
  auto* layout = new QVBoxLayout(client);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // The tool bar has to exist before the status bar, whose resize handler also stretches the line
  // under the buttons.
  CreateToolBar();
  layout->addWidget(picToolBar);
  mdiArea_ = new QMdiArea(client);
  // A child window that reaches past the client area is reached with scroll bars.
  mdiArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  mdiArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // The stretch factor gives the MDI area all the height that the two fixed-height bars leave.
  layout->addWidget(mdiArea_, 1);
  CreateStatusBar();
  layout->addWidget(picStatusBar);
  setCentralWidget(client);

  Label1 = new QLabel(this);
  Label1->setObjectName("Label1");
  Label1->hide();

  CreateMenus();
  // The enabled commands follow the active child window at once, so that a shortcut
  // never runs a command the window does not allow.
  connect(mdiArea_, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow*) { UpdateMenuState(); });
  resize(640, 480);
}

frmMDI::~frmMDI() {
  // The child windows go with the MDI area; nothing may ask this window about them then.
  mdiArea_->disconnect(this);
  // Cleared only if it still points here, so that destroying one window never unregisters another.
  if (TheMain() == this) TheMain() = nullptr;
}

// Cuts the strip into cells and lays the buttons side by side, button i starting at 480 * i twips.
// Each button passes its mouse events on with its index, and ButtonCell turns the index into a
// picture and a command.
void frmMDI::CreateToolBar() {
  picToolBar = new ui::PictureBox(this);
  picToolBar->setObjectName("picToolBar");
  clpToolBar = ui::PictureClip(ui::ToolBarStrip(), kStripRows, kStripCols);
  for (int i = 0; i < kButtonCount; ++i) ButtonCell[i] = kButtonCells[i];
  for (int i = 0; i < kButtonCount; ++i) {
    auto* b = new ui::PictureBox(picToolBar);
    b->setObjectName(QString("picButton%1").arg(i));
    b->setGeometry(TwipsRect(kButtonWidth * i, 0, kButtonWidth, kButtonHeight));
    b->ShowCell(ButtonCell[i], clpToolBar.GraphicCell(ButtonCell[i]));
    b->onPress = [this, i](QMouseEvent* e) {
      picButton_MouseDown(i, ui::ButtonBits(e->button()), e->position().toPoint().x(),
                          e->position().toPoint().y());
    };
    // A move reports all buttons held down, while press and release report the one button that
    // changed.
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
  // The right end stays 0 until ResizeStatusBar learns the real width.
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
  // The width here is only a start value; ResizeStatusBar replaces it.
  pnlStatusBar->setGeometry(TwipsRect(kPanelLeft, kPanelTop, 2 * kPanelMargin, kPanelHeight));
  pnlStatusBar->SetCaption("Status");
  picStatusBar->onResize = [this] { ResizeStatusBar(); };
}

// Fits both separator lines and the status panel to the window's width. The lines are kept in
// twips, the widgets in pixels, hence the conversions.
void frmMDI::ResizeStatusBar() {
  linToolBar.x2 = ui::PixelsToTwipsX(picToolBar->width());
  linStatusBar.x2 = ui::PixelsToTwipsX(picStatusBar->width());
  // The bar may be resized before the constructor has set the central widget; the window's own
  // width serves until then.
  const int clientWidth = centralWidget() ? centralWidget()->width() : width();
  const int panelWidth = clientWidth - ui::TwipsToPixelsX(kPanelMargin);
  // A window narrower than the margins would give a negative width, so the panel shrinks to
  // nothing instead.
  pnlStatusBar->resize(panelWidth > 0 ? panelWidth : 0, pnlStatusBar->height());
  picToolBar->update();
  picStatusBar->update();
}

// Builds the menus with three helpers, for an item, a separator and a top-level menu. Each object
// is named after the member that holds it, the sort items with their index added, such as
// mnuSort4.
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
      // Qt has already flipped a checkable action when triggered arrives. Flipping it back with
      // its signals blocked lets the handler start from the marks as they were before the click.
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

  mnuFile = menu("mnuFile", "ﾌｧｲﾙ(&F)");
  mnuNewFile = item(mnuFile, "mnuNewFile", "新規作成(&R)", {}, [this] { mnuNewFile_Click(); });
  mnuOpen = item(mnuFile, "mnuOpen", "開く(&O)", {}, [this] { mnuOpen_Click(); });
  mnuMove = item(mnuFile, "mnuMove", "移動(&M)...", QKeySequence(Qt::Key_F7), [this] { mnuMove_Click(); });
  mnuCopy = item(mnuFile, "mnuCopy", "コピー(&C)...", QKeySequence(Qt::Key_F8), [this] { mnuCopy_Click(); });
  mnuDelete =
      item(mnuFile, "mnuDelete", "削除(&D)...", QKeySequence(Qt::Key_Delete), [this] { mnuDelete_Click(); });
  mnuChange = item(mnuFile, "mnuChange", "名前の変更(&N)...", QKeySequence(Qt::CTRL | Qt::Key_N),
                   [this] { mnuChange_Click(); });
  mnuAttr = item(mnuFile, "mnuAttr", "属性の変更(&T)...", {}, [this] { mnuAttr_Click(); });
  mnuView = item(mnuFile, "mnuView", "内容の表示(&V)", {}, [this] { mnuView_Click(); });
  mnuSep1 = separator(mnuFile, "mnuSep1");
  mnuDirectory = item(mnuFile, "mnuDirectory", "ディレクトリの作成(&E)", {}, [this] { mnuDirectory_Click(); });
  mnuSep2 = separator(mnuFile, "mnuSep2");
  mnuClip = item(mnuFile, "mnuClip", "実ファイル名をクリップボードに転送(&B)", QKeySequence(Qt::CTRL | Qt::Key_C),
                 [this] { mnuClip_Click(); });
  mnuSep3 = separator(mnuFile, "mnuSep3");
  mnuKaitou = item(mnuFile, "mnuKaitou", "ファイルの解凍(&U)", {}, [this] { mnuKaitou_Click(); });
  mnuSep4 = separator(mnuFile, "mnuSep4");
  mnuEnd = item(mnuFile, "mnuEnd", "フォルベインの終了(&X)", {}, [this] { mnuEnd_Click(); });
  // Worked out again on opening, because the selected row, on which some commands depend, can
  // change without another window becoming active.
  connect(mnuFile, &QMenu::aboutToShow, this, [this] { UpdateMenuState(); });

  mnuDsp = menu("mnuDsp", "表示(&V)");
  mnuName = item(mnuDsp, "mnuName", "名前のみ(&N)", {}, [this] { mnuName_Click(); });
  mnuAllInfo = item(mnuDsp, "mnuAllInfo", "すべての情報(&A)", {}, [this] { mnuAllInfo_Click(); });
  mnuType = item(mnuDsp, "mnuType", "表示情報の設定(&P)...", {}, [this] { mnuType_Click(); });
  mnuSep7 = separator(mnuDsp, "mnuSep7");
  const char* sortCaptions[6] = {"実ﾌｧｲﾙ名順(&V)", "名前順(&M)", "日付順(&D)", "-", "昇順(&U)", "降順(&O)"};
  // Items 0 to 2 choose the sort key and 4 and 5 the direction. Index 3 is the separator between
  // them, so its caption is not used and it has no handler.
  for (int k = 0; k < 6; ++k) {
    const QByteArray name = QByteArray("mnuSort") + QByteArray::number(k);
    mnuSort[k] = k == 3 ? separator(mnuDsp, name.constData())
                        : item(mnuDsp, name.constData(), sortCaptions[k], {}, [this, k] { mnuSort_Click(k); });
  }
  connect(mnuDsp, &QMenu::aboutToShow, this, [this] { UpdateMenuState(); });

  mnuOpt = menu("mnuOpt", "ｵﾌﾟｼｮﾝ(&O)");
  mnuSave = item(mnuOpt, "mnuSave", "終了時の状態を保存(&E)", {}, [this] { mnuSave_Click(); });

  mnuWindow = menu("mnuWindow", "ｳｨﾝﾄﾞｳ(&W)");
  mnuNewWindow = item(mnuWindow, "mnuNewWindow", "新しいウィンドウを開く(&N)", {}, [this] { mnuNewWindow_Click(); });
  mnuAlignment = item(mnuWindow, "mnuAlignment", "重ねて表示(&C)", QKeySequence(Qt::SHIFT | Qt::Key_F5),
                      [this] { mnuAlignment_Click(); });
  mnuAlignmentUD = item(mnuWindow, "mnuAlignmentUD", "上下に並べて表示(&T)", QKeySequence(Qt::SHIFT | Qt::Key_F4),
                        [this] { mnuAlignmentUD_Click(); });
  mnuAlignmentLR = item(mnuWindow, "mnuAlignmentLR", "左右に並べて表示(&V)", {}, [this] { mnuAlignmentLR_Click(); });
  mnuRefresh = item(mnuWindow, "mnuRefresh", "最新のファイル情報に更新(&R)", QKeySequence(Qt::Key_F5),
                    [this] { mnuRefresh_Click(); });
  mnuSep5 = separator(mnuWindow, "mnuSep5");
  mnuProgman = item(mnuWindow, "mnuProgman", "プログラムマネージャ(&P)", {}, [this] { mnuProgman_Click(); });
  mnuTemp = item(mnuWindow, "mnuTemp", "作業ディレクトリを表示(&W)", {}, [this] { mnuTemp_Click(); });
  connect(mnuWindow, &QMenu::aboutToShow, this, [this] { mnuWindow_Click(); });

  mnuHelp = menu("mnuHelp", "ﾍﾙﾌﾟ(&H)");
  mnuMokuji = item(mnuHelp, "mnuMokuji", "目次(&C)", {}, [this] { mnuMokuji_Click(); });
  mnuHelpOnHelp = item(mnuHelp, "mnuHelpOnHelp", "ヘルプの使い方(&H)", {}, [this] { mnuHelpOnHelp_Click(); });
  mnuSep6 = separator(mnuHelp, "mnuSep6");
  mnuAbout = item(mnuHelp, "mnuAbout", "バージョン情報(&A)...", {}, [this] { mnuAbout_Click(); });
}

// Puts a child window into the MDI area, shows it and makes it the active one. The activation
// leads to UpdateMenuState, so the child should have its tag and number before it comes here.
QMdiSubWindow* frmMDI::AddChild(ChildForm* child) {
  // Both are read before addSubWindow, since embedding and showing the child may change its size.
  const bool sized = child->testAttribute(Qt::WA_Resized);
  const QSize size = child->size();
  QMdiSubWindow* frame = mdiArea_->addSubWindow(child);
  child->show();
  frame->show();
  // The frame goes around the size the window was given.
  if (sized) frame->resize(size.grownBy(frame->contentsMargins()));
  // Showing a child window shows the main window too.
  if (!isVisible()) show();
  mdiArea_->setActiveSubWindow(frame);
  return frame;
}

// Replaces the list of open windows at the end of the window menu. Entries are numbered in
// creation order, so the third window, titled X, becomes "&3 X", and the current window has the
// check mark.
void frmMDI::BuildWindowList() {
  for (QAction* a : windowList_) {
    mnuWindow->removeAction(a);
    // Deleted later rather than at once, in case the list is rebuilt while one of these actions is
    // still being handled.
    a->deleteLater();
  }
  windowList_.clear();
  const QList<QMdiSubWindow*> frames = mdiArea_->subWindowList(QMdiArea::CreationOrder);
  // Without child windows the menu gets no separator either.
  if (frames.isEmpty()) return;
  windowList_.push_back(mnuWindow->addSeparator());
  QMdiSubWindow* current = mdiArea_->currentSubWindow();
  int n = 0;
  for (QMdiSubWindow* frame : frames) {
    ++n;
    QAction* a = mnuWindow->addAction(QString("&%1 %2").arg(n).arg(frame->windowTitle()));
    a->setObjectName("mnuWindowList");
    SetMark(a, frame == current);
    // The window may be closed while its entry still stands in the menu; the guarded pointer is
    // then null and the entry does nothing.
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
  // Index 3 is the separator and must never get a mark; numbers outside 0 to 5 are ignored.
  if (item >= 0 && item < 6 && item != 3) SetMark(mnuSort[item], checked);
}

// Enables the commands that suit the active child window. Its tag tells the kind, and for a file
// window also whether the file list or the directory tree counts.
void frmMDI::UpdateMenuState() {
  ChildForm* w = ActiveChild();
  const std::string tag = KindTag(w);
  const bool file = tag == kTagFile, dir = tag == kTagDir, temp = tag == kTagTemp, pm = tag == kTagPm;
  // Without a child window of a known kind the items keep their last state. This return also
  // protects the code below, which uses w without a null check.
  if (!file && !dir && !temp && !pm) return;

  for (QAction* a : {mnuOpen, mnuMove, mnuCopy, mnuChange, mnuAttr, mnuView, mnuClip}) a->setEnabled(file || temp);
  // Row 0 is the top of the tree; a directory can be deleted or created only from a row below it.
  const bool treeBelowTop = dir && w->TreeRow() > 0;
  // The file list needs a selected row, the tree a row below the top. The work area always allows
  // deleting, and the remaining kind never does, as temp is false for it.
  mnuDelete->setEnabled(file ? w->FileListRow() >= 0 : dir ? treeBelowTop : temp);
  mnuDirectory->setEnabled(dir ? treeBelowTop : pm);
  mnuKaitou->setEnabled(file && Global().archiveStatus == kArchiveUsable);
  for (int k : {0, 1, 2, 4, 5}) mnuSort[k]->setEnabled(file || dir);

  if (file || dir) {
    // The sort mode is kept per file window number. A number outside 0 to 2 falls back to entry 0,
    // which keeps the index inside the array.
    const int n = WindowNumber(w);
    ShowSortMarks(*this, Global().sortMode[n >= 0 && n <= 2 ? n : 0]);
  }
}

void frmMDI::SetStatusText(const std::string& text) {
  pnlStatusBar->SetCaption(text);
  // Painted at once, so that the text appears even if the caller goes straight on with long work.
  pnlStatusBar->repaint();
  // Events are handled here, so other handlers may run before this returns and a caller must not
  // assume that its windows are unchanged.
  winapi::DoEvents();
}

void frmMDI::LoadFukidashi() {
  // Created once and then reused. Until this has run, ShowHint does nothing.
  if (!fukidashi_) fukidashi_ = new frmFukidashi(this);
  fukidashi_->hide();
}

// ---- tool bar ----

void frmMDI::picButton_MouseDown(int index, int button, int, int) {
  // Button 1 shows the cell after the button's first one while it is held; button 2 shows the hint
  // and leaves the picture alone.
  const int c = ButtonCell[index];
  if (button == 1) {
    picButton[index]->ShowCell(c + 1, clpToolBar.GraphicCell(c + 1));
  } else if (button == 2) {
    ShowHint(index);
  }
}

void frmMDI::picButton_MouseMove(int index, int buttons, int x, int y) {
  // Only a drag with button 1 held changes the picture.
  if (!(buttons & 1)) return;
  const ui::PictureBox* b = picButton[index];
  // The pressed button goes on receiving moves outside its area, with coordinates relative to
  // itself. Leaving it shows the first cell again and coming back the pressed one.
  const bool inside = x >= 0 && x < b->width() && y >= 0 && y < b->height();
  const int cell = ButtonCell[index] + (inside ? 1 : 0);
  picButton[index]->ShowCell(cell, clpToolBar.GraphicCell(cell));
}

void frmMDI::picButton_MouseUp(int index, int button, int x, int y) {
  const int c = ButtonCell[index];
  if (button == 1) {
    const ui::PictureBox* b = picButton[index];
    const bool inside = x >= 0 && x < b->width() && y >= 0 && y < b->height();
    // The command runs only if the button is released over its own picture. The menu states are
    // first brought up to date with the active window's selection.
    if (inside) UpdateMenuState();
    // Restored before the command runs; otherwise the button would look pressed for as long as the
    // command keeps control, for instance in a dialog.
    picButton[index]->ShowCell(c, clpToolBar.GraphicCell(c));
    if (inside) DispatchButton(index);
  }
  // The release of any button takes the hint away.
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
  // Centred under the button, with its top at the button's lower edge. For a button 480 twips wide
  // and a hint of 1200, the hint starts (480 - 1200) / 2 = -360 twips from the button's left edge.
  fukidashi_->move(ui::TwipsToPixelsX(buttonLeft + (buttonWidth - width) / 2),
                   ui::TwipsToPixelsY(buttonTop + buttonHeight));
  fukidashi_->show();
}

// Chooses the command by the button's first cell, not by its position, so that reordering
// kButtonCells moves picture, hint and command together.
void frmMDI::DispatchButton(int index) {
  if (index < 0 || index >= kButtonCount) return;
  switch (ButtonCell[index]) {
    case 0: mnuMove_Click(); break;
    case 3: mnuCopy_Click(); break;
    case 6: mnuDelete_Click(); break;
    case 9: mnuChange_Click(); break;
    case 12: mnuAttr_Click(); break;
    case 15: mnuView_Click(); break;
    case 18: mnuOpen_Click(); break;
    case 21: mnuClip_Click(); break;
    case 24: mnuKaitou_Click(); break;
    case 27: mnuDirectory_Click(); break;
    case 30: mnuEnd_Click(); break;
    case 33: mnuNewWindow_Click(); break;
    case 36: mnuAlignmentUD_Click(); break;
    case 39: mnuAlignmentLR_Click(); break;
    case 42: mnuAlignment_Click(); break;
    case 45: mnuRefresh_Click(); break;
    default: break;
  }
}

// ---- geometry and closing ----

QRect frmMDI::NormalOuterRect() const {
  const bool special = isMinimized() || isMaximized() || isFullScreen();
  // While the window is minimised, maximised or full screen, geometry() is not the rectangle it
  // will return to, so the normal one is asked for.
  QRect client = special ? normalGeometry() : geometry();
  // The normal rectangle can be empty if the window never had one.
  if (client.isEmpty()) client = geometry();
  // Before the native window exists the margins count as zero, so the outer rectangle equals the
  // client's.
  const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
  return client.marginsAdded(frame);
}

// Qt's move places the corner of the frame but resize sets the client area, so the frame is taken
// off the size only. An outer size of 640 x 480 with margins of 4 left, right and bottom and 30 on
// top gives a client area of 632 x 446.
void frmMDI::SetOuterRect(const QRect& outer) {
  const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
  move(outer.topLeft());
  resize(outer.width() - frame.left() - frame.right(), outer.height() - frame.top() - frame.bottom());
}

void frmMDI::SetGeometry(const Geometry& g) { SetOuterRect(geometry_.Set(g)); }

// Once closing has begun, the answer is the rectangle saved by closeEvent and no longer depends on
// the window's state.
Geometry frmMDI::GetGeometry() const {
  if (closed_) return closedGeometry_;
  return geometry_.Get(NormalOuterRect());
}

void frmMDI::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // The frame is known once the window is shown: a rectangle given before gets its
  // outer size now.
  if (!shown_ && geometry_.IsSet() && !isMaximized() && !isMinimized()) {
    // Setting the stored twips again repeats the placement, this time with the real frame margins.
    // It is done on the first showing only, so a later show does not undo the user's moves.
    SetOuterRect(geometry_.Set(geometry_.Twips()));
  }
  shown_ = true;
}

void frmMDI::MakeNormal() {
  if (isMinimized() || isMaximized() || isFullScreen()) showNormal();
}

void frmMDI::closeEvent(QCloseEvent* event) {
  // A repeated close is accepted without recording again, since the child windows may be gone by
  // then and an empty layout would replace the recorded one.
  if (closed_) {
    event->accept();
    return;
  }
  // The normal rectangle, also when the window is minimised or maximised.
  closedGeometry_ = geometry_.Get(NormalOuterRect());
  // Comes after the rectangle has been saved, because restoring the window changes the state it
  // was read from.
  MakeNormal();
  closed_ = true;
  tag_ = kTagEnd;
  // RecordLayout walks the open child windows, so it has to run before closeAllSubWindows below.
  if (Global().saveAtExit == 1) RecordLayout();
  if (fukidashi_) fukidashi_->close();
  ui::WinHelp(this, Global().helpFile, ui::HELP_QUIT, 0);
  mdiArea_->closeAllSubWindows();
  event->accept();
}

}  // namespace app
