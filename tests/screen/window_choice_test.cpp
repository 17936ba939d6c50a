// WindowChoice as the locator uses it: which windows are candidates, the top-most one until the game
// is confirmed in it, the confirmed one kept until it goes, windows over the game area, the candidates
// below the top one and when one searched in vain is searched again.
#include "platform/fake/fake_desktop.h"
#include "screen/game_locator.h"
#include "screen/window_choice.h"
#include "tests/screen/locator_fixture.h"

#include <gtest/gtest.h>

namespace {

// A window that passes each candidate rule tested here; a case changes one property of it, so a
// wrong verdict points at that one rule. The rectangle starts at 0, 0, which makes right and
// bottom equal to width and height.
WindowInfo Window(int width, int height) {
    WindowInfo w;
    w.id = 0x500;
    w.title = "Game";
    w.classInstance = "chromium";
    w.className = "Chromium";
    w.visible = true;
    w.rect = {0, 0, width, height};
    return w;
}

TEST(CandidateFilter, Rules) {
    struct Case {
        const char* what;
        WindowInfo window;
        bool candidate;
    };
    // Hands `change` a fresh copy of the passing window and returns that copy, so no case sees
    // what another altered.
    auto with = [](auto change) {
        WindowInfo w = Window(1000, 800);
        change(w);
        return w;
    };
    // Both size limits are exclusive: 451 x 401 passes, while 450 x 401 and 451 x 400 each miss by
    // one pixel in one direction. "Button" counts anywhere inside the class or the instance, but
    // with its capital letter: "MyButtonHost" is refused and "button" passes.
    const Case cases[] = {
        {"large ordinary window", Window(1000, 800), true},
        {"451 x 401", Window(451, 401), true},
        {"450 wide", Window(450, 401), false},
        {"400 high", Window(451, 400), false},
        {"empty title", with([](WindowInfo& w) { w.title.clear(); }), false},
        {"not visible", with([](WindowInfo& w) { w.visible = false; }), false},
        {"minimised", with([](WindowInfo& w) { w.minimised = true; }), false},
        {"Button inside a class", with([](WindowInfo& w) { w.className = "MyButtonHost"; }), false},
        {"Button inside an instance", with([](WindowInfo& w) { w.classInstance = "xButtonx"; }), false},
        {"case matters", with([](WindowInfo& w) { w.className = "button"; }), true},
        {"Qt 5 window", with([](WindowInfo& w) { w.className = "Qt5QWindowIcon"; }), false},
        {"store title", with([](WindowInfo& w) { w.title = "Games - Microsoft Store"; }), false},
        {"dialog", with([](WindowInfo& w) { w.type = WindowType::Dialog; }), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WindowChoice::IsCandidate(c.window), c.candidate) << c.what;

    // The window types refused even at a good size, title and class. Dialog is missing from the
    // list because the table above expects it to pass.
    for (const WindowType t :
         {WindowType::Dock, WindowType::Desktop, WindowType::Toolbar, WindowType::Menu, WindowType::Splash,
          WindowType::Notification, WindowType::Tooltip, WindowType::Utility}) {
        WindowInfo w = Window(1000, 800);
        w.type = t;
        EXPECT_FALSE(WindowChoice::IsCandidate(w)) << "window type " << static_cast<int>(t);
    }
}

TEST_F(GameLocatorTest, OwnWindowIsNeverTheGame) {
    const WindowId browser = AddBrowser({0, 0, 1000, 800});
    // Added after the browser, so it lies on top, and its 800 x 600 is over the size limits. Being
    // registered as the program's own has to keep it out, both as the chosen window and in the
    // list of candidates.
    const WindowId own = AddBrowser({100, 100, 900, 700}, "Twinfold Aide");
    desktop.RegisterOwnWindow(own);
    ASSERT_TRUE(m_locator.FindGameWindow());
    EXPECT_EQ(m_locator.GetWindow(), browser);
    const auto candidates = m_locator.Windows().CandidateWindows();
    ASSERT_EQ(candidates.size(), 1u);
    EXPECT_EQ(candidates[0].id, browser);
}

TEST_F(GameLocatorTest, TopMostCandidateIsTakenUntilConfirmed) {
    AddBrowser({0, 0, 1000, 800});
    const WindowId upper = AddBrowser({50, 50, 1050, 850});
    // The panel lies above both browsers, but its type (and its height of 40) rules it out, so the
    // top-most candidate is still `upper`.
    desktop.AddWindow(
        FakeDesktop::WindowSetup{.title = "panel", .rect = {0, 0, 1920, 40}, .type = WindowType::Dock});
    EXPECT_FALSE(m_locator.Locate()) << "nothing to find";
    // A cycle that finds no game still leaves the chosen window set; the origin alone stays at its
    // empty value.
    EXPECT_EQ(m_locator.GetWindow(), upper);
    EXPECT_EQ(m_locator.Location().origin, (Point{}));
}

TEST_F(GameLocatorTest, ConfirmedWindowIsKeptWhenOthersComeOnTop) {
    const WindowId game = AddBrowser({0, 0, 1000, 800});
    DrawTemplate(game, GameLocator::kAnchorFirst, {300, 300});
    ASSERT_TRUE(m_locator.Locate());
    ASSERT_TRUE(m_locator.Locate()); // confirms: the origin point on the screen shows the game
    // This window is large enough to be a candidate and is now the top-most one, so keeping the
    // game window depends on its having been confirmed.
    AddBrowser({720, 0, 1720, 800}, "Another page"); // beside the game area, which ends at x = 711
    ASSERT_TRUE(m_locator.Locate());
    EXPECT_EQ(m_locator.GetWindow(), game);
}

// A window above any part of the game area, with the anchor itself in plain view, stops the cycle: the
// covered cards cannot be read and a click there would land in that window. The game is found again
// in the first cycle after the window goes.
TEST_F(GameLocatorTest, AWindowOverPartOfTheGameAreaStopsEveryCycle) {
    const WindowId game = AddBrowser({0, 0, 1000, 800});
    DrawTemplate(game, GameLocator::kAnchorFirst, {300, 300});
    ASSERT_TRUE(m_locator.Locate());
    ASSERT_TRUE(m_locator.Locate()); // confirmed
    // The game area starts 89 left of and 19 above the origin (300, 300) and is 500 x 490, so it
    // spans x 211 to 711 and y 281 to 771, right and bottom excluded. The second window overlaps
    // it by just 11 x 11 pixels; the last two start exactly at 711 and 771 and share no pixel with
    // it. None of the four exceeds 450 x 400, so they act as covers and not as candidates.
    const struct {
        const char* name;
        Rect rect;
        bool covers;
    } cases[] = {
        {"over the free cells", {330, 282, 530, 340}, true},
        {"over the bottom right corner", {700, 760, 900, 900}, true},
        {"just beside the area", {711, 281, 900, 771}, false},
        {"just below the area", {211, 771, 711, 900}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const WindowId cover =
            desktop.AddWindow(FakeDesktop::WindowSetup{.title = "note", .rect = c.rect, .keepAbove = true});
        // Several cycles, because a covered game must be refused each time without the confirmed
        // window being given up.
        for (int cycle = 0; cycle < 3; ++cycle)
            EXPECT_EQ(m_locator.Locate().has_value(), !c.covers) << cycle;
        desktop.SetMinimised(cover, true);
        EXPECT_TRUE(m_locator.Locate()) << "a minimised window covers nothing";
        desktop.CloseWindow(cover);
        EXPECT_TRUE(m_locator.Locate());
        EXPECT_EQ(m_locator.GetWindow(), game);
        EXPECT_EQ(m_locator.Location().origin, (Point{300, 300}));
    }
}

TEST_F(GameLocatorTest, CoveredOriginBeforeConfirmationLosesTheGame) {
    // A single successful cycle finds the game but does not confirm it. The cover then hides the
    // origin at (300, 300), and the window is dropped, where a confirmed one would be kept through
    // the same covering.
    const WindowId game = AddBrowser({0, 0, 1000, 800});
    DrawTemplate(game, GameLocator::kAnchorFirst, {300, 300});
    ASSERT_TRUE(m_locator.Locate());
    const WindowId cover =
        desktop.AddWindow(FakeDesktop::WindowSetup{.title = "note", .rect = {250, 250, 450, 450}});
    EXPECT_FALSE(m_locator.FindGameWindow()) << "covered or lost";
    EXPECT_EQ(m_locator.GetWindow(), kNoWindow);
    EXPECT_FALSE(m_locator.Locate());
    EXPECT_EQ(m_locator.Location().origin, (Point{}));

    desktop.CloseWindow(cover);
    EXPECT_TRUE(m_locator.FindGameWindow()) << "with the origin forgotten the top candidate is taken again";
    EXPECT_EQ(m_locator.GetWindow(), game);
}

// A terminal of ordinary size on top, beside the game: the game is in plain view in the window below it.
TEST_F(GameLocatorTest, GameBelowALargePlainWindowIsFound) {
    const WindowId game = AddBrowser({0, 0, 1000, 800});
    DrawTemplate(game, GameLocator::kAnchorFirst, {300, 300});
    // At 600 x 590 the terminal is a candidate itself, and the top-most one. It starts at x =
    // 1000, where the browser ends, so it hides nothing of the game.
    const WindowId terminal = desktop.AddWindow({.title = "Terminal",
                                                 .classInstance = "xterm",
                                                 .className = "XTerm",
                                                 .rect = {1000, 100, 1600, 690}});
    desktop.AddWindow({.title = "panel", .rect = {0, 0, 1920, 40}, .type = WindowType::Dock});

    ASSERT_TRUE(m_locator.Locate()) << "found in the first cycle, below the terminal";
    EXPECT_EQ(m_locator.GetWindow(), game);
    EXPECT_EQ(m_locator.Location().origin, (Point{300, 300}));
    EXPECT_TRUE(m_locator.ZoomResetPending()) << "a newly taken window";
    // The terminal is still the higher candidate, yet later cycles must stay with the window that
    // showed the game.
    for (int cycle = 0; cycle < 3; ++cycle) {
        ASSERT_TRUE(m_locator.Locate()) << cycle;
        EXPECT_EQ(m_locator.GetWindow(), game);
    }
    desktop.SetMinimised(game, true);
    // Losing the window uses up a whole cycle; choosing a new one is left to the next, which is
    // why the terminal is checked after the second call.
    EXPECT_FALSE(m_locator.Locate()) << "the game window is lost";
    EXPECT_FALSE(m_locator.Locate());
    EXPECT_EQ(m_locator.GetWindow(), terminal) << "then the terminal is the top-most candidate again";
}

TEST_F(GameLocatorTest, CoveredGameBelowAnotherWindowIsNotTaken) {
    const WindowId game = AddBrowser({0, 0, 1000, 800});
    DrawTemplate(game, GameLocator::kAnchorFirst, {300, 300});
    // The anchor shows, but the game area (from (211, 281), 500 x 490) is partly under the terminal.
    const WindowId terminal = desktop.AddWindow({.title = "Terminal", .rect = {600, 400, 1200, 990}});
    for (int cycle = 0; cycle < 7; ++cycle) {
        EXPECT_FALSE(m_locator.Locate()) << cycle;
        EXPECT_EQ(m_locator.GetWindow(), terminal);
        EXPECT_EQ(m_locator.Location().origin, (Point{}));
    }
    // The move uncovers the area and also counts as a change of the scene, so the search is
    // repeated without the clock being advanced.
    desktop.MoveWindow(terminal, {1000, 400});
    EXPECT_TRUE(m_locator.Locate()) << "moved aside, the game is searched again at once";
    EXPECT_EQ(m_locator.GetWindow(), game);
}

// The cost stays bounded: a candidate that did not show the game is searched again only when the scene
// around it changes, or after a few seconds.
TEST_F(GameLocatorTest, FailedCandidateWaitsForAChange) {
    const WindowId game = AddBrowser({0, 0, 1000, 800});
    const WindowId terminal = desktop.AddWindow({.title = "Terminal", .rect = {1000, 100, 1600, 690}});
    // Searches the still blank browser below the terminal in vain, which starts its wait.
    EXPECT_FALSE(m_locator.Locate());
    // New pixels alone do not end the wait: no window has moved or changed size.
    DrawTemplate(game, GameLocator::kAnchorFirst, {300, 300}); // the page turns to the game
    for (int cycle = 0; cycle < 6; ++cycle)
        EXPECT_FALSE(m_locator.Locate()) << "not searched again while nothing changed";
    desktop.Advance(5000);
    EXPECT_TRUE(m_locator.Locate()) << "searched again after a while";
    EXPECT_EQ(m_locator.GetWindow(), game);

    // A second locator has no record of the earlier searches. The page is painted white first so
    // that this one also fails once and has to wait.
    GameLocator fresh(desktop);
    UseTemplates(fresh);
    desktop.FillRect(game, {0, 0, 1000, 800}, 0xFFFFFF);
    EXPECT_FALSE(fresh.Locate());
    EXPECT_EQ(fresh.GetWindow(), terminal);
    DrawTemplate(game, GameLocator::kAnchorFirst, {300, 300});
    EXPECT_FALSE(fresh.Locate());
    // One pixel more in width is enough of a change, with no time passing.
    desktop.ResizeWindow(game, 1001, 800);
    EXPECT_TRUE(fresh.Locate()) << "a new size is searched at once";
    EXPECT_EQ(fresh.GetWindow(), game);
}

TEST_F(GameLocatorTest, ConfirmedWindowLostWhenMinimisedHiddenOrClosed) {
    struct Case {
        const char* what;
        void (*lose)(FakeDesktop&, WindowId);
    };
    // Lambdas without captures, so that they convert to the plain function pointer in `Case`.
    const Case cases[] = {
        {"minimised", [](FakeDesktop& d, WindowId w) { d.SetMinimised(w, true); }},
        {"hidden", [](FakeDesktop& d, WindowId w) { d.SetVisible(w, false); }},
        {"closed", [](FakeDesktop& d, WindowId w) { d.CloseWindow(w); }},
    };
    for (const Case& c : cases) {
        // Each way of losing the window gets its own desktop and locator, as nothing here undoes
        // the loss. The fixture's `DrawTemplate` draws on the shared desktop, hence the direct
        // `Draw` below.
        FakeDesktop fresh;
        GameLocator locator(fresh);
        UseTemplates(locator);
        const WindowId other =
            fresh.AddWindow(FakeDesktop::WindowSetup{.title = "Other", .rect = {0, 0, 900, 700}});
        const WindowId game = fresh.AddWindow(FakeDesktop::WindowSetup{.rect = {100, 100, 1100, 900}});
        // `Draw` takes the top left corner: for the 15 x 15 anchor, 293 + 7 puts its centre at
        // (300, 300) in the window.
        fresh.Draw(game, templates.at(GameLocator::kAnchorFirst), {293, 293});
        ASSERT_TRUE(locator.Locate()) << c.what;
        // The second cycle confirms the window, so what follows tests the loss of a confirmed one.
        ASSERT_TRUE(locator.Locate()) << c.what;
        c.lose(fresh, game);
        EXPECT_FALSE(locator.Locate()) << c.what;
        EXPECT_EQ(locator.Location().origin, (Point{})) << c.what;
        // The failed cycle has cleared the origin, so the choice falls on the top-most candidate
        // left, the 900 x 700 window that lay below the game.
        EXPECT_TRUE(locator.FindGameWindow()) << c.what;
        EXPECT_EQ(locator.GetWindow(), other) << c.what << ": the search starts afresh";
    }
}

} // namespace
