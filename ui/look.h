// The look of the program's windows: the platform's plain, grey three-dimensional style
// (Qt's "Windows" style) in the platform's standard colours, and the Japanese system
// font as every window's font, so that dialogs, message boxes, menus and child-window
// captions look of one piece with the lists (and show "¥" for the path separator, as
// the Japanese system font does).
#pragma once

#include <QColor>
#include <QPalette>

class QApplication;

namespace ui {

// The standard colours of the platform: captions and selections.
inline const QColor kActiveCaption{0x00, 0x00, 0x80};        // navy
inline const QColor kCaptionText{0xFF, 0xFF, 0xFF};          // white
inline const QColor kInactiveCaption{0x80, 0x80, 0x80};      // grey
inline const QColor kInactiveCaptionText{0xC0, 0xC0, 0xC0};  // light grey

// The frame of every dialog and message box: a caption with the close button only, no
// minimise or maximise button (and a fixed size, which each dialog sets itself).
inline constexpr Qt::WindowFlags kDialogFlags =
    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;

// `base` (the style's palette) in the standard colours: navy selections with white
// text, active or not.
QPalette PeriodPalette(const QPalette& base);

// Gives the application its style, the style's palette in the standard colours and the
// display font of the design ("FixedSys" at the design size) as the default font of
// every widget; and the focus's return after modal windows (InstallFocusReturn). Run
// once, after the application object exists and before any window is made. Every
// program of the product calls it.
void ApplyPeriodLook(QApplication& app);

}  // namespace ui
