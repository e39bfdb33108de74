/*
 * Handles the two buttons for the derived dialogs and hands the placing of controls to the shared
 * dialog helpers. Clicks reach cmdSyori_Click, which calls the derived OnOk; busy_ is set around
 * that call and also read by reject(), so the work can neither start twice nor lose its dialog to
 * Esc.
 */
#include "fileops/opdialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "frame/dialogparts.h"
#include "ui/label.h"
#include "ui/controls.h"

namespace fileops {

OpDialog::OpDialog(const char* objectName, const char* caption, QWidget* parent) : QDialog(parent) {
  app::MakeDialog(this, objectName, caption);
}

void OpDialog::cmdSyori_Click(int index) {
  if (busy_) return;
  if (index != 0) {
    QDialog::reject();
    return;
  }
  busy_ = true;
  OnOk();
  // Written after OnOk returns, so OnOk may close the dialog but must not delete it.
  busy_ = false;
}

void OpDialog::reject() {
  if (!busy_) QDialog::reject();
}

QLabel* OpDialog::AddLabel(const char* name, const char* text, const QRect& twips) {
  return ui::AddLabel(this, name, text, twips);
}

QLineEdit* OpDialog::AddTextBox(const char* name, const QRect& twips) { return app::AddTextBox(this, name, twips); }

void OpDialog::AddButtons(int left, int top) {
  app::AddButtons(this, cmdSyori, left, top);
  // The index is captured by value, because the loop variable is gone when a click arrives.
  for (int i = 0; i < 2; ++i) connect(cmdSyori[i], &QPushButton::clicked, this, [this, i] { cmdSyori_Click(i); });
}

void OpDialog::Finish(int clientWidth, int clientHeight) { app::FinishDialog(this, clientWidth, clientHeight); }

std::string TextOf(const QLabel* label) { return label->text().toStdString(); }
std::string TextOf(const QLineEdit* box) { return app::TextOf(box); }
void SetText(QLabel* label, const std::string& text) { ui::SetCaption(label, text); }
void SetText(QLineEdit* box, const std::string& text) { box->setText(QString::fromStdString(text)); }

}  // namespace fileops
