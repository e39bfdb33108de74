// The re-read of a window that shows a directory tree and the files of one of its
// directories (the file window), over the hidden directory and file lists of
// app::ChildForm.
#pragma once

namespace app {
class ChildForm;
}

namespace filewin {
class frmFm;
}

namespace filewin {

// Re-reads the directory list, takes its path for the file list and re-reads that; a
// step that fails because the directory is gone is repeated once the directory list has
// moved to the nearest existing ancestor, one level up per failure (the window is of
// kind No while its list moves). Then pending messages run and the window presses
// cmdEnhance. Any other error is shown with the platform's text and the result is
// false. The window may close meanwhile (the result is then true).
bool RereadDirectoryWindow(app::ChildForm& window);

// The file window's re-read that another program's change brings about: as Reread, and
// while the list still shows the same directory, the selected files, the current one and
// the one at the top of the list are found again by name. Where every selected file has
// gone, the line the read made current is selected.
bool RereadKeepingSelection(frmFm& window);

}  // namespace filewin
