// The base class of every child window of the main window (file window, work-area
// window, Program Manager window). A child window is a QWidget that the main window
// shows inside a QMdiSubWindow; the registry (app/registry.h) finds the children by
// walking the main window's sub-windows in the order they were created.
//
// Each child carries its kind (file window with the file list or the tree focused, work
// area, Program Manager window, or a file window being moved) and, for a file window,
// its window number. The virtual members are the controls the registry
// and the command handlers work through: the hidden directory list dirDir and file
// list filFile, the hidden refresh button cmdEnhance, the panes to repaint, and the
// current rows of the visible lists. The defaults do nothing and succeed, so a window
// overrides only what it has. Geometry is in twips, relative to the main window's
// client area (the MDI area).
#pragma once

#include <QPointer>
#include <QRect>
#include <QWidget>
#include <cstdint>
#include <string>
#include <vector>

#include "state/settingswindow.h"

class QMdiSubWindow;

namespace app {

// The kinds of child window. A file window is File while its file list has the focus
// and Dir while its tree has it; No marks it for a moment while it is moved to another
// directory, so that it ignores the changes of its directory list meanwhile.
enum class Kind { File, Dir, Temp, Pm, No };
// The kind tag text of a kind: "FILE", "DIR", "TEMP", "PM", "NO".
const char* KindText(Kind kind);

// The main window's tag once it has started closing.
inline constexpr const char* kTagEnd = "END";

// Window states as the platform numbers them.
enum : int { kStateNormal = 0, kStateMinimized = 1, kStateMaximized = 2 };

// A rectangle given in twips, kept as given while the window keeps the pixel rectangle
// made from it: pixels are coarser than twips, so converting back would make the stored
// geometry drift from run to run.
class TwipsGeometry {
 public:
  // Keeps the twips and returns the pixel rectangle for them.
  QRect Set(const Geometry& g);
  // The twips kept when `pixels` is still their rectangle, otherwise `pixels` in twips.
  Geometry Get(const QRect& pixels) const;
  bool IsSet() const { return set_; }
  const Geometry& Twips() const { return twips_; }

 private:
  bool set_ = false;
  Geometry twips_;
  QRect pixels_;
};

// A recorded rectangle (twips) brought onto `room` (pixels: the available screen, or
// the main window's client area for a child window) and to at least `minimum` pixels:
// a damaged settings file (an enormous or tiny size, a place far off) cannot put a
// window out of reach. Each side is cut to the room when larger, then the rectangle is
// moved inside; a rectangle that fits is returned exactly as it was given.
Geometry FitGeometry(const Geometry& g, const QRect& room, const QSize& minimum);

class ChildForm;
// The last step of every re-read: lets pending window messages run, then presses the
// window's cmdEnhance unless it has closed meanwhile.
void PressRefreshAfterPending(ChildForm* window);

class ChildForm : public QWidget, public FileRecordWindow {
  Q_OBJECT
 public:
  explicit ChildForm(Kind kind, QWidget* parent = nullptr);
  ~ChildForm() override;

  // The window's kind. Changing it on the active child window makes the main window
  // recompute the enabled commands (a file window switches between File and Dir as the
  // focus moves between its lists).
  Kind WindowKind() const { return kind_; }
  void SetKind(Kind kind);
  // The kind tag text ("FILE", "DIR", "TEMP", "PM", "NO").
  std::string Tag() const { return KindText(kind_); }
  // True for a file window (kind File or Dir).
  bool IsFileWindow() const { return kind_ == Kind::File || kind_ == Kind::Dir; }

  // The window number tag text (the tags of the drive bar Picture1 and of picSep);
  // the registry reads the number from it, 0 when it is empty.
  virtual std::string NumberTag() const { return numberTag_; }
  void SetNumber(int number) override;

  // The sub-window that frames this window in the MDI area (nullptr before it is added).
  QMdiSubWindow* SubWindow() const;
  // kStateNormal, kStateMinimized or kStateMaximized.
  int WindowState() const;

  // Position and size of the framing sub-window, in twips.
  void SetGeometry(const Geometry& g) override;
  Geometry GetGeometry() const override;
  void MakeNormal() override;

  // The splitter bar's x position in twips (file window, Program Manager window).
  void SetSplitter(double) override {}
  double Splitter() const override { return 0; }

