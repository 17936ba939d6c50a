#include "platform/desktop.h"
#include "screen/ext_bitmap.h"

#include <algorithm>

bool CExtBitmap::CaptureScreen(const Rect& r, int& bitsPerPixel) {
    if (r.IsEmpty())
        return false;
    const Rect clamped{std::max(r.left, 0), std::max(r.top, 0), std::max(r.right, 0), std::max(r.bottom, 0)};
    if (clamped.IsEmpty())
        return false;
    CExtBitmap capture;
    int depth = 0;
    if (!CurrentDesktop().CaptureScreen(clamped, capture, depth))
        return false;
    *this = std::move(capture);
    bitsPerPixel = depth;
    return true;
}
