#include "screen/scale_fit.h"

#include "screen/game_area.h"
#include "screen/screen_capture.h"
#include "screen/template_match.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Every scale in the range is tried, closer together the nearer the scale is to 1: a step this fraction
// of (scale - 1) moves the far side of the game by a fraction of the part of a pixel that tells one game
// line from the next. Then the best is weighed exactly, a tenth of a step apart either side.
constexpr double kStepOfExcess = 0.002;
constexpr double kSmallestStep = 0.00005;
constexpr int kExactSteps = 20;
// The first pass counts arc starts in this many buckets round the circle of phases, not sorted.
constexpr int kBuckets = 512;
// Screen lines this near the game's edge at some scale tried are not weighed: the anchor fixes where the
// game begins to within a pixel or so.
constexpr int kEdgeMargin = 2;
// Fewer changing lines than this tell no scale.
constexpr int kFewestChanges = 20;
// The measure tries scales this far either side of the rough one, from just above 1 to just above 3: a
// common scale's search matches a game shown a twentieth off it.
constexpr double kRoughLeeway = 0.07;
// A rough search tells the range of scales that matched: the measure tries this far beyond it.
constexpr double kMatchedLeeway = 0.04;
constexpr double kLowestScale = 1.03;
constexpr double kHighestScale = 3.1;
// Lines a fit that explains them clearly leaves unexplained, per thousand weighed: a browser may blend
// the odd edge. A common scale that leaves more than kCommonMissedPerThousand is clearly wrong.
constexpr int kMissedPerThousand = 10;
constexpr int kCommonMissedPerThousand = 100;
// Scales this close to a common one are taken for it: a game line's worth over the whole game area.
constexpr double kSameScale = 0.002;
// At a scale found roughly, the lines that a fit may leave unexplained: a quarter of those it explains
// beyond what chance would.
constexpr double kRoughMissedOfGain = 0.25;
// How far the scale down may differ from the scale across: the game's height rounded to whole pixels.
constexpr double kMostSkew = 0.004;
// The rows (columns) weighed for changes begin this far inside the game at every scale tried.
constexpr int kCrossInset = 3;
// At a round scale, the share of lines that may fail strictly for lying on a game line's edge.
constexpr double kEdgeShare = 0.06;
// A round scale this near the best explains as many lines as it when the browser shows the game at it:
// the first pass's weighing of chance leans towards the higher of equals.
constexpr double kRoundReach = 0.003;
// The round steps a browser's scale is commonly a multiple of, roundest first.
constexpr double kRoundSteps[] = {0.25, 0.05, 1.0 / 12, 0.01, 0.005};

// At a round scale the phases of lines fall on a grid, and two of them exactly an arc apart share no
// phase: phases this close to an arc apart count as that, whatever the rounding of the division that
// gave them.
constexpr double kSamePhase = 1e-9;

// The best phase at one scale: how many changing lines it explains, how wide the range of phases that
// explain as many is (in fractions of a game line), and its middle.
struct Phase {
    int explained = -1;
    double width = 0;
    double middle = 0;
};

// With phase p = start / scale taken modulo 1, screen line j begins a game line exactly when p lies in
// [a, a + 1 / scale) modulo 1, a = (j - 0.5) / scale modulo 1. The phase in the most such arcs is found by
// sliding a window of that width over the sorted arc starts, once round the circle.
Phase BestPhase(const std::vector<int>& lines, double scale, std::vector<double>& starts) {
    const double width = 1 / scale;
    starts.clear();
    for (const int j : lines) {
        const double a = (j - 0.5) / scale;
        starts.push_back(a - std::floor(a));
    }
    std::sort(starts.begin(), starts.end());
    const std::size_t n = starts.size();
    const auto at = [&](std::size_t k) { return k < n ? starts[k] : starts[k - n] + 1; };
    Phase best;
    std::size_t last = 0;
    for (std::size_t first = 0; first < n; ++first) {
        last = std::max(last, first);
        while (last + 1 < first + n && at(last + 1) - starts[first] < width - kSamePhase)
            ++last;
        const Phase here{static_cast<int>(last - first + 1), std::max(0.0, starts[first] + width - at(last)),
                         (at(last) + starts[first] + width) / 2};
        if (here.explained > best.explained || (here.explained == best.explained && here.width > best.width))
            best = here;
    }
    return best;
}

