#include "filewin/frmFm.h"

#include <QApplication>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <algorithm>

#include "frame/frmMDI.h"
#include "frame/registry.h"
#include "state/state.h"
#include "fileops/copymove.h"
#include "fileops/namelist.h"
#include "fileops/open.h"
#include "filewin/filedrag.h"
#include "platform/cp932.h"
#include "platform/dospath.h"
#include "platform/machine.h"
#include "platform/vberror.h"
#include "platform/winapi.h"
#include "ui/artwork.h"
#include "ui/drag.h"
#include "ui/fonts.h"
#include "ui/odlistbox.h"
#include "ui/pictureclip.h"
#include "ui/twips.h"

namespace filewin {
namespace {

const char kDriveNotReady[] = "ドライブの準備ができていません。";

// Design geometry, in twips.
constexpr int kDriveBarHeight = 360;
constexpr int kIconLeft = 75, kIconTop = 15, kIconWidth = 480, kIconHeight = 300;
constexpr int kLetterLeft = 570, kLetterTop = 60;
constexpr int kLabelTop = 90;
constexpr int kIconSpacing = 660;   // from one drive icon to the next
constexpr int kLetterGap = 30;      // from an icon's right edge to its letter
constexpr int kLabelOffset = 1200;  // from the last icon's left edge to the drive label
constexpr int kMinListHeight = 930;    // the window is at least the drive bar + this high
constexpr int kMinFileListWidth = 255; // a resize lays out the file list only when wider
constexpr int kDragLineHeight = 240;   // a tree line while files are dragged over it
constexpr int kScrollCharacters = 128; // horizontal scroll range, in characters "あ"

// Drive types that get an icon, and the cells of the drive strip.
enum : int { kCellCd = 0, kCellFloppy = 1, kCellHardDisk = 2, kCellNet = 3 };

const QColor kFaceColor(0xC0, 0xC0, 0xC0);

QRect Twips(int left, int top, int width, int height) { return ui::TwipsToPixels(QRect(left, top, width, height)); }

using app::ShowMessage;

char UpperLetter(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

using dospath::ParentDirectory;
using dospath::WithBackslash;

int SortModeOfWindow(const app::ChildForm* w) {
  const int n = app::WindowNumber(w);
  return app::Global().sortMode[n >= 0 && n <= 2 ? n : 0];
}

}  // namespace

// ---- parts ----

FrameShape::FrameShape(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setProperty("controlKind", "None");
}

void FrameShape::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setPen(QPen(Qt::black, 1));
  p.setBrush(Qt::NoBrush);
  p.drawRect(rect().adjusted(0, 0, -1, -1));
}

// ---- the window ----

frmFm::frmFm(QWidget* parent) : ChildForm(app::Kind::File, parent) {
  setObjectName("frmFm");
  setFont(ui::DesignFont());
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, kFaceColor);
  setPalette(pal);

  Picture1 = new ui::PictureBox(this);
  Picture1->setObjectName("Picture1");
  Picture1->SetTag("Drive");
  Picture1->setGeometry(Twips(0, 0, 9600, kDriveBarHeight));
  connect(Picture1, &ui::PictureBox::clicked, this, [this] { Picture1_Click(); });

  picDrive.push_back(new ui::PictureBox(Picture1));
  picDrive[0]->setObjectName("picDrive0");
  picDrive[0]->setGeometry(Twips(kIconLeft, kIconTop, kIconWidth, kIconHeight));
  picDrive[0]->hide();
  connect(picDrive[0], &ui::PictureBox::clicked, this, [this] { picDrive_Click(0); });
  // The labels keep the design font whatever the display font (the window's own
  // font changes with it).
  lblDrive.push_back(new QLabel(Picture1));
  lblDrive[0]->setObjectName("lblDrive0");
  lblDrive[0]->setFont(ui::DesignFont());
  lblDrive[0]->move(ui::TwipsToPixelsX(kLetterLeft), ui::TwipsToPixelsY(kLetterTop));
  lblDrive[0]->hide();
  shpCurrent = new FrameShape(Picture1);
  shpCurrent->setObjectName("shpCurrent");
  shpCurrent->setGeometry(Twips(kIconLeft, kIconTop, kIconWidth, kIconHeight));
  lblLabel = new QLabel(Picture1);
  lblLabel->setObjectName("lblLabel");
  lblLabel->setFont(ui::DesignFont());
  lblLabel->move(0, ui::TwipsToPixelsY(kLabelTop));

