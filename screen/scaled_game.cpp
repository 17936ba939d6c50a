#include "screen/scaled_game.h"

#include "screen/game_area.h"
#include "screen/screen_capture.h"
#include "screen/template_match.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// Screen lines (rows, or columns) that a 1:1 read of `count` game lines from `start` on at `scale`
// leaves out although they show a line of their own: each differs from both lines read next to it.
// A browser that paints every game line on the lines under its centre leaves out only repeats, so the
// right start scores 0. `line(k, other)` tells whether screen lines k and `other` differ.
template <class Differ>
int LinesMissed(double start, int count, double scale, Differ& differ) {
    int missed = 0;
    for (int i = 0; i + 1 < count; ++i) {
        const int read = ScaledPixel(start, i, scale), next = ScaledPixel(start, i + 1, scale);
        for (int k = read + 1; k < next; ++k)
            missed += differ(k, read) && differ(k, next) ? 1 : 0;
    }
    return missed;
}

// Whether two screen lines differ, each pair of neighbours worked out once: every shift the fit tries asks
// for mostly the same pairs. `first` is the lowest line asked for.
template <class Differ>
class LineDifferences {
public:
    LineDifferences(Differ differ, int first, int lines)
        : m_differ(differ), m_first(first), m_known(static_cast<std::size_t>(lines), kUnknown) {}

    bool operator()(int a, int b) {
        const int k = std::max(a, b) - m_first;
        if (std::abs(a - b) != 1 || k < 0 || k >= static_cast<int>(m_known.size()))
            return m_differ(a, b);
        signed char& known = m_known[static_cast<std::size_t>(k)];
        if (known == kUnknown)
            known = m_differ(a, b) ? 1 : 0;
        return known == 1;
    }

private:
    static constexpr signed char kUnknown = -1;
    Differ m_differ;
    int m_first;
    std::vector<signed char> m_known; // line first + k against line first + k - 1
};

// The fine fit tries shifts this far either way, apart by a tenth of what the scale exceeds 1 by, between
// a hundredth and an eighth of a pixel: at a scale near 1 only a few hundredths of a pixel tell one game
// line from the next.
constexpr double kFineReach = 0.5;
constexpr double kFineSteps = 10;
constexpr double kFinestShift = 0.01;
constexpr double kCoarseShift = 0.125;

} // namespace

Rect ScaledAround(double left, double top, double scale, double scaleDown, const Rect& offsets) {
    return {static_cast<int>(std::floor(left + offsets.left * scale)),
            static_cast<int>(std::floor(top + offsets.top * scaleDown)),
            static_cast<int>(std::ceil(left + (offsets.right + 1) * scale)) - 1,
            static_cast<int>(std::ceil(top + (offsets.bottom + 1) * scaleDown)) - 1};
}

bool ReadAtOneToOne(WindowSearch& search, WindowId window, double left, double top, double scale,
                    double scaleDown, const Rect& offsets, PixelImage& out) {
    PixelImage shown;
    if (!search.CaptureRegion(window, ScaledAround(left, top, scale, scaleDown, offsets), shown))
        return false;
    const double x = left + offsets.left * scale, y = top + offsets.top * scaleDown;
    out = ResampleToOneToOne(shown, x - std::floor(x), y - std::floor(y), scale, scaleDown,
                             offsets.right - offsets.left + 1, offsets.bottom - offsets.top + 1);
    return true;
}

GameLocation FitOrigin(Desktop& desktop, const GameLocation& location, const Rect& window, bool fine) {
    const Rect onScreen = location.GameAreaOnScreen(window);
    PixelImage shown;
    int depth = 0;
    if (!CaptureScreen(desktop,
                       {onScreen.left - 1, onScreen.top - 1, onScreen.right + 1, onScreen.bottom + 1}, shown,
                       depth))
        return location;
    const double scale = location.scale, scaleDown = location.scaleDown;
    const int dx = window.left - (onScreen.left - 1), dy = window.top - (onScreen.top - 1);
    const auto at = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < shown.Width() && y < shown.Height() ? shown.Row(y)[x] & 0xFFFFFF : 0u;
    };
    const double left = location.originLeft - kOriginInGameArea.x * scale,
                 top = location.originTop - kOriginInGameArea.y * scaleDown;
    // Every other line across is enough to tell two lines apart.
    LineDifferences rowsDiffer(
        [&](int a, int b) {
            for (int x = 0; x < kGameAreaWidth; x += 2) {
                const int sx = ScaledPixel(left, x, scale) + dx;
                if (at(sx, a + dy) != at(sx, b + dy))
                    return true;
            }
            return false;
        },
        -dy, shown.Height());
    LineDifferences columnsDiffer(
        [&](int a, int b) {
            for (int y = 0; y < kGameAreaHeight; y += 2) {
                const int sy = ScaledPixel(top, y, scaleDown) + dy;
                if (at(a + dx, sy) != at(b + dx, sy))
                    return true;
            }
            return false;
        },
        -dx, shown.Width());
    GameLocation fitted = location;
    if (fine) {
        // Across the range, finely: the middle of the shifts that miss least, each way.
        // The exact reads lie (scale - 1) apart at most: a tenth of that finds them, in eighths at most.
        const double step =
            std::clamp((std::min(scale, scaleDown) - 1) / kFineSteps, kFinestShift, kCoarseShift);
        const auto middleOfBest = [&](auto missed) {
            const int steps = static_cast<int>(std::ceil(kFineReach / step));
            std::vector<int> counts;
            for (int k = -steps; k <= steps; ++k)
                counts.push_back(missed(k * step));
            const int least = *std::min_element(counts.begin(), counts.end());
            int bestFrom = 0, bestLength = 0;
            for (int k = 0; k < static_cast<int>(counts.size());) {
                int end = k;
                while (end < static_cast<int>(counts.size()) &&
                       counts[static_cast<std::size_t>(end)] == least)
                    ++end;
                if (end - k > bestLength) {
                    bestFrom = k;
                    bestLength = end - k;
                }
                k = std::max(end, k + 1);
            }
            return (bestFrom + (bestLength - 1) / 2.0 - steps) * step;
        };
        fitted.originLeft += middleOfBest(
            [&](double shift) { return LinesMissed(left + shift, kGameAreaWidth, scale, columnsDiffer); });
        fitted.originTop += middleOfBest(
            [&](double shift) { return LinesMissed(top + shift, kGameAreaHeight, scaleDown, rowsDiffer); });
        fitted.origin = {ScaledPixel(fitted.originLeft, 0, scale),
                         ScaledPixel(fitted.originTop, 0, scaleDown)};
        return fitted;
    }
    // The anchor fixes the start to about half a pixel either way; the fraction that misses least wins,
    // the one nearest the anchor's among equals.
    constexpr double kShifts[] = {0, 0.125, -0.125, 0.25, -0.25, 0.375, -0.375, 0.5, -0.5};
    double bestX = 0, bestY = 0;
    int missedX = -1, missedY = -1;
    for (const double shift : kShifts) {
        const int mx = LinesMissed(left + shift, kGameAreaWidth, scale, columnsDiffer);
        if (missedX < 0 || mx < missedX) {
            missedX = mx;
            bestX = shift;
        }
        const int my = LinesMissed(top + shift, kGameAreaHeight, scaleDown, rowsDiffer);
        if (missedY < 0 || my < missedY) {
            missedY = my;
            bestY = shift;
        }
    }
    fitted.originLeft += bestX;
    fitted.originTop += bestY;
    fitted.origin = {ScaledPixel(fitted.originLeft, 0, scale), ScaledPixel(fitted.originTop, 0, scaleDown)};
    return fitted;
}
