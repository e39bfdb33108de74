/*
 * Reads, writes and clears the text of Qt's application clipboard; without a clipboard object,
 * reading gives an empty string and the others do nothing.
 */
#include "ui/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace ui {

void SetClipboardText(const std::string& utf8) {
  if (QClipboard* c = QGuiApplication::clipboard()) c->setText(QString::fromStdString(utf8));
}

std::string ClipboardText() {
  QClipboard* c = QGuiApplication::clipboard();
  return c ? c->text().toStdString() : std::string();
}

void ClearClipboard() {
  if (QClipboard* c = QGuiApplication::clipboard()) c->clear();
}

}  // namespace ui
