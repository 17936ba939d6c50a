#pragma once

#include "engine/next_action.h"
#include "model/move.h"
#include "solver/strong_solver.h"
#include "solver/twinfold_solver.h"

#include <array>
#include <mutex>
#include <vector>

// One choice of the player for the recognised position, and where it comes from: the play step plays
// Kings, plans and the strong line a little differently.
struct Decision {
    enum class Source {
        Nothing,        // no card on the table
        EmptyMeterKing, // level 1: a King while the meter is empty, before any plan
        Plan,           // level 1: the next move of the plan, which fits the position
        PlanMiss,       // level 1: the plan does not fit the position (left for the caller to drop)
        NewPlan,        // level 1: the first move of a plan just searched, now the plan
        King,           // level 1: a King, when no plan was found without one
        CellPair,       // level 1: the two free-cell cards, when nothing else moves
        NoMoves,        // nothing can be played
        StrongLine,     // level 2: the next move of the strong solver's line (winning, or removing the most)
    };
    Source source = Source::Nothing;
    MoveData move; // the move with the positions before and after it; Move{0, 1, -1, 0, -1} for the cell pair

    NextAction Action() const;
};

// The choice of the next move, in one place for the play step, `hint` and `winrate`.
//
// Level 1 plans up to four moves ahead with the depth-limited search and follows that plan while each
// next move fits the position. Level 2 solves the position with the strong solver, follows the winning
// line while the positions read are the ones the line expects, and solves again when one is not. On a
// position it proves lost it follows the line that removes the most cards instead (ties: the shortest),
// so that the game reaches its own end; when the budget runs out before a verdict, or no card can be
// removed, it takes level 1's choice.
class Brain {
public:
    // What a decision depends on besides the position.
    struct Setup {
        std::array<bool, 2> cellAvailable{false, false};
        bool useFreeCell = true; // the UseFreeCell setting: level 1's first pass and level 2 may park cards
        int level = 1;
    };
    // What the caller does when level 1's plan no longer fits: the play step reads the screen again
    // (Report), a caller without a screen plans afresh at once (PlanAfresh).
    enum class OnMiss { Report, PlanAfresh };

    // Level 2's budget for one solve in play: a node count that takes well under 50 ms, and a time
    // limit for a slower machine.
    static constexpr SolveLimits kPlayLimits{120000, 40};

    Brain();

    // The decision for `current`. `plan` is level 1's plan (read, and replaced when one is searched);
    // `solver` runs level 1's search. A move of a decision is the move as planned: a King parked by a
    // level 1 plan is played as its removal (Player::AsPlayed).
    Decision Decide(const BoardState& current, const Setup& setup, const TwinfoldSolver& solver,
                    std::vector<MoveData>& plan, OnMiss onMiss);
    // The decision's move was made: it leaves the plan or the line.
    void Played(const Decision& decision, std::vector<MoveData>& plan);
    // A new game begins: level 2's line is dropped.
    void Forget();

    // Level 2's budget per solve (kPlayLimits unless changed).
    void SetLimits(const SolveLimits& limits);

    // The table takes some move in `position`: a King, a pair, a card parked in an empty free cell, or a
    // card moved onto an empty pile (a pile's only card moved to another empty pile changes nothing and
    // does not count).
    static bool AnyMove(const BoardState& position, const std::array<bool, 2>& cellAvailable);

private:
    Decision DecideNormal(const BoardState& current, const Setup& setup, const TwinfoldSolver& solver,
                          std::vector<MoveData>& plan, OnMiss onMiss) const;
    bool FollowLine(const BoardState& current, const Setup& setup, Decision& decision);

    std::mutex m_mutex; // the play step and a hint may decide on two threads
    StrongSolver m_strong;
    SolveLimits m_limits = kPlayLimits;
    // Level 2: the moves of the winning line not yet played, and the position the first of them expects.
    std::vector<Move> m_line;
    BoardState m_lineAt;
    std::array<bool, 2> m_lineCells{false, false};
    bool m_lineParking = true;
};
