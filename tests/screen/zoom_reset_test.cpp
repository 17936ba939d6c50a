// ZoomReset as the locator uses it: when the reset-zoom chord is due, and the focus around it.
#include "base/pixel_image.h"
#include "platform/fake/fake_desktop.h"
#include "screen/game_locator.h"
#include "tests/screen/locator_fixture.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

namespace {

TEST_F(GameLocatorTest, ZoomChordOncePerNewBrowserInTheForegroundAfterThreeSeconds) {
    const WindowId first = AddBrowser({0, 0, 1000, 800});
    Cycle();
    EXPECT_TRUE(m_locator.ZoomResetPending());
    desktop.Advance(2999);
    Cycle();
    EXPECT_TRUE(Keys().empty()) << "not before 3 s";
    desktop.Advance(1);
    Cycle();
    EXPECT_EQ(Keys(), (std::vector<Kind>{Kind::KeyDown, Kind::KeyDown, Kind::KeyUp, Kind::KeyUp}));
    EXPECT_FALSE(m_locator.ZoomResetPending());
    desktop.Advance(10000);
    Cycle();
    EXPECT_EQ(Keys().size(), 4u) << "once per window";

    desktop.ClearEvents();
    const WindowId second = AddBrowser({0, 0, 1000, 800});
    desktop.SetActiveWindow(first);
    Cycle();
    EXPECT_EQ(m_locator.GetWindow(), second);
    desktop.Advance(60000);
    Cycle();
    EXPECT_TRUE(Keys().empty()) << "while watching, never into a browser without the focus";
    EXPECT_EQ(desktop.ActivateCount(second), 0);
    EXPECT_TRUE(m_locator.ZoomResetPending());
    desktop.SetActiveWindow(second);
    Cycle();
    EXPECT_EQ(Keys().size(), 4u) << "once the user brings the browser to the front";
    EXPECT_FALSE(m_locator.ZoomResetPending());
}

// The chord goes to the game's window itself. During autoplay it is focused first when another window
// (the program's own, started before the browser) has the focus, and the focus goes back there after
// the chord; while the user only watches, no window is brought to the front and the chord waits.
TEST_F(GameLocatorTest, ZoomChordFocusesTheGameWindowAndGivesTheFocusBack) {
    struct Case {
        const char* what;
        bool otherFocused;
        ZoomLeeway leeway;
        bool chord;
    };
    const Case cases[] = {
        {"watching, the browser focused", false, ZoomLeeway::Watching, true},
        {"watching, another window focused", true, ZoomLeeway::Watching, false},
        {"autoplay, the browser focused", false, ZoomLeeway::Playing, true},
        {"autoplay, another window focused", true, ZoomLeeway::Playing, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bool otherFocused = c.otherFocused;
        FakeDesktop fresh;
        GameLocator locator(fresh);
        UseTemplates(locator);
        const WindowId other = fresh.AddWindow(
            FakeDesktop::WindowSetup{.title = "Terminal", .classInstance = "xterm", .className = "XTerm"});
        const WindowId browser = fresh.AddWindow();
        fresh.SetActiveWindow(otherFocused ? other : browser);
        Cycle(locator, fresh, c.leeway);
        fresh.Advance(3000);
        Cycle(locator, fresh, c.leeway);
        std::vector<WindowId> focus;
        for (const auto& e : fresh.Events())
            focus.push_back(e.active);
        EXPECT_EQ(focus, std::vector<WindowId>(c.chord ? 4 : 0, browser))
            << "every key with the browser focused";
        EXPECT_EQ(fresh.ActiveWindow(), otherFocused ? other : browser) << "the focus is back";
        EXPECT_EQ(fresh.ActivateCount(browser), otherFocused && c.chord ? 1 : 0);
        EXPECT_EQ(locator.ZoomResetPending(), !c.chord);
    }
}

// A zoom changed during play hides the game: during autoplay, once the game has not been located in its
// browser window for a few seconds, the chord goes again, at most once a minute (the window's first chord
// holds no repeat back), and only while that window has the focus. While the user only watches, it is
// never repeated.
TEST_F(GameLocatorTest, ZoomChordAgainWhenTheGameIsLostInItsWindow) {
    const WindowId w = AddBrowser({0, 0, 1000, 800});
    DrawTemplate(w, GameLocator::kAnchorFirst, {300, 300});
    ASSERT_TRUE(LocateUntilFound(ZoomLeeway::Playing));
    desktop.Advance(3000);
    ASSERT_TRUE(Cycle(ZoomLeeway::Playing));
    ASSERT_EQ(Keys().size(), 4u) << "the first chord, for the new window";
    desktop.ClearEvents();

    struct Step {
        const char* what;
        std::uint64_t advanceMs; // before the cycle
        bool gameShown;          // during the cycle
        bool active;             // the browser is in the foreground
        bool chord;              // the cycle sends the chord
    };
    const Step steps[] = {
        {"lost just after the first chord", 1000, false, true, false},
        {"lost for 4 s", 3000, false, true, false},
        {"lost for 5 s: the first chord, 5 s ago, holds no repeat back", 1000, false, true, true},
        {"found again", 1000, true, true, false},
        {"found a minute later", 60000, true, true, false},
        {"lost just now", 1000, false, true, false},
        {"lost for 4 s again", 3000, false, true, false},
        {"lost for 5 s again", 1000, false, true, true},
        {"half a minute later", 30000, false, true, false},
        {"a minute after the last chord, in the background", 30000, false, false, false},
        {"back in the foreground", 1000, false, true, true},
        {"found again later", 1000, true, true, false},
        {"lost again, but within the minute", 10000, false, true, false},
        {"a minute after the last chord", 50000, false, true, true},
    };

    const PixelImage blank(20, 20, 0x00FFFFFF);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        desktop.Advance(step.advanceMs);
        if (step.gameShown)
            DrawTemplate(w, GameLocator::kAnchorFirst, {300, 300});
        else
            desktop.Draw(w, blank, {290, 290});
        desktop.SetActiveWindow(step.active ? w : kNoWindow);
        desktop.ClearEvents();
        if (step.gameShown)
            EXPECT_TRUE(LocateUntilFound(ZoomLeeway::Playing)) << "cycles of one moment, walking the regions";
        else
            EXPECT_FALSE(Cycle(ZoomLeeway::Playing));
        EXPECT_EQ(Keys().size(), step.chord ? 4u : 0u);
        EXPECT_EQ(desktop.ActivateCount(w), 0) << "a repeat never brings the window to the front";
    }

    // Watching the same window lose its game for ten minutes, in front all along, sends nothing.
    desktop.SetActiveWindow(w);
    desktop.Draw(w, blank, {290, 290});
    desktop.ClearEvents();
    constexpr std::uint64_t kLookMs = 1500, kTenMinutesMs = 600000;
    for (std::uint64_t t = 0; t < kTenMinutesMs; t += kLookMs) {
        desktop.Advance(kLookMs);
        EXPECT_FALSE(Cycle());
    }
    EXPECT_TRUE(Keys().empty()) << "no repeat while watching";
}

TEST_F(GameLocatorTest, ZoomChordOnlyForKnownBrowsers) {
    struct Case {
        const char* instance;
        const char* cls;
        const char* child; // a descendant's title, or nullptr
        bool chord;
    };
    const Case cases[] = {
        {"chromium (/tmp/profile)", "Chromium", nullptr, true},
        {"Navigator", "firefox", nullptr, true},
        {"google-chrome", "Google-chrome", nullptr, true},
        {"vivaldi-stable", "Vivaldi-stable", nullptr, true},
        {"brave-browser", "Brave-browser", nullptr, true},
        {"Chrome_WidgetWin_1", "Chrome_WidgetWin_1", nullptr, true},
        {"gimp", "Gimp", nullptr, false},
        {"ApplicationFrameWindow", "ApplicationFrameWindow", nullptr, false},
        {"ApplicationFrameWindow", "ApplicationFrameWindow", "Start - microsoft EDGE", true},
        {"ApplicationFrameWindow", "ApplicationFrameWindow", "Settings", false},
    };
    for (const Case& c : cases) {
        FakeDesktop fresh;
        GameLocator locator(fresh);
        UseTemplates(locator);
        const WindowId w =
            fresh.AddWindow(FakeDesktop::WindowSetup{.classInstance = c.instance, .className = c.cls});
        if (c.child)
            fresh.AddDescendant(w, c.child);
        Cycle(locator, fresh);
        fresh.Advance(3000);
        Cycle(locator, fresh);
        EXPECT_FALSE(locator.ZoomResetPending()) << c.instance;
        EXPECT_EQ(fresh.Events().size(), c.chord ? 4u : 0u)
            << c.instance << " / " << (c.child ? c.child : "");
    }
}

} // namespace
