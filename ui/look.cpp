#include "ui/look.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

#include "ui/fonts.h"

namespace ui {

void ApplyPeriodLook(QApplication& app) {
  // The style ships with Qt, so it is always there; its own palette is the grey of the
  // platform's windows, not the desktop's colours.
  if (QStyle* style = QStyleFactory::create("Windows")) {
    app.setStyle(style);
    app.setPalette(style->standardPalette());
  }
  // One default font for every widget: setting it drops the fonts the desktop gives
  // menus, message boxes and captions of their own.
  app.setFont(DesignFont());
}

}  // namespace ui
