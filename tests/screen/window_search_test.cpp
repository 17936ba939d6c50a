/*
 * Checks capture and search of one window on a FakeDesktop whose pixels the tests paint
 * themselves. A test paints or draws, calls RefreshWindowCapture to freeze a copy, then reads
 * regions, finds pictures or counts colours in that copy. Painting done later stays invisible
 * wherever a copy was already made, and the tests use this to tell frozen pixels from live ones.
 * The last test goes through CaptureScreen instead, which needs no WindowSearch.
 */
#include "platform/fake/fake_desktop.h"
#include "screen/screen_capture.h"
#include "screen/window_search.h"
#include "test_pictures.h"

#include <gtest/gtest.h>

namespace {

// The three channel bytes differ, so swapped red and blue would show. Raw rows are compared with
// this value itself, GetPixel results with ColourOf of it.
constexpr std::uint32_t kBackground = 0x00204060;

class WindowSearchTest : public ::testing::Test {
protected:
    // Declaration order matters: search is built on desktop and window is added to it, so desktop
    // has to come first.
    FakeDesktop desktop{1280, 1024, kBackground};
    WindowSearch search{desktop};
    // Right and bottom are exclusive here: the window covers screen x 100 to 699 and y 50 to 549,
    // which makes it 600 by 500.
    WindowId window = desktop.AddWindow(FakeDesktop::WindowSetup{.rect = {100, 50, 700, 550}});
};

TEST_F(WindowSearchTest, WindowCaptureIsTheScreenUnderTheWindowInclusive) {
    desktop.FillRect(window, {0, 0, 1, 1}, 0x112233);
    // The cover starts at window position (550, 450), so it hides the window's last pixel (599,
    // 499) but not its top-left corner.
    const WindowId cover =
        desktop.AddWindow(FakeDesktop::WindowSetup{.rect = {650, 500, 800, 600}, .fill = 0x445566});
    ASSERT_TRUE(search.RefreshWindowCapture(window));

    PixelImage whole;
    // CaptureRegion counts its right and bottom edges in, unlike FillRect: 0 to 600 gives 601
    // columns. Row 500 is screen y 550, the first one below the window.
    ASSERT_TRUE(search.CaptureRegion(window, {0, 0, 600, 500}, whole));
    EXPECT_EQ(whole.Width(), 601) << "one column wider than the window";
    EXPECT_EQ(whole.Height(), 501);
    EXPECT_EQ(whole.Row(0)[0], 0x112233u) << "pixel (0, 0) is the window's top-left corner";
    EXPECT_EQ(whole.Row(10)[10], 0xFFFFFFu);
    EXPECT_EQ(whole.Row(499)[599], 0x445566u) << "a covering window is part of the copy";
    EXPECT_EQ(whole.Row(500)[10], kBackground) << "the extra row is the screen below the window";

    PixelImage small;
    ASSERT_TRUE(search.CaptureRegion(window, {0, 0, 9, 9}, small));
    EXPECT_EQ(small.Width(), 10);
    EXPECT_EQ(small.Height(), 10);

    desktop.FillRect(window, {0, 0, 1, 1}, 0x000000);
    desktop.CloseWindow(cover);
    ASSERT_TRUE(search.CaptureRegion(window, {0, 0, 0, 0}, small));
    EXPECT_EQ(small.Row(0)[0], 0x112233u) << "regions come from the frozen copy until the next refresh";
}

// A capture of part of the window holds that part as it was; the rest is copied when first read, and
// then holds too.
TEST_F(WindowSearchTest, PartialCaptureCopiesTheRestWhenFirstRead) {
    desktop.FillRect(window, {0, 0, 600, 500}, 0x111111);
    Rect outer;
    ASSERT_TRUE(desktop.GetWindowRect(window, outer));
    // The part is given in window coordinates, while outer is the window's place on the screen.
    ASSERT_TRUE(search.RefreshWindowCapture(window, outer, {10, 10, 19, 19}));
    desktop.FillRect(window, {0, 0, 600, 500}, 0x222222);
    PixelImage region;
    ASSERT_TRUE(search.CaptureRegion(window, {12, 12, 13, 13}, region));
    EXPECT_EQ(region.Row(0)[0], 0x111111u) << "the part copied at the refresh";
    // This region covers 5 to 14 and the refreshed part 10 to 19. Region pixel (9, 9) is window
    // pixel (14, 14), already held as 0x111111, yet the live colour is expected.
    ASSERT_TRUE(search.CaptureRegion(window, {5, 5, 14, 14}, region));
    EXPECT_EQ(region.Row(0)[0], 0x222222u) << "beyond the part: copied now";
    EXPECT_EQ(region.Row(9)[9], 0x222222u) << "a region is copied whole, not pieced together";

    ASSERT_TRUE(search.ExtendWindowCapture({300, 300, 650, 560}));
    desktop.FillRect(window, {0, 0, 600, 500}, 0x333333);
    // Region pixel (10, 10) is window pixel (600, 500), in the extra row and column. Pixel (11,
    // 11) is (601, 501), past them, although the extension asked for up to (650, 560).
    ASSERT_TRUE(search.CaptureRegion(window, {590, 490, 620, 520}, region));
    EXPECT_EQ(region.Row(0)[0], 0x222222u) << "copied by the extension";
    EXPECT_EQ(region.Row(10)[10], kBackground) << "the extra row and column, as in a whole capture";
    EXPECT_EQ(region.Row(11)[11], 0u) << "black beyond the capture";

    desktop.CloseWindow(window);
    ASSERT_TRUE(search.CaptureRegion(window, {12, 12, 13, 13}, region));
    EXPECT_EQ(region.Row(0)[0], 0x111111u) << "what was copied stays readable";
}

TEST_F(WindowSearchTest, RefreshOfAVanishedWindowLeavesNothingToSearch) {
    const PixelImage tpl = Pattern(15, 15, 1);
    desktop.Draw(window, tpl, {10, 20});
    ASSERT_TRUE(search.RefreshWindowCapture(window));
    desktop.CloseWindow(window);
    // The earlier capture still showed the picture, so a failed refresh has to drop it; otherwise
    // FindBitmap would report a hit in a window that is gone.
    EXPECT_FALSE(search.RefreshWindowCapture(window));
    Point p{-1, -1};
    EXPECT_FALSE(search.FindBitmap(window, tpl, {0, 0, 300, 300}, p));
    EXPECT_EQ(p, (Point{-1, -1}));
}

TEST_F(WindowSearchTest, FindBitmapReportsTheCentreInWindowCoordinates) {
    struct Case {
        int width, height;
        Point expected;
    };
    // The centre is the top-left corner plus half the size, rounded down: 110 + 15 / 2 = 117 and
    // 220 + 23 / 2 = 231. It does not count from the searched region's corner (100, 200).
    const Case cases[] = {{15, 15, {117, 227}}, {8, 23, {114, 231}}};
    for (const Case& c : cases) {
        const PixelImage tpl = Pattern(c.width, c.height, 7);
        desktop.FillRect(window, {0, 0, 600, 500}, 0xFFFFFF);
        desktop.Draw(window, tpl, {110, 220});
        ASSERT_TRUE(search.RefreshWindowCapture(window));
        Point p;
        ASSERT_TRUE(search.FindBitmap(window, tpl, {100, 200, 300, 300}, p));
        EXPECT_EQ(p, c.expected);
    }
}

TEST_F(WindowSearchTest, ToleranceIsPerChannelAndInclusive) {
    PixelImage tpl = Pattern(15, 15, 3);
    PixelImage shown = tpl;
    // Moves red by exactly 16 in every pixel: down where it is at least 16, up otherwise, so that
    // no channel wraps or carries into another. Tolerance 15 must then miss and 16 must match.
    for (auto& px : shown.Pixels())
        px = px >= 0x100000 ? px - 0x100000 : px + 0x100000; // red off by 16
    desktop.Draw(window, shown, {40, 40});
    ASSERT_TRUE(search.RefreshWindowCapture(window));
    Point p;
    search.SetTolerance(15);
    EXPECT_FALSE(search.FindBitmap(window, tpl, {0, 0, 200, 200}, p));
    search.SetTolerance(16);
    EXPECT_TRUE(search.FindBitmap(window, tpl, {0, 0, 200, 200}, p));
    EXPECT_EQ(p, (Point{47, 47}));
}

TEST_F(WindowSearchTest, MissingTemplateResourceFailsQuietly) {
    ASSERT_TRUE(search.RefreshWindowCapture(window));
    Point p{3, 4};
    EXPECT_FALSE(search.FindTemplate(window, 99999, {0, 0, 200, 200}, p));
    EXPECT_EQ(p, (Point{3, 4}));

    const PixelImage tpl = Pattern(11, 11, 5);
    desktop.Draw(window, tpl, {60, 70});
    ASSERT_TRUE(search.RefreshWindowCapture(window));
    // The override answers for an id that has no picture of its own, and nullptr takes it away
    // again, after which the same search fails.
    search.OverrideTemplate(99999, &tpl);
    EXPECT_TRUE(search.FindTemplate(window, 99999, {0, 0, 200, 200}, p));
    EXPECT_EQ(p, (Point{65, 75}));
    search.OverrideTemplate(99999, nullptr);
    EXPECT_FALSE(search.FindTemplate(window, 99999, {0, 0, 200, 200}, p));
}

// Each search keeps its own capture, tolerance and templates: one that searches another desktop, or
// the same window with other pictures, changes nothing for this one.
TEST_F(WindowSearchTest, TwoSearchesShareNothing) {
    const PixelImage tpl = Pattern(11, 11, 5);
    desktop.Draw(window, tpl, {60, 70});
    // Same size and window position as the fixture's desktop, but without the picture, so a hit in
    // it could come from nothing but shared state.
    FakeDesktop otherDesktop{1280, 1024, kBackground};
    const WindowId otherWindow =
        otherDesktop.AddWindow(FakeDesktop::WindowSetup{.rect = {100, 50, 700, 550}});
    WindowSearch other{otherDesktop};

    ASSERT_TRUE(search.RefreshWindowCapture(window));
    search.OverrideTemplate(99999, &tpl);
    search.SetTolerance(9);
    ASSERT_TRUE(other.RefreshWindowCapture(otherWindow));
    EXPECT_EQ(other.Tolerance(), 0);

    Point p{3, 4};
    EXPECT_FALSE(other.FindTemplate(otherWindow, 99999, {0, 0, 200, 200}, p)) << "not the other's picture";
    EXPECT_FALSE(other.FindBitmap(otherWindow, tpl, {0, 0, 200, 200}, p)) << "not the other's capture";
    EXPECT_EQ(p, (Point{3, 4}));

    other.ReleaseWindowCapture();
    otherDesktop.CloseWindow(otherWindow);
    EXPECT_TRUE(search.FindTemplate(window, 99999, {0, 0, 200, 200}, p));
    EXPECT_EQ(p, (Point{65, 75}));
    EXPECT_EQ(search.Tolerance(), 9);
}

TEST_F(WindowSearchTest, CountColourPixelsInARegion) {
    desktop.FillRect(window, {10, 10, 12, 11}, 0x261C21); // red 38, green 28, blue 33
    desktop.FillRect(window, {10, 11, 13, 12}, 0x272121); // red 39, green 33, blue 33
    ASSERT_TRUE(search.RefreshWindowCapture(window));
    // Each channel is 33 in the sought colour. The two upper pixels are off by at most 5 and the
    // three lower ones by 6 in red, hence 2 at tolerance 5 and 2 + 3 = 5 at tolerance 6.
    EXPECT_EQ(search.CountColourPixels(window, 0x212121, {10, 10, 20, 20}, 5), 2);
    EXPECT_EQ(search.CountColourPixels(window, 0x212121, {10, 10, 20, 20}, 6), 5);
    EXPECT_EQ(search.CountColourPixels(window, 0x212121, {11, 10, 20, 20}, 5), 1)
        << "the left edge is inclusive";
}

TEST_F(WindowSearchTest, ScreenCaptureClampsAndBlackensOffScreen) {
    int bpp = 0;
    PixelImage shot;
    // Right and bottom are exclusive here, unlike in CaptureRegion: after clamping, 0 to 110 gives
    // 110 columns.
    ASSERT_TRUE(CaptureScreen(desktop, {-10, -20, 110, 60}, shot, bpp));
    EXPECT_EQ(bpp, 32);
    EXPECT_EQ(shot.Width(), 110) << "negative coordinates are raised to 0";
    EXPECT_EQ(shot.Height(), 60);
    EXPECT_EQ(shot.GetPixel(0, 0), ColourOf(kBackground));
    EXPECT_EQ(shot.GetPixel(100, 50), 0xFFFFFFu) << "the window's first pixel";

    // The far edges are not clamped. Pixel (9, 3) is screen (1279, 1023), the last one; column 10
    // and row 4 lie outside.
    ASSERT_TRUE(CaptureScreen(desktop, {1270, 1020, 1290, 1030}, shot, bpp));
    EXPECT_EQ(shot.Width(), 20);
    EXPECT_EQ(shot.GetPixel(9, 3), ColourOf(kBackground));
    EXPECT_EQ(shot.GetPixel(10, 3), 0u) << "beyond the screen is black";
    EXPECT_EQ(shot.GetPixel(9, 4), 0u);

    shot.Release();
    // A rectangle of no width fails, and so does one that lies wholly at negative coordinates,
    // since nothing is left after clamping.
    EXPECT_FALSE(CaptureScreen(desktop, {5, 5, 5, 9}, shot, bpp));
    EXPECT_FALSE(CaptureScreen(desktop, {-30, -30, -10, -10}, shot, bpp));
    EXPECT_TRUE(shot.IsEmpty());
}

} // namespace
