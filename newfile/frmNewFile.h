// The new-file dialog frmNewFile ("ファイルの作成"): the long name txtLongName ("名前"),
// the real file name txtFileName ("実ファイル名"), the list of kinds of file lstType
// ("ファイルの種類"), the buttons cmdSyori(0) "ＯＫ" and cmdSyori(1) "ｷｬﾝｾﾙ", and the
// hidden listing filForm of the template directory.
//
// Every file of the template directory (program directory + "FORM\") is a template;
// its display name comes from the section "Extensions" of the settings file and is
// asked for once (frmAppl). A new file is a copy of the chosen template in the work
// area (program directory + "TEMP\"), under a generated real name that the user may
// change; it is opened at once with its associated program and gets the long name.
#pragma once

#include <QDialog>
#include <string>

#include "platform/dosfs.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace names {

inline constexpr const char* kTemplateSection = "Extensions";
inline constexpr const char* kNotPrepared =
    "ファイルを作成するための準備ができていません。準備についてはヘルプをご覧下さい。";
inline constexpr const char* kNameExists = "この名前のファイルは既に存在しています。ファイル名を変更して下さい";
inline constexpr const char* kNoMemory = "メモリが足りなくて、アプリケーションを起動できません";

// The template directory and the work area, both with a trailing "\".
std::string TemplateDirectory();
std::string WorkAreaDirectory();

class frmNewFile : public QDialog {
  Q_OBJECT
 public:
  // Loads the dialog: the opening steps run here (questions for unnamed templates, the
  // message when there is nothing to make a file from), before it is shown.
  explicit frmNewFile(QWidget* parent = nullptr);

  QLabel* Label1[3] = {};  // "名前", "実ファイル名", "ファイルの種類"
  QLineEdit* txtLongName = nullptr;
  QLineEdit* txtFileName = nullptr;
  QListWidget* lstType = nullptr;
  QPushButton* cmdSyori[2] = {};
  dosfs::FileListing filForm;  // the template directory (hidden)

  // A kind chosen: the proposal for its extension replaces the real file name.
  void lstType_Click();
  // 0 "ＯＫ": CreateNewFile, closing unless it asks to stay open; 1 "ｷｬﾝｾﾙ".
  void cmdSyori_Click(int index);
  // Makes the new file from the dialog's fields. 0 when the dialog closes, 1 when it
  // stays open (the name exists, is not a file name of the work area, or the copy was
  // refused, the focus then being on the real file name; or the copy failed otherwise,
  // with the platform's text for the error).
  int CreateNewFile();

 private:
  void Form_Load();
  // Only "ｷｬﾝｾﾙ" stays usable.
  void DisableAllButCancel();
  int RefuseName();
};

// The "新規作成" command: the dialog, modal over the main window.
void ShowNewFileDialog();

}  // namespace names
