#include "model/deal.h"
#include "solver/strong_solver.h"
#include "support/positions.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <optional>
#include <random>
#include <set>

namespace {

// The table's own rules for one move (practice/src/rules.js: pairMove, placeMove, kingMove), written
// apart from ApplyMove: true when a player can make the move by clicking its two places.
bool TableAccepts(const BoardState& p, const std::array<bool, 2>& cells, const Move& m) {
    auto exposed = [&](int side, int row, bool stock) -> int {
        if (stock)
            return p.stock.IsEmpty() ? 0 : p.stock.Top().rank;
        if (row == -1)
            return side >= 0 && side <= 1 && cells[side] ? p.cells[side].rank : 0;
        return p.Pile(side, row).IsEmpty() ? 0 : p.Pile(side, row).Top().rank;
    };
    const int source = exposed(m.fromSide, m.fromRow, m.fromStock == 1);
    if (source == 0)
        return false;
    const bool kingRemoval = m.fromStock ? m.toSide == -1 && m.toRow == -1
                                         : m.fromRow >= 0 && m.fromSide == m.toSide && m.fromRow == m.toRow;
    if (kingRemoval)
        return source == 13;
    if (m.toRow == -1 && (m.toSide < 0 || m.toSide > 1 || !cells[m.toSide]))
        return false;
    if (m.toRow == -1 && m.fromRow == -1 && !m.fromStock && m.toSide == m.fromSide)
        return false;
    const int target = exposed(m.toSide, m.toRow, false);
    if (target != 0)
        return source + target == 13;
    // Onto an empty place: a King is removed by the click that would pick it up, a cell card goes
    // onto a pile only, the stock top into a cell only.
    if (source == 13 && (m.fromRow >= 0 || m.fromStock))
        return false;
    return m.toRow == -1 ? m.fromRow != -1 || m.fromStock : !m.fromStock;
}

// Replays a line on the position, checking each move against the table's rules; true when every move
// is accepted and the table ends empty.
::testing::AssertionResult ClearsTheTable(Position p, const std::vector<Move>& line) {
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (!TableAccepts(p.state, p.cellAvailable, line[i]))
            return ::testing::AssertionFailure() << "move " << i + 1 << " (" << FormatMove(line[i])
                                                 << ") is refused in " << FormatPosition(p);
        p.state.ApplyMove(line[i]);
    }
    if (!p.state.IsCleared())
        return ::testing::AssertionFailure() << "the line ends in " << FormatPosition(p);
    return ::testing::AssertionSuccess();
}

const char* VerdictName(Verdict v) {
    return v == Verdict::Won ? "won" : v == Verdict::Lost ? "lost" : "unknown";
}

struct SolveCase {
    const char* name;
    const char* position;
    bool allowParking;
    Verdict verdict;
    const char* line; // the expected line when it is the only sensible one, else nullptr
};

const SolveCase kSolveCases[] = {
    {"an empty table is won", "-/-/-/-/-/-/-/- .. - 0", true, Verdict::Won, ""},
    {"a King goes whatever the meter shows", "K/-/-/-/-/-/-/- .. K 3", true, Verdict::Won,
     "0 0 0 0 0;1 -1 -1 -1 -1"},
    {"the two cell cards pair", "-/-/-/-/-/-/-/- 49 - 0", true, Verdict::Won, "0 1 -1 0 -1"},
    {"a King in a cell goes onto an empty pile, then off the table", "-/-/-/-/-/-/-/- Kx - 1", true,
     Verdict::Won, "0 0 -1 0 0;0 0 0 0 0"},
    // The stock top must be parked while the only cell holds a Jack whose 2 is in the stock: the Jack
    // goes onto an empty pile first.
    {"a cell card onto an empty pile makes room", "-/-/-/-/-/-/-/- Jx 825 0", true, Verdict::Won,
     "0 0 -1 0 0;1 -1 -1 0 -1;1 -1 -1 0 0;1 -1 -1 0 -1"},
    {"without parking the stock's 5 cannot go", "-/-/-/-/-/-/-/- Jx 825 0", false, Verdict::Lost, nullptr},
    // With no cell the 5 goes onto an empty pile, uncovering the 2 for the Jack and then the 8.
    {"a pile top onto an empty pile", "825/-/-/-/-/-/-/- xx J 0", true, Verdict::Won, nullptr},
    // No two tops pair and every partner lies under a top.
    {"every partner buried and no room", "58/58/3T/3T/67/67/2J/2J xx - 0", true, Verdict::Lost, nullptr},
    {"the same with one cell", "58/58/3T/3T/67/67/2J/2J .x - 0", true, Verdict::Won, nullptr},
    {"two cells hold the stock's 8 and 3", "-/-/-/-/-/-/-/- .. 5T38 0", true, Verdict::Won, nullptr},
    // The stock top cannot go onto a pile, but a cell card can, which frees the cell for the next one.
    {"one cell and an empty pile do the work of two cells", "-/-/-/-/-/-/-/- .x 5T38 0", true, Verdict::Won,
     "1 -1 -1 0 -1;0 0 -1 0 0;1 -1 -1 0 -1;1 -1 -1 0 -1;1 -1 -1 0 0"},
    {"ranks that cannot all pair", "5/5/8/-/-/-/-/- .. - 0", true, Verdict::Lost, nullptr},
    // Only the stock's top is exposed: with nothing parked, its cards pair only with cards outside it.
    {"stock cards without partners outside the stock", "-/-/-/-/-/-/-/- xx 5858 0", true, Verdict::Lost,
     nullptr},
    {"the same stock with two cells", "-/-/-/-/-/-/-/- .. 5858 0", true, Verdict::Won, nullptr},
    {"the same stock with cells but no parking", "-/-/-/-/-/-/-/- .. 5858 0", false, Verdict::Lost, nullptr},
};

