#include "screen/play_button.h"

#include "base/pictures.h"
#include "screen/scaled_game.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

constexpr int kPlayButtonTolerance = 35;
constexpr Colour kPlayButtonRim = 0xFF9600;
constexpr Colour kLabelGrey = 0x212121;
constexpr Colour kLabelBlack = 0x000000;
constexpr int kLabelTolerance = 5;
// Label pixels and rim pixels that make an edge the button's.
constexpr int kLabelPixels = 50;
constexpr int kRimPixels = 10;
// Around a play-button edge found at one scale, how far the same edge shown at another may lie (the edge
// pictures are 23 pixels high: at scale 2 they reach 46).
constexpr Point kEdgeReach{16, 48};
// The play button's left rim: a column of kRimRows pixels of its colour, kRimColumn game pixels left of
// the edge point, across the edge point's row.
constexpr int kRimColumn = -3;
constexpr int kRimRows = 35;
// The rim's height tells the scale to a row in kRimRows, either way.
constexpr double kRimSnap = 1.5 / kRimRows;

// Where FindFace searches, around the origin, what the check reads around an edge found at P, the
// label's and the rim's parts of it, and where a click presses the button's face (all inclusive offsets
// in 1:1 game pixels).
constexpr Rect kPlayButtonSearch{-69, -24, 142, 69};
constexpr Rect kPlayButtonCheckReach{20, -23, 140, 28};
constexpr Rect kLabel{35, -8, 140, 10};
constexpr Rect kRimBelow{20, 12, 30, 28};
constexpr Rect kRimAbove{20, -23, 30, -7};
constexpr Rect kPlayButtonFace{11, -6, 122, 20};
// Everything FindFace reads around an origin: its search region and the counts around any edge found in
// it.
constexpr Rect kPlayButtonReach{kPlayButtonSearch.left, kPlayButtonSearch.top + kPlayButtonCheckReach.top,
                                kPlayButtonSearch.right + kPlayButtonCheckReach.right,
                                kPlayButtonSearch.bottom + kPlayButtonCheckReach.bottom};

constexpr int kEdges[] = {picture::kPlayButtonEdge, picture::kPlayButtonEdgeSecond};

Point PixelOf(const ScaledMatch& match) {
    return {ScaledPixel(match.left, 0, match.scale), ScaledPixel(match.top, 0, match.scale)};
}

} // namespace

PlayButtonSearch::PlayButtonSearch(WindowSearch& search) : m_search(search) {
    m_edgeTemplates[0].LoadFromResource(picture::kPlayButtonEdge);
    m_edgeTemplates[1].LoadFromResource(picture::kPlayButtonEdgeSecond);
}

std::optional<ScaledMatch> PlayButtonSearch::FindAtOneToOne(WindowId window, const Rect& area) {
    m_search.SetTolerance(kPlayButtonTolerance);
    Point p;
    if (!(m_search.FindTemplate(window, picture::kPlayButtonEdge, area, p) ||
          m_search.FindTemplate(window, picture::kPlayButtonEdgeSecond, area, p)) ||
        !Shown(window, p.x, p.y, 1))
        return std::nullopt;
    // The edge pictures' tolerance lets the straight edge of a button shown larger through at 1:1 too:
    // the height of its rim tells.
    const double scale = RimScale(window, {p.x + kRimColumn, p.y}, 1);
    if (scale != 1)
        return FindAround(window, p, scale);
    return ScaledMatch{static_cast<double>(p.x), static_cast<double>(p.y), 1};
}

std::optional<ScaledMatch> PlayButtonSearch::FindScaled(WindowId window, const Rect& area,
                                                        std::span<const double> scales) {
    m_search.SetTolerance(kPlayButtonTolerance);
    ScaledMatch match;
    if (!(m_search.FindTemplateScaled(window, picture::kPlayButtonEdge, scales, area, match) ||
          m_search.FindTemplateScaled(window, picture::kPlayButtonEdgeSecond, scales, area, match)) ||
        !Shown(window, match.left, match.top, match.scale))
        return std::nullopt;
    // As at 1:1, a straight edge passes at scales near its own: the height of its rim tells which it is.
    const Point at = PixelOf(match);
    const double scale =
        RimScale(window, {ScaledPixel(match.left, kRimColumn, match.scale), at.y}, match.scale);
    if (scale == 1)
        return std::nullopt;
    if (scale == match.scale)
        return match;
    return FindAround(window, at, scale);
}

