/*
 * Drives a Clicker and the desktop interface against a simulated desktop, then checks the events
 * left in its log: pointer moves, button presses and releases, keys and their times. The fixture
 * gives each test one desktop with one window; tests that look at events clear the log after their
 * preparations, so that indices count from the action under test. Interrupted clicks get a new
 * desktop for each case instead. Times are read from the desktop's own clock, which lets delays be
 * compared to the millisecond.
 */
#include "platform/fake/fake_desktop.h"
#include "screen/input.h"
#include "screen/zoom_reset.h"
#include "support/clicker.h"

#include <gtest/gtest.h>
#include <optional>
#include <set>

namespace {

using Button = FakeDesktop::Button;
using Kind = FakeDesktop::Event::Kind;

class InputTest : public ::testing::Test {
protected:
    FakeDesktop desktop;
    // Built on `desktop`, so it must stay declared after it: members are constructed in the order
    // of declaration.
    Clicker clicker{desktop};
    WindowId window = desktop.AddWindow(FakeDesktop::WindowSetup{.rect = {300, 200, 1100, 900}});
};

// The window's corner is (300, 200), so the rectangle from (10, 20) to (12, 21) holds just the
// screen pixels (310, 220) and (311, 220). The 200 clicks gather the points in a set, which shows
// both that no other pixel is hit and that the choice varies.
TEST_F(InputTest, ClickInRectStaysInsideTheHalfOpenRectangle) {
    std::set<std::pair<int, int>> clicked;
    for (int i = 0; i < 200; ++i) {
        desktop.ClearEvents();
        ASSERT_TRUE(clicker.ClickInRect(window, {10, 20, 12, 21}));
        const auto& events = desktop.Events();
        ASSERT_EQ(events.size(), 3u);
        EXPECT_EQ(events[0].kind, Kind::Move);
        clicked.insert({events[0].point.x, events[0].point.y});
        EXPECT_EQ(events[1].point, events[0].point) << "the button acts where the pointer went";
    }
    const std::set<std::pair<int, int>> expected{{310, 220}, {311, 220}};
    EXPECT_EQ(clicked, expected) << "never the right or bottom edge, and both columns in 200 tries";
}

TEST_F(InputTest, ClickInRectTimingAndPointerRestore) {
    desktop.MovePointer({5, 6});
    desktop.ClearEvents();
    ASSERT_TRUE(clicker.ClickInRect(
        window, {0, 0, 100, 100},
        {.doubleClick = true, .settleDelayMs = 25, .restorePointer = true, .restoreDelayMs = 40}));
    // A double click with restore leaves six events: move, press, release, press, release, move
    // back. The indices below rely on this order, hence the assertion on the size first.
    const auto& e = desktop.Events();
    ASSERT_EQ(e.size(), 6u);
    EXPECT_EQ(e[0].kind, Kind::Move);
    EXPECT_EQ(desktop.ButtonLog(), (std::vector<std::string>{"L+", "L-", "L+", "L-"}));
    EXPECT_EQ(e[1].timeMs - e[0].timeMs, 25u) << "settle delay";
    // Events 1 and 3 are the presses, each followed by its release. The hold time may vary, so a
    // range is checked, 8 to 15 ms with both ends allowed.
    for (int press : {1, 3}) {
        const auto hold = e[press + 1].timeMs - e[press].timeMs;
        EXPECT_GE(hold, 8u);
        EXPECT_LE(hold, 15u);
    }
    EXPECT_EQ(e[3].timeMs - e[2].timeMs, 10u) << "pause between the two clicks";
    EXPECT_EQ(e[5].kind, Kind::Move);
    EXPECT_EQ(e[5].point, (Point{5, 6}));
    EXPECT_EQ(e[5].timeMs - e[4].timeMs, 40u) << "restore delay";
}

// Just before a press the point must be the window's, and no button of the user's down: otherwise no
// press at all. The pointer goes back from a covered point, but stays under a button the user holds
// (moving it would drag); a press of theirs during ours, or after it while the pointer waits to go back,
// makes the click fail with the pointer left.
TEST_F(InputTest, ClickInRectPressesOnlyIntoItsWindowWithTheUsersButtonsUp) {
    // The times follow from the 25 ms settle delay, a hold of 8 to 15 ms and the 30 ms restore
    // delay. A user press at 10 falls into settling, at 26 into our own press, which ends at 33 at
    // the earliest, and at 50 between our release and the move back, due at 63 to 70.
    const struct {
        const char* name;
        bool cover;           // a window kept above the click point
        Button userButton;    // the button the user presses
        int userPressAfterMs; // when, after the pointer's move; -1 for never
        const char* buttons;  // presses and releases sent, as ButtonLog writes them
        bool pointerBack;
        bool clicked;
    } cases[] = {
        {"clear", false, Button::Left, -1, "L+ L-", true, true},
        {"covered", true, Button::Left, -1, "", true, false},
        {"user's primary while settling", false, Button::Left, 10, "", false, false},
        {"user's middle while settling", false, Button::Middle, 10, "", false, false},
        {"user's secondary during our press", false, Button::Right, 26, "L+ L-", false, false},
        {"user's primary before the pointer goes back", false, Button::Left, 50, "L+ L-", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A desktop for each case, so that a button still held or a covering window does not carry
        // over into the next.
        FakeDesktop own;
        Clicker ownClicker(own);
        const WindowId target = own.AddWindow(FakeDesktop::WindowSetup{.rect = {300, 200, 1100, 900}});
        if (c.cover)
            own.AddWindow({.title = "note", .rect = {300, 200, 400, 300}, .keepAbove = true});
        own.MovePointer({5, 6});
        own.ClearEvents();
        // The press is scheduled on the simulated clock before the click starts, since ClickInRect
        // runs to its end without giving the test a chance to act.
        if (c.userPressAfterMs >= 0)
            own.HoldButtonAt(c.userButton, true,
                             own.NowMs() + static_cast<std::uint64_t>(c.userPressAfterMs));
        EXPECT_EQ(ownClicker.ClickInRect(target, {0, 0, 100, 100},
                                         {.settleDelayMs = 25, .restorePointer = true, .restoreDelayMs = 30}),
                  c.clicked);
        std::string log;
        for (const std::string& b : own.ButtonLog())
            log += (log.empty() ? "" : " ") + b;
        EXPECT_EQ(log, c.buttons);
        // The pointer started at (5, 6), outside the target window, so finding it there again
        // means that it was put back.
        EXPECT_EQ(own.PointerPosition() == (Point{5, 6}), c.pointerBack);
    }
}

TEST_F(InputTest, ClickOnAVanishedWindowSendsNothing) {
    desktop.MovePointer({5, 6});
    desktop.ClearEvents();
    desktop.CloseWindow(window);
    // Even with restorePointer set no event may appear: the click gives up before its first move,
    // so there is nothing to undo.
    EXPECT_FALSE(clicker.ClickInRect(window, {0, 0, 100, 100}, {.restorePointer = true}));
    EXPECT_FALSE(clicker.ClickInRect(window, {0, 0, 100, 100}, {.button = MouseButton::Middle}));
    EXPECT_TRUE(desktop.Events().empty());
    EXPECT_EQ(desktop.PointerPosition(), (Point{5, 6}));
    Point p{1, 2};
    EXPECT_FALSE(WindowToScreen(desktop, window, p));
    // A failed conversion leaves the caller's point as it was.
    EXPECT_EQ(p, (Point{1, 2}));
}

// Swapping exchanges the physical buttons behind primary and secondary, while the middle one
// stays. An empty `button` bypasses the clicker, so that the desktop's own mapping is tested too.
TEST_F(InputTest, ButtonsFollowTheUsersMapping) {
    struct Case {
        bool swapped;
        std::optional<MouseButton> button; // none: the desktop's own press and release of the primary
        std::vector<std::string> log;
    };
    const Case cases[] = {
        {false, std::nullopt, {"L+", "L-"}},           {true, std::nullopt, {"R+", "R-"}},
        {false, MouseButton::Primary, {"L+", "L-"}},   {true, MouseButton::Primary, {"R+", "R-"}},
        {false, MouseButton::Secondary, {"R+", "R-"}}, {true, MouseButton::Secondary, {"L+", "L-"}},
        {false, MouseButton::Middle, {"M+", "M-"}},    {true, MouseButton::Middle, {"M+", "M-"}},
    };
    for (const Case& c : cases) {
        desktop.SwapButtons(c.swapped);
        desktop.ClearEvents();
        if (!c.button) {
            desktop.PressButton(MouseButton::Primary);
            desktop.ReleaseButton(MouseButton::Primary);
        } else {
            clicker.ClickInRect(window, {0, 0, 10, 10}, {.button = *c.button});
        }
        EXPECT_EQ(desktop.ButtonLog(), c.log)
            << "swapped " << c.swapped << ", button " << (c.button ? static_cast<int>(*c.button) : -1);
    }
}

TEST_F(InputTest, HeldButtonProbes) {
    struct Case {
        bool swapped;
        Button held;
        bool primaryDown;
        bool secondaryDown;
    };
    const Case cases[] = {
        {false, Button::Left, true, false},    {false, Button::Right, false, true},
        {true, Button::Left, false, true},     {true, Button::Right, true, false},
        {false, Button::Middle, false, false},
    };
    for (const Case& c : cases) {
        desktop.SwapButtons(c.swapped);
        desktop.HoldButton(c.held, true);
        EXPECT_EQ(desktop.IsButtonDown(MouseButton::Primary), c.primaryDown);
        // The mouse counts as free unless the primary button is down; a held secondary or middle
        // button does not matter to this probe.
        EXPECT_EQ(IsMouseFree(desktop), !c.primaryDown);
        EXPECT_EQ(desktop.IsButtonDown(MouseButton::Secondary), c.secondaryDown);
        // Released before the next case changes the mapping, so that each case starts with no
        // button down.
        desktop.HoldButton(c.held, false);
        EXPECT_TRUE(IsMouseFree(desktop));
    }
}

TEST_F(InputTest, MovesGoToThePixel) {
    const Point targets[] = {{0, 0}, {960, 540}, {1919, 1079}, {2500, 10}};
    for (const Point p : targets) {
        desktop.MovePointer(p);
        EXPECT_EQ(desktop.PointerPosition(), p);
        // Exchanging x and y gives a second, different target for all but (0, 0), and would show a
        // mix-up of the axes.
        desktop.MovePointer({p.y, p.x});
        EXPECT_EQ(desktop.PointerPosition(), (Point{p.y, p.x}));
    }
    Point inWindow{10, 20};
    ASSERT_TRUE(WindowToScreen(desktop, window, inWindow));
    EXPECT_EQ(inWindow, (Point{310, 220}));
}

TEST_F(InputTest, ZoomResetIsControlThenZero) {
    // The digit must go down and up while Control is held; released the other way round, the zero
    // could reach the window as a plain key.
    desktop.TypeChord(ZoomReset::kChord);
    std::vector<std::pair<Kind, Key>> keys;
    for (const auto& e : desktop.Events())
        keys.emplace_back(e.kind, e.key);
    const std::vector<std::pair<Kind, Key>> expected{{Kind::KeyDown, Key::Control},
                                                     {Kind::KeyDown, Key::Digit0},
                                                     {Kind::KeyUp, Key::Digit0},
                                                     {Kind::KeyUp, Key::Control}};
    EXPECT_EQ(keys, expected);
}

TEST(PointDistance, Values) {
    struct Case {
        int x1, y1, x2, y2;
        float distance;
    };
    // The last case squares to 900,000,000 + 1,600,000,000 = 2,500,000,000, more than a signed
    // 32-bit integer holds, so the sum must not be formed in one.
    const Case cases[] = {{0, 0, 9, 12, 15.0f},
                          {0, 0, 9, 13, 15.8113883f},
                          {3, 4, 0, 0, 5.0f},
                          {-5, -5, -5, -5, 0.0f},
                          {0, 0, 30000, 40000, 50000.0f}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(PointDistance(c.x1, c.y1, c.x2, c.y2), c.distance);
    // 81 + 144 = 225, whose root is exactly 15, so a strict comparison must not count it as beyond
    // the limit; a result rounded slightly upwards would.
    EXPECT_FALSE(PointDistance(0, 0, 9, 12) > 15.0f) << "the hold-to-stop rule allows 15 pixels of drift";
}

} // namespace
