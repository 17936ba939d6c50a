/*
 * Plays a game in memory from a given position. Each round the brain decides on a copy reduced to
 * what recognition reads, the move is applied to the full state, and the brain is told, until it
 * offers no move or `maxMoves` is reached.
 */
#include "board/play_out.h"

#include "board/twinfold_board.h"

#include <chrono>

namespace {

CardSet Reread(const CardSet& cards) {
    CardSet out;
    for (const Card& c : cards) {
        Card card;
        card.rank = c.rank;
        out.Add(card);
    }
    return out;
}

} // namespace

BoardState AsRecognised(const BoardState& state) {
    BoardState seen;
    for (int i = 0; i < 8; ++i)
        seen.piles[i] = Reread(state.piles[i]);
    seen.stock = Reread(state.stock);
    for (int k = 0; k < 2; ++k)
        seen.cells[k].rank = state.cells[k].rank;
    seen.meter = state.meter;
    return seen;
}

PlayOutResult PlayOut(Brain& brain, const Position& start, int level, bool useFreeCell, int maxMoves) {
    using Clock = std::chrono::steady_clock;
    const TwinfoldSolver solver;
    std::vector<MoveData> plan;
    brain.Forget();
    const Brain::Setup setup{start.cellAvailable, useFreeCell, level};
    BoardState state = start.state;
    PlayOutResult result;
    while (static_cast<int>(result.moves.size()) < maxMoves) {
        const auto began = Clock::now();
        const Decision decision =
            brain.Decide(AsRecognised(state), setup, solver, plan, Brain::OnMiss::PlanAfresh);
        // Recorded before the action is checked, so a game that ends for want of a move has one
        // more time than moves.
        result.decisionMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - began).count());
        const NextAction action = decision.Action();
        if (action != NextAction::Move && action != NextAction::CellPair)
            break;
        // Parking a King becomes its removal here, so the state follows what the table would do.
        const Move played = CTwinfoldBoard::AsPlayed(decision.move);
        state.ApplyMove(played);
        result.moves.push_back(played);
        brain.Played(decision, plan);
    }
    result.won = state.IsCleared();
    return result;
}
