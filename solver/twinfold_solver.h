#pragma once

#include "model/move.h"

#include <array>
#include <vector>

// What a search may use besides the position: which free cells exist in the game, whether cards may
// be parked in them, and whether a King may go while the meter runs.
struct SearchOptions {
    std::array<bool, 2> cellAvailable{false, false};
    bool allowParking = false;
    bool allowAnyKing = false;
    // Positions a search may expand; past it every further candidate is scored where it stands, so the
    // work stays bounded whatever the position. 0: no limit.
    long long nodeBudget = 0;
};

// What one search cost.
struct SearchStats {
    long long nodes = 0;        // positions expanded
    bool budgetReached = false; // the node budget cut lines short
};

// The moves of a position and the depth-limited search over them. Besides the position and the
// options it is given, the search reads only its own retry record.
class TwinfoldSolver {
public:
    static constexpr int kMaxCandidates = 70;

    // Candidate moves of `position` in their fixed order (five phases: Kings on piles, free cells,
    // the stock, pile pairs, parking). `previousMove` is the move that led to `position`, or null.
    MoveList EnumerateMoves(const BoardState& position, const MoveData* previousMove,
                            const SearchOptions& options, bool guardSingles) const;

    // Tries every line of moves from `position` down to `maxDepth` and appends the best line to `line`,
    // whose last entry is the move that led to `position`. Returns 0 when nothing can be played (line
    // unchanged), 2 when one move clears the table (only that move appended), else the number of
    // candidate lines.
    // `stats`, when given, receives what the search cost.
    int Search(const BoardState& position, std::vector<MoveData>& line, int depth, int maxDepth,
               const SearchOptions& options, SearchStats* stats = nullptr) const;
    // The same with the single-card guard of pile pairs off at this level.
    int RootSearch(const BoardState& position, std::vector<MoveData>& line, int depth, int maxDepth,
                   const SearchOptions& options, SearchStats* stats = nullptr) const;

    // True when retry mode is on and the move was already tried from the same position.
    bool IsTriedMove(const MoveData& move) const;

    // Retry mode: the search skips the moves recorded as tried from their positions. Off until started;
    // the record is kept while it is off.
    void RecordTried(const MoveData& move) { m_triedMoves.push_back(move); }
    void StartRetry() { m_retryMoves = 0; }
    bool RetryOn() const { return m_retryMoves != -1; }
    // Retry mode off and the record cleared, as a new game starts.
    void ForgetRetry();

    // Ranks candidate lines by the positions they lead to (`best[c].after`), their facing pairs and
    // whether they start with one. False when there is no candidate.
    static bool ChooseBest(const std::vector<MoveData>& best, const std::vector<int>& facing,
                           const std::vector<int>& facingFirst, const std::array<bool, 2>& cellAvailable,
                           int& index);

private:
    // Retry record: -1 while retry mode is off, else the moves made in it.
    int m_retryMoves = -1;
    std::vector<MoveData> m_triedMoves;

    struct Scores;
    struct Continuation;
    struct Prefix;

    static void Enumerate(const BoardState& position, const Move* previous, const BoardState* previousBefore,
                          const SearchOptions& options, bool guardSingles, MoveList& out);
    int SearchFrom(const BoardState& position, const Prefix& prefix, int depth, int maxDepth,
                   const SearchOptions& options, bool guardSingles, Continuation& chosen) const;
    int SearchEntry(const BoardState& position, std::vector<MoveData>& line, int depth, int maxDepth,
                    const SearchOptions& options, bool guardSingles, SearchStats* stats) const;
    bool IsTried(const Move& move, const BoardState& before) const;
    static Scores Score(const BoardState& end, int facing, int facingFirst,
                        const std::array<bool, 2>& cellAvailable);
    static int ChooseAmong(const Scores* scores, int count);
};
