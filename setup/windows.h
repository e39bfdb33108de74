// Small helpers shared by the installer's windows: centring on the screen (controls are
// placed through ui/controls.h).
#pragma once

#include <QRect>

class QWidget;

namespace setupapp {

// Moves a window to the middle of the screen it is on (the primary screen).
void CentreOnScreen(QWidget* window);

}  // namespace setupapp
