// The file window frmFm: a child window of the main window showing one drive and
// directory. Across the top the drive bar Picture1 (one icon picDrive and letter
// lblDrive per drive, the frame shpCurrent around the current drive, the drive label
// lblLabel); below it the directory tree lstDir and the file list lstFile, with the
// splitter picSep between them. The hidden directory, file and drive listings hold the
// window's current directory; the hidden buttons cmdEnhance and cmdSep re-read and
// re-lay out the lists when other parts of the program press them.
//
// Files are opened by double-click or Enter, directories entered the same way, and
// files dragged from the file list onto another file window or onto a tree line are
// copied (left button) or moved (left and right buttons together).
//
// Geometry is kept in twips, as the window was designed; ui/twips converts.
#pragma once

#include <QPixmap>
#include <QWidget>
#include <string>
#include <vector>

#include "frame/childform.h"
#include "filewin/reread.h"
#include "ui/picturebox.h"
#include "ui/splitter.h"
#include "fileops/namelist.h"
#include "filewin/listing.h"
#include "platform/dosfs.h"

class QLabel;
class QPushButton;

namespace ui {
class ODListBox;
}

namespace filewin {

// The frame shape around the current drive's icon; the pointer passes through it.
class FrameShape : public QWidget {
 public:
  explicit FrameShape(QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

class frmFm : public app::ChildForm {
  Q_OBJECT
 public:
  explicit frmFm(QWidget* parent = nullptr);
  ~frmFm() override;

  // ---- parts of the window ----
  ui::PictureBox* Picture1 = nullptr;         // drive bar; its tag is the window number text
  std::vector<ui::PictureBox*> picDrive;     // one per drive
  std::vector<QLabel*> lblDrive;          // the drive letter right of each icon
  FrameShape* shpCurrent = nullptr;       // frame around the current drive's icon
  QLabel* lblLabel = nullptr;             // the current drive's listing text, upper case
  ui::ODListBox* lstDir = nullptr;        // the directory tree
  ui::ODListBox* lstFile = nullptr;       // the file list
  ui::SplitterBar* picSep = nullptr;          // splitter, 7 pixels wide
  QPixmap picCursor[2];                   // drag pictures: 0 moving, 1 copying
  QPushButton* cmdEnhance = nullptr;      // hidden: re-read both lists
  QPushButton* cmdSep = nullptr;          // hidden: re-lay out both lists
  dosfs::DirListing dirDir;               // hidden directory listing
  dosfs::FileListing filFile;             // hidden file listing: the current directory
  dosfs::DriveListing drvDrive;           // hidden drive listing

  // The tag of the directory listing: the root offset r of the tree as text (tree line
  // q is directory listing index q + r).
  const std::string& DirTag() const { return dirTag_; }
  // The results of the last reads (the order table lstTmp is part of Files()).
  const DirectoryTree& Tree() const { return tree_; }
  const FileList& Files() const { return files_; }

  // ---- ChildForm ----
  std::string NumberTag() const override;
  void SetNumber(int number) override;
  void SetSplitter(double x) override;
  double Splitter() const override { return splitterLeft_; }
  int SetDirectory(char drive, const std::string& directory) override;
  int RefreshDirList() override;
  std::string DirListPath() const override { return dirDir.Path(); }
  int SetDirListPath(const std::string& path) override;
  std::string FileListPath() const override { return filFile.Path(); }
  // Re-reads the directory list, takes its path for the file list and re-reads that
  // (RereadDirectoryWindow); nothing while the window is being moved (kind No).
  bool Reread() override { return WindowKind() == app::Kind::No || RereadDirectoryWindow(*this); }
  // Keeps the selected files, the current one and the file at the top of the list across
  // the read, by name, while the list still shows the same directory.
  bool RereadKeepingChoice() override { return RereadKeepingSelection(*this); }
  bool IsReading() const override { return reading_ > 0; }
  int SetFileListPath(const std::string& path) override;
  int RefreshFileList() override;
  void PressRefresh() override;
  void RepaintPanes() override;
  void Relayout() override;
  int FileListRow() const override;
  int TreeRow() const override;
  std::string SelectedNames() const override;
  std::string CurrentTreeDirectory() const override;
  // The real file name of a file-list row, through the order table.
  std::string FileNameOfRow(int row) const override;

  // ---- event handlers ----
  void cmdEnhance_Click();
  void cmdSep_Click();
  void picDrive_Click(int index);
  void Picture1_Click();
  void lstDir_DblClick();
  void lstDir_KeyEnter();
  void lstFile_DblClick(int row);
  void lstFile_KeyEnter();

 private:
  void Form_Load();
  void BuildDriveBar();
  void dirDir_Change();
  // Lays both lists out (Algorithms: layout); `onResize` applies the file list's
  // minimum-width condition of a resize.
  void LayoutLists(bool onResize);
  // The tree and the file list from the hidden listings as they are.
  void ReadTree();
  void ReadFiles();
  // Empty a list and the results behind it; a read of that list still running is then
  // superseded (its results are dropped).
  void ClearTree();
  void ClearFileList();
  static bool ListHidden();
  int ListFiles(const std::string& path);
  ReadHooks HooksFor(ui::ODListBox* list);
  void SetReading(ui::ODListBox* list, bool reading);
  int TextHeightOfA() const;
  void SetCaption();
  void UpdateDriveLabel();
  void MoveDriveFrame(char letter);
  // Changes to a directory of the tree; a directory that no longer exists is replaced
  // by its nearest existing ancestor.
  void ChangeToDirectory(std::string directory);
  void OpenLine(int row);

  // Focus rules.
  void ListGotFocus(ui::ODListBox* list);
  void ListLostFocus(ui::ODListBox* list);

  // Drag and drop.
  void lstFile_MouseDown(Qt::MouseButton button, QPoint pos);
  void lstFile_MouseMove(Qt::MouseButtons buttons, QPoint pos);
  void lstDir_DragOver(QWidget* source, QPoint pos);
  void List_DragDrop(ui::ODListBox* list, QWidget* source, QPoint pos);
  void DropSplitter(ui::ODListBox* list, QPoint pos);
  void DropFiles(std::string targetDirectory, QWidget* source);

  std::string dirTag_ = "-1";
  DirectoryTree tree_;
  FileList files_;
  double splitterLeft_ = 0;  // twips
  int treeLeft_ = 0, fileLeft_ = 0, fileWidth_ = 0;  // twips, as last laid out
  QPoint downPoint_;
  bool listedHidden_ = false;  // whether filFile was last listed with hidden files
  int reading_ = 0;
  unsigned treeReads_ = 0, fileReads_ = 0;  // reads begun (or lists cleared), per list
  QWidget* focusBeforeRead_ = nullptr;
};

// Registers the file window as the registry's factory of file windows.
void RegisterFileWindow();

}  // namespace filewin
