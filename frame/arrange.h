// Arranging the child windows in the main window's client area the way the platform's
// multiple-document frame does. Minimised windows keep their place (their icons are
// arranged apart, along the bottom edge, whose row the arrangement leaves free); a
// maximised window is restored first. No window is made smaller than its minimum size:
// a window that then reaches past the client area is reached with the frame's scroll
// bars.
#pragma once

class QMdiArea;

namespace app {

// Cascade: every window gets the same size, the client area less the stagger of a
// third of its height, and the windows are staggered down and to the right by the
// height of a caption, the active one (on top) last, so that every caption shows.
// When the windows outnumber the steps of the stagger, the stagger starts again at the
// top left corner.
void CascadeSubWindows(QMdiArea* area);

// Tile: the windows share the client area in strips of equal size, one above the
// other or side by side, the active one (on top) first.
void TileSubWindows(QMdiArea* area, bool sideBySide);

}  // namespace app
