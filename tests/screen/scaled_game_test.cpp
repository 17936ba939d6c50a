// A game as the browser shows it at any scale: found at that scale, read back at 1:1 and mapped to the
// screen pixels that show it.
#include "base/pictures.h"
#include "base/pixel_image.h"
#include "platform/fake/fake_desktop.h"
#include "screen/game_location.h"
#include "screen/game_locator.h"
#include "test_pictures.h"
#include "tests/screen/locator_fixture.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// A measured scale may be off by what moves no game pixel: under half a pixel across the game area.
constexpr double kScaleLeeway = 0.001;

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

// The anchor is found at the scale the browser shows the game at, common or not, the scale is kept, and
// the game area reads back at 1:1 pixel for pixel; a game point maps to the screen pixel that shows it.
TEST_F(GameLocatorTest, ReadsAGameShownAtAnyScale) {
    struct Case {
        double scale;
        double left; // where the game area begins inside its first screen pixel
        double top;
    };
    // The common scales, then some that are none of them: a zoom of 110 %, KDE's 120 %, a third, and a 4K
    // laptop's 250 % and 300 %, at fractions of a pixel that a browser's layout gives.
    const Case cases[] = {{1, 0, 0},         {1.25, 0.25, 0.75}, {1.25, 0, 0},      {1.5, 0.5, 0},
                          {1.5, 0.75, 0.25}, {1.75, 0.125, 0.5}, {2, 0, 0.5},       {2, 0.5, 0},
                          {1.1, 0.3, 0.6},   {1.2, 0, 0.4},      {4.0 / 3, 0.5, 0}, {2.5, 0.25, 0.5},
                          {3, 0, 0},         {1.37, 0.9, 0.1}};
    PixelImage game = Pattern(500, 490, 7);
    const PixelImage& anchor = templates.at(GameLocator::kAnchorFirst);
    for (int y = 0; y < anchor.Height(); ++y)
        for (int x = 0; x < anchor.Width(); ++x)
            game.Row(19 - anchor.Height() / 2 + y)[89 - anchor.Width() / 2 + x] = anchor.Row(y)[x];
    const Point gamePoints[] = {{-89, -19}, {0, 0}, {410, 470}, {123, 321}}; // relative to the origin
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale << " from " << c.left << ", " << c.top);
        const PixelImage shown = ShownAtScale(game, c.left, c.top, c.scale);
        const Point at{30, 40};
        // A screen of 1920 x 1080, or larger where the game shown needs it.
        const int width = std::max(1920, shown.Width() + 2 * at.x),
                  height = std::max(1080, shown.Height() + 2 * at.y);
        FakeDesktop fresh(width, height);
        GameLocator locator(fresh);
        UseTemplates(locator);
        const Rect window{10, 5, width - 20, height - 10};
        const WindowId w = fresh.AddWindow(FakeDesktop::WindowSetup{.rect = window});
        fresh.Draw(w, shown, at);

        ASSERT_GT(LocateUntilFound(locator), 0);
        EXPECT_NEAR(locator.Location().scale, c.scale, kScaleLeeway);
        EXPECT_NEAR(locator.Location().scaleDown, c.scale, kScaleLeeway);
        EXPECT_NE(locator.Location().origin, (Point{}));
        const GameLocation found = locator.Location();
        EXPECT_TRUE(locator.Locate()) << "the steady state";
        EXPECT_EQ(locator.Location().scale, found.scale) << "kept as measured";
        EXPECT_EQ(locator.Location().originLeft, found.originLeft);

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

} // namespace

// A game shown smaller than 1:1 (a zoom below 100 % leaves out some of its pixels) is not read, but the
// locator knows its emblem there within a round of the window's regions, at whatever fraction of a pixel
// the browser puts it; a window without the game, or the game at 1:1, is never taken for it.
TEST(GameLocatorSmaller, TellsAGameShownSmallerThanOneToOne) {
    PixelImage emblem;
    ASSERT_TRUE(emblem.LoadFromResource(picture::kGameAnchor));
    PixelImage game = Pattern(500, 490, 7);
    for (int y = 0; y < emblem.Height(); ++y)
        for (int x = 0; x < emblem.Width(); ++x)
            game.Row(19 - emblem.Height() / 2 + y)[89 - emblem.Width() / 2 + x] = emblem.Row(y)[x];
    struct Case {
        double scale; // 0: no game in the window
        double from;  // the fraction of a pixel the game begins at, across and down
        bool tooSmall;
    };
    // A cycle searches one region: two rounds of them.
    constexpr int kCycles = 12;
    const Case cases[] = {{0.8, 0.85, true}, {0.9, 0.3, true}, {0.67, 0.5, true}, {0.5, 0.25, true},
                          {0.75, 0, true},   {1, 0, false},    {0, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale << " from " << c.from);
        FakeDesktop fresh;
        GameLocator locator(fresh);
        const WindowId w = fresh.AddWindow(FakeDesktop::WindowSetup{.rect = {10, 5, 1900, 1070}});
        fresh.Draw(w, Pattern(1890, 1065, 3), {0, 0});
        if (c.scale > 0)
            fresh.Draw(w, ShownAtScale(game, c.from, c.from, c.scale), {30, 40});
        bool told = false;
        for (int cycle = 0; cycle < kCycles && !told; ++cycle) {
            EXPECT_EQ(locator.Locate().has_value(), c.scale == 1) << "cycle " << cycle;
            told = locator.ShownTooSmall();
            fresh.Advance(100);
        }
        EXPECT_EQ(told, c.tooSmall);
    }
}
