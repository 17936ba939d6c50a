/*
 * Reads a screen rectangle through the desktop into a local image and hands it over only on
 * success, so a failed read leaves both outputs unchanged.
 */
#include "screen/screen_capture.h"

#include <algorithm>

bool CaptureScreen(Desktop& desktop, const Rect& r, PixelImage& out, int& bitsPerPixel) {
    if (r.IsEmpty())
        return false;
    const Rect clamped{std::max(r.left, 0), std::max(r.top, 0), std::max(r.right, 0), std::max(r.bottom, 0)};
    if (clamped.IsEmpty())
        return false;
    PixelImage capture;
    int depth = 0;
    if (!desktop.CaptureScreen(clamped, capture, depth))
        return false;
    out = std::move(capture);
    bitsPerPixel = depth;
    return true;
}
