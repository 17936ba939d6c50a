#include "engine/play_out.h"
#include "model/deal.h"
#include "support/engine_fixture.h"

#include <gtest/gtest.h>

namespace {

// Plays a dealt game through the play step on the in-memory desktop, as the table would take each
// clicked move, and returns the moves clicked.
std::vector<Move> PlayThroughTheStep(TestEngine& engine, const Position& start) {
    BoardState state = start.state;
    std::vector<Move> played;
    engine.inside.clicksAllowed = true;
    engine.inside.autoPlay = 1;
    engine.inside.plannedMoves.clear();
    engine.ResetSession();
    engine.SetStatus(StatusText::Playing);
    int idle = 0;
    while (played.size() < 500 && idle < 3) {
        engine.SetPosition(FormatPosition(AsRecognised(state), start.cellAvailable));
        engine.PlayStep(false);
        const std::vector<Move> moves = engine.TakeExecutedMoves();
        if (engine.GetStatus() == StatusText::NoMovesLeft)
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
                engine.SetOption(&EngineOptions::brainLevel, level);
                // The play out is level 1's own play, without the strong solver's rescue.
                engine.SetOption(&EngineOptions::stallRescue, false);
                const PlayOutResult expected = PlayOut(brain, start, level, true);
                EXPECT_EQ(FormatMoves(PlayThroughTheStep(engine, start)), FormatMoves(expected.moves));
            }
}

const char* SourceName(Decision::Source source) {
    switch (source) {
    case Decision::Source::StrongLine:
        return "line";
    case Decision::Source::NoMoves:
        return "no moves";
    case Decision::Source::CellPair:
        return "cell pair";
    case Decision::Source::NewPlan:
        return "new plan";
    default:
        return "other";
    }
}

TEST(Brain, LevelTwoOnALostTableRemovesTheMostElseTakesLevelOnesChoice) {
    const struct {
        const char* name;
        const char* position;
        SolveLimits limits;
        const char* source;
    } cases[] = {
        {"won", "-/-/-/-/-/-/-/- Jx 825 0", Brain::kPlayLimits, "line"},
        {"the budget runs out: level 1 finds nothing", "-/-/-/-/-/-/-/- Jx 825 0", {1, 0}, "no moves"},
        {"lost: the line that removes the most pairs the cells", "3/-/-/-/-/-/-/3 94 - 1", Brain::kPlayLimits,
         "line"},
        {"lost with nothing to remove: level 1 finds nothing either", "58/58/3T/3T/67/67/2J/2J xx - 0",
         Brain::kPlayLimits, "no moves"},
    };
    const TwinfoldSolver solver;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Brain brain;
        brain.SetLimits(c.limits);
        const Position p = ParseOrFail(c.position);
        std::vector<MoveData> plan;
        const Decision d =
            brain.Decide(p.state, {p.cellAvailable, true, 2}, solver, plan, Brain::OnMiss::Report);
        EXPECT_STREQ(SourceName(d.source), c.source);
    }
}

// The line is solved once and followed while the positions read are the ones it expects, whatever their
// meter and however their cells came to be empty; any other position is solved again.
TEST(Brain, LevelTwoSolvesOnceAndFollows) {
    const TwinfoldSolver solver;
    Brain brain;
    std::vector<MoveData> plan;
    Position p = ParseOrFail("8/-/-/-/-/-/-/4 T9 53 0");
    const Brain::Setup setup{p.cellAvailable, true, 2};
    const Decision first = brain.Decide(p.state, setup, solver, plan, Brain::OnMiss::Report);
    ASSERT_EQ(first.source, Decision::Source::StrongLine);
    brain.SetLimits({1, 0}); // a solve from now on gives up at once
    p.state = AsRecognised(first.move.after);
    p.state.meter = 2;
    for (Decision d = first; !p.state.IsCleared();) {
        brain.Played(d, plan);
        d = brain.Decide(p.state, setup, solver, plan, Brain::OnMiss::Report);
        ASSERT_EQ(d.source, Decision::Source::StrongLine) << FormatPosition(p);
        p.state = AsRecognised(d.move.after);
    }
    const Position other = ParseOrFail("8/-/-/-/-/-/-/5 T9 43 0");
    EXPECT_NE(brain.Decide(other.state, setup, solver, plan, Brain::OnMiss::Report).source,
              Decision::Source::StrongLine);
}

