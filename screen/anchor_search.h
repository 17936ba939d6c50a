#pragma once

#include "base/geometry.h"
#include "platform/desktop.h"
#include "screen/game_location.h"
#include "screen/play_button.h"
#include "screen/window_search.h"

#include <functional>
#include <optional>
#include <span>

// Where a search found the game: the picture that told it, and the game's origin.
struct AnchorMatch {
    // The matched picture's centre pixel, window coordinates: the next cycle searches around it.
    Point at;
    // Where the origin pixel begins, window coordinates, to a fraction of a pixel at a scale above 1.
    double left = 0;
    double top = 0;
    double scale = 1;
    // The matched picture's centre pixel relative to the origin, in game pixels.
    Point fromOrigin;
    // Found by a search at a scale only roughly known: the scale and the origin are a first guess, and the
    // scale lies near the range from `lowest` to `highest` that matched.
    bool rough = false;
    double lowest = 0;
    double highest = 0;
};

// The search for the game's anchor in a region of a window capture, at 1:1 and at any scale a browser
// shows the game at: the anchor's three forms, and on the start screen the play button's edge, which
// stands where the anchor does.
class AnchorSearch {
public:
    // A match the caller takes (true) or turns down, so that the search goes on.
    using Accept = std::function<bool(const AnchorMatch&)>;

    // Searches `search`'s window capture; both outlive this.
    AnchorSearch(WindowSearch& search, PlayButtonSearch& playButton)
        : m_search(search), m_playButton(playButton) {}

    // Searches `area` (inclusive, window coordinates) of `window` and hands what it finds to `accept`
    // until it takes a match; true then. Where the game was last found at a scale above 1 (`last`), it
    // first looks for the anchor there; then at the scale it was found at, at the common scales, and at
    // last at any scale from just above 1 to 3, roughly: a zoom or a move to another screen may have
    // changed it.
    bool Find(WindowId window, const Rect& area, const GameLocation& last, const Accept& accept);

    // Whether the game's emblem shows in `area` of `window` smaller than 1:1, at one of the zooms below
    // 100 % a browser offers, which leave out some of its pixels: such a game cannot be read, but the
    // user can be told.
    bool ShownSmaller(WindowId window, const Rect& area);

    // Whether the anchor, in one of its forms, or the play button's edge lies exactly at the origin of
    // `location` in `window`, read back at 1:1: a scale that is a little off puts it out.
    bool ShownAt(WindowId window, const GameLocation& location);

private:
    bool FindAtOneToOne(WindowId window, const Rect& area, const Accept& accept);
    bool FindScaled(WindowId window, const Rect& area, std::span<const double> scales, const Accept& accept);
    bool FindNear(WindowId window, const Rect& area, const Accept& accept);

    WindowSearch& m_search;
    PlayButtonSearch& m_playButton;
};