  lstDir = new ui::ODListBox(this);
  lstDir->setObjectName("lstDir");
  lstDir->SetPictures(ui::TreeStrip(), kTreePictures);
  lstFile = new ui::ODListBox(this);
  lstFile->setObjectName("lstFile");
  lstFile->SetPictures(ui::FileListStrip(), kFilePictures);
  lstFile->SetMultiSelect(ui::ODListBox::SELECT_EXTENDED);

  picSep = new ui::SplitterBar(this);
  picSep->setObjectName("picSep");
  picSep->SetTag("Drive");

  picCursor[0] = ui::DragPictureMove();
  picCursor[1] = ui::DragPictureCopy();

  cmdEnhance = new QPushButton(this);
  cmdEnhance->setObjectName("cmdEnhance");
  cmdEnhance->hide();
  connect(cmdEnhance, &QPushButton::clicked, this, [this] { cmdEnhance_Click(); });
  cmdSep = new QPushButton(this);
  cmdSep->setObjectName("cmdSep");
  cmdSep->hide();
  connect(cmdSep, &QPushButton::clicked, this, [this] { cmdSep_Click(); });

  connect(lstDir, &ui::ODListBox::lineDoubleClicked, this, [this](int row) {
    if (row >= 0) lstDir_DblClick();
  });
  connect(lstDir, &ui::ODListBox::enterPressed, this, [this] { lstDir_KeyEnter(); });
  connect(lstDir, &ui::ODListBox::gotFocus, this, [this] { ListGotFocus(lstDir); });
  connect(lstDir, &ui::ODListBox::lostFocus, this, [this] { ListLostFocus(lstDir); });
  connect(lstDir, &ui::ODListBox::dragOver, this, [this](QWidget* source, QPoint pos, int) { lstDir_DragOver(source, pos); });
  connect(lstDir, &ui::ODListBox::dragDrop, this, [this](QWidget* source, QPoint pos) { List_DragDrop(lstDir, source, pos); });

  connect(lstFile, &ui::ODListBox::lineDoubleClicked, this, [this](int row) { lstFile_DblClick(row); });
  connect(lstFile, &ui::ODListBox::enterPressed, this, [this] { lstFile_KeyEnter(); });
  connect(lstFile, &ui::ODListBox::gotFocus, this, [this] { ListGotFocus(lstFile); });
  connect(lstFile, &ui::ODListBox::lostFocus, this, [this] { ListLostFocus(lstFile); });
  connect(lstFile, &ui::ODListBox::mouseDown, this,
          [this](Qt::MouseButton button, Qt::MouseButtons, QPoint pos) { lstFile_MouseDown(button, pos); });
  connect(lstFile, &ui::ODListBox::mouseMove, this, [this](Qt::MouseButtons buttons, QPoint pos) { lstFile_MouseMove(buttons, pos); });
  connect(lstFile, &ui::ODListBox::dragDrop, this, [this](QWidget* source, QPoint pos) { List_DragDrop(lstFile, source, pos); });

  // The file list comes first: a window that becomes active gives it the focus, as
  // its initial kind tag FILE says.
  setTabOrder(lstFile, lstDir);
  lstFile->setFocus();

  resize(ui::TwipsToPixelsX(9600), ui::TwipsToPixelsY(6000));
  Form_Load();

  // A window opened by the new-window command shows the current directory of the
  // current drive; a window being restored has its directory set before this runs.
  QTimer::singleShot(0, this, [this] {
    if (!dirDir.Path().empty()) return;
    if (int err = SetDirListPath(dospath::CurrentDirectory(drvDrive.Drive()))) {
      if (err == vberror::kPathNotFound) err = SetDirListPath(std::string(1, drvDrive.Drive()) + ":\\");
      if (err) app::ShowError(err);
    }
  });
}

frmFm::~frmFm() = default;

