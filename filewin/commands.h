// The Display-menu commands of the main window: names only, all information, the
// display-settings dialog, and the sort order of the active file window. Each ends by
// re-reading every child window.
#pragma once

namespace app {
class frmMDI;
}

namespace filewin {

// "名前のみ": display flags 0 to 4 off; marks mnuName.
void mnuName();
// "すべての情報": display flags 0 to 4 on; marks mnuAllInfo.
void mnuAllInfo();
// "表示情報の設定": marks mnuType and shows the dialog frmType modal.
void mnuType();
// mnuSort(k): k 0..2 choose the key (real file name, display name, date) in the
// direction checked, 4 ascending, 5 descending with the key checked; 3 does nothing.
// The new mode is stored for the active window's number.
void mnuSort(int k);

// Gives the display and sort commands of the main window their work.
void InstallDisplayCommands(app::frmMDI& main);

}  // namespace filewin
