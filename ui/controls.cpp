/*
 * Creates labels and buttons as children of the given form and places them by converting their
 * twip rectangles to pixels.
 */
#include "ui/controls.h"

#include <QLabel>
#include <QPushButton>

#include "ui/twips.h"

namespace ui {

QLabel* AddLabel(QWidget* form, const char* name, const char* text, const QRect& twips) {
  auto* label = new QLabel(QString::fromUtf8(text), form);
  label->setObjectName(name);
  // Qt would otherwise guess the format and could render text that looks like markup as rich text.
  label->setTextFormat(Qt::PlainText);
  label->setGeometry(TwipsToPixels(twips));
  return label;
}

QPushButton* AddButton(QWidget* form, const char* name, const char* caption, const QRect& twips) {
  auto* button = new QPushButton(QString::fromUtf8(caption), form);
  button->setObjectName(name);
  button->setAutoDefault(false);
  button->setGeometry(TwipsToPixels(twips));
  return button;
}

}  // namespace ui
