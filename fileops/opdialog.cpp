#include "fileops/opdialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/registry.h"
#include "ui/fonts.h"
#include "ui/label.h"
#include "ui/twips.h"

namespace fileops {
namespace {

// Button size and the gap between the two buttons, in twips.
constexpr int kButtonWidth = 1320, kButtonHeight = 345, kButtonGap = 240;

}  // namespace

OpDialog::OpDialog(const char* objectName, const char* caption, QWidget* parent) : QDialog(parent) {
  setObjectName(objectName);
  setWindowTitle(QString::fromUtf8(caption));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setModal(true);
  setFont(ui::MapFont("FixedSys"));
}

void OpDialog::cmdSyori_Click(int index) {
  if (busy_) return;
  if (index != 0) {
    QDialog::reject();
    return;
  }
  busy_ = true;
  OnOk();
  busy_ = false;
}

void OpDialog::reject() {
  if (!busy_) QDialog::reject();
}

QLabel* OpDialog::AddLabel(const char* name, const char* text, const QRect& twips) {
  auto* label = new QLabel(QString::fromUtf8(text), this);
  label->setObjectName(name);
  label->setTextFormat(Qt::PlainText);
  label->setGeometry(ui::TwipsToPixels(twips));
  return label;
}

QLineEdit* OpDialog::AddTextBox(const char* name, const QRect& twips) {
  auto* box = new QLineEdit(this);
  box->setObjectName(name);
  box->setGeometry(ui::TwipsToPixels(twips));
  box->setTextMargins(0, 0, 0, 0);
  box->setStyleSheet("QLineEdit { padding: 0px; border: 1px solid #808080; background: white; }");
  return box;
}

void OpDialog::AddButtons(int left, int top) {
  const char* captions[2] = {"ＯＫ", "ｷｬﾝｾﾙ"};
  for (int i = 0; i < 2; ++i) {
    cmdSyori[i] = new QPushButton(QString::fromUtf8(captions[i]), this);
    cmdSyori[i]->setObjectName(QString("cmdSyori_%1").arg(i));
    cmdSyori[i]->setGeometry(
        ui::TwipsToPixels(QRect(left + i * (kButtonWidth + kButtonGap), top, kButtonWidth, kButtonHeight)));
    cmdSyori[i]->setAutoDefault(false);
    connect(cmdSyori[i], &QPushButton::clicked, this, [this, i] { cmdSyori_Click(i); });
  }
  cmdSyori[0]->setDefault(true);
}

void OpDialog::Finish(int clientWidth, int clientHeight) {
  resize(ui::TwipsToPixelsX(clientWidth), ui::TwipsToPixelsY(clientHeight));
  app::SetUpDialog(this);
  setFixedSize(size());
}

std::string TextOf(const QLabel* label) { return label->text().toStdString(); }
std::string TextOf(const QLineEdit* box) { return box->text().toStdString(); }
void SetText(QLabel* label, const std::string& text) { ui::SetCaption(label, text); }
void SetText(QLineEdit* box, const std::string& text) { box->setText(QString::fromStdString(text)); }

}  // namespace fileops