void frmFm::Form_Load() {
  // The lists scroll over 128 characters "あ" of the font they were designed with,
  // measured before the display font is applied. Then the display font and the
  // adaptation of the controls; the labels of the drive bar and its picture boxes keep
  // their design.
  lstDir->SetHorizontalExtent(ui::TextSize(lstDir->font(), std::string("あ")).width() * kScrollCharacters);
  lstFile->SetHorizontalExtent(ui::TextSize(lstFile->font(), std::string("あ")).width() * kScrollCharacters);
  app::SetUpChildWindow(this, true);
  splitterLeft_ = ui::kSplitterStart;
  picSep->resize(ui::kSplitterPixels, picSep->height());
  BuildDriveBar();
  SetCaption();
  UpdateDriveLabel();
  LayoutLists(false);
}

void frmFm::BuildDriveBar() {
  const ui::PictureClip clip(ui::DriveStrip(), 1, 4);
  std::string programDir = app::ProgramDirPlain();
  if (programDir.empty()) programDir = machine::Current().programDir;
  const char programDrive = programDir.empty() ? 0 : UpperLetter(programDir[0]);
  const int letterTop = ui::PixelsToTwipsY(lblDrive[0]->y());

  std::vector<int> iconLeft;  // twips
  int n = 0;
  for (int d = 0; d < 26; ++d) {
    const int type = dosfs::GetDriveType(d);
    if (type != machine::DRIVE_REMOVABLE && type != machine::DRIVE_FIXED && type != machine::DRIVE_REMOTE) continue;
    if (n > 0) {
      auto* icon = new ui::PictureBox(Picture1);
      icon->setObjectName(QString("picDrive%1").arg(n));
      iconLeft.push_back(iconLeft[n - 1] + kIconSpacing);
      icon->setGeometry(Twips(iconLeft[n], kIconTop, kIconWidth, kIconHeight));
      connect(icon, &ui::PictureBox::clicked, this, [this, n] { picDrive_Click(n); });
      picDrive.push_back(icon);
      auto* letter = new QLabel(Picture1);
      letter->setObjectName(QString("lblDrive%1").arg(n));
      letter->setFont(lblDrive[0]->font());
      letter->move(ui::TwipsToPixelsX(iconLeft[n] + kIconWidth + kLetterGap), ui::TwipsToPixelsY(letterTop));
      lblDrive.push_back(letter);
    } else {
      iconLeft.push_back(kIconLeft);
    }
    int cell = kCellHardDisk;
    if (type == machine::DRIVE_REMOVABLE) {
      cell = kCellFloppy;
    } else if (type == machine::DRIVE_REMOTE) {
      const bool letterOnly = n < drvDrive.ListCount() && drvDrive.List(n).size() == 2;
      cell = letterOnly ? kCellCd : kCellNet;
    }
    picDrive[n]->ShowCell(cell, clip.GraphicCell(cell));
    picDrive[n]->show();
    const char letter = static_cast<char>('A' + d);
    lblDrive[n]->setText(QString(QChar(letter)));
    lblDrive[n]->adjustSize();
    lblDrive[n]->show();
    if (letter == programDrive) shpCurrent->setGeometry(picDrive[n]->geometry());
    ++n;
  }
  shpCurrent->raise();
  if (n > 0) lblLabel->move(ui::TwipsToPixelsX(iconLeft[n - 1] + kLabelOffset), lblLabel->y());
}

// ---- ChildForm ----

std::string frmFm::NumberTag() const { return Picture1->Tag(); }

void frmFm::SetNumber(int number) {
  ChildForm::SetNumber(number);
  Picture1->SetTag(std::to_string(number));
  picSep->SetTag(std::to_string(number));
}

void frmFm::SetSplitter(double x) {
  splitterLeft_ = x;
  LayoutLists(false);
}

int frmFm::SetDirectory(char drive, const std::string& directory) {
  if (drive) {
    if (int err = drvDrive.SetDrive(drive)) return err;
    UpdateDriveLabel();
  }
  return SetDirListPath(directory);
}

int frmFm::RefreshDirList() { return dirDir.Path().empty() ? 0 : dirDir.Refresh(); }

