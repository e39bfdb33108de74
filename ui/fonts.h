// Font mapping. "FixedSys" and "ＭＳ ゴシック" are font names of the platform the program
// was laid out for; they resolve to an installed Japanese monospace font (IPAGothic) in
// which a full-width character is exactly two half-widths, so that columns of mixed text
// line up. Other names are used when the font is installed, else they fall back the same way.
#pragma once

#include <QFont>
#include <QSize>
#include <QString>
#include <string>

namespace ui {

// The family that stands in for the platform's fixed-pitch Japanese fonts.
inline constexpr const char* kMonospaceFamily = "IPAGothic";

// The pixel size of the font as designed (size 0): "あ" then measures 12 x 13 pixels.
inline constexpr int kDesignPixelSize = 12;

// The font for a face name and a size in points (0 or less: the design size). Sizes are
// turned into an even pixel size at the screen's logical dpi, so that a half-width
// character is a whole number of pixels wide.
QFont MapFont(const std::string& name, double points = 0);

// The display font the program was laid out for ("FixedSys" at the design size).
QFont DesignFont();

// Width (advance) and height of a text in a font, in pixels, as the platform's text
// measuring gives them: the height is the font's line height whatever the text.
QSize TextSize(const QFont& font, const QString& text);
QSize TextSize(const QFont& font, const std::string& utf8);

}  // namespace ui
