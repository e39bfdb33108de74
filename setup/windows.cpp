/*
 * Places a window by its current size, so the size has to be set before; without a primary screen
 * it stays put.
 */
#include "setup/windows.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace setupapp {

void CentreOnScreen(QWidget* window) {
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->geometry();
  window->move(area.left() + (area.width() - window->width()) / 2, area.top() + (area.height() - window->height()) / 2);
}

}  // namespace setupapp
