// The frame shared by the dialogs of delete, rename, attributes and new directory: a
// modal dialog in the font "FixedSys" with the button array cmdSyori (0 "ＯＫ",
// 1 "ｷｬﾝｾﾙ") and small helpers to place its controls in twips. A derived dialog builds
// its controls, then calls Finish, which runs the common set-up of every dialog (adapted
// to the display font, centred over the main window).
#pragma once

#include <QDialog>
#include <QRect>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace fileops {

class OpDialog : public QDialog {
  Q_OBJECT
 public:
  QPushButton* cmdSyori[2] = {};

  // 0 runs the dialog's work (OnOk), 1 only closes the dialog. While the work runs (it
  // lets pending window messages through) further clicks are ignored.
  void cmdSyori_Click(int index);
  // Closing without a button (Esc, the window's close box) is "ｷｬﾝｾﾙ".
  void reject() override;

 protected:
  OpDialog(const char* objectName, const char* caption, QWidget* parent);
  // The work of "ＯＫ". The dialog stays open unless it closes itself (accept()).
  virtual void OnOk() = 0;

  // Controls at a position and size in twips.
  QLabel* AddLabel(const char* name, const char* text, const QRect& twips);
  // A text box one line of the font high: no inner margins.
  QLineEdit* AddTextBox(const char* name, const QRect& twips);
  // The two buttons, side by side from `left`, at `top` (twips).
  void AddButtons(int left, int top);
  // Client area in twips, then the common set-up; the size is fixed afterwards.
  void Finish(int clientWidth, int clientHeight);

 private:
  bool busy_ = false;
};

// Text of a control as the program keeps it (UTF-8), and back.
std::string TextOf(const QLabel* label);
std::string TextOf(const QLineEdit* box);
void SetText(QLabel* label, const std::string& text);
void SetText(QLineEdit* box, const std::string& text);

}  // namespace fileops
