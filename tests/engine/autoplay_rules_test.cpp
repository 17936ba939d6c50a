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
        return rules.ProgressTick({engine.UserPressed(), engine.GameFinished(), engine.PlaysAgain(),
                                   engine.GameOverHandled(), desktop.IsWindowShown(engine.LastGameWindow()),
                                   engine.GetHands().Pressing()},
                                  cycles);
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
