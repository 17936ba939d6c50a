// The search keeps only the running best candidate and the bare moves of lines; this test holds it
// against a plain rendering of the ranking rules that stores every candidate line in full and ranks
// them at the end, on many positions from dealt games.
#include "model/deal.h"
#include "solver/twinfold_solver.h"
#include "support/positions.h"
#include "support/search_options.h"

#include <gtest/gtest.h>

namespace {

// Counts over the whole line it is given, so moves made before the current level count too.
int CountFacing(const std::vector<MoveData>& line) {
    int n = 0;
    for (const MoveData& m : line)
        n += m.IsFacingPair() ? 1 : 0;
    return n;
}

// Tries each enumerated move, recurses until `depth` reaches `maxDepth`, then ranks the surviving
// lines with ChooseBest. From depth 0, maxDepth 3 gives lines of up to four moves. Returns 0 with
// `line` untouched when no candidate survives, 2 when a move at this level clears the table,
// otherwise the number of candidates kept. `guard` applies to this level only; deeper levels run
// with it on.
int ReferenceSearch(const TwinfoldSolver& solver, const BoardState& position, std::vector<MoveData>& line,
                    int depth, int maxDepth, const SearchOptions& options, bool guard) {
    const bool leaf = depth >= maxDepth;
    std::vector<MoveData> best;
    std::vector<std::vector<MoveData>> lines;
    bool extended = false;
    // The last move of the line matters because enumeration prunes differently right after a card
    // was parked.
    const MoveList moves =
        solver.EnumerateMoves(position, line.empty() ? nullptr : &line.back(), options, guard);
    for (const Move& move : moves) {
        MoveData record;
        static_cast<Move&>(record) = move;
        record.before = position;
        record.after = position;
        record.after.ApplyMove(move);
        // A clearing move ends this level at once, whatever candidates were gathered and before
        // the tried-move check. The 2 is a fixed result, not a count; the level above sees only a
        // nonzero value and keeps the line as one candidate.
        if (record.after.IsCleared()) {
            line.push_back(record);
            return 2;
        }
        if (solver.IsTriedMove(record))
            continue;
        if (!leaf) {
            std::vector<MoveData> child = line;
            child.push_back(record);
            const int r = ReferenceSearch(solver, record.after, child, depth + 1, maxDepth, options, true);
            // A branch whose deeper search finds nothing is dropped, even though its own move was
            // legal. The last record stands for the line, since ranking looks at the position
            // where the line ends.
            if (r != 0 && !child.empty() && best.size() < TwinfoldSolver::kMaxCandidates) {
                best.push_back(child.back());
                lines.push_back(child);
                extended = true;
            }
        } else if (best.size() < TwinfoldSolver::kMaxCandidates) {
            best.push_back(record);
            lines.push_back({record});
        }
    }
    // Candidates of one level share the moves already in `line`, so leaving those out at a leaf
    // lowers each count equally and keeps the order. The first-move flag tells candidates apart
    // only at a leaf or when `line` came in empty; otherwise they all start with the same move.
    std::vector<int> facing, facingFirst;
    for (const auto& l : lines) {
        facing.push_back(CountFacing(l));
        facingFirst.push_back(l.front().IsFacingPair() ? 1 : 0);
    }
    int index = 0;
    if (!TwinfoldSolver::ChooseBest(best, facing, facingFirst, options.cellAvailable, index))
        return 0;
    // Deeper lines already include the incoming moves and replace `line`; a leaf candidate is a
    // single move to append.
    if (extended)
        line = lines[index];
    else
        line.push_back(best[index]);
    return static_cast<int>(best.size());
}

// Positions from dealt games: the deal itself and the positions reached by playing its searched lines.
std::vector<Position> SamplePositions() {
    std::vector<Position> out;
    for (std::uint32_t seed = 1; seed <= 14; ++seed) {
        // The cell count cycles with the seed: seed 1 has one cell, seed 2 two, seed 3 none.
        Position p = Deal(seed, static_cast<int>(seed % 3));
        const TwinfoldSolver solver;
        for (int step = 0; step < 8; ++step) {
            // Stored before searching, so the position where a game gets stuck or is cleared is
            // sampled too.
            out.push_back(p);
            std::vector<MoveData> line;
            if (solver.Search(p.state, line, 0, 1, OptionsFor(p, true, step % 2 == 1)) == 0)
                break;
            for (const MoveData& m : line)
                p.state.ApplyMove(m);
        }
    }
    return out;
}

void ExpectSameLines(const std::vector<MoveData>& a, const std::vector<MoveData>& b) {
    // Equal text means equal length, which keeps b[i] in range below.
    ASSERT_EQ(FormatMoves(a), FormatMoves(b));
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_TRUE(a[i].before == b[i].before && a[i].after == b[i].after) << "move " << i;
        // Compared separately because position equality leaves the meter out.
        EXPECT_EQ(a[i].after.meter, b[i].after.meter) << "move " << i;
    }
}

