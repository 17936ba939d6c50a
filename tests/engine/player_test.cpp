#include "support/engine_fixture.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace {

// Board point -> screen point in the fixture.
std::string At(int x, int y) {
    return "M" + std::to_string(x + 291) + "," + std::to_string(y + 181);
}

std::string Click(int x, int y) {
    return At(x, y) + " P R M0,0";
}

struct ClickCase {
    const char* name;
    const char* position;
    const char* move;
    std::string trace;
    std::vector<int> pauses;
    int actionDelay;
};

TEST_F(EngineTest, ExecuteMoveClicksSourceThenTarget) {
    const std::vector<int> twoClicks{140, 20, 150, 100, 140, 20, 50};
    const ClickCase cases[] = {
        {"pile pair", "5/-/-/-/-/-/-/8 .. - 1", "0 0 0 1 3", Click(205, 150) + " " + Click(310, 369),
         twoClicks, 0},
        {"facing pair", "-/-/5/8/-/-/-/- .. - 1", "0 0 1 1 1", Click(205, 220) + " " + Click(310, 220),
         twoClicks, 1800},
        {"King", "-/-/-/-/K/-/-/- .. - 0", "0 0 2 0 2", Click(205, 300), {140, 20, 150}, 0},
        {"parking", "-/-/-/-/-/-/-/34 .. - 0", "0 1 3 0 -1", Click(310, 369) + " " + Click(255, 60),
         twoClicks, 0},
        {"stock with pile", "Q/-/-/-/-/-/-/- .. A 0", "1 -1 -1 0 0", Click(198, 443) + " " + Click(205, 150),
         twoClicks, 0},
        {"stock to cell 1", "-/-/-/-/-/-/-/- .. 34 0", "1 -1 -1 1 -1", Click(198, 443) + " " + Click(198, 60),
         twoClicks, 0},
        {"stock King", "-/-/-/-/-/-/-/- .. 3K 0", "1 -1 -1 -1 -1", Click(198, 443), {140, 20, 150}, 0},
        // A raised card elsewhere is cleared first by clicking the source once, more slowly.
        {"deselect",
         "5/-/-/-/-/3*/-/8 .. - 1",
         "0 0 0 1 3",
         Click(205, 150) + " " + Click(205, 150) + " " + Click(310, 369),
         {120, 30, 150, 140, 20, 150, 100, 140, 20, 50},
         0},
        // A King cannot be picked up: the click meant to park it removes it, and that is the move.
        {"parking a King", "J2K/-/-/-/-/-/-/5 .8 - 3", "0 0 0 0 -1", Click(205, 150), {140, 20, 150}, 0},
        {"parking the stock's King",
         "-/-/-/-/-/-/-/- .. 4K 0",
         "1 -1 -1 1 -1",
         Click(198, 443),
         {140, 20, 150},
         0},
        // A source that is already raised is not clicked again.
        {"raised source", "5*/-/-/-/-/-/-/8 .. - 1", "0 0 0 1 3", Click(310, 369), {100, 140, 20, 50}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        desktop.ClearEvents();
        engine.pauses.clear();
        engine.inside.clicksAllowed = true;
        engine.inside.actionDelay = 0;
        engine.SetPosition(c.position);
        EXPECT_TRUE(engine.ExecuteMove(engine.Record(c.move)));
        EXPECT_EQ(Trace(), c.trace);
        EXPECT_EQ(engine.pauses, c.pauses);
        EXPECT_EQ(engine.ActionDelayMs(), c.actionDelay);
        EXPECT_EQ(engine.LastActionMs(), desktop.NowMs());
    }
}

TEST_F(EngineTest, ExecuteMoveStopsWhenTheUserTakesTheMouse) {
    engine.inside.clicksAllowed = true;
    engine.SetPosition("5/-/-/-/-/-/-/8 .. - 1");
    engine.onPause = [&](int n) {
        if (n == 3) // after the first card's release
            desktop.HoldButton(FakeDesktop::Button::Left, true);
    };
    EXPECT_FALSE(engine.ExecuteMove(engine.Record("0 0 0 1 3")));
    EXPECT_EQ(Trace(), At(205, 150) + " P R") << "the second card is not clicked, the pointer not moved";
    EXPECT_TRUE(engine.UserPressed());

    desktop.ClearEvents();
    EXPECT_FALSE(engine.ExecuteMove(engine.Record("0 0 0 1 3")));
    EXPECT_EQ(Trace(), "") << "nothing at all while the button is held";
}

// A press of the user's that comes while a move's clicks are on their way or down: ours is never
// pressed onto theirs, their hold is never ended by us, the pointer is not moved under their button
// (that would be a drag), and the engine asks for autoplay to stop.
TEST_F(EngineTest, AUserPressDuringOurClickIsLeftAlone) {
    const struct {
        const char* name;
        FakeDesktop::Button button;
        int afterPause; // the user presses after this pause: the first card's settle, hold and after-release
                        // (1 to 3), then the one before the second card (4)
        const char* trace;
    } cases[] = {
        {"primary, while the pointer settles", FakeDesktop::Button::Left, 1, "M496,331"},
        {"secondary, while the pointer settles", FakeDesktop::Button::Right, 1, "M496,331"},
        {"primary, while our button is down", FakeDesktop::Button::Left, 2, "M496,331 P R"},
        {"middle, while our button is down", FakeDesktop::Button::Middle, 2, "M496,331 P R"},
        {"primary, before the pointer goes back", FakeDesktop::Button::Left, 3, "M496,331 P R"},
        {"primary, before the second card", FakeDesktop::Button::Left, 4, "M496,331 P R M0,0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto b :
             {FakeDesktop::Button::Left, FakeDesktop::Button::Right, FakeDesktop::Button::Middle})
            desktop.HoldButton(b, false);
        engine.inside.userPressed = false;
        engine.inside.clicksAllowed = true;
        engine.SetPosition("5/-/-/-/-/-/-/8 .. - 1");
        desktop.MovePointer({0, 0});
        desktop.ClearEvents();
        engine.pauses.clear();
        engine.onPause = [&](int n) {
            if (n == c.afterPause)
                desktop.HoldButton(c.button, true);
        };
        EXPECT_FALSE(engine.ExecuteMove(engine.Record("0 0 0 1 3")));
        EXPECT_EQ(Trace(), c.trace);
        EXPECT_TRUE(engine.UserPressed());
        desktop.HoldButton(c.button, false);
        engine.onPause = nullptr;
        desktop.ClearEvents();
        EXPECT_FALSE(engine.ExecuteMove(engine.Record("0 0 0 1 3")));
        EXPECT_EQ(Trace(), "") << "no press at all until autoplay starts again";
    }
}

// A game window the user minimises during a move stays minimised: it is not asked to be active again
// (window managers bring such a window back), and the move is given up. Another window had the focus,
// so the game is asked to be active before the first card.
TEST_F(EngineTest, AGameWindowMinimisedDuringAMoveStaysSo) {
    desktop.AddWindow(FakeDesktop::WindowSetup{
        .title = "Terminal", .classInstance = "xterm", .className = "XTerm", .rect = {1200, 600, 1500, 900}});
    desktop.ClearEvents();
    engine.inside.clicksAllowed = true;
    engine.SetPosition("5/-/-/-/-/-/-/8 .. - 1");
    engine.onPause = [&](int n) {
        if (n == 3) // after the first card's release
            desktop.SetMinimised(window, true);
    };
    const int activations = desktop.ActivateCount(window);
    EXPECT_FALSE(engine.ExecuteMove(engine.Record("0 0 0 1 3")));
    EXPECT_FALSE(desktop.IsWindowShown(window));
    EXPECT_EQ(desktop.ActivateCount(window), activations + 1) << "only before the first card";
    EXPECT_EQ(Trace(), Click(205, 150)) << "the second card is not clicked";

    desktop.ClearEvents();
    EXPECT_FALSE(engine.ExecuteMove(engine.Record("0 0 0 1 3")));
    EXPECT_EQ(Trace(), "") << "nothing while it is minimised";
    EXPECT_FALSE(desktop.IsWindowShown(window));
}

// The server may report our own release a few milliseconds late: a button that reads down only that
// long after our release is ours, not the user's.
TEST_F(EngineTest, OurReleaseReportedLateIsNotAPressOfTheUsers) {
    engine.inside.clicksAllowed = true;
    engine.SetPosition("5/-/-/-/-/-/-/8 .. - 1");
    engine.onPause = [&](int n) {
        if (n == 2) { // after our hold, just before our release
            desktop.HoldButton(FakeDesktop::Button::Left, true);
            desktop.HoldButtonAt(FakeDesktop::Button::Left, false, desktop.NowMs() + 8);
        }
    };
    EXPECT_TRUE(engine.ExecuteMove(engine.Record("0 0 0 1 3")));
    EXPECT_FALSE(engine.UserPressed());
    EXPECT_EQ(Trace(), Click(205, 150) + " " + Click(310, 369));
}

// A press goes wherever the server routes it: a window over the click point takes no press of ours.
TEST_F(EngineTest, NoPressIntoAWindowOverTheClickPoint) {
    engine.inside.clicksAllowed = true;
    engine.SetPosition("5/-/-/-/-/-/-/8 .. - 1");
    const Point home = desktop.PointerPosition();
    const WindowId note =
        desktop.AddWindow({.title = "note", .rect = {480, 320, 520, 340}, .keepAbove = true});
    EXPECT_FALSE(engine.ExecuteMove(engine.Record("0 0 0 1 3")));
    EXPECT_EQ(Trace(), "M496,331 M" + std::to_string(home.x) + "," + std::to_string(home.y));
    EXPECT_EQ(engine.GetStatus(), StatusText::Waiting);
    EXPECT_FALSE(engine.UserPressed());

    desktop.CloseWindow(note);
    desktop.ClearEvents();
    EXPECT_TRUE(engine.ExecuteMove(engine.Record("0 0 0 1 3")));
    EXPECT_EQ(Trace(), Click(205, 150) + " " + Click(310, 369));
}

TEST_F(EngineTest, HintsInsteadOfClicks) {
    const struct {
        const char* position;
        const char* move;
    } cases[] = {
        {"5/-/-/-/-/-/-/8 .. - 1", "0 0 0 1 3"},   {"-/-/-/-/K/-/-/- .. - 0", "0 0 2 0 2"},
        {"Q/-/-/-/-/-/-/- .. A 0", "1 -1 -1 0 0"}, {"-/-/-/-/-/-/-/- .. 3K 0", "1 -1 -1 -1 -1"},
        {"-/-/-/-/-/-/-/34 .. - 0", "0 1 3 0 -1"}, {"-/-/-/-/-/-/-/34 .. - 0", "0 1 3 1 -1"},
        {"-/-/-/-/-/-/-/- .9 - 0", "0 1 -1 1 2"},
    };
    engine.inside.clicksAllowed = false;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.move);
        engine.ClearHint();
        engine.SetPosition(c.position);
        EXPECT_TRUE(engine.ExecuteMove(engine.Record(c.move)));
        EXPECT_EQ(engine.GetHint(), ParseMove(c.move));
    }
    EXPECT_EQ(Trace(), "");
}

