#include "solver/twinfold_solver.h"

#include <cstdint>

namespace {

constexpr int kMaxLine = 16;

int PileKey(int side, int row) {
    return side * 4 + row;
}

} // namespace

// What a candidate line is ranked by: the position it ends in, and its facing pairs.
struct TwinfoldSolver::Scores {
    int usableCells = 0; // available free cells left empty: more is better
    int facing = 0;      // facing pairs in the line: more is better
    int facingFirst = 0; // the line starts with a facing pair: better
    int stuck = 0;       // remaining cards minus pairable tops: less is better
    int pairable = 0;    // pairable tops: more is better
    int clearPiles = 0;  // piles holding nothing but Kings: fewer is better
    int remaining = 0;
};

// The moves this call adds to the line, and the scores of the position they end in.
struct TwinfoldSolver::Continuation {
    int count = 0;
    std::array<Move, kMaxLine> moves;
    Scores end;
};

// What the search needs to know of the line that led to a position.
struct TwinfoldSolver::Prefix {
    const Move* previous = nullptr;
    const BoardState* previousBefore = nullptr;
    int length = 0;
    int facing = 0;
    int firstFacing = 0;
    SearchStats* stats = nullptr; // shared by the whole search
};

MoveList TwinfoldSolver::EnumerateMoves(const BoardState& position, const MoveData* previousMove,
                                        const SearchOptions& options, bool guardSingles) const {
    MoveList moves;
    Enumerate(position, previousMove, previousMove ? &previousMove->before : nullptr, options, guardSingles,
              moves);
    return moves;
}

void TwinfoldSolver::Enumerate(const BoardState& p, const Move* previous, const BoardState* previousBefore,
                               const SearchOptions& options, bool guardSingles, MoveList& out) {
    const bool allowAnyKing = options.allowAnyKing;
    const auto& cellAvailable = options.cellAvailable;
    // 1. Kings on the piles wait for an empty meter unless any King may go.
    if (allowAnyKing || p.meter == 0)
        for (int s = 0; s < 2; ++s)
            for (int r = 0; r < 4; ++r)
                if (!p.Pile(s, r).IsEmpty() && p.Pile(s, r).Top().IsKing())
                    out.Add({0, s, r, s, r});

    // 2. Cards waiting in the free cells.
    for (int k = 0; k < 2; ++k) {
        const Card& cell = p.cells[k];
        if (!cellAvailable[k] || cell.rank == 0)
            continue;
        // Do not pair a card that was just parked from the stock.
        if (previous && previous->fromStock == 1 && previous->toSide == k)
            continue;
        if (!p.stock.IsEmpty() && p.stock.Top().PairsWith(cell))
            out.Add({1, -1, -1, k, -1});
        for (int s = 0; s < 2; ++s)
            for (int r = 0; r < 4; ++r) {
                const CardSet& pile = p.Pile(s, r);
                if (pile.IsEmpty())
                    continue;
                // Right after a card went from one pile into this cell, only that pile may follow it.
                if (previous && previous->toRow == -1 && previous->toSide == k && previous->fromSide >= 0 &&
                    previous->fromRow >= 0 && !(previous->fromSide == s && previous->fromRow == r) &&
                    previousBefore) {
                    const CardSet& source = previousBefore->Pile(previous->fromSide, previous->fromRow);
                    if (!source.IsEmpty() && source.Top().rank + cell.rank != 13)
                        continue;
                }
                if (pile.Top().PairsWith(cell))
                    out.Add({0, s, r, k, -1});
            }
    }

    // 3. The stock's top card.
    if (!p.stock.IsEmpty()) {
        const Card& t = p.stock.Top();
        if (t.IsKing() && (allowAnyKing || p.meter == 0)) {
            out.Add({1, -1, -1, -1, -1});
        } else {
            for (int s = 0; s < 2; ++s)
                for (int r = 0; r < 4; ++r) {
                    const CardSet& pile = p.Pile(s, r);
                    if (!pile.TopPairsWith(t))
                        continue;
                    // Another partner would not empty a pile.
                    if (pile.GetSize() == 1 && p.HasOtherPartner(s, r, t))
                        continue;
                    out.Add({1, -1, -1, s, r});
                }
        }
    }

    // 4. Pairs of pile tops, each unordered pair in the first orientation met.
    std::uint64_t keys = 0;
    auto bit = [](int s1, int r1, int s2, int r2) {
        return std::uint64_t{1} << (PileKey(s1, r1) * 8 + PileKey(s2, r2));
    };
    for (int s1 = 0; s1 < 2; ++s1)
        for (int r1 = 0; r1 < 4; ++r1) {
            const CardSet& source = p.Pile(s1, r1);
            if (source.IsEmpty())
                continue;
            const Card& c1 = source.Top();
            for (int s2 = 0; s2 < 2; ++s2)
                for (int r2 = 0; r2 < 4; ++r2) {
                    if (s1 == s2 && r1 == r2)
                        continue;
                    if (keys & bit(s1, r1, s2, r2))
                        continue;
                    if (keys & bit(s2, r2, s1, r1))
                        continue;
                    keys |= bit(s2, r2, s1, r1);
                    const CardSet& target = p.Pile(s2, r2);
                    if (!target.TopPairsWith(c1))
                        continue;
                    if (r1 != r2 && guardSingles) {
                        const Card& c2 = target.Top();
                        if (target.GetSize() == 1 && p.HasOtherPartner(s2, r2, c1))
                            continue;
                        if (source.GetSize() == 1 && p.HasOtherPartner(s1, r1, c2))
                            continue;
                    }
                    out.Add({0, s1, r1, s2, r2});
                }
        }

    // 5. Parking in a free cell, only when no top pairs with another.
    if (!options.allowParking || p.CountPairableNonKingTops() != 0)
        return;
    auto plainCards = [](const CardSet& cards) {
        int n = 0;
        for (const Card& c : cards)
            n += c.rank != 0 && c.rank != 13;
        return n;
    };
    // At most one empty cell receives a parking move; a cell whose rank completes 13 with the top is
    // offered as well. For the stock that cell must hold a card. For a pile the sum alone decides, as
    // the rule reads: a King on a pile top (13 + an empty cell's 0) is offered to every empty cell, and
    // the first one twice.
    auto offerCells = [&](const Card& t, Move move, bool pairNeedsCard) {
        bool emptyOffered = false;
        for (int k = 0; k < 2; ++k) {
            if (!cellAvailable[k])
                continue;
            move.toSide = k;
            const Card& cell = p.cells[k];
            if (cell.rank == 0 && !emptyOffered) {
                out.Add(move);
                emptyOffered = true;
            }
            if ((cell.rank != 0 || !pairNeedsCard) && cell.rank + t.rank == 13)
                out.Add(move);
        }
    };
    if (plainCards(p.stock) > 1)
        offerCells(p.stock.Top(), {1, -1, -1, 0, -1}, true);
    for (int s = 0; s < 2; ++s)
        for (int r = 0; r < 4; ++r)
            if (plainCards(p.Pile(s, r)) > 1)
                offerCells(p.Pile(s, r).Top(), {0, s, r, 0, -1}, false);
}

