#include "progman/frmPm.h"

#include <QApplication>
#include <QGuiApplication>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <initializer_list>
#include <vector>

#include "frame/frmMDI.h"
#include "frame/fontadapt.h"
#include "state/messages.h"
#include "frame/registry.h"
#include "state/state.h"
#include "fileops/extensions.h"
#include "fileops/frmDirectory.h"
#include "fileops/namelist.h"
#include "fileops/open.h"
#include "filewin/filedrag.h"
#include "ui/splitter.h"
#include "names/longname.h"
#include "platform/cp932.h"
#include "platform/dospath.h"
#include "platform/machine.h"
#include "platform/profile.h"
#include "platform/progman.h"
#include "platform/shell.h"
#include "platform/winapi.h"
#include "progman/channel.h"
#include "ui/artwork.h"
#include "ui/ddelink.h"
#include "ui/drag.h"
#include "ui/fonts.h"
#include "ui/odlistbox.h"
#include "ui/twips.h"

namespace pm {
namespace {

constexpr const char* kCaption = "プログラムマネージャ";
constexpr const char* kReadingGroups = "グループを読込んでいます";
constexpr const char* kReadingItems = "アイテムを読込んでいます";
constexpr const char* kGroupListItem = "PROGMAN";
// The tag of the splitter, by which a drop knows it comes from this window's splitter.
constexpr const char* kSplitterTag = "PM";

// Design geometry, in twips.
constexpr int kDesignWidth = 8595, kDesignHeight = 3165;
constexpr int kMinHeight = 930;         // the window is never lower
constexpr int kMinItemListWidth = 255;  // a resize lays out the item list only when wider
constexpr int kDragLineHeight = 240;    // a group line while files are dragged over it
constexpr int kScrollCharacters = 128;  // horizontal scroll range, in characters "あ"
constexpr int kGroupPictures = 2, kItemPictures = 9;
constexpr size_t kFileColumns = 13;

QRect Twips(int left, int top, int width, int height) { return ui::TwipsToPixels(QRect(left, top, width, height)); }

int Round(double v) { return static_cast<int>(v < 0 ? v - 0.5 : v + 0.5); }

// The lines of an answer: each runs to a carriage return, the next starts two
// characters after it (after the line feed); a text after the last one is not a line.
std::vector<std::string> AnswerLines(const std::string& answer) {
  std::vector<std::string> lines;
  size_t pos = 0;
  for (size_t cr; pos < answer.size() && (cr = answer.find('\r', pos)) != std::string::npos; pos = cr + 2)
    lines.push_back(answer.substr(pos, cr - pos));
  return lines;
}

// A field without its first and last character and without outer blanks.
std::string Unenclosed(const std::string& field) {
  if (field.size() < 2) return {};
  return fileops::TrimBlanks(field.substr(1, field.size() - 2));
}

// The field of an item line that starts at pos; pos moves past its comma. A field in
// double quotes runs to its closing quote (a quote inside is doubled) and stands for
// the text inside, commas and quotes included; any other field runs to the next comma
// and loses its first and last character (the enclosing ones). Either loses its outer
// blanks.
std::string ReadField(const std::string& line, size_t& pos) {
  if (pos < line.size() && line[pos] == '"') {
    std::string text;
    size_t q = pos + 1;
    for (; q < line.size(); ++q) {
      if (line[q] == '"') {
        if (q + 1 < line.size() && line[q + 1] == '"') {
          text += '"';
          ++q;
          continue;
        }
        break;
      }
      text += line[q];
    }
    if (q < line.size() && (q + 1 == line.size() || line[q + 1] == ',')) {
      pos = q + 2;
      return fileops::TrimBlanks(text);
    }
  }
  const size_t end = std::min(line.find(',', std::min(pos, line.size())), line.size());
  const std::string field = pos < line.size() ? line.substr(pos, end - pos) : std::string();
  pos = end + 1;
  return Unenclosed(field);
}

void ItemFields(const std::string& line, std::string& itemName, std::string& commandLine) {
  size_t pos = 0;
  itemName = ReadField(line, pos);
  commandLine = ReadField(line, pos);
}

bool OccursInCapitals(const std::string& list, const std::string& key) {
  return !key.empty() && cp932::ToUpperUtf8(list).find(key) != std::string::npos;
}

int ScreenHeightTwips() {
  QScreen* screen = QGuiApplication::primaryScreen();
  return ui::PixelsToTwipsY(screen ? screen->geometry().height() : 480);
}

}  // namespace

// ---- item lines ----

void SplitItemLine(const std::string& line, std::string& itemName, std::string& filePart, std::string& directoryPart) {
  std::string commandLine;
  ItemFields(line, itemName, commandLine);
  directoryPart = fileops::SplitPath(commandLine, filePart);
}

std::string ItemLineText(const std::string& filePart, const std::string& itemName) {
  std::string column = cp932::CutUtf8(filePart + std::string(kFileColumns, ' '), kFileColumns);
  // A cut that would split a double-byte character leaves it out: the column keeps its width.
  while (cp932::ByteLength(column) < kFileColumns) column += ' ';
  return column + " " + itemName;
}

int ItemPicture(const std::string& filePart) {
  const std::string ext = fileops::ExtensionText(filePart);
  const std::string upper = cp932::ToUpperUtf8(ext);
  const std::string key = cp932::CutUtf8(upper + " ", 4);
  int picture = 0;
  if (OccursInCapitals(fileops::AssociatedExtensions, key)) picture = 2;
  if (upper == ".HLP") picture = 3;
  if (upper == ".AVI" || upper == ".MOV" || upper == ".MPG") picture = 4;
  if (upper == ".WAV") picture = 5;
  if (upper == ".MID") picture = 6;
  if (upper == ".BMP" || upper == ".JPG") picture = 7;
  if (fileops::OccursInProgramExtensions(key)) picture = 0;
  return picture;
}

// ---- the window ----

frmPm::frmPm(QWidget* parent) : ChildForm(app::Kind::Pm, parent) {
  setObjectName("frmPm");
  setWindowTitle(QString::fromUtf8(kCaption));
  setFont(ui::DesignFont());

  lstGroup = new ui::ODListBox(this);
  lstGroup->setObjectName("lstGroup");
  lstGroup->setFont(ui::MapFont("FixedSys"));
  lstItem = new ui::ODListBox(this);
  lstItem->setObjectName("lstItem");
  lstItem->setFont(ui::MapFont("FixedSys"));

  lstFile = new QListWidget(this);
  lstFile->setObjectName("lstFile");
  lstFile->hide();
  txtPm = new ui::DdeLink(this);
  txtPm->setObjectName("txtPm");
  cmdEnhance = new QPushButton(QString::fromUtf8("謎のボタン"), this);
  cmdEnhance->setObjectName("cmdEnhance");
  cmdEnhance->hide();
  connect(cmdEnhance, &QPushButton::clicked, this, [this] { cmdEnhance_Click(); });

  picSep = new ui::SplitterBar(this);
  picSep->setObjectName("picSep");
  picSep->SetTag(kSplitterTag);

  connect(lstGroup, &ui::ODListBox::lineDoubleClicked, this, [this](int row) { lstGroup_DblClick(row); });
  connect(lstGroup, &ui::ODListBox::enterPressed, this, [this] { lstGroup_KeyEnter(); });
  connect(lstGroup, &ui::ODListBox::gotFocus, this, [this] { ListGotFocus(lstGroup); });
  connect(lstGroup, &ui::ODListBox::lostFocus, this, [this] { ListLostFocus(lstGroup); });
  connect(lstGroup, &ui::ODListBox::dragOver, this,
          [this](QWidget* source, QPoint pos, int) { lstGroup_DragOver(source, pos); });
  connect(lstGroup, &ui::ODListBox::dragDrop, this,
          [this](QWidget* source, QPoint pos) { List_DragDrop(lstGroup, source, pos); });
  connect(lstItem, &ui::ODListBox::lineDoubleClicked, this, [this](int row) { lstItem_DblClick(row); });
  connect(lstItem, &ui::ODListBox::enterPressed, this, [this] { lstItem_KeyEnter(); });
  connect(lstItem, &ui::ODListBox::gotFocus, this, [this] { ListGotFocus(lstItem); });
  connect(lstItem, &ui::ODListBox::lostFocus, this, [this] { ListLostFocus(lstItem); });
  connect(lstItem, &ui::ODListBox::dragDrop, this,
          [this](QWidget* source, QPoint pos) { List_DragDrop(lstItem, source, pos); });

  resize(ui::TwipsToPixelsX(kDesignWidth), ui::TwipsToPixelsY(kDesignHeight));
  Form_Load();
}

frmPm::~frmPm() = default;

void frmPm::Form_Load() {
  QPointer<frmPm> self(this);
  // Both lists scroll over 128 characters "あ" of the window's font.
  const int extent = ui::TextSize(font(), std::string("あ")).width() * kScrollCharacters;
  lstItem->SetHorizontalExtent(extent);
  lstGroup->SetHorizontalExtent(extent);
  // The display font and the adaptation of every control.
  app::SetUpChildWindow(this, false);
  currentGroup_ = "*";
  splitterLeft_ = ui::kSplitterStart;
  ReadGroupList();
  if (!self) return;
  ReadItemList();
  if (!self) return;
  // The splitter reaches far above and below the window, so that it always fills it.
  const int screen = ScreenHeightTwips();
  picSep->setGeometry(ui::TwipsToPixelsX(Round(splitterLeft_)), ui::TwipsToPixelsY(-screen), ui::kSplitterPixels,
                      ui::TwipsToPixelsY(3 * screen));
  LayoutLists(false);
}

int frmPm::LineHeight() const {
  return std::max(16, ui::TextSize(font(), std::string("あ")).height() + 2);
}

// ---- reading the lists ----

void frmPm::ReadGroupList() {
  if (DeferWhileInConversation()) return;
  QPointer<frmPm> self(this);
  app::SetStatusText(kReadingGroups);
  if (!self) return;
  const bool hadFocus = lstGroup->hasFocus();
  lstGroup->setEnabled(false);
  txtPm->SetText("");
  ++conversations_;
  int err = OpenProgmanLink(*txtPm, kGroupListItem);
  if (!self) return;
  if (err) {
    app::ShowError(err);
    if (!self) return;
  } else {
    if ((err = txtPm->LinkRequest())) app::ShowError(err);
    if (!self) return;
    winapi::DoEvents();
    if (!self) return;
  }
  CloseProgmanLink(*txtPm);
  --conversations_;

  std::vector<ui::ODListBox::Line> lines;
  for (const std::string& title : AnswerLines(txtPm->Text())) {
    if (currentGroup_ == "*") currentGroup_ = title;
    lines.push_back({title, title == currentGroup_ ? 1 : 0, 0});
  }
  lstGroup->SetPictures(ui::TreeStrip(), kGroupPictures);
  lstGroup->SetLineHeight(LineHeight());
  lstGroup->SetItems(std::move(lines));
  lstGroup->setEnabled(true);
  if (hadFocus) lstGroup->setFocus(Qt::OtherFocusReason);
  app::SetStatusText("");
  if (self) RunDeferredRefresh();
}

void frmPm::ReadItemList() {
  if (DeferWhileInConversation()) return;
  QPointer<frmPm> self(this);
  app::SetStatusText(kReadingItems);
  if (!self) return;
  txtPm->SetText("");
  // Errors are passed over: what has arrived is listed. A title that would read as
  // something else ("PROGMAN", "No Item") is asked for in quotes.
  ++conversations_;
  if (OpenProgmanLink(*txtPm, progman::RequestItem(currentGroup_)) == 0) {
    if (!self) return;
    // Errors of the item list are passed over: an answer that did not come is empty.
    (void)txtPm->LinkRequest();
    winapi::DoEvents();
  }
  if (!self) return;
  CloseProgmanLink(*txtPm);
  --conversations_;

  std::vector<std::string> raw = AnswerLines(txtPm->Text());
  if (!raw.empty()) raw.erase(raw.begin());  // the group's header line
  std::vector<ui::ODListBox::Line> lines;
  lstFile->clear();
  for (const std::string& line : raw) {
    std::string name, file, dir;
    SplitItemLine(line, name, file, dir);
    lines.push_back({ItemLineText(file, name), ItemPicture(file), 0});
    lstFile->addItem(QString::fromStdString(line));
  }
  lstItem->SetPictures(ui::FileListStrip(), kItemPictures);
  lstItem->SetLineHeight(LineHeight());
  lstItem->SetItems(std::move(lines));
  app::SetStatusText("");
  if (self) RunDeferredRefresh();
}

void frmPm::cmdEnhance_Click() {
  if (DeferWhileInConversation()) return;
  refreshPending_ = false;
  QPointer<frmPm> self(this);
  ReadGroupList();
  if (self) ReadItemList();
}

bool frmPm::DeferWhileInConversation() {
  if (conversations_ == 0) return false;
  refreshPending_ = true;
  return true;
}

void frmPm::RunDeferredRefresh() {
  if (conversations_ > 0 || !refreshPending_) return;
  cmdEnhance_Click();
}

// ---- ChildForm ----

void frmPm::SetSplitter(double x) {
  splitterLeft_ = x;
  picSep->move(ui::TwipsToPixelsX(Round(x)), picSep->y());
  LayoutLists(false);
}

void frmPm::PressRefresh() { cmdEnhance->click(); }

void frmPm::RepaintPanes() {
  lstGroup->viewport()->update();
  lstItem->viewport()->update();
  picSep->update();
}

void frmPm::Relayout() {
  if (WindowState() == app::kStateMinimized) return;
  if (QMdiSubWindow* frame = SubWindow()) {
    const int least = ui::TwipsToPixelsY(kMinHeight);
    if (WindowState() == app::kStateNormal && frame->height() < least) {
      frame->resize(frame->width(), least);
      return;  // the resize lays the lists out
    }
  }
  LayoutLists(true);
}

// ---- layout ----

void frmPm::LayoutLists(bool onResize) {
  const int px = ui::TwipsPerPixelX(), py = ui::TwipsPerPixelY();
  const int clientWidth = ui::PixelsToTwipsX(width()), clientHeight = ui::PixelsToTwipsY(height());
  const int splitter = Round(splitterLeft_);
  const int top = -py;
  const int height = clientHeight - top + 2 * py;

  groupLeft_ = -px;
  lstGroup->setGeometry(Twips(groupLeft_, top, splitter + 2 * px, height));
  const int itemLeft = splitter + ui::kSplitterPixels * px - px;
  if (!onResize || clientWidth > itemLeft + kMinItemListWidth) {
    itemLeft_ = itemLeft;
    itemWidth_ = clientWidth - itemLeft + 2 * px;
    lstItem->setGeometry(Twips(itemLeft_, top, itemWidth_, height));
  }
  picSep->raise();
}

// ---- opening groups, running items ----

void frmPm::lstGroup_DblClick(int row) {
  if (row < 0 || row >= lstGroup->ListCount()) return;
  QPointer<frmPm> self(this);
  currentGroup_ = lstGroup->List(row);
  ReadGroupList();
  if (!self) return;
  ReadItemList();
  if (!self) return;
  lstGroup->SetListIndex(row);
  lstGroup->SetSelected(row, true);
}

void frmPm::lstGroup_KeyEnter() {
  if (lstGroup->ListCount() == 0) return;
  const int row = lstGroup->ListIndex();
  if (row < 0) return;  // no line chosen yet
  currentGroup_ = lstGroup->List(row);
  ReadItemList();
}

void frmPm::RunItem(int row) {
  if (row < 0 || row >= lstFile->count()) return;
  const std::string line = lstFile->item(row)->text().toStdString();
  std::string name, commandLine;
  ItemFields(line, name, commandLine);
  // A command line with arguments: the program is its first word (CommandWords, as the
  // desktop menu's entries start it too), started with the other words as arguments.
  std::vector<std::string> words = progman::CommandWords(commandLine);
  if (words.empty()) return;
  std::string file;
  std::string directory = fileops::SplitPath(words[0], file);
  if (directory.empty()) directory = machine::GetWindowsDirectory();
  if (words.size() == 1) {
    fileops::OpenFileByType(file, directory);
    return;
  }
  const std::string path = dospath::WithBackslash(directory) + file;
  if (int err = shell::StartProgram(path, std::vector<std::string>(words.begin() + 1, words.end()), directory))
    app::ShowError(err);
}

void frmPm::lstItem_DblClick(int row) { RunItem(row); }

void frmPm::lstItem_KeyEnter() {
  if (lstItem->ListCount() == 0) return;
  RunItem(lstItem->ListIndex());
}

// ---- focus ----

void frmPm::ListGotFocus(ui::ODListBox* list) {
  (list == lstGroup ? lstItem : lstGroup)->ClearSelection();
}

void frmPm::ListLostFocus(ui::ODListBox* list) {
  // Looked at once the focus has arrived where it goes: when another child window has
  // become the active one, this list's selection goes.
  QPointer<ui::ODListBox> guarded(list);
  QTimer::singleShot(0, this, [this, guarded] {
    if (guarded && app::ActiveChild() != this) guarded->ClearSelection();
  });
}

// ---- drag and drop ----

bool frmPm::IsOwnList(QWidget* w) const { return w == lstGroup || w == lstItem; }

bool frmPm::IsFileDrag(QWidget* source) const {
  return qobject_cast<ui::ODListBox*>(source) && !IsOwnList(source);
}

void frmPm::lstGroup_DragOver(QWidget* source, QPoint pos) {
  if (!IsFileDrag(source)) return;
  // 240 twips a line, whatever the real line height.
  const int row = lstGroup->TopIndex() + pos.y() * ui::TwipsPerPixelY() / kDragLineHeight;
  if (row >= 0 && row < lstGroup->ListCount()) lstGroup->SetSelected(row, true);
}

void frmPm::List_DragDrop(ui::ODListBox* list, QWidget* source, QPoint pos) {
  if (source && !qobject_cast<ui::ODListBox*>(source)) {
    // A picture box: only this window's splitter moves.
    if (ui::IsSplitterTagged(source, kSplitterTag)) DropSplitter(list, pos);
    return;
  }
  if (!IsFileDrag(source)) return;
  // The target is the marked group row, or for the item list the group it shows; with
  // neither the drop does nothing.
  if (list == lstGroup) {
    const int row = lstGroup->ListIndex();
    if (row < 0 || row >= lstGroup->ListCount()) return;
    DropFiles(lstGroup->List(row), filewin::FileDragOf(source));
  } else if (lstGroup->ListCount() > 0 && currentGroup_ != "*") {
    DropFiles(currentGroup_, filewin::FileDragOf(source));
  }
}

void frmPm::DropSplitter(ui::ODListBox* list, QPoint pos) {
  splitterLeft_ = ui::SplitterDropLeft(list, pos, list == lstGroup, {groupLeft_, itemLeft_, itemWidth_});
  SetSplitter(splitterLeft_);
}

void frmPm::DropFiles(std::string group, const fileops::FileDrag& drag) {
  const std::string& sourceDirectory = drag.sourceDirectory;
  const int button = drag.mode;
  std::string list;
  fileops::GetSelectedNames(list);
  if (list.empty()) return;
  QPointer<frmPm> self(this);
  const int n = fileops::CountWords(list);
  // One write batch for the whole drop: whatever the registrations write into profile
  // files is written once per 250 ms, not once per file.
  profile::WriteBatch batch;
  for (int k = 1; k <= n && self; ++k) {
    const std::string fullPath = sourceDirectory + fileops::NthWord(list, k);
    if (button != fileops::kDragCopy) continue;  // only a drag with the left button alone registers
    std::string file;
    const std::string directory = fileops::SplitPath(fullPath, file);
    std::string itemName;
    names::LookupLongName(directory, file, itemName);
    RegisterProgmanItem(group, fullPath, itemName);
  }
  if (!batch.End()) app::ShowWriteFailure();
}

void frmPm::RegisterProgmanItem(const std::string& group, const std::string& commandLine, const std::string& itemName) {
  QPointer<frmPm> self(this);
  const int answer = winapi::MsgBox(itemName + " を " + group + " に登録します。",
                                    winapi::MB_YESNO | winapi::MB_ICONQUESTION, app::kTitle);
  if (!self) return;  // closed while the question was open
  if (answer == winapi::IDYES) {
    ++conversations_;
    int err = OpenProgmanLink(*txtPm, kNoItem);
    if (!self) return;
    // The item goes into the group the show-group command made active: nothing is
    // added when that failed.
    // Each argument as one: a long name that holds ")][" or a comma stays the item's name.
    if (err == 0)
      err = ExecuteAll(*txtPm, {"[ShowGroup(" + progman::CommandArgument(group) + ",1)]",
                                "[AddItem(" + progman::CommandArgument(commandLine) + "," +
                                    progman::CommandArgument(itemName) + ")]"});
    CloseProgmanLink(*txtPm);
    --conversations_;
    if (err) app::ShowError(err);
  }
  app::RefreshAllWindows();
}

void RegisterProgmanWindow() {
  app::SetChildFactory(app::ChildKind::Progman, [] { return new frmPm; });
  fileops::SetGroupCreator([](const std::string& title) { CreateProgmanGroup(title, GroupFileName(title)); });
}

}  // namespace pm
