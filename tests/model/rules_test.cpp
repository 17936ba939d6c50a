/*
 * Checks what a move does to a board and what the board's counting queries report. Each case
 * parses a position, applies a move written as five numbers or asks for counts, and compares the
 * result, mostly as text again. Two cards pair when their ranks add up to 13, as 5 and 8 or Q and
 * A; a King, being 13, goes alone. The meter runs from 0 to 3 and wraps, and how a card leaves
 * decides whether it resets, advances or stays.
 */
#include "support/positions.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// Both positions are position text, so one row covers piles, cells, stock, selection and meter
// together.
struct ApplyCase {
    const char* name;
    const char* before;
    const char* move;
    const char* after;
};

// A move is kind, source side, source row, target side, target row. With kind 0, "0 0 1 1 2" takes
// the top of side 0, row 1 (element 2) to side 1, row 2 (element 5). A row of -1 names a free
// cell, whose number stands in the side's place. Kind 1 takes from the stock, with -1 -1 as its
// source. A King is removed by naming its own pile as the target, or -1 -1 when it comes from the
// stock.
const ApplyCase kApplyCases[] = {
    {"facing pair resets the meter", "5/8/-/-/-/-/-/- .. - 2", "0 0 0 1 0", "-/-/-/-/-/-/-/- .. - 0"},
    {"pair across rows advances", "-/-/5/-/-/8/-/- .. - 1", "0 0 1 1 2", "-/-/-/-/-/-/-/- .. - 2"},
    {"advance wraps from 3 to 0", "-/-/5/-/-/8/-/- .. - 3", "0 0 1 1 2", "-/-/-/-/-/-/-/- .. - 0"},
    {"pile pair on a same-side pile advances", "5/-/8/-/-/-/-/- .. - 0", "0 0 0 0 1",
     "-/-/-/-/-/-/-/- .. - 1"},
    {"pair removes both tops only", "25/-/-/-/38/-/-/- .. - 0", "0 0 0 0 2", "2/-/-/-/3/-/-/- .. - 1"},
    {"King from a pile resets even at 3", "4K/-/-/-/-/-/-/- .. - 3", "0 0 0 0 0", "4/-/-/-/-/-/-/- .. - 0"},
    {"parking keeps the meter", "-/-/-/-/-/-/-/59* .. - 2", "0 1 3 0 -1", "-/-/-/-/-/-/-/5 9*. - 2"},
    {"parking into cell 1", "3/-/-/-/-/-/-/- .. - 1", "0 0 0 1 -1", "-/-/-/-/-/-/-/- .3 - 1"},
    {"pile pairs with a cell card", "3/-/-/-/-/-/-/- T. - 1", "0 0 0 0 -1", "-/-/-/-/-/-/-/- .. - 2"},
    {"pile top equal to the cell card changes nothing", "6/-/-/-/-/-/-/- 6. - 1", "0 0 0 0 -1",
     "6/-/-/-/-/-/-/- 6. - 1"},
    {"stock King parks in an empty cell", "-/-/-/-/-/-/-/- .. 4K 0", "1 -1 -1 1 -1",
     "-/-/-/-/-/-/-/- .K 4 0"},
    {"stock pairs with a cell card", "-/-/-/-/-/-/-/- 4. 9 2", "1 -1 -1 0 -1", "-/-/-/-/-/-/-/- .. - 3"},
    {"stock to a cell that does not pair", "-/-/-/-/-/-/-/- 4. 8 2", "1 -1 -1 0 -1",
     "-/-/-/-/-/-/-/- 4. 8 2"},
    {"stock with pile advances", "-/-/-/-/-/-/-/JQ .. 2A 0", "1 -1 -1 1 3", "-/-/-/-/-/-/-/J .. 2 1"},
    {"stock with a pile that does not pair", "-/-/-/-/-/-/-/J .. 3 0", "1 -1 -1 1 3",
     "-/-/-/-/-/-/-/J .. 3 0"},
    {"King from the stock resets", "-/-/-/-/-/-/-/- .. 7K 3", "1 -1 -1 -1 -1", "-/-/-/-/-/-/-/- .. 7 0"},
    {"stock removal of a non-King keeps the meter", "-/-/-/-/-/-/-/- .. 7 3", "1 -1 -1 -1 -1",
     "-/-/-/-/-/-/-/- .. - 3"},
    {"cell card onto an empty pile", "-/-/-/-/-/-/-/- .9 - 3", "0 1 -1 1 2", "-/-/-/-/-/9/-/- .. - 0"},
    {"cell card pairs with a pile", "-/-/-/-/-/4/-/- .9 - 0", "0 1 -1 1 2", "-/-/-/-/-/-/-/- .. - 1"},
    {"pile top onto an empty pile", "-/-/-/-/-/-/-/23 .. - 2", "0 1 3 0 0", "3/-/-/-/-/-/-/2 .. - 2"},
    {"piles that do not pair", "4/-/-/-/-/-/-/5 .. - 1", "0 0 0 1 3", "4/-/-/-/-/-/-/5 .. - 1"},
    {"the two cell cards pair", "-/-/-/-/-/-/-/- 49 - 3", "0 1 -1 0 -1", "-/-/-/-/-/-/-/- .. - 0"},
    {"cell cards that do not pair", "-/-/-/-/-/-/-/- 48 - 1", "0 1 -1 0 -1", "-/-/-/-/-/-/-/- 48 - 1"},
    {"a cell does not pair with itself", "-/-/-/-/-/-/-/- 6. - 1", "0 0 -1 0 -1", "-/-/-/-/-/-/-/- 6. - 1"},
    {"a King moved from a cell onto an empty pile", "-/-/-/-/-/-/-/- K. - 2", "0 0 -1 0 0",
     "K/-/-/-/-/-/-/- .. - 3"},
};

