#include "setup/frmDest.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/dosfs.h"
#include "platform/vberror.h"
#include "platform/winapi.h"
#include "setup/script.h"
#include "setup/windows.h"
#include "ui/controls.h"
#include "ui/fonts.h"
#include "ui/twips.h"
#include "ui/look.h"

namespace setupapp {

frmDest::frmDest(QWidget* parent) : QDialog(parent) {
  const State& s = Global();
  setObjectName("frmDest");
  setWindowTitle(QString::fromStdString(s.appName + " " + kTitle));
  setWindowFlags(ui::kDialogFlags);
  setModal(true);
  setFont(ui::MapFont("ＭＳ ゴシック"));

  lblDest = ui::AddLabel(this, "lblDest", "インストール先", QRect(240, 240, 1800, 240));
  txtDest = new QLineEdit(this);
  txtDest->setObjectName("txtDest");
  txtDest->setGeometry(ui::TwipsToPixels(QRect(240, 540, 5400, 330)));
  cmdStart = ui::AddButton(this, "cmdStart", "開始", QRect(1560, 1140, 1200, 390));
  cmdCancel = ui::AddButton(this, "cmdCancel", "中止", QRect(3120, 1140, 1200, 390));
  cmdStart->setDefault(true);
  connect(cmdStart, &QPushButton::clicked, this, [this] { cmdStart_Click(); });
  connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
  resize(ui::TwipsToPixelsX(5880), ui::TwipsToPixelsY(1800));
  setFixedSize(size());
  CentreOnScreen(this);

  // The drive of the Windows directory, a backslash and the default destination.
  txtDest->setText(QString::fromStdString(s.windowsDir.substr(0, 2) + "\\" + s.destDir));
}

void frmDest::cmdStart_Click() {
  if (busy_) return;
  busy_ = true;
  std::string path = TrimBlanks(txtDest->text().toStdString());
  if (!path.empty() && path.back() == '\\') path.pop_back();
  // A directory that is there is taken; a missing one, at any depth, is made with all
  // its levels after a question. Any other answer (no DOS path, no such drive, a file
  // of that name, a directory that cannot be made) shows the platform's text and the
  // dialog stays, with the text as typed, to be corrected.
  bool confirmed = true;
  int e = DestinationState(path);
  if (e == vberror::kFileNotFound) {
    if (winapi::MsgBox("ディレクトリが存在しません。作成してもよろしいですか？",
                       winapi::MB_YESNO | winapi::MB_ICONQUESTION, kTitle) != winapi::IDYES)
      confirmed = false;
    else
      e = dosfs::MakeDirectoryPath(path);
  }
  if (confirmed && e != 0) {
    winapi::MsgBox(vberror::Text(e), winapi::MB_OK | winapi::MB_ICONEXCLAMATION, kTitle);
    confirmed = false;
  }
  busy_ = false;
  if (confirmed) {
    Global().destDir = path;
    accept();
  } else {
    txtDest->setFocus();
  }
}

void frmDest::cmdCancel_Click() {
  if (busy_) return;
  busy_ = true;
  const int answer =
      winapi::MsgBox("セットアップを中止してもよろしいですか？", winapi::MB_YESNO | winapi::MB_ICONQUESTION, kTitle);
  busy_ = false;
  if (answer == winapi::IDYES) {
    EndSetup();
    QDialog::reject();
  }
}

void frmDest::reject() { cmdCancel_Click(); }

}  // namespace setupapp