TEST(Brain, AnyMoveIsAMoveTheTableTakes) {
    const struct {
        const char* position;
        bool any;
    } cases[] = {
        {"3K/-/-/-/-/-/-/- xx - 0", true},         // a King on a pile
        {"8/8/8/8/8/8/8/8 xx 2K 0", true},         // a King on the stock
        {"8/8/8/8/8/8/8/8 xx 5 0", true},          // the stock top pairs with a pile top
        {"8/8/8/8/8/8/8/8 xx 8 0", false},         // nothing pairs, no room anywhere
        {"58/58/3T/3T/67/67/2J/2J xx - 0", false}, // every partner buried
        {"58/58/3T/3T/67/67/2J/2J .x - 0", true},  // a top parked in the empty cell
        {"8/8/8/8/8/8/8/8 x. 6 0", true},          // the stock top parked
        {"58/-/-/-/-/-/-/- xx - 0", true},         // a top onto an empty pile
        {"5/-/-/-/-/-/-/- xx - 0", false},         // a pile's only card onto another: no change
        {"5/-/-/-/-/-/-/- 8x - 0", true},          // a cell card onto an empty pile
        {"-/-/-/-/-/-/-/- 49 - 0", true},          // the two cells pair
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position);
        const Position p = ParseOrFail(c.position);
        EXPECT_EQ(Brain::AnyMove(p.state, p.cellAvailable), c.any);
    }
}

// Level 1 finds nothing where the table still takes a move (a cell's 8 onto an empty pile frees a cell
// for the stock's 6, whose 5 pairs with the other 8): the strong solver plays the rest of the game,
// said once; with the rescue off, or where the table takes no move, "No moves left" stands.
TEST_F(EngineTest, LevelOnesDeadEndIsHandedToTheStrongSolver) {
    constexpr const char* kDeadEnd = "T4/-/-/-/-/-/-/- 88 56 0";
    const struct {
        const char* position;
        bool rescueOn;
        bool rescued;
    } cases[] = {
        {kDeadEnd, true, true},
        {kDeadEnd, false, false},
        {"58/58/3T/3T/67/67/2J/2J xx - 0", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.position) + (c.rescueOn ? ", rescue on" : ", rescue off"));
        engine.ResetSession();
        engine.SetOption(&EngineOptions::brainLevel, 1);
        engine.SetOption(&EngineOptions::stallRescue, c.rescueOn);
        engine.inside.clicksAllowed = true;
        engine.inside.autoPlay = 1;
        engine.inside.plannedMoves.clear();
        engine.SetStatus(StatusText::Playing);
        Position p = ParseOrFail(c.position);
        engine.SetPosition(c.position);
        engine.PlayStep(false);
        const std::vector<Move> moves = engine.TakeExecutedMoves();
        EXPECT_EQ(!moves.empty(), c.rescued);
        EXPECT_EQ(engine.GetStatus() == StatusText::NoMovesLeft, !c.rescued);
        EXPECT_EQ(engine.Rescued(), c.rescued);
        EXPECT_EQ(engine.TakeNotes().size(), c.rescued ? 1u : 0u);
        if (!c.rescued)
            continue;
        // The next position is the solver's too, and nothing more is said.
        for (const Move& m : moves)
            p.state.ApplyMove(m);
        engine.SetPosition(FormatPosition(AsRecognised(p.state), p.cellAvailable));
        engine.PlayStep(false);
        EXPECT_FALSE(engine.TakeExecutedMoves().empty());
        EXPECT_TRUE(engine.TakeNotes().empty());
        engine.ResetSession();
        EXPECT_FALSE(engine.Rescued()) << "a new game starts at the chosen level";
    }
}

