#pragma once

#include "base/pixel_image.h"
#include "platform/desktop.h"
#include "screen/game_location.h"
#include "screen/template_match.h"
#include "screen/window_search.h"

#include <functional>
#include <optional>
#include <span>

// The start screen's play button in a window capture: by one of its two edge pictures, confirmed by its
// label and its orange rim, at 1:1 or at one of the scales a browser shows the game at. Its edge is the
// game's origin on the start screen. Searches only: the button is pressed elsewhere.
class PlayButtonSearch {
public:
    // Searches `search`'s window capture; `search` outlives this.
    explicit PlayButtonSearch(WindowSearch& search);
    PlayButtonSearch(const PlayButtonSearch&) = delete;
    PlayButtonSearch& operator=(const PlayButtonSearch&) = delete;

    // The button's edge in `area` of `window` at 1:1; where the straight edge of a button shown larger
    // passes at 1:1 too, the height of its rim tells the scale it is shown at. The match's scale is 1
    // (its left and top the edge's centre pixel) or that scale.
    std::optional<ScaledMatch> FindAtOneToOne(WindowId window, const Rect& area);
    // The same at one of `scales`, none of them 1.
    std::optional<ScaledMatch> FindScaled(WindowId window, const Rect& area, std::span<const double> scales);
    // The same at a scale near one of `scales`, roughly: each match goes to `accept` until it takes one.
    bool FindNear(WindowId window, const Rect& area, std::span<const double> scales,
                  const std::function<bool(const ScaledMatch&)>& accept);
    // Whether the button's edge lies exactly at the origin of `location`, read back at 1:1, with the
    // button's label and rim beside it.
    bool EdgeAt(WindowId window, const GameLocation& location);
    // The button near the game's origin at `location`, at the scale the game was found at: the window
    // pixels that lie wholly on its face.
    std::optional<Rect> FindFace(const GameLocation& location);
    // What FindFace reads around the origin (inclusive, window coordinates), to be copied with the
    // cycle's search region.
    static Rect Reach(const GameLocation& location);

private:
    // The edge shown at `scale` only, near the window pixel `at`.
    std::optional<ScaledMatch> FindAround(WindowId window, Point at, double scale);
    // The scale, 1 or one of the others, that the button's rim is shown at, measured down the window
    // pixel `at`; `otherwise` when no rim is there.
    double RimScale(WindowId window, Point at, double otherwise);
    // The button's label and rim show around an edge found in the window capture whose centre pixel
    // begins at (`left`, `top`), window coordinates, in a game shown at `scale`.
    bool Shown(WindowId window, double left, double top, double scale);

    WindowSearch& m_search;
    // The edge pictures, for the search in a neighbourhood read back at 1:1.
    PixelImage m_edgeTemplates[2];
};
