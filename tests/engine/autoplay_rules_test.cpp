#include "engine/autoplay_rules.h"
#include "support/engine_fixture.h"

#include <gtest/gtest.h>

namespace {

class AutoplayRulesTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine.SetOption(&EngineOptions::playAgain, true);
    }
    // The facts as the engine and the desktop give them now.
    StopReason Tick(int cycles = 1) {
        RuleFacts facts;
        facts.userPressed = engine.UserPressed();
        facts.gameFinished = engine.GameFinished();
        facts.playsAgain = engine.PlaysAgain();
        facts.gameOverHandled = engine.GameOverHandled();
        facts.gameWindowShown = desktop.IsWindowShown(engine.LastGameWindow());
        facts.ourPressDown = engine.GetHands().Pressing();
        return rules.ProgressTick(facts, cycles);
    }
    AutoplayRules rules{desktop};
};

TEST_F(AutoplayRulesTest, NothingHappensWithoutAWorkerCycle) {
    desktop.SetMinimised(window, true);
    engine.inside.gameFinished = true;
    engine.SetOption(&EngineOptions::playAgain, false);
    EXPECT_EQ(Tick(0), StopReason::None);
    EXPECT_TRUE(engine.GameFinished());
}

TEST_F(AutoplayRulesTest, GameEndStopsOnlyWithoutPlayAgain) {
    engine.inside.gameFinished = true;
    EXPECT_EQ(Tick(), StopReason::None) << "play again starts the next game";
    engine.SetOption(&EngineOptions::playAgain, false);
    engine.inside.gameOverHandled = 1;
    EXPECT_EQ(Tick(), StopReason::None) << "the end was already handled";
    engine.inside.gameOverHandled = 0;
    EXPECT_EQ(Tick(), StopReason::GameEnded);
}

enum class WindowChange { Minimised, Hidden, Closed };

class LostWindowTest : public AutoplayRulesTest, public ::testing::WithParamInterface<WindowChange> {};

TEST_P(LostWindowTest, Stops) {
    engine.inside.gameFinished = true;
    EXPECT_EQ(Tick(), StopReason::None);
    switch (GetParam()) {
    case WindowChange::Minimised:
        desktop.SetMinimised(window, true);
        break;
    case WindowChange::Hidden:
        desktop.SetVisible(window, false);
        break;
    case WindowChange::Closed:
        desktop.CloseWindow(window);
        break;
    }
    EXPECT_EQ(Tick(), StopReason::WindowLost);
}

INSTANTIATE_TEST_SUITE_P(Changes, LostWindowTest,
                         ::testing::Values(WindowChange::Minimised, WindowChange::Hidden,
                                           WindowChange::Closed));

TEST_F(AutoplayRulesTest, HoldingTheButtonStillForThreeSeconds) {
    EXPECT_EQ(Tick(), StopReason::None);
    desktop.HoldButton(FakeDesktop::Button::Left, true);
    for (int t = 0; t < 14; ++t) { // 2.8 s of ticks
        desktop.Advance(200);
        EXPECT_EQ(Tick(), StopReason::None) << t;
    }
    desktop.Advance(200);
    EXPECT_EQ(Tick(), StopReason::HeldButton);
}

// The button is sampled on every tick: a hold that begins while the worker is busy with a long step
// is timed from its first tick, not from the next worker cycle.
TEST_F(AutoplayRulesTest, AHoldIsTimedBetweenWorkerCycles) {
    EXPECT_EQ(Tick(), StopReason::None);
    desktop.MovePointer({500, 500});
    desktop.HoldButton(FakeDesktop::Button::Left, true);
    EXPECT_EQ(Tick(0), StopReason::None);
    for (int t = 0; t < 14; ++t) {
        desktop.Advance(200);
        EXPECT_EQ(Tick(0), StopReason::None) << t;
    }
    desktop.Advance(200);
    EXPECT_EQ(Tick(0), StopReason::HeldButton) << "3 s after the first tick that saw it";
}

