// Measuring the scale a browser shows the game at from the lines of its picture.
#include "platform/fake/fake_desktop.h"
#include "screen/game_area.h"
#include "screen/scale_fit.h"

#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

namespace {

constexpr int kLines = 500;
constexpr int kAnchorLine = 89;

// Game lines of made-up content, one in `repeatOneIn` (at random) the same as the one before it, as two
// rows of a card's face are.
std::vector<int> GameLines(int repeatOneIn) {
    std::vector<int> lines;
    std::uint32_t state = 12345;
    for (int i = 0; i < kLines; ++i) {
        state = state * 1664525u + 1013904223u;
        const int value = static_cast<int>(state >> 8);
        lines.push_back(i > 0 && value % repeatOneIn == 0 ? lines.back() : value);
    }
    return lines;
}

// What screen line j shows of `lines` shown at `scale` from `start` on: the game line under its centre.
// A centre exactly on an edge between two game lines goes to the later one, or with `mixedEdges` now to
// the one and now to the other, as a browser's rounding gives it.
struct Shown {
    std::vector<int> line; // game line shown by each screen line, -1 beyond the game
    std::vector<unsigned char> changed;
    int anchorAt = 0;
};

Shown ShowLines(const std::vector<int>& lines, double scale, double start, bool mixedEdges = false) {
    Shown shown;
    const int screenLines = static_cast<int>(std::ceil(start + kLines * scale)) + 20;
    bool earlier = false;
    for (int j = 0; j < screenLines; ++j) {
        const double at = (j + 0.5 - start) / scale;
        int k = static_cast<int>(std::floor(at + 1e-9));
        if (mixedEdges && std::abs(at - std::round(at)) < 1e-9) {
            k = static_cast<int>(std::round(at)) - (earlier ? 1 : 0);
            earlier = !earlier;
        }
        shown.line.push_back(k >= 0 && k < kLines ? k : -1);
    }
    shown.changed.assign(shown.line.size(), 0);
    for (std::size_t j = 1; j < shown.line.size(); ++j) {
        const auto value = [&](std::size_t i) {
            return shown.line[i] < 0 ? -1 : lines[static_cast<std::size_t>(shown.line[i])];
        };
        shown.changed[j] = value(j) != value(j - 1) ? 1 : 0;
    }
    shown.anchorAt = static_cast<int>(std::ceil(start + kAnchorLine * scale - 0.5));
    return shown;
}

// The game lines that a read at the fit's pixel centres gets wrong.
std::vector<int> Misread(const Shown& shown, const std::vector<int>& lines, const AxisFit& fit) {
    std::vector<int> wrong;
    for (int i = 0; i < kLines; ++i) {
        const int j = static_cast<int>(std::floor(fit.start + (i + 0.5) * fit.scale));
        const int read =
            j >= 0 && j < static_cast<int>(shown.line.size()) ? shown.line[static_cast<std::size_t>(j)] : -1;
        if (read < 0 || lines[static_cast<std::size_t>(read)] != lines[static_cast<std::size_t>(i)])
            wrong.push_back(i);
    }
    return wrong;
}

} // namespace

// The scale and start come out so that every game line is read where the screen shows it: at the common
// scales, at a zoom of 110 %, KDE's 120 %, a third, a random 137 %, a 4K laptop's 250 % and 300 %, from a
// guess a few hundredths off either way (a search at the common 125 % matches a game shown at 120 %).
TEST(FitAxisTest, ReadsEveryLineAtAnyScaleFromARoughGuess) {
    struct Case {
        double scale;
        double start;
        double guess;
    };
    const Case cases[] = {{1.25, 20.75, 1.25}, {1.5, 30.5, 1.5},    {2, 12, 2},         {1.1, 40.3, 1.06},
                          {1.2, 15, 1.25},     {4.0 / 3, 7.5, 1.3}, {1.37, 9.9, 1.32},  {2.5, 11.25, 2.44},
                          {3, 30, 2.96},       {1.05, 3.2, 1.04},   {1.75, 5.125, 1.8}, {2.2, 0.6, 2.25}};
    const std::vector<int> lines = GameLines(7);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "scale " << c.scale << " from " << c.start << ", guessed " << c.guess);
        const Shown shown = ShowLines(lines, c.scale, c.start);
        const auto fit = FitAxis(shown.changed, kLines, kAnchorLine, shown.anchorAt,
                                 std::max(1.03, c.guess - 0.07), c.guess + 0.07);
        ASSERT_TRUE(fit.has_value());
        EXPECT_EQ(fit->missed, 0);
        EXPECT_NEAR(fit->scale, c.scale, 0.0005);
        EXPECT_EQ(Misread(shown, lines, *fit), std::vector<int>{});
    }
}

// A browser that gives a pixel on an edge now to one game line and now to the other: a round scale
// explains that strictly a little worse than one just off it, whose read drifts across the game; the
// round one is taken. (Which of the starts it allows reads every line, the locator settles over the
// picture itself, where it sees the pixels and not only where they change.)
TEST(FitAxisTest, TakesTheRoundScaleWhereEdgesFallOnPixelCentres) {
    const std::vector<int> lines = GameLines(5);
    for (const double scale : {1.1, 1.2, 1.5, 2.5}) {
        SCOPED_TRACE(scale);
        const Shown shown = ShowLines(lines, scale, 10.5, true);
        const auto fit =
            FitAxis(shown.changed, kLines, kAnchorLine, shown.anchorAt, scale - 0.05, scale + 0.05);
        ASSERT_TRUE(fit.has_value());
        EXPECT_DOUBLE_EQ(fit->scale, scale);
    }
}

// Lines that hardly change tell no scale: nothing, rather than a guess.
TEST(FitAxisTest, TooFewChangesTellNothing) {
    std::vector<int> lines(kLines, 7);
    for (int i = 100; i < kLines; i += 50)
        lines[static_cast<std::size_t>(i)] = i;
    const Shown shown = ShowLines(lines, 1.3, 4);
    EXPECT_FALSE(FitAxis(shown.changed, kLines, kAnchorLine, shown.anchorAt, 1.23, 1.37).has_value());
}

// Only the anchor shown at a scale, on a game area where nothing else changes: the scale cannot be
// confirmed, and no location comes out of the measure.
TEST(MeasureGameTest, AnAnchorAloneOnAFlatAreaIsNotBelieved) {
    FakeDesktop desktop;
    const Rect window{0, 0, 1919, 1079};
    const WindowId w = desktop.AddWindow(FakeDesktop::WindowSetup{.rect = window});
    PixelImage area(static_cast<int>(kGameAreaWidth * 1.37) + 2,
                    static_cast<int>(kGameAreaHeight * 1.37) + 2);
    for (auto& p : area.Pixels())
        p = 0x204020;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            area.Row(20 + y)[115 + x] = (x + y) % 3 == 0 ? 0xFFD700 : 0xFFFFFF;
    desktop.Draw(w, area, {100, 100});
    GameLocation rough;
    rough.scale = rough.scaleDown = 1.37;
    rough.originLeft = 100 + kOriginInGameArea.x * 1.37;
    rough.originTop = 100 + kOriginInGameArea.y * 1.37;
    EXPECT_FALSE(MeasureGame(desktop, rough, {}, window, false).has_value());
}
