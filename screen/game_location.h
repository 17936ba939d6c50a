#pragma once

#include "base/geometry.h"
#include "base/pixel_image.h"
#include "platform/desktop.h"

// Where the game is: the window it was found in, its origin there and the scale it is shown at. One
// value that the capture, the answers to the game's screens and the hands' clicks all read.
struct GameLocation {
    WindowId window = kNoWindow;
    // The origin pixel in window coordinates; (0, 0) while the game is not located.
    Point origin;
    // How much larger than 1:1 the browser shows the game (its display scale times its zoom), across and
    // down: the two differ by the browser's rounding of the game's width and height to whole pixels.
    double scale = 1;
    double scaleDown = 1;
    // Where the origin pixel begins, window coordinates, to a fraction of a pixel.
    double originLeft = 0;
    double originTop = 0;

    bool Located() const { return origin != Point{}; }
    // The game area on the screen for the game window's outer rectangle `window`: 500 x 490 at 1:1,
    // that times the scale otherwise, rounded outwards.
    Rect GameAreaOnScreen(const Rect& window) const;
    // The screen pixel that shows the game point `game` (relative to the origin, 1:1 game pixels).
    Point GameToScreen(const Rect& window, Point game) const;
};

// Copies the game area of `location`, `onScreen` as GameAreaOnScreen gave it, as the 500 x 490 picture
// the game paints: read back at 1:1 when it is shown at another scale. False when the screen cannot be
// read.
bool CaptureGameArea(Desktop& desktop, const GameLocation& location, const Rect& onScreen, PixelImage& out,
                     int& bitsPerPixel);
