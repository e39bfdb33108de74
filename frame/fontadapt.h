// Font adaptation and centring of the program's windows: a form and its controls are
// scaled by the ratios of the display font to the font they were laid out for, and
// dialogs are centred over the main window.
#pragma once

#include <QWidget>
#include <vector>

#include "frame/childform.h"

namespace app {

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

}  // namespace app
