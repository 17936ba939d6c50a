#include "platform/fake/fake_desktop.h"
#include "screen/game_location.h"
#include "screen/game_locator.h"
#include "test_pictures.h"
#include "tests/screen/locator_fixture.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace {

TEST_F(GameLocatorTest, SearchWalksTheRegionsAndThenStaysAroundTheMatch) {
    const WindowId w = AddBrowser({100, 50, 1100, 850});
    DrawTemplate(w, GameLocator::kAnchorFirst, {700, 600}); // bottom-right quarter
    EXPECT_EQ(LocateUntilFound(), 4);
    EXPECT_EQ(m_locator.Location().origin, (Point{700, 600}));
    EXPECT_TRUE(m_locator.Locate()) << "the next cycle searches around the match";

    desktop.MoveWindow(w, {300, 100});
    EXPECT_TRUE(m_locator.Locate()) << "a move keeps the window's size, so the search stays at the match";
    EXPECT_EQ(m_locator.Location().origin, (Point{700, 600}));

    desktop.ResizeWindow(w, 1001, 800);
    EXPECT_EQ(LocateUntilFound(), 4) << "a new size restarts at the top-left quarter";
    EXPECT_EQ(m_locator.Location().origin, (Point{700, 600}));
}

TEST_F(GameLocatorTest, MiddleStripsCoverWhatTheQuartersCut) {
    const WindowId w = AddBrowser({0, 0, 1000, 800});
    DrawTemplate(w, GameLocator::kAnchorFirst, {500, 200}); // across the vertical middle line
    EXPECT_EQ(LocateUntilFound(), 5);
    GameLocator again(desktop);
    UseTemplates(again);
    desktop.FillRect(w, {0, 0, 1000, 800}, 0xFFFFFF);
    DrawTemplate(w, GameLocator::kAnchorFirst, {200, 400}); // across the horizontal middle line
    EXPECT_EQ(LocateUntilFound(again), 6);
}

// A region searched in vain is searched again once its pixels change, whether the desktop tells when its
// picture changes or the locator sees it in the copy.
TEST_F(GameLocatorTest, AnUnchangedPictureIsSearchedOnceAndAChangeAgain) {
    for (const bool tells : {true, false}) {
        SCOPED_TRACE(tells ? "the desktop tells picture versions" : "the desktop cannot tell");
        FakeDesktop other;
        other.TellPictureVersions(tells);
        GameLocator locator(other);
        UseTemplates(locator);
        const WindowId w = other.AddWindow(
            FakeDesktop::WindowSetup{.title = "Twinfold Solitaire - Chromium", .rect = {0, 0, 1000, 800}});
        EXPECT_EQ(LocateUntilFound(locator), 0) << "every region searched once";
        const int captures = other.CaptureCount();
        EXPECT_EQ(LocateUntilFound(locator, 12), 0);
        if (tells) {
            EXPECT_EQ(other.CaptureCount(), captures) << "the same picture is not even copied again";
        }

        const PixelImage& anchor = templates.at(GameLocator::kAnchorFirst);
        const auto drawAnchor = [&](Point centre) {
            other.Draw(w, anchor, {centre.x - anchor.Width() / 2, centre.y - anchor.Height() / 2});
        };
        drawAnchor({200, 150}); // in the top-left quarter, searched in vain before
        EXPECT_EQ(LocateUntilFound(locator), 1)
            << "the next cycle is that region's, and it is searched again";
        EXPECT_EQ(locator.Location().origin, (Point{200, 150}));

        other.FillRect(w, {0, 0, 1000, 800}, 0xFFFFFF);
        EXPECT_FALSE(locator.Locate()) << "the game went";
        drawAnchor({700, 600});
        EXPECT_NE(LocateUntilFound(locator), 0) << "and is found again where it comes back";
        EXPECT_EQ(locator.Location().origin, (Point{700, 600}));
    }
}

TEST_F(GameLocatorTest, ARegionWhoseSearchReadBeyondItIsSearchedAgain) {
    // The edge lies only in the top-left quarter, its label wholly right of it: the quarter's own pixels
    // stay the same when the label comes.
    const WindowId w = AddBrowser({0, 0, 1000, 800});
    const Point edge{462, 150};
    DrawPlayButton(w, edge, 0);
    EXPECT_EQ(LocateUntilFound(m_locator, 12), 0) << "an edge without its label is no play button";
    DrawPlayButton(w, edge, 100);
    EXPECT_NE(LocateUntilFound(), 0) << "the label outside the region still counts";
}

