// The locator's cycle over its parts: the regions it walks and the strips between them, the regions
// searched in vain, two locators apart, a button the user holds.
#include "platform/fake/fake_desktop.h"
#include "screen/game_locator.h"
#include "tests/screen/locator_fixture.h"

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