TEST(StrongSolver, VerdictsAndLines) {
    StrongSolver solver(12);
    for (const auto& c : kSolveCases) {
        SCOPED_TRACE(c.name);
        const Position p = ParseOrFail(c.position);
        const SolveResult r = solver.Solve(p.state, p.cellAvailable, c.allowParking, {});
        EXPECT_STREQ(VerdictName(r.verdict), VerdictName(c.verdict));
        if (r.verdict == Verdict::Won) {
            EXPECT_TRUE(ClearsTheTable(p, r.line));
        } else {
            EXPECT_TRUE(r.line.empty());
        }
        if (c.line) {
            EXPECT_EQ(FormatMoves(r.line), c.line);
        }
    }
}

TEST(StrongSolver, DealtGamesAreSolvedWithLinesTheTableAccepts) {
    StrongSolver solver;
    // Seed 304 with one cell: after the King, no two tops pair and one cell cannot dig any pair out.
    const struct {
        std::uint32_t seed;
        int cells;
        Verdict verdict;
    } cases[] = {{1, 2, Verdict::Won},
                 {1, 0, Verdict::Won},
                 {304, 1, Verdict::Lost},
                 {957, 0, Verdict::Lost},
                 {7, 1, Verdict::Won}};
    for (const auto& c : cases) {
        SCOPED_TRACE("seed " + std::to_string(c.seed) + ", cells " + std::to_string(c.cells));
        const Position p = Deal(c.seed, c.cells);
        const SolveResult r = solver.Solve(p.state, p.cellAvailable, true, {});
        EXPECT_STREQ(VerdictName(r.verdict), VerdictName(c.verdict));
        if (r.verdict == Verdict::Won) {
            EXPECT_TRUE(ClearsTheTable(p, r.line));
        }
    }
}

TEST(StrongSolver, ABudgetSpentIsUnknown) {
    StrongSolver solver;
    const Position p = Deal(7363, 0); // won, but only after some five thousand positions
    const SolveResult byNodes = solver.Solve(p.state, p.cellAvailable, true, {1000, 0});
    EXPECT_EQ(byNodes.verdict, Verdict::Unknown);
    EXPECT_TRUE(byNodes.line.empty());
    EXPECT_LE(byNodes.nodes, 1001u);
    // What the spent solve set aside does not leak into the next one.
    const SolveResult unlimited = solver.Solve(p.state, p.cellAvailable, true, {});
    EXPECT_EQ(unlimited.verdict, Verdict::Won);
    EXPECT_GT(unlimited.nodes, 1000u);
    EXPECT_TRUE(ClearsTheTable(p, unlimited.line));
}

TEST(StrongSolver, ACardInAnAbsentCellNeverLeaves) {
    StrongSolver solver(8);
    Position p = ParseOrFail("8/-/-/-/-/-/-/- .x - 0");
    p.state.cells[1].rank = 5; // as a misread could leave it: the notation has no such cell
    EXPECT_EQ(solver.Solve(p.state, p.cellAvailable, true, {}).verdict, Verdict::Lost);
    p.cellAvailable[1] = true;
    EXPECT_EQ(solver.Solve(p.state, p.cellAvailable, true, {}).verdict, Verdict::Won);
}