// About how many of `lines` one phase explains at `scale` at best, to a bucket: the first pass.
int RoughlyExplained(const std::vector<int>& lines, double scale, std::vector<int>& buckets) {
    buckets.assign(kBuckets, 0);
    for (const int j : lines) {
        const double a = (j - 0.5) / scale;
        ++buckets[std::min(kBuckets - 1, static_cast<int>((a - std::floor(a)) * kBuckets))];
    }
    const int width = static_cast<int>(kBuckets / scale);
    int inWindow = 0;
    for (int k = 0; k < width; ++k)
        inWindow += buckets[static_cast<std::size_t>(k)];
    int best = inWindow;
    for (int k = 0; k < kBuckets; ++k) {
        inWindow +=
            buckets[static_cast<std::size_t>((k + width) % kBuckets)] - buckets[static_cast<std::size_t>(k)];
        best = std::max(best, inWindow);
    }
    return best;
}

// How many of `lines` phase `theta` explains at `scale`, a line whose arc ends at the phase counting as
// explained: where a game line's edge lies on a pixel's centre.
int ExplainedWithEdges(const std::vector<int>& lines, double scale, double theta) {
    const double width = 1 / scale;
    int explained = 0;
    for (const int j : lines) {
        const double a = (j - 0.5) / scale;
        double d = theta - (a - std::floor(a));
        d -= std::floor(d + kSamePhase);
        explained += d <= width + kSamePhase ? 1 : 0;
    }
    return explained;
}

// The start, near `start`, that reads each game line from a screen line that shows it with the most room
// either way: each line that begins a game line m (the one nearest by `start`) must lie at or before the
// read of m and after the read of m - 1. Where a browser gives a pixel on an edge now to one line and now
// to the other, a start that explains every line may still read some a line off.
double ReadSafely(const std::vector<int>& lines, double scale, double start) {
    double low = -1e18, high = 1e18;
    for (const int j : lines) {
        const double m = std::round((j - start) / scale);
        low = std::max(low, j - (m + 0.5) * scale);
        high = std::min(high, j - (m - 0.5) * scale);
    }
    return low < high ? (low + high) / 2 : start;
}

bool Explains(const AxisFit& fit) {
    const double chance = fit.changes / fit.scale;
    return fit.missed <= kRoughMissedOfGain * (fit.changes - chance);
}

} // namespace

