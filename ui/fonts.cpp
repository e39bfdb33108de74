/*
 * Turns a face name and a point size into a QFont with a pixel size, and measures text in it.
 * Names of the platform's own fonts, blank names and families not installed share one fallback.
 */
#include "ui/fonts.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <cmath>

namespace ui {
namespace {

// Names of the platform's own fonts, all drawn with the monospace stand-in.
bool IsPlatformFont(const QString& name) {
  static const QStringList names = {
      "FixedSys", "System", "Terminal", "Courier",
      QString::fromUtf8("ＭＳ ゴシック"), QString::fromUtf8("ＭＳ 明朝"),
      "MS Gothic", "MS Mincho",
  };
  // Case and outer spaces do not matter: " fixedsys " matches too.
  for (const QString& n : names)
    if (n.compare(name.trimmed(), Qt::CaseInsensitive) == 0) return true;
  return false;
}

double ScreenDpi() {
  // Without a GUI application there is no screen to ask, so 96 dpi is assumed.
  QScreen* screen = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::primaryScreen() : nullptr;
  const double dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
  return dpi > 0 ? dpi : 96.0;
}

}  // namespace

QFont MapFont(const std::string& name, double points) {
  const QString family = QString::fromStdString(name);
  QFont font;
  if (!family.trimmed().isEmpty() && !IsPlatformFont(family) && QFontDatabase::hasFamily(family)) {
    font = QFont(family);
  } else {
    font = QFont(kMonospaceFamily);
    font.setFixedPitch(true);
    // Lets Qt choose a typewriter-like font if the family itself is missing.
    font.setStyleHint(QFont::TypeWriter);
  }
  int pixels = kDesignPixelSize;
  if (points > 0) {
    // Rounds half the size, then doubles it. At 96 dpi, 10 points are 13.33 pixels, half is 6.67,
    // rounded 7, giving 14.
    pixels = 2 * static_cast<int>(std::lround(points * ScreenDpi() / 72.0 / 2.0));
    if (pixels < 2) pixels = 2;
  }
  font.setPixelSize(pixels);
  return font;
}

QFont DesignFont() { return MapFont("FixedSys", 0); }

QSize TextSize(const QFont& font, const QString& text) {
  const QFontMetrics fm(font);
  return QSize(fm.horizontalAdvance(text), fm.height());
}

QSize TextSize(const QFont& font, const std::string& utf8) { return TextSize(font, QString::fromStdString(utf8)); }

}  // namespace ui
