// Controls placed on a form in twips, as the platform's form designer places them: a
// label of plain text and a command button. Every window of the program and of the
// installer builds its labels and buttons through these.
#pragma once

#include <QRect>

class QLabel;
class QPushButton;
class QWidget;

namespace ui {

// A label showing `text` (UTF-8) as plain text.
QLabel* AddLabel(QWidget* form, const char* name, const char* text, const QRect& twips);
// A button that is not made the default by the focus (a form names its default).
QPushButton* AddButton(QWidget* form, const char* name, const char* caption, const QRect& twips);

}  // namespace ui
