#pragma once

#include "solver/move_data.h"

#include <array>
#include <vector>

// The moves of a position and the depth-limited search over them. The board that owns a game derives
// from this class: the search reads which free cells exist in the game and the retry record, and
// nothing else outside the position it is given.
class TwinfoldSolver {
public:
    static constexpr int kMaxCandidates = 70;

    // Candidate moves of `position` in their fixed order (five phases: Kings on piles, free cells,
    // the stock, pile pairs, parking). `previousMove` is the move that led to `position`, or null.
    MoveList EnumerateMoves(const BoardState& position, const MoveData* previousMove, bool allowParking,
                            bool allowAnyKing, bool guardSingles) const;

    // Tries every line of moves from `position` down to `maxDepth` and appends the best line to `line`,
    // whose last entry is the move that led to `position`. Returns 0 when nothing can be played (line
    // unchanged), 2 when one move clears the table (only that move appended), else the number of
    // candidate lines.
    int Search(const BoardState& position, std::vector<MoveData>& line, int depth, int maxDepth,
               bool allowParking, bool allowAnyKing) const;
    // The same with the single-card guard of pile pairs off at this level.
    int RootSearch(const BoardState& position, std::vector<MoveData>& line, int depth, int maxDepth,
                   bool allowParking, bool allowAnyKing) const;

    // True when retry mode is on and the move was already tried from the same position.
    bool IsTriedMove(const MoveData& move) const;

    // Ranks candidate lines by the positions they lead to (`best[c].after`), their facing pairs and
    // whether they start with one. False when there is no candidate.
    bool ChooseBest(const std::vector<MoveData>& best, const std::vector<int>& facing,
                    const std::vector<int>& facingFirst, int& index) const;

    // Which free cells exist in the current game.
    void SetCellsAvailable(const std::array<bool, 2>& available) {
        m_cellAvailable = {available[0] ? 1 : 0, available[1] ? 1 : 0};
    }

    // Free cell k exists in the current game.
    std::array<int, 2> m_cellAvailable{0, 0};
    // Retry record: -1 while retry mode is off, else the moves made in it.
    int m_nRetryMoves = -1;
    int m_nRetryFreeCells = 0;
    std::vector<MoveData> m_triedMoves;
    BoardState m_retryState;

private:
    struct Scores;
    struct Continuation;
    struct Prefix;

    void Enumerate(const BoardState& position, const Move* previous, const BoardState* previousBefore,
                   bool allowParking, bool allowAnyKing, bool guardSingles, MoveList& out) const;
    int SearchFrom(const BoardState& position, const Prefix& prefix, int depth, int maxDepth,
                   bool allowParking, bool allowAnyKing, bool guardSingles, Continuation& chosen) const;
    int SearchEntry(const BoardState& position, std::vector<MoveData>& line, int depth, int maxDepth,
                    bool allowParking, bool allowAnyKing, bool guardSingles) const;
    bool IsTried(const Move& move, const BoardState& before) const;
    Scores Score(const BoardState& end, int facing, int facingFirst) const;
    static int ChooseAmong(const Scores* scores, int count);
};
