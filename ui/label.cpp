/*
 * Keeps the automatic sizing flag as a dynamic property on the label itself, so no subclass is
 * needed; a label without it counts as off.
 */
#include "ui/label.h"

#include <QLabel>

namespace ui {
namespace {

const char kAutoSize[] = "AutoSize";

}  // namespace

void SetAutoSize(QLabel* label, bool on) {
  label->setProperty(kAutoSize, on);
  if (on) label->adjustSize();
}

bool AutoSize(const QLabel* label) { return label->property(kAutoSize).toBool(); }

void SetCaption(QLabel* label, const std::string& utf8) {
  label->setText(QString::fromStdString(utf8));
  if (AutoSize(label)) label->adjustSize();
}

}  // namespace ui
