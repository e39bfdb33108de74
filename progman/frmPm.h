// The Program Manager window frmPm ("プログラムマネージャ", kind tag "PM"): the shell's
// program groups in the list lstGroup on the left and the items of the current group in
// lstItem on the right, with the splitter picSep between them. The hidden list lstFile
// holds the raw item lines row for row with lstItem; the hidden endpoint txtPm carries
// every conversation with the shell; the hidden button cmdEnhance re-reads both lists
// (the refresh of all windows presses it).
//
// A group is opened by double-click (the group list is read again, so its open-folder
// picture moves at once) or Enter (only its items are read); an item is run by
// double-click or Enter, in its own directory or, when it has none, in the Windows
// directory; a command line that carries arguments runs the program before its first
// blank with the rest as arguments (its line still shows the split of the whole
// command line at the last "\"). Files dragged with the left button from a file list onto a
// group, or onto the item list (the current group), are registered as items after a
// question each. Geometry is kept in twips, as the window was designed.
#pragma once

#include <string>

#include "fileops/copymove.h"
#include "frame/childform.h"

class QListWidget;
class QPushButton;

namespace ui {
class DdeLink;
class ODListBox;
class SplitterBar;
}

namespace pm {

// The pieces of a raw item line as the shell sends it:
// "name","command line",directory,icon,... The first field is the item name, the
// second the command line, each without its enclosing character at either end and
// without outer blanks; the command line is split at its last "\" into directory and
// file part. A quoted field runs to its closing quote, so a name holding commas stays
// whole.
void SplitItemLine(const std::string& line, std::string& itemName, std::string& filePart, std::string& directoryPart);

// The text of an item's line in lstItem: the file part padded with blanks or cut to 13
// columns, a blank, the item name.
std::string ItemLineText(const std::string& filePart, const std::string& itemName);

// The picture of an item by its file part (the file list's numbering): 0 program,
// 2 document of an associated program, 3 help, 4 video, 5 wave sound, 6 MIDI, 7 image;
// 0 for anything else.
int ItemPicture(const std::string& filePart);

class frmPm : public app::ChildForm {
  Q_OBJECT
 public:
  explicit frmPm(QWidget* parent = nullptr);
  ~frmPm() override;

  // ---- controls ----
  ui::ODListBox* lstGroup = nullptr;  // the groups; pictures 0 closed, 1 open folder
  ui::ODListBox* lstItem = nullptr;   // the items of the current group
  QListWidget* lstFile = nullptr;     // hidden: the raw item lines
  ui::DdeLink* txtPm = nullptr;       // hidden: the conversation endpoint
  QPushButton* cmdEnhance = nullptr;  // hidden "謎のボタン": re-reads both lists
  ui::SplitterBar* picSep = nullptr;  // the splitter, 7 pixels wide, tag "PM"

  // The title of the group whose items are shown; "*" (the first group) until one is
  // known.
  const std::string& CurrentGroup() const { return currentGroup_; }

  // ---- routines ----
  void ReadGroupList();
  void ReadItemList();
  // Asks whether to register, then sends the show-group and add-item commands; every
  // child window is re-read in either case.
  void RegisterProgmanItem(const std::string& group, const std::string& commandLine, const std::string& itemName);

  // ---- ChildForm ----
  void SetSplitter(double x) override;
  double Splitter() const override { return splitterLeft_; }
  void PressRefresh() override;
  // Reads nothing itself: presses cmdEnhance, which reads the groups and items again.
  bool Reread() override {
    app::PressRefreshAfterPending(this);
    return true;
  }
  void RepaintPanes() override;
  void Relayout() override;

  // ---- event handlers ----
  void cmdEnhance_Click();
  void lstGroup_DblClick(int row);
  void lstGroup_KeyEnter();
  void lstItem_DblClick(int row);
  void lstItem_KeyEnter();

 private:
  void Form_Load();
  int LineHeight() const;
  void LayoutLists(bool onResize);
  void RunItem(int row);
  void ListGotFocus(ui::ODListBox* list);
  void ListLostFocus(ui::ODListBox* list);
  bool IsOwnList(QWidget* w) const;
  bool IsFileDrag(QWidget* source) const;
  void lstGroup_DragOver(QWidget* source, QPoint pos);
  void List_DragDrop(ui::ODListBox* list, QWidget* source, QPoint pos);
  void DropSplitter(ui::ODListBox* list, QPoint pos);
  void DropFiles(std::string group, const fileops::FileDrag& drag);  // a copy: the lists are read again meanwhile
  // A re-read asked for while a conversation of txtPm is open (its opening lets pending
  // messages run) would reuse and close that conversation: it is noted instead and runs
  // once the routine that holds the conversation has ended.
  bool DeferWhileInConversation();
  void RunDeferredRefresh();

  std::string currentGroup_ = "*";
  int conversations_ = 0;        // conversations of txtPm open now
  bool refreshPending_ = false;  // a re-read waits for them to end
  double splitterLeft_ = 0;                          // twips
  int groupLeft_ = 0, itemLeft_ = 0, itemWidth_ = 0;  // twips, as last laid out
};

// Registers the window as the registry's Program Manager window and the creation of a
// group as the new-directory dialog's work in that window.
void RegisterProgmanWindow();

}  // namespace pm
