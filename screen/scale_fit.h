#pragma once

#include "base/pixel_image.h"
#include "platform/desktop.h"
#include "screen/game_location.h"

#include <optional>
#include <span>
#include <vector>

// Measuring the scale a browser shows the game at from the picture itself. A browser that paints the
// game's pixels without smoothing repeats each game line (a row, or a column) on one or more screen
// lines, so a screen line that differs from the one before it begins a game line. Over the whole game
// area those beginnings pin both the scale and the fraction of a pixel the game begins at far more
// closely than a small picture can: a scale a thousandth off puts the far side half a pixel out.

// The game lines along one axis as the screen shows them: game line 0 begins at screen coordinate
// `start` (to a fraction of a pixel) and each covers `scale` screen pixels. Screen line j shows game
// line floor((j + 0.5 - start) / scale).
struct AxisFit {
    double start = 0;
    double scale = 1;
    // Screen lines that begin a game line of their own but fall inside one by this fit.
    int missed = 0;
    // The screen lines weighed: those that differ from the line before them.
    int changes = 0;
};

// Where `lines` game lines along one axis lie, from `changed[j]`: whether screen line j differs from
// line j - 1 (entry 0 is not read). Game line `anchorLine` begins within half a pixel of screen line
// `anchorAt` and the scale lies between `lowest` and `highest` (above 1). Only the screen lines that
// lie inside the game at every such scale are weighed. The scale that explains the most of them wins,
// the roundest among equals (a browser's scale is rarely a random number); nullopt when too few lines
// change to tell.
std::optional<AxisFit> FitAxis(std::span<const unsigned char> changed, int lines, int anchorLine,
                               int anchorAt, double lowest, double highest);

// Whether each column of `picture` differs from the column before it, in the rows from `top` to
// `bottom` (inclusive); and the same for rows across columns `left` to `right`. Every line counts: two
// game lines may differ in one pixel.
std::vector<unsigned char> ColumnChanges(const PixelImage& picture, int top, int bottom);
std::vector<unsigned char> RowChanges(const PixelImage& picture, int left, int right);

// The game's place and scale across and down, measured over its whole area on the screen around a match
// whose centre pixel lies `fromOrigin` game pixels from the origin, at the place and scale `rough` gives
// (within a few hundredths, or near the range from `matchedFrom` to `matchedTo` that a rough search
// matched) in a window whose outer rectangle is `window`. A `common` scale, which a
// search at exactly that scale matched, stands unless the lines clearly tell another: `rough` comes back
// then. Otherwise nothing when the screen cannot be read or does not bear a scale out: too little
// changes, lines that no scale explains, or a scale across that differs from the one down by more than
// the browser's rounding.
std::optional<GameLocation> MeasureGame(Desktop& desktop, const GameLocation& rough, Point fromOrigin,
                                        const Rect& window, bool common, double matchedFrom = 0,
                                        double matchedTo = 0);
