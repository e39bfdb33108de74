/*
 * Converts between pixels and twips with a factor read from the primary screen at each call, so a
 * change of its dpi takes effect at the next conversion. No factor is ever below 1, which keeps
 * the divisions valid.
 */
#include "ui/twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

namespace ui {
namespace {

int Factor(bool horizontal) {
  // A plain QCoreApplication, or none at all, has no screens, so the cast guards the call to
  // primaryScreen.
  QScreen* screen = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::primaryScreen() : nullptr;
  if (!screen) return 15;
  const double dpi = horizontal ? screen->logicalDotsPerInchX() : screen->logicalDotsPerInchY();
  if (dpi <= 0) return 15;
  // 96 dpi gives 15, 120 dpi gives 12 and 144 dpi gives 10.
  const int f = static_cast<int>(std::lround(1440.0 / dpi));
  return f < 1 ? 1 : f;
}

// With factor 15, 7 twips give 14 / 15 = 0 and 8 twips give 15 / 15 = 1; -8 gives -1.
int ToPixels(int twips, int factor) {
  // Round half away from zero, so that -7 twips and 7 twips mirror each other.
  return twips >= 0 ? (twips + factor / 2) / factor : -((-twips + factor / 2) / factor);
}

}  // namespace

int TwipsPerPixelX() { return Factor(true); }
int TwipsPerPixelY() { return Factor(false); }

int PixelsToTwipsX(int pixels) { return pixels * TwipsPerPixelX(); }
int PixelsToTwipsY(int pixels) { return pixels * TwipsPerPixelY(); }
int TwipsToPixelsX(int twips) { return ToPixels(twips, TwipsPerPixelX()); }
int TwipsToPixelsY(int twips) { return ToPixels(twips, TwipsPerPixelY()); }

QRect PixelsToTwips(const QRect& r) {
  return QRect(PixelsToTwipsX(r.x()), PixelsToTwipsY(r.y()), PixelsToTwipsX(r.width()), PixelsToTwipsY(r.height()));
}

// Position and size are rounded separately, so the right edge can differ from its own rounded
// value: at factor 15, x = 7 and width = 7 both become 0, though 14 would become 1.
QRect TwipsToPixels(const QRect& r) {
  return QRect(TwipsToPixelsX(r.x()), TwipsToPixelsY(r.y()), TwipsToPixelsX(r.width()), TwipsToPixelsY(r.height()));
}

int Round(double v) { return static_cast<int>(std::lround(v)); }

}  // namespace ui

namespace ui {

QRect AvailableScreen() {
  QScreen* screen = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::primaryScreen() : nullptr;
  return screen ? screen->availableGeometry() : QRect(0, 0, 640, 480);
}

}  // namespace ui