// Only a pair of the two piles facing each other in one row resets the meter; other pairs add one,
// modulo 4. Parking in a cell or moving a pile top to an empty pile keeps it, yet moving a cell
// card to an empty pile advances it. A pair that does not add up to 13 leaves the board as it was.
TEST(ApplyMove, EveryMoveShape) {
    for (const auto& c : kApplyCases) {
        SCOPED_TRACE(c.name);
        Position p = ParseOrFail(c.before);
        p.state.ApplyMove(ParseMove(c.move));
        EXPECT_EQ(FormatPosition(p), c.after);
    }
}

// Each pair joins different rows, so none resets the meter: 5 with 8 wraps 3 to 0, 4 with 9 gives
// 1, 3 with T gives 2.
TEST(ApplyMove, ThreeAdvancesFromThree) {
    Position p = ParseOrFail("5/9/4/8/3/-/-/T .. - 3");
    int meters[3];
    const char* moves[] = {"0 0 0 1 1", "0 0 1 1 0", "0 0 2 1 3"};
    for (int i = 0; i < 3; ++i) {
        p.state.ApplyMove(ParseMove(moves[i]));
        meters[i] = p.state.meter;
    }
    EXPECT_EQ(meters[0], 0);
    EXPECT_EQ(meters[1], 1);
    EXPECT_EQ(meters[2], 2);
}

// The text form prints this cell as '.', just like one read empty, so only the comparison of
// states shows the difference in colour.
TEST(ApplyMove, EmptiedCellIsNotARecognisedEmptyCell) {
    Position p = ParseOrFail("3/-/-/-/-/-/-/- T. - 0");
    p.state.ApplyMove(ParseMove("0 0 0 0 -1"));
    EXPECT_EQ(p.state.cells[0].color, Card::kEmptyCellColor);
    EXPECT_FALSE(p.state == ParseOrFail("-/-/-/-/-/-/-/- .. - 1").state);
}

// One source is the empty stock, the other the empty pile at side 0, row 1.
TEST(ApplyMove, EmptySourceIsAnInvalidArgument) {
    Position p = ParseOrFail("-/-/-/-/-/-/-/- .. - 0");
    EXPECT_THROW(p.state.ApplyMove(ParseMove("1 -1 -1 0 -1")), std::invalid_argument);
    EXPECT_THROW(p.state.ApplyMove(ParseMove("0 0 1 1 1")), std::invalid_argument);
}

// Remaining cards are those that are not Kings, and a pile holding just a King counts as clear:
// with 5 and K on piles and 8 in a cell, three cards remain as two, and seven piles are clear. In
// the last row the Kings on a pile and on the stock add only one to the pairable tops.
TEST(Counting, Queries) {
    const struct {
        const char* position;
        int cards, remaining, clearPiles, pairable, pairableNonKing;
    } cases[] = {
        {"-/-/-/-/-/-/-/- .. - 0", 0, 0, 8, 0, 0},
        {"K/-/-/-/-/-/-/- .. - 0", 1, 0, 8, 1, 0},
        // 5 and 8 on piles pair with each other; the stock 8 fits the pile 5 as well.
        {"5/8/-/-/-/-/-/- .. 8 0", 3, 3, 6, 3, 3},
        // Cells are counted as cards but never as pairable tops.
        {"5/-/-/-/-/-/-/K 8x - 2", 3, 2, 7, 1, 0},
        {"2K/Q/-/-/-/-/-/- .. K 0", 4, 2, 6, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position);
        const BoardState b = ParseOrFail(c.position).state;
        EXPECT_EQ(b.CountCards(), c.cards);
        EXPECT_EQ(b.CountRemaining(), c.remaining);
        EXPECT_EQ(b.CountClearPiles(), c.clearPiles);
        EXPECT_EQ(b.CountPairableTops(), c.pairable);
        EXPECT_EQ(b.CountPairableNonKingTops(), c.pairableNonKing);
    }
}

// Side and row name the pile to leave out of the search for a top that pairs with the given card,
// here an 8 for the 5.
TEST(Counting, HasOtherPartner) {
    const BoardState b = ParseOrFail("38/5/4/-/-/-/-/- .. 28 0").state;
    Card five;
    five.rank = 5;
    // The 8 on pile (0, 0) has two cards under it; the stock's 8 also has two.
    EXPECT_TRUE(b.HasOtherPartner(1, 0, five));
    const BoardState single = ParseOrFail("8/5/-/-/-/-/-/- .. 8 0").state;
    EXPECT_FALSE(single.HasOtherPartner(1, 0, five)) << "one-card piles and stocks do not count";
    const BoardState excluded = ParseOrFail("38/5/-/-/-/-/-/- .. - 0").state;
    EXPECT_FALSE(excluded.HasOtherPartner(0, 0, five)) << "the pile itself is not another partner";
}

} // namespace