TEST(SearchReference, SameChoiceAsFullCandidateLists) {
    const auto positions = SamplePositions();
    ASSERT_GT(positions.size(), 60u);
    int compared = 0;
    for (const Position& p : positions) {
        const TwinfoldSolver solver;
        for (int maxDepth = 0; maxDepth <= 3; ++maxDepth)
            for (int flags = 0; flags < 4; ++flags) {
                // Bit 0 allows parking, bit 1 lets any King go.
                const SearchOptions options = OptionsFor(p, flags & 1, flags & 2);
                SCOPED_TRACE(FormatPosition(p) + " depth " + std::to_string(maxDepth) + " flags " +
                             std::to_string(flags));
                std::vector<MoveData> fast, reference;
                EXPECT_EQ(solver.Search(p.state, fast, 0, maxDepth, options),
                          ReferenceSearch(solver, p.state, reference, 0, maxDepth, options, true));
                ExpectSameLines(fast, reference);
                if (maxDepth == 0) {
                    // Both searches extend the line passed in, so it must be emptied first.
                    fast.clear();
                    reference.clear();
                    EXPECT_EQ(solver.RootSearch(p.state, fast, 0, 0, options),
                              ReferenceSearch(solver, p.state, reference, 0, 0, options, false));
                    ExpectSameLines(fast, reference);
                }
                ++compared;
            }
    }
    // Each position is compared 4 depths x 4 flag sets = 16 times, so the 61 or more positions
    // give at least 976.
    EXPECT_GT(compared, 900);
}

TEST(SearchReference, SameChoiceWithALineAlreadyPlayedAndInRetryMode) {
    // A line passed in counts towards the facing pairs of every candidate; tried moves are skipped.
    for (const Position& p : SamplePositions()) {
        TwinfoldSolver solver;
        std::vector<MoveData> first;
        if (solver.Search(p.state, first, 0, 0, OptionsFor(p, true, false)) == 0)
            continue;
        SCOPED_TRACE(FormatPosition(p));
        const BoardState next = first.back().after;
        std::vector<MoveData> fast = first, reference = first;
        // Starting at depth 1 with one move played, the search can add up to three more.
        EXPECT_EQ(solver.Search(next, fast, 1, 3, OptionsFor(p, true, false)),
                  ReferenceSearch(solver, next, reference, 1, 3, OptionsFor(p, true, false), true));
        ExpectSameLines(fast, reference);

        solver.ForgetRetry();
        for (const MoveData& tried : first)
            solver.RecordTried(tried);
        // Recorded moves are skipped only once retry mode is on. The recorded move starts from
        // p.state, so the search below meets it at its first level.
        solver.StartRetry();
        fast.clear();
        reference.clear();
        EXPECT_EQ(solver.Search(p.state, fast, 0, 2, OptionsFor(p, true, true)),
                  ReferenceSearch(solver, p.state, reference, 0, 2, OptionsFor(p, true, true), true));
        ExpectSameLines(fast, reference);
    }
}

} // namespace
