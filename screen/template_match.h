#pragma once

#include "base/pixel_image.h"

// The search for a small picture inside a larger one, as used to find the game in a browser window.
// A template pixel matches when blue, green and red each differ by at most `tolerance`. Positions are
// visited rows first from the top, then columns from the left; the first position at which every
// template pixel matches wins. On success `centre` receives the centre of the matched area
// (top-left + size / 2); otherwise it is left untouched.
bool MatchTemplate(const PixelImage& region, const PixelImage& tpl, int tolerance, Point& centre);

// Pixels of `image` whose red, green and blue each lie within `tolerance` of `colour`'s.
int CountColourPixels(const PixelImage& image, COLORREF colour, int tolerance);
