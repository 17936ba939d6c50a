#pragma once

#include "base/geometry.h"
#include "base/pixel_image.h"
#include "platform/desktop.h"
#include "screen/game_location.h"
#include "screen/window_search.h"

#include <algorithm>
#include <iterator>

// Reading a game that a browser shows at a scale above 1:1: which window pixels show which game pixels,
// a neighbourhood read back at 1:1, and the fraction of a pixel the game begins at.

// The scales a browser commonly shows the game at besides 1:1 (display scale times zoom), most common
// first.
inline constexpr double kOtherScales[] = {1.5, 2, 1.25, 1.75};

// Whether `scale` is one of those.
inline bool IsCommonScale(double scale) {
    return std::find(std::begin(kOtherScales), std::end(kOtherScales), scale) != std::end(kOtherScales);
}

// The window pixels (inclusive) that show the game pixels `offsets` from the one that begins at
// (`left`, `top`) in a game shown at `scale` across and `scaleDown` down: at 1:1 simply the offsets from
// that pixel.
Rect ScaledAround(double left, double top, double scale, double scaleDown, const Rect& offsets);
inline Rect ScaledAround(double left, double top, double scale, const Rect& offsets) {
    return ScaledAround(left, top, scale, scale, offsets);
}

// The game pixels `offsets` (inclusive) from the one that begins at window point (`left`, `top`) of a
// game shown at `scale` across and `scaleDown` down, cut out of `search`'s capture of `window` and read
// back at 1:1 into `out`; false when the window cannot be read.
bool ReadAtOneToOne(WindowSearch& search, WindowId window, double left, double top, double scale,
                    double scaleDown, const Rect& offsets, PixelImage& out);
inline bool ReadAtOneToOne(WindowSearch& search, WindowId window, double left, double top, double scale,
                           const Rect& offsets, PixelImage& out) {
    return ReadAtOneToOne(search, window, left, top, scale, scale, offsets, out);
}

// `location` with its origin moved by the fraction of a pixel that makes the 1:1 read of the whole game
// area exact, as the anchor alone may not tell it, for a game shown at a scale above 1 in a window whose
// outer rectangle is `window`: by eighths, the one nearest the anchor's among equals, or `fine`ly, the
// middle of the shifts that read exactly, for a scale near 1 whose exact reads lie a few hundredths of a
// pixel apart. Unchanged when the screen cannot be read.
GameLocation FitOrigin(Desktop& desktop, const GameLocation& location, const Rect& window, bool fine = false);