// Board point -> screen point in the fixture, and one click there (the pointer goes back to 0,0).
std::string Click(int x, int y) {
    return "M" + std::to_string(x + 291) + "," + std::to_string(y + 181) + " P R M0,0";
}

TEST_F(EngineTest, LevelTwoClicksTheMovesLevelOneNeverMakes) {
    const struct {
        const char* name;
        const char* position;
        std::string clicks;
        int actionDelay;
    } cases[] = {
        // The only cell holds a Jack whose 2 is in the stock under the 5: the Jack makes room first.
        {"a cell card onto an empty pile", "-/-/-/-/-/-/-/- Jx 825 0", Click(255, 60) + " " + Click(205, 150),
         0},
        {"a King from a cell onto an empty pile", "-/-/-/-/-/-/-/- K. - 2",
         Click(255, 60) + " " + Click(205, 150), 0},
        {"then the King is removed", "K/-/-/-/-/-/-/- .. - 3", Click(205, 150), 800},
        {"the two cell cards", "-/-/-/-/-/-/-/- 49 - 0", Click(198, 60) + " " + Click(255, 60), 0},
        // A raised cell card is the pair's second card already: clicking the other one pairs them.
        {"the two cell cards, one raised", "-/-/-/-/-/-/-/- 4*9 - 0", Click(198, 60), 0},
        {"a pile top onto an empty pile", "825/-/-/-/-/-/-/- xx J 0", Click(205, 150) + " " + Click(310, 150),
         0},
        // Lost: the line that removes the most cards, here the two cell cards, clicked as any move.
        {"a lost position plays the line that removes the most", "3/-/-/-/-/-/-/3 94 - 1",
         Click(198, 60) + " " + Click(255, 60), 0},
    };
    engine.SetOption(&EngineOptions::brainLevel, 2);
    engine.inside.clicksAllowed = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        desktop.ClearEvents();
        engine.ResetSession();
        engine.SetPosition(c.position);
        EXPECT_TRUE(engine.PlayStep(false));
        EXPECT_EQ(Trace(), c.clicks);
        EXPECT_EQ(engine.ActionDelayMs(), c.actionDelay);
    }
}

TEST_F(EngineTest, LevelTwoFollowsItsLineAndShowsHintsWithoutDroppingThem) {
    engine.SetOption(&EngineOptions::brainLevel, 2);
    engine.SetPosition("-/-/-/-/-/-/-/- Jx 825 0");
    engine.inside.clicksAllowed = false;
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(engine.PlayStep(false));
        EXPECT_EQ(engine.GetHint(), (Move{0, 0, -1, 0, 0}))
            << "the Jack onto the first left pile, shown again";
    }
    EXPECT_EQ(Trace(), "");

    // Played, move by move: the Jack, the 5 parked, the 2 with the Jack, the 8 with the 5.
    engine.inside.clicksAllowed = true;
    const char* positions[] = {"-/-/-/-/-/-/-/- Jx 825 0", "J/-/-/-/-/-/-/- .x 825 1",
                               "J/-/-/-/-/-/-/- 5x 82 1", "-/-/-/-/-/-/-/- 5x 8 2"};
    for (const char* position : positions) {
        engine.SetPosition(position);
        EXPECT_TRUE(engine.PlayStep(false));
    }
    EXPECT_EQ(Trace(), Click(255, 60) + " " + Click(205, 150) + " " + Click(198, 443) + " " + Click(255, 60) +
                           " " + Click(198, 443) + " " + Click(205, 150) + " " + Click(198, 443) + " " +
                           Click(255, 60));
}

} // namespace