std::optional<AxisFit> FitAxis(std::span<const unsigned char> changed, int lines, int anchorLine,
                               int anchorAt, double lowest, double highest) {
    // Inside the game at every scale tried: from where the game begins at the latest to where it ends at
    // the earliest, both at the lowest scale.
    const int from =
        std::max(1, static_cast<int>(std::ceil(anchorAt + 0.5 - anchorLine * lowest)) + 1 + kEdgeMargin);
    const int to = std::min(static_cast<int>(changed.size()) - 1,
                            static_cast<int>(std::floor(anchorAt - 0.5 + (lines - anchorLine) * lowest)) - 1 -
                                kEdgeMargin);
    std::vector<int> weighed;
    for (int j = from; j <= to; ++j)
        if (changed[static_cast<std::size_t>(j)])
            weighed.push_back(j);
    if (static_cast<int>(weighed.size()) < kFewestChanges)
        return std::nullopt;

    // A browser's scale is most often a round number, where the lines that begin game lines repeat
    // exactly and the range of scales that explains them all is a point: those are weighed exactly.
    std::vector<double> round;
    for (const double step : kRoundSteps)
        for (double r = std::ceil(lowest / step) * step; r <= highest; r += step)
            if (std::none_of(round.begin(), round.end(),
                             [&](double o) { return std::abs(o - r) < kSmallestStep / 2; }))
                round.push_back(r);

    // A line begins a game line at a random phase one time in `scale`: a low scale explains many lines
    // by chance alone, so the first pass weighs how many more than chance a scale explains.
    std::vector<int> buckets;
    std::vector<double> scratch;
    const auto chance = [&](double scale) { return static_cast<double>(weighed.size()) / scale; };
    double roughScale = lowest, roughBest = 0;
    bool any = false;
    const auto weigh = [&](double s, int explained) {
        if (!any || explained - chance(s) > roughBest) {
            roughBest = explained - chance(s);
            roughScale = s;
            any = true;
        }
    };
    for (double s = lowest; s <= highest; s += std::max(kSmallestStep, (s - 1) * kStepOfExcess))
        weigh(s, RoughlyExplained(weighed, s, buckets));
    for (const double r : round)
        weigh(r, BestPhase(weighed, r, scratch).explained);

    // Exactly, around the rough best: the scales that explain the most; the roundest of them, else the
    // middle of those on the fine grid.
    const double step = std::max(kSmallestStep, (roughScale - 1) * kStepOfExcess);
    const double reach = 2 * step;
    int bestExplained = -1;
    double tiedLow = roughScale, tiedHigh = roughScale;
    for (int k = -kExactSteps; k <= kExactSteps; ++k) {
        const double s = roughScale + k * reach / kExactSteps;
        if (s < lowest || s > highest)
            continue;
        const int explained = BestPhase(weighed, s, scratch).explained;
        if (explained > bestExplained) {
            bestExplained = explained;
            tiedLow = tiedHigh = s;
        } else if (explained == bestExplained) {
            tiedLow = std::min(tiedLow, s);
            tiedHigh = std::max(tiedHigh, s);
        }
    }
    double chosen = (tiedLow + tiedHigh) / 2;
    double theta = BestPhase(weighed, chosen, scratch).middle;
    // A round scale puts some game line edges exactly on pixels' centres, and a browser gives such a
    // pixel now to one line and now to the other: strictly the round scale then explains a few lines
    // fewer than a scale just off it. Counting those lines as explained at an end of the round scale's
    // phases, it explains them all, and it is the one taken.
    for (const double r : round) { // roundest first
        if (std::abs(r - roughScale) > std::max(reach, kRoundReach))
            continue;
        const Phase strict = BestPhase(weighed, r, scratch);
        // Only the lines on an edge may fail strictly, a small share; the edges alone would explain any
        // lines at a scale such as 4/3, whose phases fall on a grid an arc covers whole.
        if (strict.explained < bestExplained - kEdgeShare * static_cast<double>(weighed.size()))
            continue;
        const double low = strict.middle - strict.width / 2, high = strict.middle + strict.width / 2;
        if (std::max(ExplainedWithEdges(weighed, r, low), ExplainedWithEdges(weighed, r, high)) >=
            bestExplained) {
            chosen = r;
            theta = strict.middle;
            break;
        }
    }
    // The phase fixes the start up to whole game lines; the anchor says which.
    const double phaseStart = theta * chosen;
    const double whole = std::round((anchorAt - anchorLine * chosen - phaseStart) / chosen);
    const double phased = phaseStart + whole * chosen, safe = ReadSafely(weighed, chosen, phased);
    const double start = ExplainedWithEdges(weighed, chosen, safe / chosen) >=
                                 ExplainedWithEdges(weighed, chosen, phased / chosen)
                             ? safe
                             : phased;
    return AxisFit{start, chosen,
                   static_cast<int>(weighed.size()) - ExplainedWithEdges(weighed, chosen, start / chosen),
                   static_cast<int>(weighed.size())};
}

std::vector<unsigned char> ColumnChanges(const PixelImage& picture, int top, int bottom) {
    std::vector<unsigned char> changed(static_cast<std::size_t>(std::max(picture.Width(), 0)), 0);
    top = std::max(top, 0);
    bottom = std::min(bottom, picture.Height() - 1);
    for (int y = top; y <= bottom; ++y) {
        const std::uint32_t* row = picture.Row(y);
        for (int x = 1; x < picture.Width(); ++x)
            changed[static_cast<std::size_t>(x)] |= ((row[x] ^ row[x - 1]) & 0xFFFFFF) != 0 ? 1 : 0;
    }
    return changed;
}

std::vector<unsigned char> RowChanges(const PixelImage& picture, int left, int right) {
    std::vector<unsigned char> changed(static_cast<std::size_t>(std::max(picture.Height(), 0)), 0);
    left = std::max(left, 0);
    right = std::min(right, picture.Width() - 1);
    for (int y = 1; y < picture.Height(); ++y) {
        const std::uint32_t* row = picture.Row(y);
        const std::uint32_t* above = picture.Row(y - 1);
        for (int x = left; x <= right && !changed[static_cast<std::size_t>(y)]; ++x)
            changed[static_cast<std::size_t>(y)] = ((row[x] ^ above[x]) & 0xFFFFFF) != 0 ? 1 : 0;
    }
    return changed;
}

