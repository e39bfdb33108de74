#include "ui/look.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

#include "ui/focusreturn.h"
#include "ui/fonts.h"

namespace ui {

QPalette PeriodPalette(const QPalette& base) {
  QPalette p = base;
  // The selection, in lists as in the caption of the active window (child-window
  // captions take the selection colours), is navy with white text, whether the window
  // is active or not.
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
    p.setColor(group, QPalette::Highlight, kActiveCaption);
    p.setColor(group, QPalette::HighlightedText, kCaptionText);
  }
  // Child-window captions of inactive windows take the dark shade and the window
  // colour: grey with light text.
  p.setColor(QPalette::Inactive, QPalette::Dark, kInactiveCaption);
  p.setColor(QPalette::Inactive, QPalette::Window, kInactiveCaptionText);
  return p;
}

void ApplyPeriodLook(QApplication& app) {
  // The style ships with Qt, so it is always there; its own palette is the grey of the
  // platform's windows, not the desktop's colours.
  if (QStyle* style = QStyleFactory::create("Windows")) {
    app.setStyle(style);
    app.setPalette(PeriodPalette(style->standardPalette()));
  }
  // One default font for every widget: setting it drops the fonts the desktop gives
  // menus, message boxes and captions of their own.
  app.setFont(DesignFont());
  // Closing a dialog or a message box gives the focus back where it was, with or
  // without a window manager.
  InstallFocusReturn(app);
}

}  // namespace ui