TEST_F(EngineTest, AFittingPlanIsShownAndKeptOrPlayedAndDropped) {
    engine.SetPosition("5/-/-/-/-/-/-/8 .. - 1");
    engine.inside.plannedMoves = {engine.Record("0 0 0 1 3")};

    engine.inside.clicksAllowed = false;
    EXPECT_TRUE(engine.PlayStep(false));
    EXPECT_EQ(engine.inside.plannedMoves.size(), 1u) << "a shown hint keeps the plan";
    EXPECT_EQ(engine.GetHint(), ParseMove("0 0 0 1 3"));

    engine.inside.clicksAllowed = true;
    EXPECT_TRUE(engine.PlayStep(false));
    EXPECT_TRUE(engine.inside.plannedMoves.empty());
    EXPECT_EQ(Trace(), Click(205, 150) + " " + Click(310, 369));
}

TEST_F(EngineTest, KingsAtAnEmptyMeterComeBeforeThePlan) {
    engine.SetPosition("5/-/-/K/-/-/-/8 .. - 0");
    engine.inside.plannedMoves = {engine.Record("0 0 0 1 3")};
    engine.inside.clicksAllowed = true;
    EXPECT_TRUE(engine.PlayStep(false));
    EXPECT_EQ(Trace(), Click(310, 220));
    EXPECT_EQ(engine.ActionDelayMs(), 800);
    EXPECT_EQ(engine.inside.plannedMoves.size(), 1u);

    // With the meter at 1 the King waits and the plan goes first.
    desktop.ClearEvents();
    engine.SetPosition("5/-/-/K/-/-/-/8 .. - 1");
    engine.inside.plannedMoves = {engine.Record("0 0 0 1 3")};
    EXPECT_TRUE(engine.PlayStep(false));
    EXPECT_EQ(Trace(), Click(205, 150) + " " + Click(310, 369));
}

