#include "support/positions.h"
#include "ui/hint_markers.h"

#include <gtest/gtest.h>

namespace {

TEST(HintMarkers, SitOnTheMovesSourceAndTarget) {
    const struct {
        const char* move;
        Point from, to;
    } cases[] = {
        {"0 0 0 1 3", {84, 36}, {121, 90}},      // pile onto pile
        {"0 0 2 0 2", {84, 68}, {84, 74}},       // a King removed from a pile
        {"1 -1 -1 0 0", {92, 120}, {84, 42}},    // the stock onto a pile
        {"1 -1 -1 -1 -1", {92, 120}, {92, 124}}, // a King removed from the stock
        {"0 1 3 0 -1", {121, 84}, {103, 4}},     // parked in cell 0
        {"0 1 3 1 -1", {121, 84}, {83, 4}},      // parked in cell 1
        {"0 1 -1 1 2", {83, 4}, {121, 74}},      // from cell 1 onto a pile: blue on the cell
        {"0 0 -1 0 1", {103, 4}, {84, 58}},      // from cell 0 onto a pile
        {"0 1 -1 0 -1", {103, 4}, {83, 4}},      // the two free-cell cards paired
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.move);
        EXPECT_EQ(MarkersFor(ParseMove(c.move)), (HintMarkers{c.from, c.to}));
    }
}

} // namespace