std::optional<ScaledMatch> PlayButtonSearch::FindAround(WindowId window, Point at, double scale) {
    ScaledMatch match;
    const std::span<const double> scales(&scale, 1);
    const Rect around{at.x - kEdgeReach.x, at.y - kEdgeReach.y, at.x + kEdgeReach.x, at.y + kEdgeReach.y};
    m_search.SetTolerance(kPlayButtonTolerance);
    if ((m_search.FindTemplateScaled(window, picture::kPlayButtonEdge, scales, around, match) ||
         m_search.FindTemplateScaled(window, picture::kPlayButtonEdgeSecond, scales, around, match)) &&
        Shown(window, match.left, match.top, scale))
        return match;
    return std::nullopt;
}

double PlayButtonSearch::RimScale(WindowId window, Point at, double otherwise) {
    // Longer than the rim at the largest scale the game is read at, either way.
    constexpr int kReach = 3 * kRimRows + 4;
    PixelImage column;
    if (!m_search.CaptureRegion(window, {at.x, at.y - kReach, at.x, at.y + kReach}, column))
        return otherwise;
    const auto rim = [&](int y) {
        return CountColourPixels(column.Crop({0, y, 1, y + 1}), kPlayButtonRim, kPlayButtonTolerance) == 1;
    };
    if (!rim(kReach))
        return otherwise;
    int top = kReach, bottom = kReach;
    while (top > 0 && rim(top - 1))
        --top;
    while (bottom + 1 < column.Height() && rim(bottom + 1))
        ++bottom;
    const double measured = static_cast<double>(bottom - top + 1) / kRimRows;
    double nearest = 1;
    for (const double scale : kOtherScales)
        if (std::abs(scale - measured) < std::abs(nearest - measured))
            nearest = scale;
    // A scale that is none of the common ones is taken as measured, for the search near it.
    return std::abs(nearest - measured) <= kRimSnap ? nearest : measured;
}

bool PlayButtonSearch::Shown(WindowId window, double left, double top, double scale) {
    // Read back at 1:1 first, so that the counts mean the same at every scale.
    const Rect reach = kPlayButtonCheckReach;
    PixelImage around;
    if (!ReadAtOneToOne(m_search, window, left, top, scale, reach, around))
        return false;
    // `r`: inclusive offsets from the edge, as in kPlayButtonCheckReach.
    const auto count = [&](Colour colour, const Rect& r, int tolerance) {
        return CountColourPixels(around.Crop({r.left - reach.left, r.top - reach.top,
                                              r.right - reach.left + 1, r.bottom - reach.top + 1}),
                                 colour, tolerance);
    };
    const bool hasLabel = count(kLabelGrey, kLabel, kLabelTolerance) >= kLabelPixels ||
                          count(kLabelBlack, kLabel, kLabelTolerance) >= kLabelPixels;
    const bool hasRim = count(kPlayButtonRim, kRimBelow, m_search.Tolerance()) >= kRimPixels ||
                        count(kPlayButtonRim, kRimAbove, m_search.Tolerance()) >= kRimPixels;
    return hasLabel && hasRim;
}

bool PlayButtonSearch::FindNear(WindowId window, const Rect& area, std::span<const double> scales,
                                const std::function<bool(const ScaledMatch&)>& accept) {
    const auto near = [&](int picture) {
        m_search.SetTolerance(kPlayButtonTolerance);
        return m_search.FindTemplateNear(window, picture, scales, area, [&](const ScaledMatch& match) {
            const bool taken = accept(match);
            m_search.SetTolerance(kPlayButtonTolerance);
            return taken;
        });
    };
    const bool found = near(picture::kPlayButtonEdge) || near(picture::kPlayButtonEdgeSecond);
    m_search.SetTolerance(0);
    return found;
}

