// The progress window frmProgress of a long copy, move or delete: the caption of the
// operation ("ファイルのコピー", "ファイルの移動", "ファイルの削除"), the file being worked
// on under its long name (lblFile), a flood bar of the list's bytes, or of its files when
// no bytes are counted (picBar), the files and kilobytes done (lblCount) and the button
// cmdCancel "ｷｬﾝｾﾙ". The button, Esc and the window's close box ask the operation to
// stop; the window stays until the operation closes it.
#pragma once

#include <QDialog>
#include <string>

#include "fileops/service.h"

class QLabel;
class QPushButton;

namespace fileops {

// The flood bar: a sunken panel filled from the left in the selection colour up to the
// part done, with the percentage in its middle (white over the filled part).
class FloodBar : public QWidget {
 public:
  explicit FloodBar(QWidget* parent);
  void SetPercent(int percent);
  int Percent() const { return percent_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int percent_ = 0;
};

class frmProgress : public QDialog {
  Q_OBJECT
 public:
  frmProgress(OperationKind kind, QWidget* parent);

  QLabel* Label1 = nullptr;
  QLabel* lblFile = nullptr;
  FloodBar* picBar = nullptr;
  QLabel* lblCount = nullptr;
  QPushButton* cmdCancel = nullptr;

  // Shows where the operation stands; the long name is looked up when the file changes.
  void Show(const OperationProgress& progress);
  const OperationProgress& Shown() const { return shown_; }
  // The user asked to stop.
  bool CancelAsked() const { return cancel_; }
  void cmdCancel_Click();

  // Esc is ｷｬﾝｾﾙ.
  void reject() override;
  // Shows the window in front, the focus on ｷｬﾝｾﾙ.
  void Open();
  // Closes the window for good, at the operation's end.
  void Finish();

 protected:
  // The close box is ｷｬﾝｾﾙ too; only the operation closes the window (Finish).
  void closeEvent(QCloseEvent* event) override;

 private:
  OperationProgress shown_;
  bool cancel_ = false;
  bool finished_ = false;
};

// The figures of lblCount: "3 / 10 ファイル" and, when bytes are counted,
// "　1,024 / 20,480 KB" (kilobytes rounded up, so a file of some bytes counts 1).
std::string CountText(const OperationProgress& progress);

}  // namespace fileops
