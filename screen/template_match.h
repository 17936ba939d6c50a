#pragma once

#include "base/pixel_image.h"

#include <cmath>
#include <functional>
#include <span>

// The search for a small picture inside a larger one, as used to find the game in a browser window.
// A template pixel matches when blue, green and red each differ by at most `tolerance`. Positions are
// visited rows first from the top, then columns from the left; the first position at which every
// template pixel matches wins. On success `centre` receives the centre of the matched area
// (top-left + size / 2); otherwise it is left untouched.
bool MatchTemplate(const PixelImage& region, const PixelImage& tpl, int tolerance, Point& centre);

// Pixels of `image` whose red, green and blue each lie within `tolerance` of `colour`'s.
int CountColourPixels(const PixelImage& image, Colour colour, int tolerance);

// A picture that a browser shows enlarged by `scale` (its display scale times its zoom, above 1): the
// picture's pixel i covers screen pixels from start + i * scale on, and the screen pixel under its
// centre holds its colour exactly, while pixels on an edge between two may be blends.
inline int ScaledPixel(double start, int i, double scale) {
    return static_cast<int>(std::floor(start + (i + 0.5) * scale));
}

// Where a scaled match lies: the template's top-left in region pixels, to a fraction of a pixel, and the
// scale it was found at.
struct ScaledMatch {
    double left = 0;
    double top = 0;
    double scale = 1;
    // For a rough match, the lowest and the highest of the scales tried that matched there.
    double lowest = 0;
    double highest = 0;
};

// MatchTemplate for the template shown at one of `scales` (each at least 1): compares the pixel under the
// centre of every template pixel. Matches are tried in the order of the region's pixels that show the
// template's most telling pixel, rows first; each at every scale, in the order given, and at a few
// fractions of a pixel. False, `match` untouched, when none.
bool MatchTemplateScaled(const PixelImage& region, const PixelImage& tpl, std::span<const double> scales,
                         int tolerance, ScaledMatch& match);

// The search for a template shown at a scale not known closely, for the browser whose zoom or display
// scale is none of the common ones: each of `scales` (each above 1) is tried with every template pixel
// allowed to lie a pixel either way of where that scale puts it, so that a scale within half a step of
// the true one still matches; the match is rough, and the caller measures the scale closely. Each place
// that matches goes to `accept` once, rows first, at the middle of the scales that match there, until
// it takes one: true then, false when none was taken.
bool MatchTemplateNear(const PixelImage& region, const PixelImage& tpl, std::span<const double> scales,
                       int tolerance, const std::function<bool(const ScaledMatch&)>& accept);

// Whether `tpl` shows in `region` smaller than 1:1, at about one of `scales` (each below 1), where the
// browser leaves out some of its pixels: every screen pixel inside where the picture would lie must show
// the colour of the picture's pixel under it, or of one beside that. The picture is placed by a pixel of
// it that begins a block of two by two of its colour, which no scale from a half up leaves out. False
// when the picture has no such block.
bool MatchTemplateSmaller(const PixelImage& region, const PixelImage& tpl, std::span<const double> scales,
                          int tolerance);

// The picture of `width` x `height` pixels that `image` shows enlarged by `scale` across and `scaleDown`
// down from (`left`, `top`) on, read back at 1:1 from the pixels under the centres; black beyond `image`.
PixelImage ResampleToOneToOne(const PixelImage& image, double left, double top, double scale,
                              double scaleDown, int width, int height);