std::optional<GameLocation> MeasureGame(Desktop& desktop, const GameLocation& rough, Point fromOrigin,
                                        const Rect& window, bool common, double matchedFrom,
                                        double matchedTo) {
    const bool matched = matchedFrom > 0 && matchedTo >= matchedFrom;
    const double lowest =
        std::max(kLowestScale, matched ? matchedFrom - kMatchedLeeway : rough.scale - kRoughLeeway);
    const double highest =
        std::min(kHighestScale, matched ? matchedTo + kMatchedLeeway : rough.scale + kRoughLeeway);
    if (lowest > highest)
        return std::nullopt;
    // The matched picture's centre pixel: its game line across and down, and where it begins.
    const Point line{kOriginInGameArea.x + fromOrigin.x, kOriginInGameArea.y + fromOrigin.y};
    const double matchLeft = rough.originLeft + fromOrigin.x * rough.scale;
    const double matchTop = rough.originTop + fromOrigin.y * rough.scaleDown;
    // The game area at the highest scale, a few pixels more all round, on the screen.
    constexpr int kSlack = 4;
    const Rect shown{
        window.left + static_cast<int>(std::floor(matchLeft - line.x * highest)) - kSlack,
        window.top + static_cast<int>(std::floor(matchTop - line.y * highest)) - kSlack,
        window.left + static_cast<int>(std::ceil(matchLeft + (kGameAreaWidth - line.x) * highest)) + kSlack,
        window.top + static_cast<int>(std::ceil(matchTop + (kGameAreaHeight - line.y) * highest)) + kSlack};
    PixelImage picture;
    int depth = 0;
    if (!CaptureScreen(desktop, shown, picture, depth))
        return std::nullopt;
    // In the picture's coordinates from here on.
    const double x = matchLeft + window.left - shown.left, y = matchTop + window.top - shown.top;
    const auto firstPixel = [](double begins) { return static_cast<int>(std::ceil(begins - 0.5)); };
    const auto inside = [&](double at, int before, int after) {
        return std::pair{static_cast<int>(std::ceil(at - before * lowest)) + kCrossInset,
                         static_cast<int>(std::floor(at + after * lowest)) - kCrossInset};
    };
    const auto [top, bottom] = inside(y, line.y, kGameAreaHeight - line.y);
    const auto [left, right] = inside(x, line.x, kGameAreaWidth - line.x);
    const auto columns = ColumnChanges(picture, top, bottom);
    const auto rows = RowChanges(picture, left, right);
    const auto fitAcross = [&](double low, double high) {
        return FitAxis(columns, kGameAreaWidth, line.x, firstPixel(x), low, high);
    };
    const auto fitDown = [&](double low, double high) {
        return FitAxis(rows, kGameAreaHeight, line.y, firstPixel(y), low, high);
    };
    auto across = fitAcross(lowest, highest);
    auto down = fitDown(lowest, highest);
    if (!across || !down)
        return std::nullopt;
    // Where little changes along one axis (a screen of a few words), more than one scale explains it: the
    // axis that tells more sets the scale, and the other is fitted close to it.
    if (std::abs(across->scale - down->scale) > kMostSkew) {
        if (across->changes >= down->changes)
            down = fitDown(across->scale - kMostSkew, across->scale + kMostSkew);
        else
            across = fitAcross(down->scale - kMostSkew, down->scale + kMostSkew);
    }
    // A browser that puts a game line's edge exactly on a pixel's centre may give that pixel to either
    // game line, line by line: at a common scale (found by a search at exactly that scale) the lines may
    // then be explained a little better by a scale slightly off. That scale is taken only when it
    // explains the lines clearly and the common one clearly does not.
    if (common) {
        const auto at = [&](const auto& fit, double scale) { return fit(scale, scale); };
        const auto commonAcross = at(fitAcross, rough.scale), commonDown = at(fitDown, rough.scale);
        const auto clearly = [](const std::optional<AxisFit>& fit) {
            return fit && fit->missed * 1000 <= fit->changes * kMissedPerThousand;
        };
        const auto clearlyNot = [](const std::optional<AxisFit>& fit) {
            return !fit || fit->missed * 1000 > fit->changes * kCommonMissedPerThousand;
        };
        const bool other = std::abs(across->scale - rough.scale) > kSameScale ||
                           std::abs(down->scale - rough.scale) > kSameScale;
        if (!(other && clearly(across) && clearly(down) &&
              (clearlyNot(commonAcross) || clearlyNot(commonDown)) &&
              std::abs(across->scale - down->scale) <= kMostSkew))
            return rough;
    } else if (!Explains(*across) || !Explains(*down) || std::abs(across->scale - down->scale) > kMostSkew) {
        return std::nullopt;
    }
    GameLocation measured = rough;
    measured.scale = across->scale;
    measured.scaleDown = down->scale;
    measured.originLeft = across->start + kOriginInGameArea.x * across->scale + shown.left - window.left;
    measured.originTop = down->start + kOriginInGameArea.y * down->scale + shown.top - window.top;
    measured.origin = {ScaledPixel(measured.originLeft, 0, measured.scale),
                       ScaledPixel(measured.originTop, 0, measured.scaleDown)};
    return measured;
}