bool TwinfoldSolver::IsTried(const Move& move, const BoardState& before) const {
    if (m_retryMoves == -1)
        return false;
    for (const MoveData& tried : m_triedMoves)
        if (static_cast<const Move&>(tried) == move && tried.before == before)
            return true;
    return false;
}

void TwinfoldSolver::ForgetRetry() {
    m_triedMoves.clear();
    m_retryMoves = -1;
}

bool TwinfoldSolver::IsTriedMove(const MoveData& move) const {
    return IsTried(move, move.before);
}

TwinfoldSolver::Scores TwinfoldSolver::Score(const BoardState& end, int facing, int facingFirst,
                                             const std::array<bool, 2>& cellAvailable) {
    Scores s;
    for (int k = 0; k < 2; ++k)
        s.usableCells += cellAvailable[k] && end.cells[k].rank == 0;
    s.facing = facing;
    s.facingFirst = facingFirst;
    s.remaining = end.CountRemaining();
    s.pairable = end.CountPairableTops();
    s.stuck = s.remaining - s.pairable;
    s.clearPiles = end.CountClearPiles();
    return s;
}

namespace {

template <class S>
bool IsDeadEnd(const S& s) {
    return s.remaining > 0 && s.pairable <= 0 && s.usableCells == 0;
}

// The first criterion that differs decides; equal candidates keep the earlier one.
template <class S>
bool Better(const S& c, const S& choice) {
    if (c.usableCells != choice.usableCells)
        return c.usableCells > choice.usableCells;
    if (c.facing != choice.facing)
        return c.facing > choice.facing;
    if (c.facingFirst != choice.facingFirst)
        return c.facingFirst > choice.facingFirst;
    if (c.stuck != choice.stuck)
        return c.stuck < choice.stuck;
    if (c.pairable != choice.pairable)
        return c.pairable > choice.pairable;
    return c.clearPiles < choice.clearPiles;
}

} // namespace

int TwinfoldSolver::ChooseAmong(const Scores* scores, int count) {
    if (count <= 0)
        return -1;
    int choice = 0;
    for (int c = 1; c < count; ++c)
        if (!IsDeadEnd(scores[c]) && Better(scores[c], scores[choice]))
            choice = c;
    return choice;
}

bool TwinfoldSolver::ChooseBest(const std::vector<MoveData>& best, const std::vector<int>& facing,
                                const std::vector<int>& facingFirst, const std::array<bool, 2>& cellAvailable,
                                int& index) {
    std::vector<Scores> scores;
    scores.reserve(best.size());
    for (std::size_t c = 0; c < best.size(); ++c)
        scores.push_back(Score(best[c].after, facing.at(c), facingFirst.at(c), cellAvailable));
    const int choice = ChooseAmong(scores.data(), static_cast<int>(scores.size()));
    if (choice < 0)
        return false;
    index = choice;
    return true;
}

