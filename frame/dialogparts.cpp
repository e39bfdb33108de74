/*
 * Builds small modal dialogs whose measures are given in twips. MakeDialog comes first, then the
 * controls are added, and FinishDialog comes last, because its set-up scales just the controls
 * that exist by then.
 */
#include "frame/dialogparts.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

#include "frame/registry.h"
#include "ui/controls.h"
#include "ui/fonts.h"
#include "ui/twips.h"
#include "ui/look.h"

namespace app {
namespace {

// Button size and the gap between the two buttons, in twips.
constexpr int kButtonWidth = 1320, kButtonHeight = 345, kButtonGap = 240;

}  // namespace

void MakeDialog(QDialog* dialog, const char* objectName, const char* caption) {
  dialog->setObjectName(objectName);
  dialog->setWindowTitle(QString::fromUtf8(caption));
  dialog->setWindowFlags(ui::kDialogFlags);
  dialog->setModal(true);
  dialog->setFont(ui::MapFont("FixedSys"));
}

QLineEdit* AddTextBox(QWidget* form, const char* name, const QRect& twips) {
  auto* box = new QLineEdit(form);
  box->setObjectName(name);
  // This height holds only until FinishDialog, whose set-up replaces it with one derived from the
  // font.
  box->setGeometry(ui::TwipsToPixels(twips));
  box->setTextMargins(0, 0, 0, 0);
  box->setStyleSheet("QLineEdit { padding: 0px; border: 1px solid #808080; background: white; }");
  return box;
}

void AddButtons(QWidget* form, QPushButton* (&cmdSyori)[2], int left, int top) {
  const char* captions[2] = {"ＯＫ", "ｷｬﾝｾﾙ"};
  for (int i = 0; i < 2; ++i) {
    const std::string name = "cmdSyori_" + std::to_string(i);
    // The second button starts 1320 + 240 = 1560 twips right of the first: with `left` at 300 it
    // is at 1860.
    cmdSyori[i] = ui::AddButton(form, name.c_str(), captions[i],
                                QRect(left + i * (kButtonWidth + kButtonGap), top, kButtonWidth, kButtonHeight));
  }
  cmdSyori[0]->setDefault(true);
}

void FinishDialog(QDialog* dialog, int clientWidth, int clientHeight) {
  dialog->resize(ui::TwipsToPixelsX(clientWidth), ui::TwipsToPixelsY(clientHeight));
  app::SetUpDialog(dialog);
  // Fixed last: a size fixed before the set-up would keep it from resizing the dialog.
  dialog->setFixedSize(dialog->size());
}

std::string TextOf(const QLineEdit* box) { return box->text().toStdString(); }

}  // namespace app
