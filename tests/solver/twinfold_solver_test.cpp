#include "model/deal.h"
#include "solver/twinfold_solver.h"
#include "support/positions.h"
#include "support/search_options.h"

#include <gtest/gtest.h>

namespace {

struct EnumerateCase {
    const char* name;
    const char* position;
    bool parking;
    bool anyKing;
    bool guard;
    const char* previous; // a move made from `previousBefore`, or nullptr
    const char* previousBefore;
    const char* expected;
};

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
        const TwinfoldSolver solver;
        MoveData previous;
        if (c.previous) {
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
    EXPECT_EQ(FormatMoves(solver.EnumerateMoves(p.state, nullptr, options, true)), "1 -1 -1 0 -1;0 0 0 0 -1");
    options.cellAvailable[0] = false;
    options.allowParking = false;
    EXPECT_EQ(FormatMoves(solver.EnumerateMoves(p.state, nullptr, options, true)), "");
}

struct SearchCase {
    const char* name;
    const char* position;
    int maxDepth;
    bool root;
    int result;
    const char* line;
};

const SearchCase kSearchCases[] = {
    {"one move clears the table", "Q/-/-/-/-/-/-/- .. A 0", 3, false, 2, "1 -1 -1 0 0"},
    {"a King that clears", "K/-/-/-/-/-/-/- .. - 0", 0, false, 2, "0 0 0 0 0"},
    {"nothing to play", "5/-/-/-/-/-/-/5 .. - 0", 2, false, 0, ""},
    // The only move leads to a position without moves: deeper searches lose the branch.
    {"a lone move found at depth 0", "45/-/-/-/-/-/-/38 .. - 0", 0, false, 1, "0 0 0 1 3"},
    {"a lone move lost at depth 1", "45/-/-/-/-/-/-/38 .. - 0", 1, false, 0, ""},
    // Park the 8, pair A with Q, then the 5 with the parked 8: the line clears the table after three
    // moves of a depth-3 search and is kept as it is.
    {"clearing early in a deep line", "-/-/-/-/-/-/-/Q .. 5A8 0", 3, false, 1,
     "1 -1 -1 0 -1;1 -1 -1 1 3;1 -1 -1 0 -1"},
    // With the guard the single 5 is left for its facing 8; without it (root search) every pair counts.
    {"root search lifts the guard", "5/8/-/8/-/38/-/- .. - 0", 0, true, 3, "0 0 0 1 0"},
    // Eleven parking moves, the repeated King move among them, each a candidate of its own.
    {"every parking move is a candidate", "T27KQ/6658/8359Q/T774Q/2253/QJ538/4AAK/7A2648 .. J9J9AT6J 3", 0,
     false, 11, "0 0 2 0 -1"},
};

TEST(Search, ResultsAndLines) {
    for (const auto& c : kSearchCases) {
        SCOPED_TRACE(c.name);
        const Position p = ParseOrFail(c.position);
        const TwinfoldSolver solver;
        std::vector<MoveData> line;
        const int result = c.root
                               ? solver.RootSearch(p.state, line, 0, c.maxDepth, OptionsFor(p, true, false))
                               : solver.Search(p.state, line, 0, c.maxDepth, OptionsFor(p, true, false));
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(FormatMoves(line), c.line);
    }
}

TEST(Search, LineRecordsCarryTheirPositions) {
    const Position p = Deal(4);
    const TwinfoldSolver solver;
    std::vector<MoveData> line;
    ASSERT_GT(solver.Search(p.state, line, 0, 3, OptionsFor(p, true, false)), 0);
    ASSERT_EQ(line.size(), 4u);
    BoardState expected = p.state;
    for (const MoveData& m : line) {
        EXPECT_TRUE(m.before == expected);
        EXPECT_EQ(m.before.meter, expected.meter);
        expected.ApplyMove(m);
        EXPECT_TRUE(m.after == expected);
        EXPECT_EQ(m.after.meter, expected.meter);
    }
}

// Long piles of sixes and sevens: every top pairs with half the others at every level, so an unbounded
// deep search of this position runs for hours.
std::string LongPiles() {
    const std::string sixes(50, '6'), sevens(50, '7');
    std::string text;
    for (int i = 0; i < 8; ++i)
        text += (i ? "/" : "") + (i % 2 ? sevens : sixes);
    return text + " .. 676767 0";
}

TEST(Search, NodeBudgetBoundsTheWork) {
    const Position p = ParseOrFail(LongPiles());
    const TwinfoldSolver solver;
    SearchOptions options = OptionsFor(p, true, false);
    options.nodeBudget = 5000;
    std::vector<MoveData> line;
    SearchStats stats;
    ASSERT_GT(solver.Search(p.state, line, 0, 8, options, &stats), 0);
    EXPECT_TRUE(stats.budgetReached);
    // Past the budget each open level only scores its remaining candidates.
    EXPECT_GE(stats.nodes, options.nodeBudget);
    EXPECT_LE(stats.nodes, options.nodeBudget + 8 * TwinfoldSolver::kMaxCandidates);
    EXPECT_FALSE(line.empty());

    // A budget the search does not reach changes nothing.
    const Position dealt = Deal(4);
    std::vector<MoveData> unbounded, bounded;
    SearchStats free, capped;
    SearchOptions wide = OptionsFor(dealt, true, false);
    const int expected = solver.Search(dealt.state, unbounded, 0, 3, wide, &free);
    wide.nodeBudget = free.nodes + 1;
    EXPECT_EQ(solver.Search(dealt.state, bounded, 0, 3, wide, &capped), expected);
    EXPECT_FALSE(free.budgetReached);
    EXPECT_FALSE(capped.budgetReached);
    EXPECT_EQ(capped.nodes, free.nodes);
    EXPECT_EQ(FormatMoves(bounded), FormatMoves(unbounded));
}

TEST(Search, FacingPairsOutrankCardsLeft) {
    // No cells in this game: the second move pairs facing tops and wins though the first leaves fewer
    // cards stuck.
    const Position p = ParseOrFail("J5/-/24/39/-/28/-/- xx - 0");
    const TwinfoldSolver solver;
    EXPECT_EQ(FormatMoves(solver.EnumerateMoves(p.state, nullptr, OptionsFor(p, false, false), true)),
              "0 0 0 1 2;0 0 1 1 1");
    std::vector<MoveData> line;
    EXPECT_EQ(solver.Search(p.state, line, 0, 0, OptionsFor(p, false, false)), 2);
    EXPECT_EQ(FormatMoves(line), "0 0 1 1 1");
}

TEST(Search, TriedMovesAreSkippedInRetryMode) {
    const Position p = ParseOrFail("45/-/-/-/-/-/-/38 .. - 0");
    TwinfoldSolver solver;
    MoveData tried;
    static_cast<Move&>(tried) = ParseMove("0 0 0 1 3");
    tried.before = p.state;
    solver.RecordTried(tried);

    std::vector<MoveData> line;
    EXPECT_EQ(solver.Search(p.state, line, 0, 0, OptionsFor(p, false, false)), 1) << "retry mode is off";
    EXPECT_FALSE(solver.IsTriedMove(tried));

    solver.StartRetry();
    EXPECT_TRUE(solver.IsTriedMove(tried));
    line.clear();
    EXPECT_EQ(solver.Search(p.state, line, 0, 0, OptionsFor(p, false, false)), 0);

    tried.before.meter = 2;
    EXPECT_TRUE(solver.IsTriedMove(tried)) << "positions compare without the meter";
    tried.before.piles[0].RemoveTop();
    EXPECT_FALSE(solver.IsTriedMove(tried));
}

// Candidates for ChooseBest, each stated by the position its line ends in.
struct Candidate {
    const char* end;
    int facing;
    int facingFirst;
};

int Choose(const char* cells, std::initializer_list<Candidate> candidates) {
    std::vector<MoveData> best;
    std::vector<int> facing, facingFirst;
    Position any;
    for (const Candidate& c : candidates) {
        MoveData m;
        any = ParseOrFail(c.end);
        m.after = any.state;
        best.push_back(m);
        facing.push_back(c.facing);
        facingFirst.push_back(c.facingFirst);
    }
    const std::array<bool, 2> available{cells[0] == '1', cells[1] == '1'};
    int index = -1;
    return TwinfoldSolver::ChooseBest(best, facing, facingFirst, available, index) ? index : -1;
}

TEST(ChooseBest, CriteriaInOrder) {
    EXPECT_EQ(Choose("11", {}), -1);
    // More usable empty cells first, even against facing pairs.
    EXPECT_EQ(Choose("11", {{"5/8/-/-/-/-/-/- 4. - 0", 3, 1}, {"5/8/-/-/-/-/-/- .. - 0", 0, 0}}), 1);
    // An absent cell does not count as usable.
    EXPECT_EQ(Choose("10", {{"5/8/-/-/-/-/-/- .4 - 0", 1, 0}, {"5/8/-/-/-/-/-/- .. - 0", 0, 0}}), 0);
    // Equal cells: more facing pairs win even with more cards left.
    EXPECT_EQ(Choose("00", {{"-/-/-/-/-/-/-/- .. - 0", 0, 0}, {"5/8/2/J/-/-/-/- .. - 0", 1, 0}}), 1);
    // Then a facing pair first.
    EXPECT_EQ(Choose("00", {{"5/8/-/-/-/-/-/- .. - 0", 1, 0}, {"5/8/-/-/-/-/-/- .. - 0", 1, 1}}), 1);
    // Then fewer stuck cards (remaining minus pairable tops).
    EXPECT_EQ(Choose("00", {{"5/8/3/-/-/-/-/- .. - 0", 0, 0}, {"5/8/-/-/-/-/-/- .. - 0", 0, 0}}), 1);
    // Then more pairable tops: 5/8 (2 of 2) against K/Q/A (3 of 2 plain cards, Kings count).
    EXPECT_EQ(Choose("00", {{"5/8/-/-/-/-/-/- .. - 0", 0, 0}, {"K/Q/A/-/-/-/-/- .. - 0", 0, 0}}), 1);
    // Then fewer piles holding only Kings or nothing.
    EXPECT_EQ(Choose("00", {{"5/8/-/-/-/-/-/- .. - 0", 0, 0}, {"5/8/K3/T/-/-/-/- .. - 0", 0, 0}}), 1);
    // All equal: the earlier stays.
    EXPECT_EQ(Choose("00", {{"5/8/-/-/-/-/-/- .. - 0", 0, 0}, {"8/5/-/-/-/-/-/- .. - 0", 0, 0}}), 0);
}

TEST(ChooseBest, DeadEndsAreSkippedButTheFirstStands) {
    // Cards left, no pairable top, no usable cell: a dead end.
    EXPECT_EQ(Choose("00", {{"5/5/-/-/-/-/-/- .. - 0", 0, 0}, {"4/4/-/-/-/-/-/- .. - 0", 2, 1}}), 0);
    EXPECT_EQ(Choose("00", {{"4/4/-/-/-/-/-/- .. - 0", 2, 1}, {"5/5/-/-/-/-/-/- .. - 0", 0, 0}}), 0);
    // A usable empty cell is a way out, so it is no dead end.
    EXPECT_EQ(Choose("10", {{"5/5/-/-/-/-/-/- 7. - 0", 0, 0}, {"4/4/-/-/-/-/-/- .. - 0", 0, 0}}), 1);
    // A cleared table is no dead end either, though a table with pairable tops outranks it.
    EXPECT_EQ(Choose("00", {{"4/4/-/-/-/-/-/- .. - 0", 0, 0}, {"-/-/-/-/-/-/-/- .. - 0", 0, 0}}), 1);
    EXPECT_EQ(Choose("00", {{"5/8/-/-/-/-/-/- .. - 0", 0, 0}, {"-/-/-/-/-/-/-/- .. - 0", 0, 0}}), 0);
}

} // namespace
