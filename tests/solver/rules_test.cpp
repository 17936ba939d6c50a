/*
 * Pins down the card rules with tables of positions written as text. ParseOrFail turns the text
 * into a Position; ApplyMove then changes its state, or EnumerateMoves lists what may be played
 * from it. The result is formatted back to text and compared, so a difference in the piles, cells,
 * stock or meter shows, and so does a change in the order of the listed moves. The counting tests
 * put their questions to BoardState directly.
 */
#include "solver/twinfold_solver.h"
#include "support/positions.h"
#include "support/search_options.h"

#include <gtest/gtest.h>

namespace {

// A position lists eight piles, two cells, the stock and the meter. The piles alternate between
// the sides: index = 2 * row + side, so the sixth pile, index 5, is side 1, row 2. The last card
// written in a pile or in the stock is its top. "." is an empty cell, "x" an absent one.
struct ApplyCase {
    const char* name;
    const char* before;
    // Five numbers: 1 for the stock or 0 for the board, source side and row, target side and row.
    // Row -1 means a cell, with its number in the side, so "0 1 -1 0 -1" plays cell 1 on cell 0.
    // The stock has -1 for both source numbers. A King taken from a pile names its own pile as the
    // target; a stock card removed alone has -1 there.
    const char* move;
    const char* after;
};

// The meter runs from 0 to 3. A pair across rows, on one side, with a cell or with the stock adds
// 1 modulo 4, so 3 becomes 0. A facing pair, two piles of one row, sets it to 0, as does removing
// a King. Parking keeps it, and so does a pile top laid on an empty pile, but a cell card laid
// there advances it: 2 becomes 3 in the last case.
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

TEST(ApplyMove, EveryMoveShape) {
    for (const auto& c : kApplyCases) {
        SCOPED_TRACE(c.name);
        Position p = ParseOrFail(c.before);
        // Two cards whose ranks do not make 13 are no error: the position has to stay as it was,
        // meter included.
        p.state.ApplyMove(ParseMove(c.move));
        EXPECT_EQ(FormatPosition(p), c.after);
    }
}

TEST(ApplyMove, ThreeAdvancesFromThree) {
    Position p = ParseOrFail("5/9/4/8/3/-/-/T .. - 3");
    int meters[3];
    // All three pairs cross rows: 5 with 8, 4 with 9 and 3 with 10. The meter goes from 3 to 0, 1
    // and 2, so it goes on counting after the wrap.
    const char* moves[] = {"0 0 0 1 1", "0 0 1 1 0", "0 0 2 1 3"};
    for (int i = 0; i < 3; ++i) {
        p.state.ApplyMove(ParseMove(moves[i]));
        meters[i] = p.state.meter;
    }
    EXPECT_EQ(meters[0], 0);
    EXPECT_EQ(meters[1], 1);
    EXPECT_EQ(meters[2], 2);
}

TEST(ApplyMove, EmptiedCellIsNotARecognisedEmptyCell) {
    // 3 and 10 make 13, so the pair empties both the pile and cell 0.
    Position p = ParseOrFail("3/-/-/-/-/-/-/- T. - 0");
    p.state.ApplyMove(ParseMove("0 0 0 0 -1"));
    EXPECT_EQ(p.state.cells[0].color, Card::kEmptyCellColor);
    // An emptied cell is printed as "." like one that was empty from the start, yet the two states
    // compare unequal. The text comparisons above cannot show this, and code that looks for equal
    // positions has to reckon with it.
    EXPECT_FALSE(p.state == ParseOrFail("-/-/-/-/-/-/-/- .. - 1").state);
}

TEST(ApplyMove, EmptySourceIsAnInvalidArgument) {
    Position p = ParseOrFail("-/-/-/-/-/-/-/- .. - 0");
    // An empty stock here and an empty pile in the next line: a source without a card throws,
    // unlike a pair that does not fit.
    EXPECT_THROW(p.state.ApplyMove(ParseMove("1 -1 -1 0 -1")), std::invalid_argument);
    EXPECT_THROW(p.state.ApplyMove(ParseMove("0 0 1 1 1")), std::invalid_argument);
}

TEST(Counting, Queries) {
    const struct {
        // Kings count as cards but not as remaining, and a pile that holds just a King counts as
        // clear. So "5/-/-/-/-/-/-/K 8x - 2" has 3 cards, 2 remaining (the 5 and the 8) and 7
        // clear piles. Its one pairable top is the King, although the meter is at 2. In "2K" the 2
        // underneath keeps the pile from being clear.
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

TEST(Counting, HasOtherPartner) {
    const BoardState b = ParseOrFail("38/5/4/-/-/-/-/- .. 28 0").state;
    Card five;
    // The rank is all that is set, since partners are found by the sum of 13: a 5 looks for an 8.
    five.rank = 5;
    // The 8 on pile (0, 0) has two cards under it; the stock's 8 also has two.
    EXPECT_TRUE(b.HasOtherPartner(1, 0, five));
    // Both 8s are the last card of their pile or stock here, which is what separates this position
    // from the one above.
    const BoardState single = ParseOrFail("8/5/-/-/-/-/-/- .. 8 0").state;
    EXPECT_FALSE(single.HasOtherPartner(1, 0, five)) << "one-card piles and stocks do not count";
    const BoardState excluded = ParseOrFail("38/5/-/-/-/-/-/- .. - 0").state;
    EXPECT_FALSE(excluded.HasOtherPartner(0, 0, five)) << "the pile itself is not another partner";
}

// One call of EnumerateMoves: the position, three switches, an optional previous move, and the
// moves expected in order, joined by ";".
struct EnumerateCase {
    const char* name;
    const char* position;
    bool parking;
    bool anyKing;
    bool guard;
    // Set together with previousBefore or not at all, because the test parses the second whenever
    // the first is there.
    const char* previous; // a move made from `previousBefore`, or nullptr
    const char* previousBefore;
    const char* expected;
};

// The list is not freed of duplicates: a move that fits as a pair and again as parking appears
// twice, as with the stock 4 and the 9 in cell 1. In the case after parking from (0, 2), the 4s on
// the other piles could have taken the 9 while it still lay on its pile, so just the 4 it
// uncovered is offered for the cell.
const EnumerateCase kEnumerateCases[] = {
    {"nothing to play", "-/-/-/-/-/-/-/- .. - 0", true, true, true, nullptr, nullptr, ""},
    {"a King at meter 0", "K/-/-/-/-/-/-/- .. - 0", false, false, true, nullptr, nullptr, "0 0 0 0 0"},
    {"the meter holds Kings back", "K/-/-/-/-/-/-/- .. - 2", false, false, true, nullptr, nullptr, ""},
    {"any King may go", "K/-/-/-/-/-/-/- .. - 2", false, true, true, nullptr, nullptr, "0 0 0 0 0"},
    {"a stock King waits for the meter", "-/-/-/-/-/-/-/2 .. K 2", false, false, true, nullptr, nullptr, ""},
    {"a stock King is the only stock move", "-/-/-/-/-/-/-/- .. K 0", false, false, true, nullptr, nullptr,
     "1 -1 -1 -1 -1"},
    {"kings in side-then-row order", "-/K/K/-/-/-/-/- .. - 0", false, false, true, nullptr, nullptr,
     "0 0 1 0 1;0 1 0 1 0"},
    {"pairs listed once, first orientation", "Q/-/-/-/-/-/-/A .. - 0", false, false, true, nullptr, nullptr,
     "0 0 0 1 3"},
    {"cell card with stock and piles", "-/-/2/-/-/5/-/- 9. 4 0", false, false, true, nullptr, nullptr,
     "1 -1 -1 0 -1"},
    {"cell card pairs with pile tops", "4/-/-/-/-/-/-/4 9. - 0", false, false, true, nullptr, nullptr,
     "0 0 0 0 -1;0 1 3 0 -1"},
    {"stock with piles", "5/-/-/-/5/-/-/- .. 8 0", false, false, true, nullptr, nullptr,
     "1 -1 -1 0 0;1 -1 -1 0 2"},
    {"stock spares a one-card pile that has another partner", "5/35/-/-/-/-/-/- .. 8 0", false, false, true,
     nullptr, nullptr, "1 -1 -1 1 0"},
    // The 8 at (1, 1) is alone and the 5 has another partner at (1, 2): that pair across rows would
    // waste a pile; the same pair within a row (the facing 8 at (1, 0)) is always listed.
    {"guard: a single left when another partner exists", "5/8/-/8/-/38/-/- .. - 0", false, false, true,
     nullptr, nullptr, "0 0 0 1 0;0 0 0 1 2"},
    {"no guard lists it", "5/8/-/8/-/38/-/- .. - 0", false, false, false, nullptr, nullptr,
     "0 0 0 1 0;0 0 0 1 1;0 0 0 1 2"},
    {"parking offers one empty cell", "-/-/-/-/-/-/-/34 .. - 0", true, false, true, nullptr, nullptr,
     "0 1 3 0 -1"},
    {"parking without permission", "-/-/-/-/-/-/-/34 .. - 0", false, false, true, nullptr, nullptr, ""},
    {"parking needs two plain cards", "-/-/-/-/-/-/-/K4 .. - 0", true, false, true, nullptr, nullptr, ""},
    {"parking into cell 1 when cell 0 is absent", "-/-/-/-/-/-/-/34 x. - 0", true, false, true, nullptr,
     nullptr, "0 1 3 1 -1"},
    {"parking from the stock and a pairing cell", "-/-/-/-/-/-/-/- .9 34 0", true, false, true, nullptr,
     nullptr, "1 -1 -1 1 -1;1 -1 -1 0 -1;1 -1 -1 1 -1"},
    // A pile's top is offered to a cell whenever the two ranks make 13, and an empty cell counts as 0:
    // a King waiting on the meter goes to the first empty cell twice and to the second once.
    {"parking a pile King by the sum", "-/-/-/-/-/-/-/34K .. - 2", true, false, true, nullptr, nullptr,
     "0 1 3 0 -1;0 1 3 0 -1;0 1 3 1 -1"},
    {"parking a pile King in a dealt game", "T27KQ/6658/8359Q/T774Q/2253/QJ538/4AAK/7A2648 .. J9J9AT6J 3",
     true, false, true, nullptr, nullptr,
     "1 -1 -1 0 -1;0 0 0 0 -1;0 0 1 0 -1;0 0 2 0 -1;0 0 3 0 -1;0 0 3 0 -1;0 0 3 1 -1;0 1 0 0 -1;0 1 1 0 -1;"
     "0 1 2 0 -1;0 1 3 0 -1"},
    {"no parking while tops pair", "5/-/-/-/-/-/-/348 .. - 0", true, false, true, nullptr, nullptr,
     "0 0 0 1 3"},
    {"after parking from (0, 2) only that pile may follow into the cell", "4/-/-/-/4/-/-/4 .9 - 0", false,
     false, true, "0 0 2 1 -1", "4/-/-/-/49/-/-/4 .. - 0", "0 0 2 1 -1"},
    {"a card just parked from the stock is left alone", "9/-/-/-/-/-/-/- 9. 4 0", false, false, true,
     "1 -1 -1 0 -1", "9/-/-/-/-/-/-/- .. 49 0", "1 -1 -1 0 0"},
    {"the same cell pairs when nothing was parked", "9/-/-/-/-/-/-/- 9. 4 0", false, false, true, nullptr,
     nullptr, "1 -1 -1 0 -1;1 -1 -1 0 0"},
};

TEST(EnumerateMoves, PhasesAndPruning) {
    for (const auto& c : kEnumerateCases) {
        SCOPED_TRACE(c.name);
        const Position p = ParseOrFail(c.position);
        // A new solver for each case, so nothing kept from one enumeration can affect the next.
        const TwinfoldSolver solver;
        MoveData previous;
        if (c.previous) {
            // Assigns just the Move part of the MoveData; the board before that move is filled in
            // separately below. Both are needed, as the pruning after parking looks at what the
            // previous move did.
            static_cast<Move&>(previous) = ParseMove(c.previous);
            previous.before = ParseOrFail(c.previousBefore).state;
        }
        const MoveList moves = solver.EnumerateMoves(p.state, c.previous ? &previous : nullptr,
                                                     OptionsFor(p, c.parking, c.anyKing), c.guard);
        EXPECT_EQ(FormatMoves(moves), c.expected);
    }
}

TEST(EnumerateMoves, AnAbsentCellIsNotLookedAt) {
    const Position p = ParseOrFail("4/-/-/-/-/-/-/- 9. 4 0");
    const TwinfoldSolver solver;
    SearchOptions options = OptionsFor(p, true, false);
    // The 9 in cell 0 pairs with the stock's 4 and with the pile's 4, and the stock's move is
    // listed first.
    EXPECT_EQ(FormatMoves(solver.EnumerateMoves(p.state, nullptr, options, true)), "1 -1 -1 0 -1;0 0 0 0 -1");
    // The 9 is still in the state; the option alone hides it, and both pairs have to go. Parking
    // is switched off as well, so that the empty cell 1 cannot add moves and the list depends on
    // pairing alone.
    options.cellAvailable[0] = false;
    options.allowParking = false;
    EXPECT_EQ(FormatMoves(solver.EnumerateMoves(p.state, nullptr, options, true)), "");
}

} // namespace
