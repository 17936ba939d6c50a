#include "board/play_out.h"
#include "model/deal.h"
#include "support/engine_fixture.h"

#include <gtest/gtest.h>

namespace {

// Plays a dealt game through the play step on the in-memory desktop, as the table would take each
// clicked move, and returns the moves clicked.
std::vector<Move> PlayThroughTheStep(TestBoard& board, const Position& start) {
    BoardState state = start.state;
    std::vector<Move> played;
    board.m_playHint = true;
    board.m_autoPlay = 1;
    board.m_plannedMoves.clear();
    board.ResetSession();
    board.SetStatus(StatusText::Playing);
    int idle = 0;
    while (played.size() < 500 && idle < 3) {
        board.SetPosition(FormatPosition(AsRecognised(state), start.cellAvailable));
        board.PlayStep(false);
        const std::vector<Move> moves = board.TakeExecutedMoves();
        if (board.GetStatus() == StatusText::NoMovesLeft)
            break;
        // A plan that no longer fits makes the step read the screen again, which finds no table here;
        // the next step plans afresh.
        idle = moves.empty() ? idle + 1 : 0;
        for (const Move& m : moves) {
            state.ApplyMove(m);
            played.push_back(m);
        }
    }
    return played;
}

TEST_F(EngineTest, TheStepPlaysDealtGamesAsThePlayOutDoes) {
    Brain brain;
    for (int level : {1, 2})
        for (int cells = 0; cells <= 2; ++cells)
            for (std::uint32_t seed = 1; seed <= 8; ++seed) {
                SCOPED_TRACE("level " + std::to_string(level) + ", seed " + std::to_string(seed) +
                             ", cells " + std::to_string(cells));
                const Position start = Deal(seed, cells);
                board.m_brainLevel = level;
                const PlayOutResult expected = PlayOut(brain, start, level, true);
                EXPECT_EQ(FormatMoves(PlayThroughTheStep(board, start)), FormatMoves(expected.moves));
            }
}

} // namespace
