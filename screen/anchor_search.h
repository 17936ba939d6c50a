#pragma once

#include "base/geometry.h"
#include "platform/desktop.h"
#include "screen/play_button.h"
#include "screen/window_search.h"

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
};

// The search for the game's anchor in a region of a window capture, at 1:1 and at the scales a browser
// commonly shows the game at: the anchor's three forms, and on the start screen the play button's edge,
// which stands where the anchor does.
class AnchorSearch {
public:
    // Searches `search`'s window capture; both outlive this.
    AnchorSearch(WindowSearch& search, PlayButtonSearch& playButton)
        : m_search(search), m_playButton(playButton) {}

    // Searches `area` (inclusive, window coordinates) of `window`, at `lastScale` (the scale the game
    // was last found at) first, then at the others: a zoom or a move to another screen may have
    // changed it.
    std::optional<AnchorMatch> Find(WindowId window, const Rect& area, double lastScale);

private:
    std::optional<AnchorMatch> FindAtOneToOne(WindowId window, const Rect& area);
    std::optional<AnchorMatch> FindScaled(WindowId window, const Rect& area, std::span<const double> scales);

    WindowSearch& m_search;
    PlayButtonSearch& m_playButton;
};