TEST_F(EngineTest, FreeCellPairWhenNothingElseMoves) {
    engine.SetPosition("3/-/-/-/-/-/-/3 94 - 1");
    engine.inside.clicksAllowed = false;
    EXPECT_TRUE(engine.PlayStep(false));
    EXPECT_EQ(engine.GetHint(), (Move{0, 1, -1, 0, -1})) << "cell 1 with cell 0";

    engine.inside.clicksAllowed = true;
    engine.pauses.clear();
    EXPECT_TRUE(engine.PlayStep(false));
    EXPECT_EQ(Trace(), Click(197, 62) + " " + Click(264, 62)) << "cell 1 first, then cell 0";
    EXPECT_EQ(engine.pauses, (std::vector<int>{140, 20, 150, 100, 140, 20, 50}));
    EXPECT_EQ(engine.ActionDelayMs(), 0);
}

TEST_F(EngineTest, NoMovesLeft) {
    const struct {
        bool clicksAllowed;
        bool finished;
    } cases[] = {{false, false}, {true, true}};
    for (const auto& c : cases) {
        engine.inside.gameOverHandled = 0;
        engine.inside.gameFinished = false;
        engine.inside.clicksAllowed = c.clicksAllowed;
        engine.SetPosition("3/-/-/-/-/-/-/3 xx - 1");
        EXPECT_TRUE(engine.PlayStep(false));
        EXPECT_EQ(engine.GetStatusText(), "No moves left");
        EXPECT_EQ(engine.inside.gameOverHandled, 1);
        EXPECT_EQ(engine.GameFinished(), c.finished);
        EXPECT_FALSE(engine.GetHint().has_value());
    }
    EXPECT_EQ(Trace(), "");
}

