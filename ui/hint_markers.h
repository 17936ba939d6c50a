#pragma once

#include "base/geometry.h"
#include "model/move.h"

// Where the board view draws the markers of a hinted move, in view coordinates: the top-left corners
// of the blue marker on the card to take and of the red one where it goes. A pile's markers sit at its
// top card, the stock's at its top card, a free cell's on the cell; the two free-cell cards paired
// (cell 1 to cell 0) show blue on cell 0 and red on cell 1.
struct HintMarkers {
    Point from;
    Point to;
    friend bool operator==(const HintMarkers&, const HintMarkers&) = default;
};

HintMarkers MarkersFor(const Move& move);
