// Screen geometry in twips (1/1440 inch), the unit every window keeps its geometry in.
// The factors come from the screen's logical dots per inch: 15 twips per pixel at 96 dpi.
#pragma once

#include <QRect>

namespace ui {

// Twips per screen pixel, horizontally and vertically (1440 / logical dpi, rounded,
// at least 1). Without a screen (no application object yet) 15.
int TwipsPerPixelX();
int TwipsPerPixelY();

// Conversions; twips to pixels rounds to the nearest pixel.
int PixelsToTwipsX(int pixels);
int PixelsToTwipsY(int pixels);
int TwipsToPixelsX(int twips);
int TwipsToPixelsY(int twips);
QRect PixelsToTwips(const QRect& pixels);
QRect TwipsToPixels(const QRect& twips);

// The part of the primary screen that windows may take (without panels of the desktop),
// in pixels; 640 x 480 at 0, 0 without a screen.
QRect AvailableScreen();

// A twips or pixel measure rounded to the nearest whole number, halves away from zero.
int Round(double v);

}  // namespace ui
