#include "setup/windows.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include "ui/twips.h"

namespace setupapp {

QLabel* AddLabel(QWidget* parent, const char* name, const char* text, const QRect& twips) {
  auto* label = new QLabel(QString::fromUtf8(text), parent);
  label->setObjectName(name);
  label->setTextFormat(Qt::PlainText);
  label->setGeometry(ui::TwipsToPixels(twips));
  return label;
}

QPushButton* AddButton(QWidget* parent, const char* name, const char* caption, const QRect& twips) {
  auto* button = new QPushButton(QString::fromUtf8(caption), parent);
  button->setObjectName(name);
  button->setAutoDefault(false);
  button->setGeometry(ui::TwipsToPixels(twips));
  return button;
}

void CentreOnScreen(QWidget* window) {
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->geometry();
  window->move(area.left() + (area.width() - window->width()) / 2, area.top() + (area.height() - window->height()) / 2);
}

}  // namespace setupapp
