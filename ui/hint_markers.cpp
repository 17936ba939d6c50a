#include "ui/hint_markers.h"

namespace {

// The markers' columns beside the left and right piles' top cards, and their rows: the blue marker
// points down onto the card from above it, the red one up at it from below.
constexpr int kPileMarkerX[2] = {84, 121};
constexpr int kFromRowTop = 36;
constexpr int kToRowTop = 42;
constexpr int kRowStep = 16;
constexpr Point kStockFrom{92, 120};
constexpr Point kStockTo{92, 124};
constexpr Point kCellMarkers[2] = {{103, 4}, {83, 4}};
constexpr Move kCellPair{0, 1, -1, 0, -1};

int SideIndex(int side) {
    return side == 1 ? 1 : 0;
}

} // namespace

HintMarkers MarkersFor(const Move& move) {
    if (move == kCellPair)
        return {kCellMarkers[0], kCellMarkers[1]};
    Point from;
    if (move.fromStock)
        from = kStockFrom;
    else if (move.fromRow >= 0)
        from = {kPileMarkerX[SideIndex(move.fromSide)], kFromRowTop + kRowStep * move.fromRow};
    else
        from = kCellMarkers[SideIndex(move.fromSide)];
    Point to;
    if (move.toRow >= 0)
        to = {kPileMarkerX[SideIndex(move.toSide)], kToRowTop + kRowStep * move.toRow};
    else if (move.toSide == -1)
        to = kStockTo;
    else
        to = kCellMarkers[SideIndex(move.toSide)];
    return {from, to};
}
