#include "newfile/frmNewFile.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "frame/frmMDI.h"
#include "state/messages.h"
#include "frame/registry.h"
#include "state/state.h"
#include "frame/dialogparts.h"
#include "newfile/frmAppl.h"
#include "names/longname.h"
#include "names/realname.h"
#include "platform/shell.h"
#include "platform/vberror.h"
#include "platform/winapi.h"
#include "ui/twips.h"
#include "ui/controls.h"

namespace names {
namespace {

// The design size of the client area, in twips.
constexpr int kClientWidth = 6180, kClientHeight = 3120;
// Show state of the opened program: restored.
constexpr int kShowRestore = 9;

using app::kTitle;
constexpr const char* kLiteTitle = "ﾌｫﾙﾍﾞｲﾝLite";

// The template's file name after its first dot ("" when it has none).
std::string ExtensionOf(const std::string& fileName) {
  const size_t dot = fileName.find('.');
  return dot == std::string::npos ? std::string() : fileName.substr(dot + 1);
}

}  // namespace

std::string TemplateDirectory() { return app::Global().programDir + "FORM\\"; }
std::string WorkAreaDirectory() { return app::Global().programDir + "TEMP\\"; }

frmNewFile::frmNewFile(QWidget* parent) : QDialog(parent) {
  app::MakeDialog(this, "frmNewFile", "ファイルの作成");
  Label1[0] = ui::AddLabel(this, "Label1_0", "名前", {240, 270, 1320, 240});
  txtLongName = app::AddTextBox(this, "txtLongName", {1680, 240, 4260, 300});
  Label1[1] = ui::AddLabel(this, "Label1_1", "実ファイル名", {240, 690, 1320, 240});
  txtFileName = app::AddTextBox(this, "txtFileName", {1680, 660, 1800, 300});
  Label1[2] = ui::AddLabel(this, "Label1_2", "ファイルの種類", {240, 1110, 1320, 240});
  lstType = new QListWidget(this);
  lstType->setObjectName("lstType");
  lstType->setGeometry(ui::TwipsToPixels(QRect(1680, 1080, 4260, 1200)));
  app::AddButtons(this, cmdSyori, 1650, 2520);
  for (int i = 0; i < 2; ++i) connect(cmdSyori[i], &QPushButton::clicked, this, [this, i] { cmdSyori_Click(i); });
  connect(lstType, &QListWidget::currentRowChanged, this, [this] { lstType_Click(); });
  app::FinishDialog(this, kClientWidth, kClientHeight);
  Form_Load();
}

void frmNewFile::Form_Load() {
  txtLongName->clear();
  txtFileName->clear();
  lstType->clear();
  const int err = filForm.SetPath(TemplateDirectory());
  if (err != 0 && err != vberror::kPathNotFound && err != vberror::kFileNotFound) {
    winapi::MsgBox(vberror::Text(err), winapi::MB_OK | winapi::MB_ICONEXCLAMATION, kTitle);
    DisableAllButCancel();
    return;
  }
  if (err != 0 || filForm.ListCount() == 0) {
    winapi::MsgBox(kNotPrepared, winapi::MB_OK | winapi::MB_ICONINFORMATION, kTitle);
    DisableAllButCancel();
    return;
  }
  for (int i = 0; i < filForm.ListCount(); ++i) {
    const std::string& fileName = filForm.List(i);
    std::string displayName;
    if (ReadProfileEntry(kTemplateSection, fileName, displayName) != 0) {
      // A template without a name is asked about at every opening until it gets one;
      // meanwhile it is listed under its file name.
      displayName = AskTemplateName(fileName);
      if (displayName.empty())
        displayName = fileName;
      else if (!WriteProfileEntry(kTemplateSection, fileName, displayName))
        app::ShowWriteFailure();
    }
    lstType->addItem(QString::fromStdString(displayName));
  }
  lstType->setCurrentRow(0);
  txtLongName->setFocus();
}

void frmNewFile::DisableAllButCancel() {
  txtLongName->setEnabled(false);
  txtFileName->setEnabled(false);
  lstType->setEnabled(false);
  cmdSyori[0]->setEnabled(false);
  cmdSyori[1]->setFocus();
}

void frmNewFile::lstType_Click() {
  const int row = lstType->currentRow();
  if (row < 0 || row >= filForm.ListCount()) return;
  std::string realName;
  MakeRealName(WorkAreaDirectory(), ExtensionOf(filForm.List(row)), realName);
  txtFileName->setText(QString::fromStdString(realName));
}

void frmNewFile::cmdSyori_Click(int index) {
  if (index != 0) {
    reject();
    return;
  }
  if (CreateNewFile() == 0) accept();
}

int frmNewFile::RefuseName() {
  winapi::MsgBox(kNameExists, winapi::MB_OK | winapi::MB_ICONEXCLAMATION, kLiteTitle);
  txtFileName->setFocus();
  return 1;
}

int frmNewFile::CreateNewFile() {
  const int row = lstType->currentRow();
  if (row < 0 || row >= filForm.ListCount()) return 0;
  // The file a name ending with a dot makes has no dot (95122400. is 95122400).
  const std::string realName = NameOnDisk(app::TextOf(txtFileName));
  const std::string workArea = WorkAreaDirectory();
  const std::string target = workArea + realName;
  // Only a plain file name of the work area (no other directory, drive or ".."), and
  // one that neither a file nor a directory there has taken.
  if (!dosfs::IsValid83(realName) || FileExists(target) == 0 || dosfs::DirectoryExists(target)) return RefuseName();

  // A work area that is gone (removed by hand, or never made) is made again, as the
  // work-area window does; a copy that fails otherwise shows why and leaves the dialog
  // open, since nothing has been made.
  const std::string workDir = workArea.substr(0, workArea.size() - 1);
  if (!dosfs::DirectoryExists(workDir)) (void)dosfs::MakeDirectory(workDir);
  const int err = dosfs::CopyFile(TemplateDirectory() + filForm.List(row), target);
  if (err == vberror::kPermissionDenied) return RefuseName();
  if (err != 0) {
    app::ShowError(err);
    return 1;
  }

  const int started = shell::ShellExecute("open", target, "", workArea, kShowRestore);
  if (started == shell::SE_ERR_OOM || started == shell::SE_ERR_NOMEM) {
    winapi::MsgBox(kNoMemory, winapi::MB_OK | winapi::MB_ICONEXCLAMATION, kTitle);
    // The message has been shown; a new file that cannot be removed again stays.
    (void)dosfs::DeleteFile(target);
    return 0;
  }
  // The file is there whether its program started or not (no program for its kind, one
  // that cannot run): it keeps the name the user gave it.
  if (!SetLongName(workArea, realName, app::TextOf(txtLongName))) app::ShowWriteFailure();
  return 0;
}

void ShowNewFileDialog() {
  frmNewFile dialog(app::MainForm());
  dialog.exec();
}

}  // namespace names
