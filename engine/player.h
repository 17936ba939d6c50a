#pragma once

#include "engine/brain.h"
#include "engine/engine_state.h"
#include "engine/hands.h"
#include "model/card.h"
#include "model/move.h"
#include "platform/desktop.h"
#include "solver/twinfold_solver.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// What a step of play needs to know of the engine's state.
struct PlayFacts {
    BoardState current;
    std::array<int, 2> cellAvailable{0, 0};
    EngineOptions options;
    bool rescued = false;
    bool clicksAllowed = false; // click the move, rather than show it as a hint
    bool autoplay = false;
    WindowId gameWindow = kNoWindow;
    WindowId lastGameWindow = kNoWindow;
    std::optional<Move> hint; // the hint shown now, so that a new one is counted once
};

// What a step of play did, for the engine to take into its state.
struct PlayResult {
    bool done = true;       // false when the clicks of the free-cell pair were refused
    bool lookAgain = false; // the plan no longer fits the position: read the game and step again
    bool clearHint = false; // before `hint`
    std::optional<Move> hint;
    bool newHint = false; // the hint differs from the one shown before
    std::optional<int> actionDelayMs;
    std::vector<Move> played; // the moves clicked, at `playedAtMs` on the desktop's clock
    std::uint64_t playedAtMs = 0;
    bool noMovesLeft = false;
    bool rescued = false; // the strong solver plays the rest of this game, as `note` says
    std::string note;
};

// The engine's player: decides the next move with the brain (the plan of level 1, the strong line of
// level 2, the rescue of a stall) and plays it through the hands, or shows it as a hint. It reads the
// engine's state only as the PlayFacts it is given and tells what it did as a PlayResult; the brain,
// the solver with its retry record, the plan and the count of plans that no longer fit are its own.
class Player {
public:
    // Clicks on `desktop` through `hands`; every pause goes through `pause` (true when a stop was
    // requested meanwhile). Both outlive the player.
    Player(Desktop& desktop, Hands& hands, std::function<bool(int)> pause);

    // One step for the position read: plan when needed, then show or click one move.
    PlayResult Step(const PlayFacts& facts);
    // Shows or clicks one move (a King parked is played as its removal, see AsPlayed).
    PlayResult ExecuteMove(const MoveData& move, const PlayFacts& facts);
    // Removes a King of the table, the first whose clicks are not refused.
    PlayResult PlayKingNow(const PlayFacts& facts);
    // What the step would do next for the position, without acting: at level 1 a King, the first move
    // of a fresh plan, the free-cell pair, or nothing (no moves left); at level 2 the next move of the
    // winning line when there is one.
    NextAction PlanNextMove(const PlayFacts& facts, MoveData& move);

    // A new game begins: the strong line and the retry record go.
    void Forget();
    // The plan and the strong solver's line are dropped: the next move is planned afresh.
    void ForgetPlan();
    void ResetMisses() { m_missCount = 0; }

    // The move as the game lets it be played: a King cannot be picked up, since the click on it removes
    // it, so parking a King in a free cell is played (and shown) as its removal. Other moves unchanged.
    static MoveData AsPlayed(const MoveData& move);
    // The game point clicked for a position of the table: pile (side, row), cell k (k, -1), stock (-1, -1).
    static Point GetClickPoint(int side, int row);
    // Number of selected cards; `side` and `row` receive the place of the last one found.
    static int FindSelected(const BoardState& state, int& side, int& row);
    static void GetMoveCards(const BoardState& current, const Move& move, Card& source, Card& target);
    static bool IsFacingPair(const BoardState& current, const Move& move);

private:
    friend class EngineProbe;

    // The clicks of one move: a click that clears a stray selection, the first card, then after a short
    // wait the second; a card already shown raised is not clicked again.
    struct MoveClicks {
        std::optional<Point> deselect;
        Point first;
        bool clickFirst = true;
        Point second;
        bool clickSecond = true;
    };
    // False when the user holds the mouse button (before the first card or between the two) or a stop
    // was requested; the pointer is put back after every click.
    bool PlayClicks(const MoveClicks& clicks, const PlayFacts& facts, PlayResult& result);
    bool Execute(const MoveData& planned, const PlayFacts& facts, PlayResult& result);
    bool PlayKing(const PlayFacts& facts, PlayResult& result);
    // Records a move that was clicked.
    void Played(const Move& move, PlayResult& result);
    // What the brain decides with, for the game's free cells.
    static Brain::Setup SetupFor(const PlayFacts& facts, bool rescued);
    // Hands a position in which level 1 found nothing to the strong solver, when the table still takes
    // a move there and the rescue is on. True when it did.
    bool RescueStall(const PlayFacts& facts, const Brain::Setup& setup, PlayResult& result);

    Desktop& m_desktop;
    Hands& m_hands;
    std::function<bool(int)> m_pause;
    TwinfoldSolver m_solver;
    Brain m_brain;
    std::vector<MoveData> m_plannedMoves;
    int m_missCount = 0; // plans in a row that no longer fitted the position read
};