TEST_F(AutoplayRulesTest, AUserPressDuringOurClickStopsAtTheNextTick) {
    engine.inside.gameFinished = true;
    engine.inside.userPressed = true;
    EXPECT_EQ(Tick(0), StopReason::UserPressed);
    EXPECT_STREQ(StopReasonText(StopReason::UserPressed), "the mouse button was pressed");
}

// A press of ours that lasts (the worker held up between its press and its release while the clock
// runs on) is never timed as the user's hold; a hold of the user's that goes on after it is timed from
// its end.
TEST_F(AutoplayRulesTest, OurOwnPressIsNoHold) {
    desktop.HoldButton(FakeDesktop::Button::Left, true);
    RuleFacts ours;
    ours.ourPressDown = true;
    for (int t = 0; t < 20; ++t) {
        desktop.Advance(200);
        EXPECT_EQ(rules.ProgressTick(ours, 1), StopReason::None) << t;
    }
    for (int t = 0; t < 14; ++t) {
        desktop.Advance(200);
        EXPECT_EQ(Tick(), StopReason::None) << t;
    }
    desktop.Advance(200);
    EXPECT_EQ(Tick(), StopReason::HeldButton);
}

TEST_F(AutoplayRulesTest, MovingWhileHoldingOrLettingGoRestartsTheClock) {
    desktop.HoldButton(FakeDesktop::Button::Left, true);
    EXPECT_EQ(Tick(), StopReason::None);
    for (int t = 1; t <= 30; ++t) {
        desktop.Advance(200);
        if (t % 10 == 0)
            desktop.MovePointer({16 * t, 0}); // more than 15 pixels every two seconds
        EXPECT_EQ(Tick(), StopReason::None) << t;
    }
    desktop.HoldButton(FakeDesktop::Button::Left, false);
    desktop.Advance(2900);
    EXPECT_EQ(Tick(), StopReason::None);
    desktop.HoldButton(FakeDesktop::Button::Left, true);
    desktop.Advance(2900);
    EXPECT_EQ(Tick(), StopReason::None) << "the clock restarted when the button was up";
    desktop.Advance(100);
    EXPECT_EQ(Tick(), StopReason::HeldButton);
}

// Between our clicks the pointer rests where the last click put it back; the user's hand moving it
// farther than a few pixels stops autoplay. Each step is one progress tick: the pointer's reading (none
// while a click of ours has the pointer), an own window open or not, and what the rules say.
TEST_F(AutoplayRulesTest, AMoveOfTheUsersMouseBetweenOurClicksStops) {
    struct Step {
        const char* what;
        std::optional<PointerAtRest> pointer;
        bool ownWindowOpen;
        StopReason expected;
    };
    const Step steps[] = {
        {"no click yet", std::nullopt, false, StopReason::None},
        {"left by click 1, not moved", PointerAtRest{{100, 100}, {100, 100}, 1}, false, StopReason::None},
        {"a stream's pixel or two off", PointerAtRest{{100, 100}, {107, 93}, 1}, false, StopReason::None},
        {"a click of ours has the pointer", std::nullopt, false, StopReason::None},
        {"click 2 left it elsewhere", PointerAtRest{{400, 300}, {400, 300}, 2}, false, StopReason::None},
        {"our menu is open", PointerAtRest{{400, 300}, {900, 20}, 2}, true, StopReason::None},
        {"the menu closed where it was", PointerAtRest{{400, 300}, {880, 40}, 2}, false, StopReason::None},
        {"moved from there", PointerAtRest{{400, 300}, {880, 49}, 2}, false, StopReason::MouseMoved},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        RuleFacts facts;
        facts.watchPointer = true;
        facts.pointer = step.pointer;
        facts.ownWindowOpen = step.ownWindowOpen;
        EXPECT_EQ(rules.ProgressTick(facts, 1), step.expected);
    }
    RuleFacts unwatched;
    unwatched.pointer = PointerAtRest{{400, 300}, {0, 0}, 2};
    EXPECT_EQ(rules.ProgressTick(unwatched, 1), StopReason::None) << "the rule is off";
    EXPECT_STREQ(StopReasonText(StopReason::MouseMoved), "the mouse was moved");
}