  // Restoring a file window: shows the drive and directory. The default sets the
  // path of the directory list. Returns 0 or the platform's error number.
  int SetDirectory(char drive, const std::string& directory) override;
  // The directory shown (the path of the directory list).
  std::string Directory() const override { return DirListPath(); }

  // The hidden directory list box dirDir: re-read from the disk, its path, a new path.
  // Errors are the platform's numbers (76: the directory no longer exists).
  virtual int RefreshDirList() { return 0; }
  virtual std::string DirListPath() const { return {}; }
  virtual int SetDirListPath(const std::string&) { return 0; }
  // The hidden file list box filFile; its path is the window's current directory.
  virtual std::string FileListPath() const { return {}; }
  virtual int SetFileListPath(const std::string&) { return 0; }
  virtual int RefreshFileList() { return 0; }
  // Presses the hidden button cmdEnhance: the window re-reads its lists.
  void PressRefresh() override {}

  // Re-reads the window from the disk, as the refresh of every window does; each kind
  // of window does it its own way and ends by letting pending messages run and pressing
  // cmdEnhance (PressRefreshAfterPending). An error is shown with the platform's text
  // and the result is false: the refresh must end there. The window may close
  // meanwhile. The default reads nothing and succeeds.
  virtual bool Reread() { return true; }

  // Re-reads the window after file operations changed the entries or long names of
  // these directories (each with "\\"), as the refresh of every window does. A window
  // that shows a directory of its own (it notes the reports before it lists it, see
  // NoteReports) stays as it is when that directory is none of them and the host has
  // reported no change of it since; any other window is re-read (Reread).
  virtual bool RereadAfterChange(const std::vector<std::string>& directories);
  // Re-reads the window when the host has reported a change of its directory since it
  // last listed it (another program's change); the result is that of Reread, or true.
  bool RereadIfReported() { return !ReportedSinceRead() || RereadKeepingChoice(); }
  // The re-read that another program's change brings about: the user did not ask for
  // it, so a window keeps what the user has chosen in it (its selected lines) where it
  // can. The default is Reread.
  virtual bool RereadKeepingChoice() { return Reread(); }
  // Whether the window noted the reports of a directory and the host has reported a
  // change of it since.
  bool ReportedSinceRead() const;
  // True while the window is reading its lists (they let pending messages run).
  virtual bool IsReading() const { return false; }
  // Whether the window's file list shows one of the directories (each with "\\"),
  // without regard to letter case.
  bool ShowsOneOf(const std::vector<std::string>& directories) const;

  // While it lives, the window is of kind No, so that it ignores the changes of its
  // directory list that the holder makes; then it gets its own kind back.
  class QuietTag {
   public:
    explicit QuietTag(ChildForm* window);
    ~QuietTag();
    QuietTag(const QuietTag&) = delete;
    QuietTag& operator=(const QuietTag&) = delete;

   private:
    QPointer<ChildForm> window_;
    Kind kind_;
  };

  // Repaints the window's panes (lists, drive buttons, splitter).
  virtual void RepaintPanes() { update(); }
  // Lays the panes out for the window's current size; runs on every resize.
  virtual void Relayout() {}

  // The current row of the file list lstFile and of the directory tree lstDir; -1 when
  // the list has none.
  virtual int FileListRow() const { return -1; }
  virtual int TreeRow() const { return -1; }
  // The real file names selected in the file list, separated by single spaces.
  virtual std::string SelectedNames() const { return {}; }
  // The real file name of the entry shown on `row` of the file list: a file window maps
  // the row through its sorted order, the work-area and Program Manager windows take the
  // row itself. "" for a row without an entry.
  virtual std::string FileNameOfRow(int) const { return {}; }
  // The current tree directory of a file window: the full path of the directory
  // listing entry at the tree's current row + r; "" when the tree has no current row.
  virtual std::string CurrentTreeDirectory() const { return {}; }

  // Whether the window may close now. The default refuses for the last file window
  // while the main window is not closing (its tag is not "END"); everything else may
  // close. A window that overrides this should keep that rule.
  virtual bool QueryClose();
  // True when this is a file window and no other file window is open.
  bool IsLastFileWindow() const;

 protected:
  // Notes what the host has reported about the entries of a directory so far
  // (dosfs::ReportStamp), just before the window lists it.
  void NoteReports(const std::string& directory);

  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  Kind kind_;
  bool noted_ = false;
  std::string reportDirectory_;
  uint64_t reportStamp_ = 0;
  std::string numberTag_;
  TwipsGeometry geometry_;
};

}  // namespace app
