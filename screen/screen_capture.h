#pragma once

#include "base/geometry.h"
#include "base/pixel_image.h"
#include "platform/desktop.h"

// Copies the screen rectangle `r` (right and bottom exclusive) of the desktop into `out`.
// Negative coordinates are first raised to 0, so pixel (0, 0) is then the clamped corner; parts beyond
// the screen's right or bottom edge are black. `bitsPerPixel` receives the display's depth. False, and
// `out` untouched, when the clamped rectangle is empty or the desktop cannot be read.
bool CaptureScreen(Desktop& desktop, const Rect& r, PixelImage& out, int& bitsPerPixel);
