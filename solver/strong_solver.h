#pragma once

#include "model/move.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

// What the strong solver knows of a position once it is done.
enum class Verdict {
    Won,     // a line clears the table
    Lost,    // no line clears the table
    Unknown, // the budget ran out first
};

// How much one solve may spend; 0 means no limit. A node limit gives the same answer on every machine;
// a time limit bounds the solve on a slow one.
struct SolveLimits {
    std::uint64_t nodes = 0;
    int milliseconds = 0;
};

struct SolveResult {
    Verdict verdict = Verdict::Unknown;
    // When won: the moves that clear the table, each as the table takes it (a King is removed from a
    // pile or stock top, never parked).
    std::vector<Move> line;
    std::uint64_t nodes = 0; // positions searched
    int cardsLeft = -1;      // RemoveMost: the cards its line leaves on the table
};

// An exhaustive search over every move the game allows: pairs among the pile tops, the stock top and
// the free-cell cards (the two cells with each other included), Kings removed from a pile or stock top,
// a pile or stock top parked in an empty available cell, a pile top or a cell card moved onto an empty
// pile. The meter is not looked at: it only counts, and no move waits for it.
//
// Positions already searched without success are kept in a table of fixed size whose entries are
// replaced when it is full, keyed by the position up to the order of the piles and of the free cells.
class StrongSolver {
public:
    static constexpr int kDefaultTableBits = 20; // 2^20 entries of 24 bytes

    explicit StrongSolver(int tableBits = kDefaultTableBits);
    ~StrongSolver();
    StrongSolver(const StrongSolver&) = delete;
    StrongSolver& operator=(const StrongSolver&) = delete;

    // Solves `position` in the game whose free cells are `cellAvailable`; without `allowParking` no card
    // is parked in a free cell (cards already there still pair and go onto empty piles).
    SolveResult Solve(const BoardState& position, const std::array<bool, 2>& cellAvailable, bool allowParking,
                      const SolveLimits& limits);

    // The line that removes the most cards from `position`, and of those the shortest: what to play on
    // a table that cannot be cleared, so that the game reaches its own end. The verdict is Lost when
    // every reachable position was looked at, Unknown when the budget ran out first (the line is then
    // the best one found). Without a node limit, kRemoveMostNodes bounds the search.
    SolveResult RemoveMost(const BoardState& position, const std::array<bool, 2>& cellAvailable,
                           bool allowParking, const SolveLimits& limits);
    static constexpr std::uint64_t kRemoveMostNodes = 2000000;

private:
    class Table;
    class Search;
    std::unique_ptr<Table> m_table; // allocated by the first solve
    int m_tableBits;
};