int frmFm::SetDirListPath(const std::string& path) {
  const std::string before = dirDir.Path();
  if (int err = dirDir.SetPath(path)) return err;
  if (dirDir.Path() != before) {
    // The tree's lines are of the directory left: they go at once, also while the
    // window is being moved (tag NO) and reads its lists only afterwards.
    ClearTree();
    dirDir_Change();
  }
  return 0;
}

// The file listing lists hidden and system files exactly when display flag 5 is on.
bool frmFm::ListHidden() { return app::Global().displayFlags[kListHidden] == 1; }

int frmFm::ListFiles(const std::string& path) {
  // The lines of the old listing go with it (see ClearFileList).
  ClearFileList();
  filFile.SetShowHidden(ListHidden());
  filFile.SetShowSystem(ListHidden());
  listedHidden_ = ListHidden();
  NoteReports(path);
  return filFile.SetPath(path);
}

int frmFm::SetFileListPath(const std::string& path) {
  // The refresh of all windows sets the path it has just read from the directory
  // listing and refreshes the file listing at once: a path that stays the same is not
  // listed twice. A directory that has gone fails here, as it must.
  if (!path.empty() && dosfs::Normalize(path) == filFile.Path() && listedHidden_ == ListHidden() &&
      dosfs::DirectoryExists(path))
    return 0;
  return ListFiles(path);
}

int frmFm::RefreshFileList() {
  if (filFile.Path().empty()) return 0;
  filFile.SetShowHidden(ListHidden());
  filFile.SetShowSystem(ListHidden());
  listedHidden_ = ListHidden();
  NoteReports(filFile.Path());
  return filFile.Refresh();
}

void frmFm::PressRefresh() { cmdEnhance->click(); }

void frmFm::RepaintPanes() {
  lstFile->viewport()->update();
  for (size_t j = 0; j < picDrive.size(); ++j) {
    picDrive[j]->update();
    lblDrive[j]->update();
  }
  lstDir->viewport()->update();
  picSep->update();
}

void frmFm::Relayout() {
  if (WindowState() == app::kStateMinimized) return;
  // The window is at least as high as the drive bar and a few lines of the lists.
  if (QMdiSubWindow* frame = SubWindow()) {
    const int least = ui::TwipsToPixelsY(kDriveBarHeight + kMinListHeight);
    if (WindowState() == app::kStateNormal && frame->height() < least) {
      frame->resize(frame->width(), least);
      return;  // the resize lays the lists out
    }
  }
  LayoutLists(true);
}

int frmFm::FileListRow() const { return lstFile->ListIndex(); }

int frmFm::TreeRow() const { return lstDir->ListIndex(); }

std::string frmFm::SelectedNames() const {
  std::string names;
  for (int row : lstFile->SelectedRows()) names += " " + FileNameOfLine(files_, row);
  return names;
}

std::string frmFm::FileNameOfRow(int row) const { return FileNameOfLine(files_, row); }

std::string frmFm::CurrentTreeDirectory() const {
  // Through the listing the tree's lines were built from: the directory listing may
  // have been refreshed since (a refresh of all windows lets events run before the
  // tree is read again), and a line always names the directory it shows.
  return DirectoryOfTreeLine(tree_, lstDir->ListIndex());
}

// ---- reading ----

int frmFm::TextHeightOfA() const { return ui::TextSize(lstFile->font(), std::string("あ")).height(); }

void frmFm::SetReading(ui::ODListBox* list, bool reading) {
  if (reading) {
    if (reading_++ == 0) {
      // Disabling takes the focus away from the list; it comes back afterwards. The
      // focus is the main window's own, so that it is kept also while the main window
      // is not the active window (during the start): otherwise the main window would
      // give it, once activated, to the first window in its focus chain.
      QWidget* focus = window()->focusWidget();
      focusBeforeRead_ = focus == lstDir || focus == lstFile ? focus : nullptr;
    }
    list->setEnabled(false);
    setEnabled(false);
    return;
  }
  list->setEnabled(true);
  if (reading_ > 1) {
    --reading_;
    return;
  }
  setEnabled(true);
  if (focusBeforeRead_) {
    QWidget* focus = focusBeforeRead_;
    focusBeforeRead_ = nullptr;
    focus->setFocus(Qt::OtherFocusReason);
  }
  reading_ = 0;
}

