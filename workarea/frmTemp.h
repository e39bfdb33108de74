// The work-area window frmTemp: a child window of the main window that lists every file
// of the program's scratch directory TEMP (the program directory + "TEMP") in one list
// lstFile, under their long names and with the line format and pictures of a file
// window's file list. Archives are unpacked into that directory (workarea/extract.h);
// files are dragged from it into file windows and dropped into it from them.
//
// The hidden file listing filFile holds the directory; the hidden button cmdEnhance
// re-reads the list when other parts of the program press it. Unlike a file window the
// list is not sorted (the listing's real-file-name order), hidden and system files are
// never listed, and the program picture is given only to an extension that is one whole
// cell of the program-extension list.
#pragma once

#include <QPixmap>
#include <string>
#include <vector>

#include "frame/childform.h"
#include "platform/dosfs.h"

class QPushButton;

namespace ui {
class ODListBox;
}

namespace workarea {

// The caption of the window until an extraction sets it.
inline constexpr const char* kCaption = "作業領域";

// The work-area directory: the program directory + "TEMP" (no trailing "\").
std::string WorkAreaDirectory();

// Makes sure the work-area directory exists: it is the program's own scratch directory,
// so one that has gone is made again (empty). Returns 0 or the platform's error number.
int EnsureWorkAreaDirectory();

class frmTemp : public app::ChildForm {
  Q_OBJECT
 public:
  explicit frmTemp(QWidget* parent = nullptr);
  ~frmTemp() override;

  // ---- controls ----
  ui::ODListBox* lstFile = nullptr;   // the file lines
  dosfs::FileListing filFile;         // hidden: the listing of the work-area directory
  QPixmap picCursor[2];               // drag pictures: 0 moving, 1 copying
  QPushButton* cmdEnhance = nullptr;  // hidden "謎のボタン": re-reads the list

  // ---- ChildForm ----
  // The work-area directory, also while it could not be listed.
  std::string FileListPath() const override;
  // Re-reads the file list, then presses cmdEnhance.
  bool Reread() override;
  int SetFileListPath(const std::string& path) override;
  int RefreshFileList() override;
  void PressRefresh() override;
  void RepaintPanes() override;
  void Relayout() override;
  int FileListRow() const override;
  std::string SelectedNames() const override;
  // The real file name of a row: the row is the listing index.
  std::string FileNameOfRow(int row) const override;

  // ---- event handlers ----
  void cmdEnhance_Click();
  void lstFile_DblClick(int row);
  void lstFile_KeyEnter();

 private:
  void Form_Load();
  // Reads the list from filFile as it is.
  void ReadList();
  void OpenRow(int row);
  void lstFile_LostFocus();
  void lstFile_MouseDown(Qt::MouseButton button, QPoint pos);
  void lstFile_MouseMove(Qt::MouseButtons buttons, QPoint pos);
  void lstFile_DragDrop(QWidget* source);

  // The real file names of the lines as they were read: row r shows names_[r].
  std::vector<std::string> names_;
  QPoint downPoint_;
  bool reading_ = false;
};

// Registers the work-area window as the registry's factory of work-area windows.
void RegisterWorkArea();

}  // namespace workarea
