// The pieces the program's dialogs are built from: controls placed in twips in the font
// "FixedSys" and the button array cmdSyori (0 "ＯＫ", 1 "ｷｬﾝｾﾙ").
#pragma once

#include <QRect>
#include <string>

class QDialog;
class QLineEdit;
class QPushButton;
class QWidget;

namespace app {

// The frame of a modal dialog: name, caption and font.
void MakeDialog(QDialog* dialog, const char* objectName, const char* caption);
// A text box one line of the font high: no inner margins.
QLineEdit* AddTextBox(QWidget* form, const char* name, const QRect& twips);
// The two buttons side by side from `left` at `top` (twips); "ＯＫ" is the default.
void AddButtons(QWidget* form, QPushButton* (&cmdSyori)[2], int left, int top);
// The client area in twips, then the common set-up of a dialog (adapted to the display
// font, centred over the main window); the size is fixed afterwards.
void FinishDialog(QDialog* dialog, int clientWidth, int clientHeight);

// Texts of the controls as the program keeps them (UTF-8).
std::string TextOf(const QLineEdit* box);

}  // namespace app
