#include "workarea/frmTemp.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <algorithm>

#include "frame/frmMDI.h"
#include "state/messages.h"
#include "frame/registry.h"
#include "state/state.h"
#include "fileops/copymove.h"
#include "fileops/namelist.h"
#include "fileops/open.h"
#include "filewin/filedrag.h"
#include "filewin/listing.h"
#include "names/longname.h"
#include "platform/dospath.h"
#include "ui/artwork.h"
#include "ui/drag.h"
#include "ui/fonts.h"
#include "ui/odlistbox.h"
#include "ui/twips.h"

namespace workarea {
namespace {

const char kReadingFiles[] = "ファイルを読込んでいます";

// Design size of the window, in twips.
constexpr int kDesignWidth = 6000, kDesignHeight = 4500;

}  // namespace

std::string WorkAreaDirectory() { return dospath::WithBackslash(app::Global().programDir) + "TEMP"; }

int EnsureWorkAreaDirectory() {
  const std::string dir = WorkAreaDirectory();
  if (dosfs::DirectoryExists(dir)) return 0;
  return dosfs::MakeDirectory(dir);
}

frmTemp::frmTemp(QWidget* parent) : ChildForm(app::Kind::Temp, parent) {
  setObjectName("frmTemp");
  setWindowTitle(QString::fromUtf8(kCaption));
  setFont(ui::DesignFont());

  lstFile = new ui::ODListBox(this);
  lstFile->setObjectName("lstFile");
  lstFile->SetPictures(ui::FileListStrip(), filewin::kFilePictures);
  lstFile->SetMultiSelect(ui::ODListBox::SELECT_EXTENDED);

  picCursor[0] = ui::DragPictureMove();
  picCursor[1] = ui::DragPictureCopy();

  cmdEnhance = new QPushButton(QString::fromUtf8("謎のボタン"), this);
  cmdEnhance->setObjectName("cmdEnhance");
  cmdEnhance->hide();
  connect(cmdEnhance, &QPushButton::clicked, this, [this] { cmdEnhance_Click(); });

  connect(lstFile, &ui::ODListBox::lineDoubleClicked, this, [this](int row) { lstFile_DblClick(row); });
  connect(lstFile, &ui::ODListBox::enterPressed, this, [this] { lstFile_KeyEnter(); });
  connect(lstFile, &ui::ODListBox::lostFocus, this, [this] { lstFile_LostFocus(); });
  connect(lstFile, &ui::ODListBox::mouseDown, this,
          [this](Qt::MouseButton button, Qt::MouseButtons, QPoint pos) { lstFile_MouseDown(button, pos); });
  connect(lstFile, &ui::ODListBox::mouseMove, this,
          [this](Qt::MouseButtons buttons, QPoint pos) { lstFile_MouseMove(buttons, pos); });
  connect(lstFile, &ui::ODListBox::dragDrop, this, [this](QWidget* source, QPoint) { lstFile_DragDrop(source); });
  lstFile->setFocus();

  resize(ui::TwipsToPixelsX(kDesignWidth), ui::TwipsToPixelsY(kDesignHeight));
  Form_Load();
}

frmTemp::~frmTemp() = default;

void frmTemp::Form_Load() {
  app::SetUpChildWindow(this, false);
  // The directory is the program's own: one that has gone is made again, so that the
  // window can list it and extractions have their destination. When even that fails
  // the user is told why and the list stays empty.
  int err = EnsureWorkAreaDirectory();
  if (err == 0) {
    NoteReports(WorkAreaDirectory());
    err = filFile.SetPath(WorkAreaDirectory());
  }
  if (err != 0) app::ShowError(err);
  ReadList();
  Relayout();
}

// ---- ChildForm ----

std::string frmTemp::FileListPath() const {
  return filFile.Path().empty() ? dosfs::Normalize(WorkAreaDirectory()) : filFile.Path();
}

int frmTemp::SetFileListPath(const std::string&) {
  // The listing always shows the work-area directory.
  return RefreshFileList();
}

int frmTemp::RefreshFileList() {
  if (int err = EnsureWorkAreaDirectory()) return err;
  NoteReports(WorkAreaDirectory());
  if (filFile.Path().empty()) return filFile.SetPath(WorkAreaDirectory());
  return filFile.Refresh();
}

void frmTemp::PressRefresh() { cmdEnhance->click(); }

bool frmTemp::Reread() {
  if (int err = RefreshFileList()) {
    app::ShowError(err);
    return false;
  }
  app::PressRefreshAfterPending(this);
  return true;
}

void frmTemp::RepaintPanes() { lstFile->viewport()->update(); }

void frmTemp::Relayout() {
  // The list covers the client area and one pixel beyond it on every side.
  lstFile->setGeometry(-1, -1, width() + 2, height() + 2);
}

int frmTemp::FileListRow() const { return lstFile->ListIndex(); }

std::string frmTemp::SelectedNames() const {
  std::string names;
  for (int row : lstFile->SelectedRows()) names += " " + FileNameOfRow(row);
  return names;
}

std::string frmTemp::FileNameOfRow(int row) const {
  if (row < 0 || row >= static_cast<int>(names_.size())) return {};
  return names_[row];
}

// ---- reading ----

void frmTemp::ReadList() {
  QPointer<frmTemp> self(this);
  app::SetStatusText(kReadingFiles);
  if (!self) return;
  // Only the list is disabled; the window stays enabled. Disabling takes the focus
  // from the list: it comes back afterwards.
  const bool hadFocus = QApplication::focusWidget() == lstFile;
  reading_ = true;
  lstFile->setEnabled(false);
  lstFile->Clear();
  lstFile->SetLineHeight(filewin::LineHeight(ui::TextSize(lstFile->font(), std::string("あ")).height()));

  filewin::DisplayFlags flags;
  std::copy(std::begin(app::Global().displayFlags), std::end(app::Global().displayFlags), flags.begin());
  const std::string& directory = filFile.Path();
  std::vector<std::string> names;
  std::vector<ui::ODListBox::Line> lines;
  names.reserve(filFile.ListCount());
  lines.reserve(filFile.ListCount());
  // The map is chosen and read once: every line shows the names as they are now.
  const names::DirectoryLongNames longNames(directory);
  // The lines follow the listing, with no sort and no pending messages let through.
  for (int i = 0; i < filFile.ListCount(); ++i) {
    const dosfs::Entry& e = filFile.Item(i);
    filewin::FileEntry entry;
    entry.realName = e.name;
    entry.size = e.size;
    entry.modified = e.mtime;
    entry.attributes = e.attr;
    longNames.Lookup(e, entry.displayName);
    entry.picture = filewin::KindPicture(directory, e.name, e.attr, filewin::ProgramTest::WholeCell);
    lines.push_back({filewin::FormatFileLine(entry, flags), entry.picture, filewin::kFileIndent});
    names.push_back(e.name);
  }
  names_ = std::move(names);
  lstFile->SetItems(std::move(lines));

  lstFile->setEnabled(true);
  reading_ = false;
  if (hadFocus) lstFile->setFocus(Qt::OtherFocusReason);
  app::SetStatusText("");
}

void frmTemp::cmdEnhance_Click() { ReadList(); }

// ---- opening ----

void frmTemp::OpenRow(int row) {
  std::string name = FileNameOfRow(row);
  if (name.empty()) return;
  fileops::OpenFileByType(name, FileListPath());
}

void frmTemp::lstFile_DblClick(int row) { OpenRow(row); }

void frmTemp::lstFile_KeyEnter() {
  // The current row of the active child window, which is this one while its list has
  // the focus.
  app::ChildForm* active = app::ActiveChild();
  if (active != this) return;
  OpenRow(lstFile->ListIndex());
}

// ---- focus ----

void frmTemp::lstFile_LostFocus() {
  if (reading_) return;
  // Looked at once the focus has arrived where it goes: when another child window has
  // become the active one, the selection goes.
  QTimer::singleShot(0, this, [this] {
    if (app::ActiveChild() != this) lstFile->ClearSelection();
  });
}

// ---- drag and drop ----

void frmTemp::lstFile_MouseDown(Qt::MouseButton button, QPoint pos) {
  if (button == Qt::LeftButton && lstFile->ListCount() > 0) downPoint_ = pos;
}

void frmTemp::lstFile_MouseMove(Qt::MouseButtons buttons, QPoint pos) {
  filewin::StartFileDrag(lstFile, picCursor, buttons, pos, downPoint_, FileListPath());
}

void frmTemp::lstFile_DragDrop(QWidget* source) {
  // Only files are taken: the file list of a file window or this list.
  if (!qobject_cast<ui::ODListBox*>(source)) return;
  fileops::DropSelectedFiles(FileListPath(), filewin::FileDragOf(source));
}

void RegisterWorkArea() {
  app::SetChildFactory(app::ChildKind::WorkArea, [] { return new frmTemp; });
}

}  // namespace workarea