bool PlayButtonSearch::EdgeAt(WindowId window, const GameLocation& location) {
    const int tolerance = m_search.Tolerance();
    m_search.SetTolerance(kPlayButtonTolerance);
    const bool found =
        std::any_of(std::begin(kEdges), std::end(kEdges),
                    [&](int picture) {
                        const PixelImage* tpl = m_search.Template(picture);
                        if (!tpl || tpl->IsEmpty())
                            return false;
                        const PixelImage& edge = *tpl;
                        const Rect reach{-edge.Width() / 2, -edge.Height() / 2,
                                         edge.Width() - 1 - edge.Width() / 2,
                                         edge.Height() - 1 - edge.Height() / 2};
                        PixelImage around;
                        Point p;
                        return ReadAtOneToOne(m_search, window, location.originLeft, location.originTop,
                                              location.scale, location.scaleDown, reach, around) &&
                               MatchTemplate(around, edge, kPlayButtonTolerance, p);
                    }) &&
        Shown(window, location.originLeft, location.originTop, location.scale);
    m_search.SetTolerance(tolerance);
    return found;
}

std::optional<Rect> PlayButtonSearch::FindFace(const GameLocation& location) {
    const WindowId window = location.window;
    m_search.SetTolerance(kPlayButtonTolerance);
    bool found = false;
    double left = 0, top = 0;
    if (location.scale == 1) {
        const Rect area = ScaledAround(location.origin.x, location.origin.y, 1, kPlayButtonSearch);
        Point p;
        found = m_search.FindTemplate(window, picture::kPlayButtonEdge, area, p) ||
                m_search.FindTemplate(window, picture::kPlayButtonEdgeSecond, area, p);
        left = p.x;
        top = p.y;
    } else {
        // At a known scale the search region is read back at 1:1 from the origin and searched as at 1:1,
        // which costs a scan cycle a fraction of a search at the scale.
        PixelImage area;
        if (!ReadAtOneToOne(m_search, window, location.originLeft, location.originTop, location.scale,
                            location.scaleDown, kPlayButtonSearch, area)) {
            m_search.SetTolerance(0);
            return std::nullopt;
        }
        Point p;
        found =
            std::any_of(std::begin(m_edgeTemplates), std::end(m_edgeTemplates), [&](const PixelImage& edge) {
                return MatchTemplate(area, edge, kPlayButtonTolerance, p);
            });
        left = location.originLeft + (kPlayButtonSearch.left + p.x) * location.scale;
        top = location.originTop + (kPlayButtonSearch.top + p.y) * location.scaleDown;
    }
    found = found && Shown(window, left, top, location.scale);
    m_search.SetTolerance(0);
    if (!found)
        return std::nullopt;
    // Only screen pixels that lie wholly on the face.
    const double scale = location.scale, scaleDown = location.scaleDown;
    return Rect{static_cast<int>(std::ceil(left + kPlayButtonFace.left * scale)),
                static_cast<int>(std::ceil(top + kPlayButtonFace.top * scaleDown)),
                static_cast<int>(std::floor(left + (kPlayButtonFace.right + 1) * scale)),
                static_cast<int>(std::floor(top + (kPlayButtonFace.bottom + 1) * scaleDown))};
}

Rect PlayButtonSearch::Reach(const GameLocation& location) {
    // At a scale only the search region: the check around an edge, a few hundred pixels more, is copied
    // when an edge has been found, rare on a table, and a cycle's copy grows with the square of the scale.
    return location.scale == 1 ? ScaledAround(location.origin.x, location.origin.y, 1, kPlayButtonReach)
                               : ScaledAround(location.originLeft, location.originTop, location.scale,
                                              location.scaleDown, kPlayButtonSearch);
}