// A plain search over every move the table accepts, on exact positions (no pruning, no symmetry): a
// walk through every position reachable from the start, held as text.
class Reference {
public:
    static bool Won(const Position& start) {
        std::set<std::string> seen;
        std::vector<std::string> queue{FormatPosition(start)};
        auto withoutMeter = [](std::string text) { return text.substr(0, text.rfind(' ')); };
        seen.insert(withoutMeter(queue.front()));
        while (!queue.empty()) {
            const Position p = *ParsePosition(queue.back());
            queue.pop_back();
            if (p.state.IsCleared())
                return true;
            for (const Move& m : Candidates()) {
                if (!TableAccepts(p.state, p.cellAvailable, m))
                    continue;
                Position next = p;
                next.state.ApplyMove(m);
                std::string text = FormatPosition(next);
                if (seen.insert(withoutMeter(text)).second)
                    queue.push_back(std::move(text));
            }
        }
        return false;
    }

    // The fewest cards any line leaves, and the fewest moves that leave that many: a walk by depth.
    // Nothing when more than `limit` positions can be reached.
    static std::optional<std::pair<int, int>> Fewest(const Position& start, std::size_t limit) {
        std::set<std::string> seen;
        std::vector<std::string> level{FormatPosition(start)};
        auto withoutMeter = [](std::string text) { return text.substr(0, text.rfind(' ')); };
        seen.insert(withoutMeter(level.front()));
        std::pair<int, int> best{start.state.CountCards(), 0};
        for (int depth = 0; !level.empty(); ++depth) {
            std::vector<std::string> next;
            for (const std::string& text : level) {
                const Position p = *ParsePosition(text);
                if (p.state.CountCards() < best.first)
                    best = {p.state.CountCards(), depth};
                for (const Move& m : Candidates()) {
                    if (!TableAccepts(p.state, p.cellAvailable, m))
                        continue;
                    Position after = p;
                    after.state.ApplyMove(m);
                    std::string afterText = FormatPosition(after);
                    if (seen.insert(withoutMeter(afterText)).second)
                        next.push_back(std::move(afterText));
                }
                if (seen.size() > limit)
                    return std::nullopt;
            }
            level = std::move(next);
        }
        return best;
    }

private:
    // Every five-integer move between two places of the table, plus the cell pair.
    static const std::vector<Move>& Candidates() {
        static const std::vector<Move> s_all = [] {
            std::vector<std::array<int, 3>> places; // fromStock, side, row
            for (int s = 0; s < 2; ++s)
                for (int r = 0; r < 4; ++r)
                    places.push_back({0, s, r});
            places.push_back({0, 0, -1});
            places.push_back({0, 1, -1});
            places.push_back({1, -1, -1});
            std::vector<Move> all;
            for (const auto& a : places)
                for (const auto& b : places)
                    if (b[0] == 0 || a[0] == 1)
                        all.push_back({a[0], a[1], a[2], b[1], b[2]});
            return all;
        }();
        return s_all;
    }
};

// Random small positions: a few pairs and Kings spread over piles, stock and cells; with `strays`,
// up to that many cards without a partner (and fewer pairs, so that a walk through every reachable
// position stays short), so that most cannot be cleared.
Position RandomPosition(std::mt19937& random, int strays = 0) {
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    std::vector<int> ranks;
    const int pairs = strays > 0 ? 2 + pick(3) : 3 + pick(4);
    for (int i = 0; i < pairs; ++i) {
        const int r = 1 + pick(12);
        ranks.push_back(r);
        ranks.push_back(13 - r);
    }
    for (int k = pick(3); k > 0; --k)
        ranks.push_back(13);
    for (int k = strays > 0 ? pick(strays + 1) : 0; k > 0; --k)
        ranks.push_back(1 + pick(12));
    std::shuffle(ranks.begin(), ranks.end(), random);
    Position p;
    const int cells = std::max(0, pick(4) - 1); // none half the time
    p.cellAvailable = {cells >= 1, cells >= 2};
    const int piles = 1 + pick(4);
    for (int rank : ranks) {
        Card card;
        card.rank = rank;
        const int where = pick(piles + 3);
        if (where < piles)
            p.state.piles[where].Add(card);
        else if (where < piles + 2 && p.cellAvailable[where - piles] &&
                 p.state.cells[where - piles].rank == 0)
            p.state.cells[where - piles] = card;
        else
            p.state.stock.Add(card);
    }
    return p;
}