// The hands say where they left the pointer once a click is over, never while one has it: the place of a
// click on its way must not be taken for the user's move.
TEST_F(EngineTest, TheHandsTellWhereTheyLeftThePointerOnlyBetweenClicks) {
    std::vector<std::optional<PointerAtRest>> duringClick;
    Hands* watched = nullptr;
    auto pause = [&](int ms) {
        duringClick.push_back(watched->PointerSinceLastClick());
        desktop.SleepMs(ms);
        return false;
    };
    Hands hands(desktop, engine.Locator().Location(), pause, [] {});
    watched = &hands;
    desktop.MovePointer({40, 30});
    EXPECT_EQ(hands.PointerSinceLastClick(), std::nullopt) << "no click yet";

    ASSERT_TRUE(hands.ClickGamePoint(window, {10, 10}, {40, 30}, 5, 5, 5));
    ASSERT_FALSE(duringClick.empty());
    for (const auto& reading : duringClick)
        EXPECT_EQ(reading, std::nullopt);
    const auto rest = hands.PointerSinceLastClick();
    ASSERT_TRUE(rest.has_value());
    EXPECT_EQ(rest->left, (Point{40, 30}));
    EXPECT_EQ(rest->now, (Point{40, 30}));

    desktop.MovePointer({60, 70}); // the user's hand
    ASSERT_TRUE(hands.ClickGamePoint(window, {10, 10}, {60, 70}, 5, 5, 5));
    const auto next = hands.PointerSinceLastClick();
    ASSERT_TRUE(next.has_value());
    EXPECT_EQ(next->left, (Point{60, 70}));
    EXPECT_NE(next->click, rest->click) << "another click left it";

    hands.ForgetPointerRest();
    EXPECT_EQ(hands.PointerSinceLastClick(), std::nullopt) << "autoplay starts anew";
}

// A move of the user's while a click has the pointer: unwatched, the click takes the pointer back home
// as ever; watched, the pointer is the user's, left where the user put it, and the rules hear of it.
TEST_F(EngineTest, AMoveDuringAWatchedClickLeavesThePointerToTheUser) {
    for (const bool watched : {false, true}) {
        SCOPED_TRACE(watched ? "watched" : "unwatched");
        int pauses = 0;
        auto pause = [&](int ms) {
            if (++pauses == 2) // while the button is down
                desktop.MovePointer({700, 20});
            desktop.SleepMs(ms);
            return false;
        };
        Hands hands(desktop, engine.Locator().Location(), pause, [] {});
        hands.WatchUserMoves(watched);
        const Point home{40, 30};
        desktop.MovePointer(home);
        EXPECT_EQ(hands.ClickGamePoint(window, {10, 10}, home, 5, 5, 5), !watched);
        EXPECT_EQ(hands.UserMoved(), watched);
        EXPECT_EQ(desktop.PointerPosition(), (watched ? Point{700, 20} : home));
        RuleFacts facts;
        facts.watchPointer = true;
        facts.userMoved = hands.UserMoved();
        AutoplayRules rules(desktop);
        EXPECT_EQ(rules.ProgressTick(facts, 1), watched ? StopReason::MouseMoved : StopReason::None);
    }
}

TEST(AutoplayTime, PlayTimeLimits) {
    const std::uint64_t hour = 3600ull * 1000;
    EXPECT_FALSE(PlayTimeIsUp(3, 0, 4 * hour - 1000));
    EXPECT_TRUE(PlayTimeIsUp(3, 0, 4 * hour - 400)) << "half a second counts as equal";
    EXPECT_TRUE(PlayTimeIsUp(1, 0, hour));
    EXPECT_TRUE(PlayTimeIsUp(6, 0, 24 * hour));
    for (int never : {0, 7, -1})
        EXPECT_FALSE(PlayTimeIsUp(never, 0, 1000 * hour)) << never;
}

} // namespace
