/*
 * Shows the six display flags as check boxes and lets the user change them as one set. The
 * constructor builds the controls, then Form_Load copies the flags of app::Global() into the
 * boxes. From then on the boxes hold the pending choice, and the shared flags stay as they are
 * until cmdSyori_Click(0) stores all six.
 */
#include "filewin/frmType.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>

#include "frame/frmMDI.h"
#include "frame/registry.h"
#include "state/state.h"
#include "ui/fonts.h"
#include "ui/twips.h"
#include "ui/look.h"

namespace filewin {
namespace {

QRect Twips(int left, int top, int width, int height) { return ui::TwipsToPixels(QRect(left, top, width, height)); }

// The design size of the client area, in twips.
constexpr int kClientWidth = 4560, kClientHeight = 2940;

}  // namespace

frmType::frmType(QWidget* parent) : QDialog(parent) {
  setObjectName("frmType");
  setWindowTitle(QString::fromUtf8("表示情報の設定"));
  setWindowFlags(ui::kDialogFlags);
  setModal(true);
  setFont(ui::MapFont("FixedSys"));

  Frame1 = new QGroupBox(QString::fromUtf8("表示する情報"), this);
  Frame1->setObjectName("Frame1");
  Frame1->setGeometry(Twips(240, 120, 2880, 2100));

  const char* captions[6] = {"ファイルサイズ", "保存した日", "保存した時刻", "ファイルの属性", "実ファイル名",
                             "ｼｽﾃﾑﾌｧｲﾙ/隠しﾌｧｲﾙの表示"};
  for (int i = 0; i < 6; ++i) {
    chkType[i] = new QCheckBox(QString::fromUtf8(captions[i]), i < 5 ? static_cast<QWidget*>(Frame1) : this);
    chkType[i]->setObjectName(QString("chkType_%1").arg(i));
    // Positions are relative to the parent: box 4 is at 330 + 4 * 330 = 1650 inside the frame, box
    // 5 at 2400 in the dialog itself.
    chkType[i]->setGeometry(i < 5 ? Twips(240, 330 + i * 330, 2520, 270) : Twips(360, 2400, 3960, 270));
  }

  const char* buttons[2] = {"ＯＫ", "ｷｬﾝｾﾙ"};
  for (int i = 0; i < 2; ++i) {
    cmdSyori[i] = new QPushButton(QString::fromUtf8(buttons[i]), this);
    cmdSyori[i]->setObjectName(QString("cmdSyori_%1").arg(i));
    cmdSyori[i]->setGeometry(Twips(3360, 240 + i * 480, 1020, 345));
    // Without this, Enter would press whichever button has the focus; now it goes to the default
    // button.
    cmdSyori[i]->setAutoDefault(false);
    connect(cmdSyori[i], &QPushButton::clicked, this, [this, i] { cmdSyori_Click(i); });
  }
  cmdSyori[0]->setDefault(true);

  resize(ui::TwipsToPixelsX(kClientWidth), ui::TwipsToPixelsY(kClientHeight));
  // Must come last: it fixes the size set just above and fills the boxes created earlier.
  Form_Load();
}

void frmType::Form_Load() {
  app::SetUpDialog(this);
  setFixedSize(size());
  const app::State& s = app::Global();
  for (int i = 0; i < 6; ++i) chkType[i]->setChecked(s.displayFlags[i] == 1);
}

void frmType::cmdSyori_Click(int index) {
  if (index != 0) {
    reject();
    return;
  }
  app::State& s = app::Global();
  for (int i = 0; i < 6; ++i) s.displayFlags[i] = chkType[i]->isChecked() ? 1 : 0;
  // Flag 5 is left out of the sum, so exactly one mark is true: three of flags 0 to 4 on give
  // false, false, true.
  int sum = 0;
  for (int i = 0; i < 5; ++i) sum += s.displayFlags[i];
  if (app::frmMDI* main = app::MainForm()) main->SetDisplayMarks(sum == 0, sum == 5, sum != 0 && sum != 5);
  app::RefreshAllWindows();
  accept();
}

}  // namespace filewin