TEST_F(EngineTest, AnEmptyTableStartsNoSearch) {
    engine.SetPosition("-/-/-/-/-/-/-/- .. - 0");
    engine.inside.clicksAllowed = true;
    EXPECT_TRUE(engine.PlayStep(false));
    EXPECT_TRUE(engine.inside.plannedMoves.empty());
    EXPECT_NE(engine.GetStatusText(), "No moves left");
}

TEST_F(EngineTest, APlanThatNoLongerFits) {
    engine.inside.clicksAllowed = true;
    engine.SetPosition("5/-/-/-/-/-/-/8 .. - 1");
    engine.inside.plannedMoves = {engine.Record("0 0 0 1 3")};
    engine.SetPosition("4/-/-/-/-/-/-/9 .. - 1");

    // Outside autoplay a miss re-scans at once; with nothing to read here the step gives up.
    EXPECT_FALSE(engine.PlayStep(false));
    EXPECT_EQ(engine.inside.missCount, 1);
    EXPECT_TRUE(engine.inside.plannedMoves.empty());

    // The fourth miss in a row during autoplay pauses and plans afresh in the same call.
    engine.SetPosition("5/-/-/-/-/-/-/8 .. - 1");
    engine.inside.plannedMoves = {engine.Record("0 0 0 1 3")};
    engine.SetPosition("4/-/-/-/-/-/-/9 .. - 1");
    engine.inside.autoPlay = 1;
    engine.inside.missCount = 3;
    engine.pauses.clear();
    EXPECT_TRUE(engine.PlayStep(false));
    EXPECT_EQ(engine.inside.missCount, 0);
    ASSERT_FALSE(engine.pauses.empty());
    EXPECT_EQ(engine.pauses.front(), 300);
    EXPECT_EQ(Trace(), Click(205, 150) + " " + Click(310, 369)) << "the new plan pairs 4 with 9";
}

} // namespace

