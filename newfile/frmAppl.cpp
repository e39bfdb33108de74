/*
 * Asks for one template's display name in a modal dialog. The constructor builds the controls and
 * lays out the sentence; SetTempName changes its middle part and lays it out again. cmdSyori_Click
 * sets the answer before closing, so AskTemplateName can read it once exec returns.
 */
#include "newfile/frmAppl.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "frame/frmMDI.h"
#include "frame/registry.h"
#include "frame/dialogparts.h"
#include "ui/label.h"
#include "ui/controls.h"

namespace names {
namespace {

// The design size of the client area, in twips.
constexpr int kClientWidth = 5280, kClientHeight = 1620;

}  // namespace

frmAppl::frmAppl(QWidget* parent) : QDialog(parent) {
  app::MakeDialog(this, "frmAppl", "テンプレート名の登録");
  Label1[0] = ui::AddLabel(this, "Label1_0", "テンプレート(", {240, 240, 1200, 240});
  lblTempName = ui::AddLabel(this, "lblTempName", "XXXXXXXX.XXX", {1410, 240, 1140, 240});
  Label1[1] = ui::AddLabel(this, "Label1_1", ")の名前を入力して下さい。", {2490, 240, 2400, 240});
  txtName = app::AddTextBox(this, "txtName", {240, 600, 4800, 300});
  app::AddButtons(this, cmdSyori, 1200, 1080);
  for (int i = 0; i < 2; ++i) connect(cmdSyori[i], &QPushButton::clicked, this, [this, i] { cmdSyori_Click(i); });
  app::FinishDialog(this, kClientWidth, kClientHeight);
  PlaceSentenceEnd();
  txtName->setFocus();
}

void frmAppl::SetTempName(const std::string& fileName) {
  ui::SetCaption(lblTempName, fileName);
  PlaceSentenceEnd();
}

// Measures the texts as they are now, so it must run after every caption change. With the first
// label at 16 and its text 90 pixels wide, the file name starts at 106.
void frmAppl::PlaceSentenceEnd() {
  const int x = Label1[0]->x() + Label1[0]->fontMetrics().horizontalAdvance(Label1[0]->text());
  lblTempName->move(x, lblTempName->y());
  const int end = x + lblTempName->fontMetrics().horizontalAdvance(lblTempName->text());
  Label1[1]->move(end, Label1[1]->y());
}

void frmAppl::cmdSyori_Click(int index) {
  // An empty text box gives the same answer as cancelling.
  answer_ = index == 0 ? app::TextOf(txtName) : std::string();
  if (index == 0)
    accept();
  else
    reject();
}

std::string AskTemplateName(const std::string& fileName) {
  frmAppl dialog(app::MainForm());
  dialog.SetTempName(fileName);
  dialog.exec();
  return dialog.Answer();
}

}  // namespace names
