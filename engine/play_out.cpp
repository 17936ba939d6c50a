/*
 * Plays a whole game in memory. Each round reduces the true table to what recognition would see,
 * times the brain's decision on that copy and applies the decided move to the true table, which
 * also settles whether the game was won. The plan lives across the rounds, and the brain hears of
 * each move played before it decides again.
 */
#include "engine/play_out.h"

#include "engine/player.h"

#include <ctime>

namespace {

// The processor time of the calling thread: a decision's own cost, whatever else the machine runs.
double ThreadMilliseconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    // For example, 2 s and 500000 ns give 2000.5.
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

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
    const TwinfoldSolver solver;
    std::vector<MoveData> plan;
    brain.Forget();
    const Brain::Setup setup{start.cellAvailable, useFreeCell, level};
    BoardState state = start.state;
    PlayOutResult result;
    while (static_cast<int>(result.moves.size()) < maxMoves) {
        const BoardState seen = AsRecognised(state);
        const double began = ThreadMilliseconds();
        const Decision decision = brain.Decide(seen, setup, solver, plan, Brain::OnMiss::PlanAfresh);
        result.decisionMs.push_back(ThreadMilliseconds() - began);
        const NextAction action = decision.Action();
        // The decision that ends the game is timed as well, so `decisionMs` can hold one entry
        // more than `moves`.
        if (action != NextAction::Move && action != NextAction::CellPair)
            break;
        const Move played = Player::AsPlayed(decision.move);
        state.ApplyMove(played);
        result.moves.push_back(played);
        brain.Played(decision, plan);
    }
    result.won = state.IsCleared();
    return result;
}