ReadHooks frmFm::HooksFor(ui::ODListBox* list) {
  ReadHooks hooks;
  QPointer<frmFm> self(this);
  hooks.statusText = [](const std::string& text) { app::SetStatusText(text); };
  hooks.setEnabled = [self, list](bool on) {
    if (self) self->SetReading(list, !on);
  };
  return hooks;
}

// The lists are cleared when a read begins, before it lets events run, and filled in one
// piece when it ends: a command taken meanwhile (a delete from the tool bar, a drop)
// finds no line, rather than a line of another directory mapped into the current one.
// A read that starts while another one of the same list lets events run (a refresh or a
// change of directory let through) supersedes it: the earlier one's results are dropped
// and the later one's, complete and newer, stay.

void frmFm::ClearTree() {
  ++treeReads_;
  lstDir->Clear();
  tree_ = DirectoryTree{};
}

void frmFm::ClearFileList() {
  ++fileReads_;
  lstFile->Clear();
  files_ = FileList{};
}

void frmFm::ReadTree() {
  QPointer<frmFm> self(this);
  ClearTree();
  const unsigned read = treeReads_;
  DirectoryTree tree;
  ReadDirectoryTree(dirDir, TextHeightOfA(), tree, HooksFor(lstDir));
  if (!self || read != treeReads_) return;
  std::vector<ui::ODListBox::Line> lines;
  lines.reserve(tree.items.size());
  for (const TreeItem& item : tree.items) lines.push_back({item.text, item.picture, item.indent});
  tree_ = std::move(tree);
  dirTag_ = std::to_string(tree_.rootOffset);
  lstDir->SetLineHeight(tree_.lineHeight);
  lstDir->SetItems(std::move(lines));
}

void frmFm::ReadFiles() {
  QPointer<frmFm> self(this);
  // The listing is read again when the hidden-files flag changed since it was read.
  if (!filFile.Path().empty() && listedHidden_ != ListHidden()) RefreshFileList();
  ClearFileList();
  const unsigned read = fileReads_;
  DisplayFlags flags;
  std::copy(std::begin(app::Global().displayFlags), std::end(app::Global().displayFlags), flags.begin());
  FileList list;
  ReadFileList(filFile, flags, SortModeOfWindow(this), TextHeightOfA(), list, HooksFor(lstFile));
  if (!self || read != fileReads_) return;
  // The lines move into the list in one piece; the order table and the listing stay.
  std::vector<ui::ODListBox::Line> lines;
  lines.reserve(list.lines.size());
  for (FileLine& line : list.lines) lines.push_back({std::move(line.text), line.picture, kFileIndent});
  list.lines.clear();
  files_ = std::move(list);
  lstFile->SetLineHeight(files_.lineHeight);
  lstFile->SetItems(std::move(lines));
}

void frmFm::dirDir_Change() {
  if (WindowKind() == app::Kind::No) return;  // moved by the holder of a QuietTag
  QPointer<frmFm> self(this);
  const std::string path = dirDir.Path();
  ListFiles(path);
  ReadTree();
  // A change of directory let through by the read has read the lists of its own
  // directory and done the rest.
  if (!self || dirDir.Path() != path) return;
  ReadFiles();
  if (!self || dirDir.Path() != path) return;
  SetCaption();
  if (!path.empty()) {
    const char drive = UpperLetter(path[0]);
    dospath::SetCurrentDirectory(drive, path);  // the directory a file window last showed there
    MoveDriveFrame(drive);
  }
  lstDir->SetListIndex(0);
}