int TwinfoldSolver::SearchFrom(const BoardState& position, const Prefix& prefix, int depth, int maxDepth,
                               const SearchOptions& options, bool guardSingles, Continuation& chosen) const {
    SearchStats& stats = *prefix.stats;
    ++stats.nodes;
    const bool outOfBudget = options.nodeBudget > 0 && stats.nodes >= options.nodeBudget;
    const bool leaf = depth >= maxDepth || outOfBudget;
    if (outOfBudget && depth < maxDepth)
        stats.budgetReached = true;
    MoveList moves;
    Enumerate(position, prefix.previous, prefix.previousBefore, options, guardSingles, moves);

    // Candidates are ranked as they come, which is what ranking the stored list in order amounts to:
    // candidate 0 is the first choice and each later one replaces the choice only when it is better.
    int count = 0;
    Scores choice;
    for (const Move& move : moves) {
        BoardState after = position;
        after.ApplyMove(move);
        if (after.IsCleared()) {
            chosen.count = 1;
            chosen.moves[0] = move;
            chosen.end = Score(after, 0, 0, options.cellAvailable);
            return 2;
        }
        if (IsTried(move, position))
            continue;
        // Beyond the cap nothing is stored; only a move that clears the table can still matter.
        if (count >= kMaxCandidates)
            continue;

        const int facing = move.IsFacingPair() ? 1 : 0;
        Continuation candidate;
        Scores scores;
        if (leaf) {
            candidate.count = 1;
            candidate.moves[0] = move;
            scores = Score(after, facing, facing, options.cellAvailable);
            candidate.end = scores;
        } else {
            const Prefix childPrefix{&move,
                                     &position,
                                     prefix.length + 1,
                                     prefix.facing + facing,
                                     prefix.length > 0 ? prefix.firstFacing : facing,
                                     prefix.stats};
            Continuation sub;
            if (SearchFrom(after, childPrefix, depth + 1, maxDepth, options, true, sub) == 0)
                continue; // nothing at the deeper levels: the branch disappears
            candidate.count = sub.count + 1;
            candidate.moves[0] = move;
            int lineFacing = childPrefix.facing;
            for (int i = 0; i < sub.count; ++i) {
                candidate.moves[i + 1] = sub.moves[i];
                lineFacing += sub.moves[i].IsFacingPair() ? 1 : 0;
            }
            candidate.end = sub.end;
            scores = sub.end;
            scores.facing = lineFacing;
            scores.facingFirst = childPrefix.firstFacing;
        }
        if (count == 0 || (!IsDeadEnd(scores) && Better(scores, choice))) {
            choice = scores;
            chosen = candidate;
        }
        ++count;
    }
    return count;
}

int TwinfoldSolver::SearchEntry(const BoardState& position, std::vector<MoveData>& line, int depth,
                                int maxDepth, const SearchOptions& options, bool guardSingles,
                                SearchStats* stats) const {
    if (maxDepth - depth >= kMaxLine)
        throw std::invalid_argument("TwinfoldSolver: search depth too large");
    SearchStats local;
    Prefix prefix;
    prefix.stats = stats ? stats : &local;
    *prefix.stats = {};
    if (!line.empty()) {
        prefix.previous = &line.back();
        prefix.previousBefore = &line.back().before;
        prefix.length = static_cast<int>(line.size());
        for (const MoveData& m : line)
            prefix.facing += m.IsFacingPair() ? 1 : 0;
        prefix.firstFacing = line.front().IsFacingPair() ? 1 : 0;
    }
    Continuation chosen;
    const int result = SearchFrom(position, prefix, depth, maxDepth, options, guardSingles, chosen);
    if (result == 0)
        return 0;
    // The chosen moves come back bare; their positions are replayed from this one.
    BoardState current = position;
    for (int i = 0; i < chosen.count; ++i) {
        MoveData record;
        static_cast<Move&>(record) = chosen.moves[i];
        record.before = current;
        record.after = current;
        record.after.ApplyMove(chosen.moves[i]);
        current = record.after;
        line.push_back(std::move(record));
    }
    return result;
}

int TwinfoldSolver::Search(const BoardState& position, std::vector<MoveData>& line, int depth, int maxDepth,
                           const SearchOptions& options, SearchStats* stats) const {
    return SearchEntry(position, line, depth, maxDepth, options, true, stats);
}

int TwinfoldSolver::RootSearch(const BoardState& position, std::vector<MoveData>& line, int depth,
                               int maxDepth, const SearchOptions& options, SearchStats* stats) const {
    return SearchEntry(position, line, depth, maxDepth, options, false, stats);
}
