// The template-name dialog frmAppl ("テンプレート名の登録"): the sentence
// "テンプレート(" lblTempName ")の名前を入力して下さい。" on one line, the text box
// txtName and the buttons cmdSyori(0) "ＯＫ" and cmdSyori(1) "ｷｬﾝｾﾙ". It asks for the
// display name of one template file; "ＯＫ" takes the text box as the answer, "ｷｬﾝｾﾙ"
// (or closing the dialog) leaves the answer empty.
#pragma once

#include <QDialog>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace names {

class frmAppl : public QDialog {
  Q_OBJECT
 public:
  explicit frmAppl(QWidget* parent = nullptr);

  QLabel* Label1[2] = {};  // "テンプレート(" and ")の名前を入力して下さい。"
  QLabel* lblTempName = nullptr;
  QLineEdit* txtName = nullptr;
  QPushButton* cmdSyori[2] = {};

  // Shows the template's file name in the sentence.
  void SetTempName(const std::string& fileName);
  // The answer once the dialog has closed ("" until "ＯＫ").
  const std::string& Answer() const { return answer_; }

  void cmdSyori_Click(int index);

 private:
  // Puts the end of the sentence right after the file name.
  void PlaceSentenceEnd();
  std::string answer_;
};

// Asks for the display name of a template (modal over the main window). The answer,
// "" when the question was cancelled.
std::string AskTemplateName(const std::string& fileName);

}  // namespace names
