// The main window: the multiple-document frame with its menu bar, the tool bar of
// sixteen picture buttons with the hint balloon, the status bar, and the command
// handlers that the menu items, their shortcuts and the tool-bar buttons run. One table
// of commands in frmMDI.cpp (menu item, command, tool-bar cell, hint text, enable rule)
// makes the menus, the tool-bar dispatch, the hints and the enabled states, and every
// way to a command passes the one guard of RunCommand.
#pragma once

#include <QMainWindow>
#include <QPixmap>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "frame/childform.h"
#include "state/settingswindow.h"
#include "ui/pictureclip.h"
#include "ui/picturebox.h"

class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;

namespace ui {
class DdeLink;
class SSPanel;
}

namespace app {

class frmFukidashi;

// The commands of the main window, one per menu item; the six items of the sort order
// are one command, told which item ran (0..5, 3 the separator, which does nothing).
enum class Command {
  NewFile, Open, Move, Copy, Delete, Change, Attr, View, Directory, Clip, Kaitou, End,
  Name, AllInfo, Type, Sort,
  Save,
  NewWindow, Alignment, AlignmentUD, AlignmentLR, Refresh, Progman, Temp,
  Mokuji, HelpOnHelp, About,
};

// The work of a command that another part of the program provides (the file operations,
// the display settings, the sort order); it gets the item that ran (the sort items) or 0.
using CommandWork = std::function<void(int item)>;

// The hint text of a tool-bar cell ("" for a cell that belongs to no command).
std::string HintText(int cell);

// Number of tool-bar buttons and the strip they come from.
enum : int { kButtonCount = 16, kStripRows = 5, kStripCols = 12 };

class frmMDI : public QMainWindow, public RecordWindow, public MenuMarks {
  Q_OBJECT
 public:
  explicit frmMDI(QWidget* parent = nullptr);
  ~frmMDI() override;

  // "" while the program runs, "END" once closing has begun.
  const std::string& Tag() const { return tag_; }
  void SetTag(const std::string& tag) { tag_ = tag; }

  QMdiArea* MdiArea() const { return mdiArea_; }
  // Adds a child window to the MDI area (the frame goes around the size the window was
  // given), shows and activates it, and shows the main window.
  QMdiSubWindow* AddChild(ChildForm* child);

  // Position and size of the outer window rectangle, in twips on the screen. After the
  // closing steps have run, the rectangle taken there.
  void SetGeometry(const Geometry& g) override;
  Geometry GetGeometry() const override;
  void MakeNormal() override;

  // Check marks of the display and sort menus.
  void SetDisplayMarks(bool nameOnly, bool allInfo, bool type) override;
  void SetSortMark(int item, bool checked) override;

  // Recomputes the enabled file commands and the sort check marks for the active child
  // window's kind tag.
  void UpdateMenuState();
  // Sets the status text and lets pending window messages run.
  void SetStatusText(const std::string& text);

  // Loads the hint balloon (hidden). Until it is loaded no hint is shown.
  void LoadFukidashi();
  frmFukidashi* Fukidashi() const { return fukidashi_; }

  // Gives a command its work (another part of the program provides it); a command
  // without work does nothing.
  void SetCommandWork(Command command, CommandWork work);
  void SetCommandWork(Command command, std::function<void()> work);
  void SetCommandWork(std::initializer_list<std::pair<Command, std::function<void()>>> works);
  // Runs a command as its menu item, its shortcut and its tool-bar button do: while its
  // enable rule has left its menu item disabled, nothing happens. `item` tells a sort
  // command which of its items ran.
  void RunCommand(Command command, int item = 0);

  // The tool bar.
  ui::PictureBox* picToolBar = nullptr;
  ui::PictureBox* picButton[kButtonCount] = {};
  ui::PictureClip clpToolBar;
  ui::LineControl linToolBar;
  int ButtonCell[kButtonCount] = {};
  // The status bar.
  ui::PictureBox* picStatusBar = nullptr;
  ui::LineControl linStatusBar;
  ui::SSPanel* pnlStatusBar = nullptr;
  // Endpoint of the Program Manager conversation (invisible).
  ui::DdeLink* Label1 = nullptr;