void frmFm::cmdEnhance_Click() {
  QPointer<frmFm> self(this);
  // The file list keeps a current line across the read (after a copy or a move the
  // keys go on working without a click): the first selected file, or the current one,
  // when it is still there, otherwise the line at its place or the last line.
  const std::string directory = filFile.Path();
  const std::vector<int> selected = lstFile->SelectedRows();
  const int oldRow = selected.empty() ? lstFile->ListIndex() : selected.front();
  const std::string oldName = oldRow >= 0 ? FileNameOfLine(files_, oldRow) : std::string();
  ReadTree();
  if (!self) return;
  ReadFiles();
  if (!self) return;
  if (oldRow >= 0 && lstFile->ListCount() > 0 && filFile.Path() == directory) {
    const int found = LineOfFile(files_, oldName);
    const int row = found >= 0 ? found : std::min(oldRow, lstFile->ListCount() - 1);
    lstFile->SetListIndex(row);
    lstFile->SetSelected(row, true);
  }
  // The refresh of all windows may have moved the window up from a directory that
  // has gone: the caption and the drive frame follow.
  SetCaption();
  if (!filFile.Path().empty()) MoveDriveFrame(UpperLetter(filFile.Path()[0]));
}

void frmFm::cmdSep_Click() { LayoutLists(false); }

// ---- caption and drive bar ----

void frmFm::SetCaption() {
  const std::string dir = filFile.Path().empty() ? dirDir.Path() : filFile.Path();
  setWindowTitle(QString::fromStdString(WithBackslash(dir) + dosfs::FileListing::Pattern()));
}

void frmFm::UpdateDriveLabel() {
  const int i = drvDrive.ListIndex();
  lblLabel->setText(QString::fromStdString(i < 0 ? std::string() : cp932::ToUpperUtf8(drvDrive.List(i))));
  lblLabel->adjustSize();
}

void frmFm::MoveDriveFrame(char letter) {
  for (size_t i = 0; i < lblDrive.size(); ++i) {
    if (picDrive[i]->Cell() >= 0 && lblDrive[i]->text() == QString(QChar(letter))) {
      shpCurrent->setGeometry(picDrive[i]->geometry());
      shpCurrent->raise();
      return;
    }
  }
}

void frmFm::picDrive_Click(int index) {
  if (index < 0 || index >= static_cast<int>(lblDrive.size())) return;
  const QString text = lblDrive[index]->text();
  if (text.isEmpty()) return;
  const char letter = static_cast<char>(text[0].toLatin1());
  const char before = drvDrive.Drive();
  if (int err = drvDrive.SetDrive(letter)) {
    const bool notReady = err == vberror::kDeviceUnavailable || err == vberror::kDiskNotReady;
    ShowMessage(notReady ? std::string(kDriveNotReady) : vberror::Text(err));
    return;
  }
  QPointer<frmFm> self(this);
  if (drvDrive.Drive() != before) {
    // The drive listing's change: the directory listing goes to that drive's current
    // directory (its root when that directory is gone).
    int err = SetDirListPath(dospath::CurrentDirectory(drvDrive.Drive()));
    if (err == vberror::kPathNotFound && self) err = SetDirListPath(std::string(1, drvDrive.Drive()) + ":\\");
    if (err) {
      app::ShowError(err);
      return;
    }
  }
  winapi::DoEvents();
  if (!self) return;
  shpCurrent->setGeometry(picDrive[index]->geometry());
  shpCurrent->raise();
  UpdateDriveLabel();
}

void frmFm::Picture1_Click() { LayoutLists(false); }

// ---- layout ----

void frmFm::LayoutLists(bool onResize) {
  const int px = ui::TwipsPerPixelX(), py = ui::TwipsPerPixelY();
  const int innerWidth = ui::PixelsToTwipsX(width()), innerHeight = ui::PixelsToTwipsY(height());
  const int barBottom = ui::PixelsToTwipsY(Picture1->geometry().y() + Picture1->height());

  const int top = barBottom - py;
  const int treeLeft = -px;
  const int splitter = ui::Round(splitterLeft_);
  const int height = innerHeight - top + py / 2;
  lstDir->setGeometry(Twips(treeLeft, top, splitter + px / 2, height));
  const int sepWidth = ui::kSplitterPixels * px;
  picSep->setGeometry(ui::TwipsToPixelsX(splitter), ui::TwipsToPixelsY(top), ui::kSplitterPixels,
                      ui::TwipsToPixelsY(height));

  const int fileLeft = splitter + sepWidth - px;
  treeLeft_ = treeLeft;
  if (!onResize || innerWidth > fileLeft + kMinFileListWidth) {
    fileLeft_ = fileLeft;
    fileWidth_ = innerWidth - fileLeft + px / 2;
    lstFile->setGeometry(Twips(fileLeft_, top, fileWidth_, height));
  }
  Picture1->resize(ui::TwipsToPixelsX(innerWidth + 32), Picture1->height());
}

