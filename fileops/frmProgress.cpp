/*
 * Shows how far a file operation has come and records the user's wish to stop it. The operation
 * calls Open, then Show with each new state, and at the end Finish; in between it can poll
 * CancelAsked. Until finished_ is set, every way of dismissing the window only raises cancel_.
 * Both the bar and the count line are derived from the same OperationProgress.
 */
#include "fileops/frmProgress.h"

#include <QCloseEvent>
#include <algorithm>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include "fileops/copymove.h"
#include "frame/dialogparts.h"
#include "names/longname.h"
#include "ui/controls.h"
#include "ui/label.h"
#include "ui/look.h"
#include "ui/twips.h"

namespace fileops {
namespace {

const char* Doing(OperationKind kind) {
  switch (kind) {
    case OperationKind::kCopy: return "コピー中のファイル：";
    case OperationKind::kMove: return "移動中のファイル：";
    case OperationKind::kDelete: return "削除中のファイル：";
  }
  // Reached only by a value outside the three enumerators.
  return "";
}

// Digits in groups of three: 20480 -> "20,480".
std::string Grouped(int64_t n) {
  std::string digits = std::to_string(n), out;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes before a digit when the digits left, itself included, are a multiple of three:
    // in "20480" that is index 2, as 5 - 2 = 3.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

// Rounds up: 0 stays 0, 1 and 1024 give 1, 1025 gives 2.
int64_t KiloBytes(int64_t bytes) { return (bytes + 1023) / 1024; }

}  // namespace

FloodBar::FloodBar(QWidget* parent) : QWidget(parent) {}

void FloodBar::SetPercent(int percent) {
  percent = std::clamp(percent, 0, 100);
  // An unchanged percentage costs no repaint, however often progress is reported.
  if (percent == percent_) return;
  percent_ = percent;
  update();
}

void FloodBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRect all = rect();
  // The inset bevel: dark grey above and left, white below and right.
  p.fillRect(all, QColor(0xC0, 0xC0, 0xC0));
  p.setPen(QColor(0x80, 0x80, 0x80));
  p.drawLine(all.topLeft(), all.topRight());
  p.drawLine(all.topLeft(), all.bottomLeft());
  p.setPen(Qt::white);
  p.drawLine(all.bottomLeft(), all.bottomRight());
  p.drawLine(all.topRight(), all.bottomRight());
  const QRect inner = all.adjusted(1, 1, -1, -1);
  const QRect filled(inner.left(), inner.top(), inner.width() * percent_ / 100, inner.height());
  p.fillRect(filled, ui::kActiveCaption);
  const QString text = QString("%1%").arg(percent_);
  p.setFont(font());
  p.setPen(Qt::black);
  // The text is drawn twice at the same place under two clips that do not overlap, so a digit
  // crossing the edge of the filled part changes colour exactly there.
  p.setClipRect(inner.adjusted(filled.width(), 0, 0, 0));
  p.drawText(inner, Qt::AlignCenter, text);
  p.setPen(ui::kCaptionText);
  p.setClipRect(filled);
  p.drawText(inner, Qt::AlignCenter, text);
}

frmProgress::frmProgress(OperationKind kind, QWidget* parent) : QDialog(parent) {
  app::MakeDialog(this, "frmProgress", OperationCaption(kind));
  Label1 = ui::AddLabel(this, "Label1", Doing(kind), {240, 180, 4920, 240});
  lblFile = ui::AddLabel(this, "lblFile", "", {480, 480, 4680, 240});
  picBar = new FloodBar(this);
  picBar->setObjectName("picBar");
  picBar->setProperty("controlKind", "PictureBox");
  picBar->setGeometry(ui::TwipsToPixels(QRect(240, 840, 4920, 300)));
  lblCount = ui::AddLabel(this, "lblCount", "", {240, 1230, 4920, 240});
  cmdCancel = new QPushButton(QString::fromUtf8("ｷｬﾝｾﾙ"), this);
  cmdCancel->setObjectName("cmdCancel");
  cmdCancel->setGeometry(ui::TwipsToPixels(QRect(2040, 1620, 1320, 345)));
  cmdCancel->setDefault(true);
  connect(cmdCancel, &QPushButton::clicked, this, &frmProgress::cmdCancel_Click);
  app::FinishDialog(this, 5400, 2205);
  // The two changing lines keep the width of the window, whatever their text.
  for (QLabel* line : {lblFile, lblCount}) {
    // Done after FinishDialog because width() is read here. Automatic sizing must be off, or a new
    // text could undo the width that Show uses for eliding.
    ui::SetAutoSize(line, false);
    line->resize(width() - line->x() - ui::TwipsToPixelsX(240), line->height());
  }
}

void frmProgress::Show(const OperationProgress& progress) {
  // Compared with the previous state, so shown_ may be replaced only after this test.
  if (progress.name != shown_.name || progress.directory != shown_.directory) {
    std::string display;
    names::LookupLongName(progress.directory, progress.name, display);
    const QString name = QString::fromStdString(display);
    lblFile->setText(lblFile->fontMetrics().elidedText(name, Qt::ElideRight, lblFile->width()));
  }
  shown_ = progress;
  // Bytes drive the bar when their total is positive: 512 of 2048 gives 25. With a total of zero
  // or below, files do: 3 of 10 gives 30. If both totals are zero the bar stays at 0.
  const int64_t done = progress.bytesTotal > 0 ? progress.bytesDone : progress.filesDone;
  const int64_t total = progress.bytesTotal > 0 ? progress.bytesTotal : progress.filesTotal;
  picBar->SetPercent(total > 0 ? static_cast<int>(done * 100 / total) : 0);
  lblCount->setText(QString::fromStdString(CountText(progress)));
}

void frmProgress::cmdCancel_Click() {
  // Only a flag: nothing is interrupted here, and the window stays open.
  cancel_ = true;
  cmdCancel->setEnabled(false);  // asked once; the operation stops at its next step
}

void frmProgress::reject() {
  if (finished_) QDialog::reject();
  else cmdCancel_Click();
}

void frmProgress::closeEvent(QCloseEvent* event) {
  if (finished_) return QDialog::closeEvent(event);
  // Ignoring the event keeps the window on screen while the request is noted.
  event->ignore();
  cmdCancel_Click();
}

void frmProgress::Open() {
  // show() returns at once, unlike exec(), so the caller can carry on with its work.
  show();
  raise();
  activateWindow();
  cmdCancel->setFocus();
}

void frmProgress::Finish() {
  // From here on reject and closeEvent fall through to QDialog instead of asking for a stop.
  finished_ = true;
  hide();
}

std::string CountText(const OperationProgress& progress) {
  std::string text = std::to_string(progress.filesDone) + " / " + std::to_string(progress.filesTotal) + " ファイル";
  // A negative total means no byte figures, while a total of 0 still prints "0 / 0 KB" if no bytes
  // are done. For 1500 of 20480 bytes the text reads "2 / 20 KB".
  if (progress.bytesTotal >= 0)
    text += "　" + Grouped(KiloBytes(progress.bytesDone)) + " / " + Grouped(KiloBytes(progress.bytesTotal)) + " KB";
  return text;
}

}  // namespace fileops