TEST(StrongSolver, AgreesWithAPlainSearchOnRandomPositions) {
    std::mt19937 random(20261213);
    StrongSolver solver(14);
    int won = 0;
    for (int i = 0; i < 200; ++i) {
        const Position p = RandomPosition(random);
        SCOPED_TRACE(FormatPosition(p));
        const bool expected = Reference::Won(p);
        const SolveResult r = solver.Solve(p.state, p.cellAvailable, true, {});
        ASSERT_STREQ(VerdictName(r.verdict), expected ? "won" : "lost");
        if (expected) {
            ASSERT_TRUE(ClearsTheTable(p, r.line));
        }
        won += expected;
    }
    // Both answers must be well represented for the comparison to mean something.
    EXPECT_GT(won, 60);
    EXPECT_LT(won, 140);
}

// Replays a line on the position, checking each move against the table's rules; true when every move
// is accepted and the table ends with `cardsLeft` cards.
::testing::AssertionResult Leaves(Position p, const std::vector<Move>& line, int cardsLeft) {
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (!TableAccepts(p.state, p.cellAvailable, line[i]))
            return ::testing::AssertionFailure() << "move " << i + 1 << " (" << FormatMove(line[i])
                                                 << ") is refused in " << FormatPosition(p);
        p.state.ApplyMove(line[i]);
    }
    if (p.state.CountCards() != cardsLeft)
        return ::testing::AssertionFailure() << "the line ends in " << FormatPosition(p);
    return ::testing::AssertionSuccess();
}

struct MostCase {
    const char* name;
    const char* position;
    int cardsLeft;
    const char* line;
};

const MostCase kMostCases[] = {
    {"the two cell cards pair; the 3s stay", "3/-/-/-/-/-/-/3 94 - 1", 2, "0 1 -1 0 -1"},
    {"every partner buried and no room: nothing goes", "58/58/3T/3T/67/67/2J/2J xx - 0", 16, ""},
    {"a stray 5 stays; the pair goes in one move, not by way of a cell", "5/5/8/-/-/-/-/- .. - 0", 1,
     "0 0 0 0 1"},
    // The King first (it is removed whatever else happens), then the 8 dug out of the stock by the cell.
    {"a King and a pair out of the stock", "5K/-/-/-/-/-/-/- .x 87 0", 1,
     "0 0 0 0 0;1 -1 -1 0 -1;1 -1 -1 0 0"},
};

TEST(StrongSolver, RemoveMostOnTablesThatCannotBeCleared) {
    StrongSolver solver(12);
    for (const auto& c : kMostCases) {
        SCOPED_TRACE(c.name);
        const Position p = ParseOrFail(c.position);
        const SolveResult r = solver.RemoveMost(p.state, p.cellAvailable, true, {});
        EXPECT_STREQ(VerdictName(r.verdict), "lost");
        EXPECT_EQ(r.cardsLeft, c.cardsLeft);
        EXPECT_TRUE(Leaves(p, r.line, c.cardsLeft));
        EXPECT_EQ(FormatMoves(r.line), c.line);
    }
}

TEST(StrongSolver, RemoveMostAgreesWithAPlainSearchOnRandomPositions) {
    std::mt19937 random(13122026);
    StrongSolver solver(14);
    int lost = 0, compared = 0;
    for (int i = 0; i < 200; ++i) {
        const Position p = RandomPosition(random, 3);
        SCOPED_TRACE(FormatPosition(p));
        const auto fewest = Reference::Fewest(p, 5000);
        if (!fewest)
            continue; // too many positions for the plain walk
        ++compared;
        const auto [cards, moves] = *fewest;
        const SolveResult r = solver.RemoveMost(p.state, p.cellAvailable, true, {});
        ASSERT_EQ(r.cardsLeft, cards);
        ASSERT_EQ(static_cast<int>(r.line.size()), moves);
        ASSERT_TRUE(Leaves(p, r.line, cards));
        lost += cards > 0;
    }
    // Enough positions, and enough of them lost, for the comparison to mean something.
    EXPECT_GT(compared, 60);
    EXPECT_GT(lost, compared / 3);
}

TEST(StrongSolver, RemoveMostWithASpentBudgetKeepsTheBestLineFound) {
    StrongSolver solver;
    const Position p = Deal(957, 0); // lost, after a long search
    const SolveResult r = solver.RemoveMost(p.state, p.cellAvailable, true, {200, 0});
    EXPECT_EQ(r.verdict, Verdict::Unknown);
    EXPECT_LE(r.nodes, 201u);
    EXPECT_LT(r.cardsLeft, p.state.CountCards());
    EXPECT_TRUE(Leaves(p, r.line, r.cardsLeft));
}

} // namespace