  // The menu tree.
  QMenu* mnuFile = nullptr;
  QAction *mnuNewFile, *mnuOpen, *mnuMove, *mnuCopy, *mnuDelete, *mnuChange, *mnuAttr, *mnuView, *mnuSep1,
      *mnuDirectory, *mnuSep2, *mnuClip, *mnuSep3, *mnuKaitou, *mnuSep4, *mnuEnd;
  QMenu* mnuDsp = nullptr;
  QAction *mnuName, *mnuAllInfo, *mnuType, *mnuSep7;
  QAction* mnuSort[6] = {};
  QMenu* mnuOpt = nullptr;
  QAction* mnuSave;
  QMenu* mnuWindow = nullptr;
  QAction *mnuNewWindow, *mnuAlignment, *mnuAlignmentUD, *mnuAlignmentLR, *mnuRefresh, *mnuSep5, *mnuProgman,
      *mnuTemp;
  QMenu* mnuHelp = nullptr;
  QAction *mnuMokuji, *mnuHelpOnHelp, *mnuSep6, *mnuAbout;

  // The handlers of the commands whose work is the main window's own.
  void mnuEnd_Click();
  void mnuSave_Click();
  void mnuWindow_Click();
  void mnuNewWindow_Click();
  void mnuAlignment_Click();
  void mnuAlignmentUD_Click();
  void mnuAlignmentLR_Click();
  void mnuRefresh_Click();
  void mnuProgman_Click();
  void mnuTemp_Click();
  void mnuMokuji_Click();
  void mnuHelpOnHelp_Click();
  void mnuAbout_Click();

  // Runs the command of tool-bar button `index` (by its cell).
  void DispatchButton(int index);

  // Tool-bar mouse handlers: button bits 1 left, 2 right; x, y in pixels relative to
  // the button.
  void picButton_MouseDown(int index, int button, int x, int y);
  void picButton_MouseMove(int index, int buttons, int x, int y);
  void picButton_MouseUp(int index, int button, int x, int y);
  // Shows the hint balloon centred under button `index`.
  void ShowHint(int index);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  // A key that is a command's shortcut recomputes the enabled commands before it is
  // looked up among the shortcuts.
  bool event(QEvent* event) override;

 private:
  void CreateMenus();
  void CreateToolBar();
  void CreateStatusBar();
  void ResizeStatusBar();
  void BuildWindowList();
  // The outer rectangle of the window in its normal state, in pixels.
  QRect NormalOuterRect() const;
  // Gives the window an outer rectangle in pixels, with the frame margins known now.
  void SetOuterRect(const QRect& outer);
  // A window manager adds its frame only after the window is shown: when the frame is
  // first known, the rectangle given from the settings gets its outer size again.
  void FitFrameOnceKnown();

  std::string tag_;
  QMdiArea* mdiArea_ = nullptr;
  frmFukidashi* fukidashi_ = nullptr;
  std::map<Command, CommandWork> work_;
  std::vector<QAction*> windowList_;
  bool closed_ = false;
  Geometry closedGeometry_;
  TwipsGeometry geometry_;
  bool shown_ = false;
  // The frame margins the last given rectangle was applied with, and whether a frame
  // has been seen since the window was shown.
  QMargins appliedFrame_;
  bool frameSeen_ = false;
  // The frame margins last seen while the window was in its normal state. A window
  // manager often frames a maximised window differently (thinner or no borders), so the
  // normal rectangle is measured with these while the window is maximised.
  QMargins normalFrame_;
  bool normalFrameSeen_ = false;
  // Takes the frame margins of the moment when the window is in its normal state.
  void NoteNormalFrame();
};

// SetStatusText of the main window; does nothing while there is none.
void SetStatusText(const std::string& text);

}  // namespace app
