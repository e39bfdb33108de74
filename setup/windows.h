// Small helpers shared by the installer's windows: controls placed in twips and
// centring on the screen.
#pragma once

#include <QRect>

class QLabel;
class QPushButton;
class QWidget;

namespace setupapp {

QLabel* AddLabel(QWidget* parent, const char* name, const char* text, const QRect& twips);
QPushButton* AddButton(QWidget* parent, const char* name, const char* caption, const QRect& twips);

// Moves a window to the middle of the screen it is on (the primary screen).
void CentreOnScreen(QWidget* window);

}  // namespace setupapp