// Two locators, each on its own desktop, interleave their cycles as two engines in one process would:
// each searches, finds and keeps its own game, and the zoom chord due for one is not the other's.
TEST_F(GameLocatorTest, TwoLocatorsShareNothing) {
    const WindowId game = AddBrowser({0, 0, 1000, 800});
    DrawTemplate(game, GameLocator::kAnchorFirst, {300, 300}); // top-left quarter
    FakeDesktop otherDesktop;
    GameLocator other(otherDesktop);
    UseTemplates(other);
    const WindowId otherGame = otherDesktop.AddWindow(
        FakeDesktop::WindowSetup{.title = "Twinfold Solitaire - Chromium", .rect = {100, 50, 1100, 850}});
    const PixelImage& anchor = templates.at(GameLocator::kAnchorFirst);
    otherDesktop.Draw(otherGame, anchor, {700 - anchor.Width() / 2, 600 - anchor.Height() / 2});

    ASSERT_TRUE(m_locator.Locate());
    ASSERT_TRUE(m_locator.Locate()); // confirmed, searching around its match from now on
    EXPECT_EQ(LocateUntilFound(other), 4) << "the other walks its own regions, from the first";
    EXPECT_EQ(other.GetWindow(), otherGame);
    EXPECT_EQ(other.Location().origin, (Point{700, 600}));
    ASSERT_TRUE(m_locator.Locate());
    EXPECT_EQ(m_locator.GetWindow(), game);
    EXPECT_EQ(m_locator.Location().origin, (Point{300, 300}));

    desktop.Advance(3000);
    ASSERT_TRUE(Cycle());
    EXPECT_EQ(Keys().size(), 4u) << "the chord, on this desktop";
    EXPECT_FALSE(m_locator.ZoomResetPending());
    EXPECT_TRUE(other.ZoomResetPending()) << "still due for the other's window";
    ASSERT_TRUE(Cycle(other, otherDesktop));
    EXPECT_TRUE(otherDesktop.Events().empty()) << "not three seconds on the other's clock";
}

// The game area as a browser shows it at `scale` from (`left`, `top`) on (fractions of the first pixel):
// each screen pixel shows the game pixel under its centre, so that a game pixel covers one screen line
// here and two there.
PixelImage ShownAtScale(const PixelImage& game, double left, double top, double scale) {
    const int width = static_cast<int>(std::ceil(left + game.Width() * scale));
    const int height = static_cast<int>(std::ceil(top + game.Height() * scale));
    PixelImage out(width, height);
    const auto source = [scale](double start, int k, int count) {
        return std::clamp(static_cast<int>(std::floor((k + 0.5 - start) / scale)), 0, count - 1);
    };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            out.Row(y)[x] = game.Row(source(top, y, game.Height()))[source(left, x, game.Width())];
    return out;
}

// The anchor is found at the scale the browser shows the game at, the scale is kept, and the game area
// reads back at 1:1 pixel for pixel; a game point maps to the screen pixel that shows it.
TEST_F(GameLocatorTest, ReadsAGameShownAtAnyScale) {
    struct Case {
        double scale;
        double left; // where the game area begins inside its first screen pixel
        double top;
    };
    const Case cases[] = {{1, 0, 0},         {1.25, 0.25, 0.75}, {1.25, 0, 0}, {1.5, 0.5, 0},
                          {1.5, 0.75, 0.25}, {1.75, 0.125, 0.5}, {2, 0, 0.5},  {2, 0.5, 0}};
    PixelImage game = Pattern(500, 490, 7);
    const PixelImage& anchor = templates.at(GameLocator::kAnchorFirst);
    for (int y = 0; y < anchor.Height(); ++y)
        for (int x = 0; x < anchor.Width(); ++x)
            game.Row(19 - anchor.Height() / 2 + y)[89 - anchor.Width() / 2 + x] = anchor.Row(y)[x];
    const Point gamePoints[] = {{-89, -19}, {0, 0}, {410, 470}, {123, 321}}; // relative to the origin
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale << " from " << c.left << ", " << c.top);
        FakeDesktop fresh;
        GameLocator locator(fresh);
        UseTemplates(locator);
        const Rect window{10, 5, 1900, 1070};
        const WindowId w = fresh.AddWindow(FakeDesktop::WindowSetup{.rect = window});
        const Point at{30, 40};
        fresh.Draw(w, ShownAtScale(game, c.left, c.top, c.scale), at);

        ASSERT_GT(LocateUntilFound(locator), 0);
        EXPECT_EQ(locator.Location().scale, c.scale);
        EXPECT_NE(locator.Location().origin, (Point{}));
        EXPECT_TRUE(locator.Locate()) << "the steady state";
        EXPECT_EQ(locator.Location().scale, c.scale);

        PixelImage read;
        int bitsPerPixel = 0;
        ASSERT_TRUE(CaptureGameArea(fresh, locator.Location(), locator.Location().GameAreaOnScreen(window),
                                    read, bitsPerPixel));
        ASSERT_EQ(read.Width(), 500);
        ASSERT_EQ(read.Height(), 490);
        EXPECT_TRUE(read.Pixels() == game.Pixels()) << "read back at 1:1";

        for (const Point p : gamePoints) {
            const Point onScreen = locator.Location().GameToScreen(window, p);
            PixelImage pixel;
            ASSERT_TRUE(fresh.CaptureScreen({onScreen.x, onScreen.y, onScreen.x + 1, onScreen.y + 1}, pixel,
                                            bitsPerPixel));
            EXPECT_EQ(pixel.Row(0)[0] & 0xFFFFFF, game.Row(p.y + 19)[p.x + 89])
                << "game point " << p.x << ", " << p.y;
        }
    }
}

TEST_F(GameLocatorTest, HeldButtonStopsLocating) {
    const WindowId w = AddBrowser({0, 0, 1000, 800});
    DrawTemplate(w, GameLocator::kAnchorFirst, {300, 300});
    ASSERT_TRUE(m_locator.Locate());
    desktop.HoldButton(FakeDesktop::Button::Left, true);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(m_locator.Locate());
        EXPECT_EQ(m_locator.Location().origin, (Point{}));
    }
    desktop.SwapButtons(true);
    EXPECT_TRUE(LocateUntilFound()) << "with swapped buttons the left one is the secondary";
}

} // namespace
