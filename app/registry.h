// The child-window registry: the routines every command and file operation uses to
// deal with the main window's child windows as a set. It keeps no list of its own: it
// walks the main window's sub-windows in the order they were created and recognises
// the children by their kind tag.
//
// The child windows are created through factories registered at start (the file
// window, the work-area window, the Program Manager window), so that this layer does
// not depend on them and tests can register small windows of their own.
#pragma once

#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "app/childform.h"
#include "app/settingswindow.h"

namespace app {

class frmMDI;

// The main window (nullptr while there is none).
frmMDI* MainForm();

// Factories of the three kinds of child window. A factory returns a new window (not
// yet shown, without parent); the registry adds it to the main window and shows it.
enum class ChildKind { FileWindow, WorkArea, Progman };
using ChildFactory = std::function<ChildForm*()>;
void SetChildFactory(ChildKind kind, ChildFactory factory);

// Every open child window, in the order of creation.
std::vector<ChildForm*> ChildWindows();
// The main window's active child window, or nullptr.
ChildForm* ActiveChild();
// The kind tag of a window: "" for none.
std::string KindTag(const ChildForm* window);
// The number read from the window's number tag text; 0 when it is empty or there is
// no window.
int WindowNumber(const ChildForm* window);
// The number of open file windows (tag FILE or DIR).
int CountFileWindows();
// The open window with a tag ("TEMP", "PM"), or nullptr.
ChildForm* FindChild(const std::string& tag);

// Opens another file window unless two are open. The new window gets the number 1 or
// 2 that no open file window carries, and starts with sort mode 0 for that number.
// Returns the new window, nullptr when none was opened.
ChildForm* OpenFileWindow();
// Shows the work-area or Program Manager window: the open one is activated, otherwise
// a new one is created. Returns it (nullptr without a factory).
ChildForm* ShowWorkArea();
ChildForm* ShowProgman();

// Re-reads the directory and the lists of every child window. A directory that no
// longer exists is replaced by its nearest existing ancestor, one level per failure;
// any other error is shown and ends the refresh.
void RefreshAllWindows();
// Repaints every child window in normal state and makes it lay out its panes again.
void RepaintChildWindows();
// Re-reads every file window that shows the same directory as the active one.
void RefreshSameDirectory();

// Scales a dialog's position and size by the width and height ratios; the client area
// is scaled, the frame keeps its height.
void AdaptFormToFont(QWidget* form);
// Gives one control the display font (when a display font size is set) and scales its
// position and size. Only labels, check boxes, command buttons, text boxes, frames,
// option buttons, list boxes (owner-drawn ones too), directory and drive list boxes and
// lines are touched. A control can state its kind in the dynamic property
// "controlKind": "DirListBox", "DriveListBox", "FileListBox", "Line", "PictureBox",
// "ComboBox" or "None"; otherwise its Qt class decides.
void AdaptControlToFont(QWidget* control);
// The controls of a form, as the form's author placed them: the form's children,
// searched through frames and plain container widgets.
std::vector<QWidget*> FormControls(QWidget* form);
// The common set-up of a dialog when it loads: AdaptFormToFont, AdaptControlToFont on
// each control, then centred over the main window.
void SetUpDialog(QWidget* dialog);
// Centring: at once, and again when a window not yet shown is first shown (its frame
// is known then) unless it has been moved in between.
void CentreOverMainWindow(QWidget* window);
void CentreOnScreen(QWidget* window);
// The set-up of a child window: when a display font size is set it takes the display
// font and adapts each control (labels skipped when asked: the file window).
void SetUpChildWindow(ChildForm* window, bool skipLabels);

// The screen's size in twips.
ScreenSize Screen();

// Recording the layout at exit (save-at-exit on): the window records in the order of
// creation, then the display flags and the entries "Save", "MDI" and "Window".
void RecordLayout();
// Reopening the layout at start: file windows 1 and 2, the work-area window, the
// Program Manager window, as the window flags say; then RepaintChildWindows and
// RefreshAllWindows.
void ReopenLayout();

}  // namespace app
