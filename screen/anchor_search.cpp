#include "screen/anchor_search.h"

#include "base/pictures.h"
#include "screen/scaled_game.h"
#include "screen/template_match.h"

#include <vector>

namespace {

constexpr int kAnchorTolerance = 75;
constexpr int kThirdAnchorTolerance = 25;
// The third anchor form lies this far right of and below the origin.
constexpr Point kThirdAnchorOffset{61, 6};

AnchorMatch FromScaled(const ScaledMatch& match, double left, double top) {
    return {{ScaledPixel(match.left, 0, match.scale), ScaledPixel(match.top, 0, match.scale)},
            left,
            top,
            match.scale};
}

} // namespace

std::optional<AnchorMatch> AnchorSearch::Find(WindowId window, const Rect& area, double lastScale) {
    if (lastScale == 1)
        if (auto found = FindAtOneToOne(window, area))
            return found;
    if (lastScale != 1)
        if (auto found = FindScaled(window, area, std::span<const double>(&lastScale, 1)))
            return found;
    std::vector<double> others;
    for (const double scale : kOtherScales)
        if (scale != lastScale)
            others.push_back(scale);
    if (auto found = FindScaled(window, area, others))
        return found;
    if (lastScale != 1)
        return FindAtOneToOne(window, area);
    return std::nullopt;
}

std::optional<AnchorMatch> AnchorSearch::FindAtOneToOne(WindowId window, const Rect& area) {
    Point p;
    m_search.SetTolerance(kAnchorTolerance);
    if (m_search.FindTemplate(window, picture::kGameAnchor, area, p) ||
        m_search.FindTemplate(window, picture::kGameAnchorSecond, area, p))
        return AnchorMatch{p, static_cast<double>(p.x), static_cast<double>(p.y), 1};
    m_search.SetTolerance(kThirdAnchorTolerance);
    if (m_search.FindTemplate(window, picture::kGameAnchorThird, area, p))
        return AnchorMatch{p, static_cast<double>(p.x - kThirdAnchorOffset.x),
                           static_cast<double>(p.y - kThirdAnchorOffset.y), 1};
    const auto edge = m_playButton.FindAtOneToOne(window, area);
    if (!edge)
        return std::nullopt;
    if (edge->scale == 1) {
        const Point at{static_cast<int>(edge->left), static_cast<int>(edge->top)};
        return AnchorMatch{at, edge->left, edge->top, 1};
    }
    return FromScaled(*edge, edge->left, edge->top);
}

std::optional<AnchorMatch> AnchorSearch::FindScaled(WindowId window, const Rect& area,
                                                    std::span<const double> scales) {
    ScaledMatch match;
    m_search.SetTolerance(kAnchorTolerance);
    if (m_search.FindTemplateScaled(window, picture::kGameAnchor, scales, area, match) ||
        m_search.FindTemplateScaled(window, picture::kGameAnchorSecond, scales, area, match))
        return FromScaled(match, match.left, match.top);
    m_search.SetTolerance(kThirdAnchorTolerance);
    if (m_search.FindTemplateScaled(window, picture::kGameAnchorThird, scales, area, match))
        return FromScaled(match, match.left - kThirdAnchorOffset.x * match.scale,
                          match.top - kThirdAnchorOffset.y * match.scale);
    if (const auto edge = m_playButton.FindScaled(window, area, scales))
        return FromScaled(*edge, edge->left, edge->top);
    return std::nullopt;
}
