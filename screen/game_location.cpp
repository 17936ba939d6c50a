/*
 * Turns a found game origin and its two scales into screen coordinates, and captures the game area
 * at 1:1 size from there, resampling it when either scale differs from 1.
 */
#include "screen/game_location.h"

#include "screen/game_area.h"
#include "screen/screen_capture.h"
#include "screen/template_match.h"

#include <cmath>

// Rounds outwards so that partly covered edge pixels are included: at scale 1.5 an originLeft of
// 200.25 puts the left edge at 66.75, giving 66, and the right edge at 816.75, giving 817.
Rect GameLocation::GameAreaOnScreen(const Rect& window) const {
    const double left = originLeft - kOriginInGameArea.x * scale;
    const double top = originTop - kOriginInGameArea.y * scaleDown;
    return {window.left + static_cast<int>(std::floor(left)), window.top + static_cast<int>(std::floor(top)),
            window.left + static_cast<int>(std::ceil(left + kGameAreaWidth * scale)),
            window.top + static_cast<int>(std::ceil(top + kGameAreaHeight * scaleDown))};
}

Point GameLocation::GameToScreen(const Rect& window, Point game) const {
    return {window.left + ScaledPixel(originLeft, game.x, scale),
            window.top + ScaledPixel(originTop, game.y, scaleDown)};
}

// `onScreen` must come from GameAreaOnScreen for the same `location`, because the fractions below
// are measured from its floored corner.
bool CaptureGameArea(Desktop& desktop, const GameLocation& location, const Rect& onScreen, PixelImage& out,
                     int& bitsPerPixel) {
    if (location.scale == 1 && location.scaleDown == 1)
        return CaptureScreen(desktop, onScreen, out, bitsPerPixel);
    PixelImage shown;
    int depth = 0;
    if (!CaptureScreen(desktop, onScreen, shown, depth))
        return false;
    // The area begins a fraction of a pixel into the first pixel of `onScreen`.
    const double left = location.originLeft - kOriginInGameArea.x * location.scale;
    const double top = location.originTop - kOriginInGameArea.y * location.scaleDown;
    out = ResampleToOneToOne(shown, left - std::floor(left), top - std::floor(top), location.scale,
                             location.scaleDown, kGameAreaWidth, kGameAreaHeight);
    // Set only after a successful capture, so a failed scaled one leaves both outputs untouched.
    bitsPerPixel = depth;
    return true;
}
