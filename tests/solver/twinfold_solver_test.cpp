#include "model/deal.h"
#include "solver/twinfold_solver.h"
#include "support/positions.h"
#include "support/search_options.h"

#include <gtest/gtest.h>

namespace {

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