namespace {

// The player on its own, with hands of its own on the fixture's desktop: what it decided and did comes
// back as a value, and the engine's state is not touched.
TEST_F(EngineTest, ThePlayerTellsWhatItDidAsAValue) {
    std::vector<int> pauses;
    auto pause = [&](int ms) {
        pauses.push_back(ms);
        desktop.SleepMs(ms);
        return false;
    };
    Hands hands(desktop, engine.Locator().Location(), pause, [] {});
    Player player(desktop, hands, pause);
    const Position table = ParseOrFail("5/-/-/-/-/-/-/8 .. - 1");
    PlayFacts facts;
    facts.current = table.state;
    facts.gameWindow = facts.lastGameWindow = window;

    const PlayResult shown = player.Step(facts);
    ASSERT_TRUE(shown.hint.has_value());
    EXPECT_EQ(*shown.hint, ParseMove("0 0 0 1 3"));
    EXPECT_TRUE(shown.newHint);
    EXPECT_TRUE(shown.played.empty());
    facts.hint = shown.hint;
    EXPECT_FALSE(player.Step(facts).newHint) << "the hint shown already is not new";
    EXPECT_EQ(Trace(), "");

    facts.clicksAllowed = true;
    const PlayResult played = player.Step(facts);
    EXPECT_EQ(played.played, std::vector<Move>{ParseMove("0 0 0 1 3")});
    EXPECT_EQ(played.playedAtMs, desktop.NowMs());
    EXPECT_TRUE(played.clearHint);
    EXPECT_EQ(played.actionDelayMs, 0);
    EXPECT_EQ(Trace(), Click(205, 150) + " " + Click(310, 369));
    EXPECT_EQ(engine.MovesPlayed(), 0) << "the engine's state is the engine's to change";
    EXPECT_EQ(engine.GetHint(), std::nullopt);

    facts.current = ParseOrFail("3/-/-/-/-/-/-/3 xx - 1").state;
    const PlayResult none = player.Step(facts);
    EXPECT_TRUE(none.noMovesLeft);
    EXPECT_TRUE(none.clearHint);
}

} // namespace

// The browser's reset-zoom chord, once the locator finds it due, is typed by the engine's hands to the
// game's focused window, once.
TEST_F(EngineTest, TheZoomChordIsTypedByTheHandsWhenItIsDue) {
    desktop.SetActiveWindow(window);
    const auto keys = [&] {
        int n = 0;
        for (const auto& e : desktop.Events())
            n += e.kind == FakeDesktop::Event::Kind::KeyDown || e.kind == FakeDesktop::Event::Kind::KeyUp;
        return n;
    };
    ASSERT_TRUE(engine.Locate());
    EXPECT_EQ(keys(), 0) << "not before three seconds";
    EXPECT_TRUE(engine.Locator().ZoomResetPending());
    desktop.Advance(3000);
    ASSERT_TRUE(engine.Locate());
    EXPECT_EQ(keys(), 4);
    EXPECT_FALSE(engine.Locator().ZoomResetPending());
    desktop.Advance(60000);
    ASSERT_TRUE(engine.Locate());
    EXPECT_EQ(keys(), 4) << "once for the window";
}