// ---- tree and file list ----

void frmFm::ChangeToDirectory(std::string directory) {
  if (directory.empty()) return;
  QPointer<frmFm> self(this);
  const std::string before = dirDir.Path();
  bool climbed = false;
  for (;;) {
    const int err = SetDirListPath(directory);
    if (!self) return;
    if (err == 0) break;
    const std::string parent = ParentDirectory(directory);
    if (err != vberror::kPathNotFound || parent == directory) {
      app::ShowError(err);
      return;
    }
    directory = parent;
    climbed = true;
  }
  // A vanished subdirectory of the directory shown leads back to that directory: the
  // lists are read again, so that the line of the vanished one goes.
  if (climbed && dirDir.Path() == before) dirDir_Change();
}

void frmFm::lstDir_DblClick() { ChangeToDirectory(CurrentTreeDirectory()); }

// Enter takes the same way as a double-click, including the climb to the nearest
// existing ancestor of a directory that has vanished.
void frmFm::lstDir_KeyEnter() { ChangeToDirectory(CurrentTreeDirectory()); }

void frmFm::OpenLine(int row) {
  std::string name = FileNameOfLine(files_, row);
  if (name.empty()) return;
  fileops::OpenFileByType(name, filFile.Path());
}

void frmFm::lstFile_DblClick(int row) { OpenLine(row); }

void frmFm::lstFile_KeyEnter() { OpenLine(lstFile->ListIndex()); }

void frmFm::ListGotFocus(ui::ODListBox* list) {
  if (reading_ > 0) return;
  (list == lstDir ? lstFile : lstDir)->ClearSelection();
  SetKind(list == lstDir ? app::Kind::Dir : app::Kind::File);
}

void frmFm::ListLostFocus(ui::ODListBox* list) {
  if (reading_ > 0) return;
  // Looked at once the focus has arrived where it goes: when another child window has
  // become the active one, this list's selection goes.
  QTimer::singleShot(0, this, [this, list] {
    if (app::ActiveChild() != this) list->ClearSelection();
  });
}

// ---- drag and drop ----

void frmFm::lstFile_MouseDown(Qt::MouseButton button, QPoint pos) {
  if (button == Qt::LeftButton) downPoint_ = pos;
}

void frmFm::lstFile_MouseMove(Qt::MouseButtons buttons, QPoint pos) {
  filewin::StartFileDrag(lstFile, picCursor, buttons, pos, downPoint_, filFile.Path());
}

void frmFm::lstDir_DragOver(QWidget* source, QPoint pos) {
  // Only files are followed; a splitter passes over the tree unseen.
  if (!qobject_cast<ui::ODListBox*>(source)) return;
  const int row = lstDir->TopIndex() + pos.y() * ui::TwipsPerPixelY() / kDragLineHeight;
  if (row >= 0 && row < lstDir->ListCount()) lstDir->SetListIndex(row);
}

void frmFm::List_DragDrop(ui::ODListBox* list, QWidget* source, QPoint pos) {
  if (ui::IsSplitterTagged(source, NumberTag())) {
    DropSplitter(list, pos);
    return;
  }
  if (!qobject_cast<ui::ODListBox*>(source)) return;  // another window's splitter
  if (list == lstFile)
    DropFiles(filFile.Path(), source);
  else
    DropFiles(CurrentTreeDirectory(), source);
}

void frmFm::DropSplitter(ui::ODListBox* list, QPoint pos) {
  splitterLeft_ = ui::SplitterDropLeft(list, pos, list == lstDir, {treeLeft_, fileLeft_, fileWidth_});
  LayoutLists(false);
}

void frmFm::DropFiles(std::string targetDirectory, QWidget* source) {
  fileops::DropSelectedFiles(std::move(targetDirectory), FileDragOf(source));
}

void RegisterFileWindow() {
  app::SetChildFactory(app::ChildKind::FileWindow, [] { return new frmFm; });
}

}  // namespace filewin
