#include "screen/anchor_search.h"

#include "base/pictures.h"
#include "screen/scaled_game.h"
#include "screen/template_match.h"

#include <cmath>
#include <iterator>
#include <vector>

namespace {

constexpr int kAnchorTolerance = 75;
constexpr int kThirdAnchorTolerance = 25;
// The third anchor form lies this far right of and below the origin.
constexpr Point kThirdAnchorOffset{61, 6};

// The scales the rough search tries, this far apart from just above 1 to 3: with every template pixel
// allowed a pixel either way, a scale within half a step of the true one matches pictures up to 23
// pixels high.
constexpr double kNearStep = 0.04;
constexpr double kNearLowest = 1.04;
constexpr double kNearHighest = 3.0;
// The rough search reads only pixels under game pixels' centres, which a browser shows in the game's own
// colours: a tighter tolerance than the 1:1 search's, which lets far fewer places of a photograph by.
constexpr int kNearTolerance = 40;

// The zooms below 100 % a browser offers, down to the half where the emblem's smallest blocks may go,
// and the tolerance there: a picture shown smaller is matched more leniently, and more strictly in colour.
constexpr double kSmallerScales[] = {0.9, 0.8, 0.75, 0.67, 0.5};
constexpr int kSmallerTolerance = 25;

// The anchor's forms, each with its tolerance and where its centre lies from the origin.
struct Form {
    int picture;
    int tolerance;
    Point fromOrigin;
};
constexpr Form kForms[] = {{picture::kGameAnchor, kAnchorTolerance, {0, 0}},
                           {picture::kGameAnchorSecond, kAnchorTolerance, {0, 0}},
                           {picture::kGameAnchorThird, kThirdAnchorTolerance, kThirdAnchorOffset}};

AnchorMatch FromScaled(const ScaledMatch& match, Point fromOrigin, bool rough = false) {
    return {{ScaledPixel(match.left, 0, match.scale), ScaledPixel(match.top, 0, match.scale)},
            match.left - fromOrigin.x * match.scale,
            match.top - fromOrigin.y * match.scale,
            match.scale,
            fromOrigin,
            rough,
            rough ? match.lowest : 0,
            rough ? match.highest : 0};
}

std::vector<double> NearScales() {
    std::vector<double> scales;
    for (int k = 0; kNearLowest + k * kNearStep <= kNearHighest + kNearStep / 2; ++k)
        scales.push_back(kNearLowest + k * kNearStep);
    return scales;
}

} // namespace

bool AnchorSearch::Find(WindowId window, const Rect& area, const GameLocation& last, const Accept& accept) {
    const double lastScale = last.scale;
    if (lastScale != 1 && last.Located() && ShownAt(window, last)) {
        const Point at{ScaledPixel(last.originLeft, 0, last.scale),
                       ScaledPixel(last.originTop, 0, last.scaleDown)};
        if (accept({at, last.originLeft, last.originTop, last.scale, {}, false}))
            return true;
    }
    if (lastScale == 1 && FindAtOneToOne(window, area, accept))
        return true;
    if (lastScale != 1 && FindScaled(window, area, std::span<const double>(&lastScale, 1), accept))
        return true;
    std::vector<double> others;
    for (const double scale : kOtherScales)
        if (scale != lastScale)
            others.push_back(scale);
    if (FindScaled(window, area, others, accept))
        return true;
    if (lastScale != 1 && FindAtOneToOne(window, area, accept))
        return true;
    return FindNear(window, area, accept);
}

bool AnchorSearch::FindAtOneToOne(WindowId window, const Rect& area, const Accept& accept) {
    for (const Form& form : kForms) {
        Point p;
        m_search.SetTolerance(form.tolerance);
        if (m_search.FindTemplate(window, form.picture, area, p) &&
            accept({p, static_cast<double>(p.x - form.fromOrigin.x),
                    static_cast<double>(p.y - form.fromOrigin.y), 1, form.fromOrigin, false}))
            return true;
    }
    const auto edge = m_playButton.FindAtOneToOne(window, area);
    if (!edge)
        return false;
    if (edge->scale == 1) {
        const Point at{static_cast<int>(edge->left), static_cast<int>(edge->top)};
        return accept({at, edge->left, edge->top, 1, {}, false});
    }
    return accept(FromScaled(*edge, {}));
}

bool AnchorSearch::FindScaled(WindowId window, const Rect& area, std::span<const double> scales,
                              const Accept& accept) {
    for (const Form& form : kForms) {
        ScaledMatch match;
        m_search.SetTolerance(form.tolerance);
        if (m_search.FindTemplateScaled(window, form.picture, scales, area, match) &&
            accept(FromScaled(match, form.fromOrigin)))
            return true;
    }
    const auto edge = m_playButton.FindScaled(window, area, scales);
    return edge && accept(FromScaled(*edge, {}));
}

bool AnchorSearch::FindNear(WindowId window, const Rect& area, const Accept& accept) {
    static_assert(kNearLowest > 1);
    const std::vector<double> scales = NearScales();
    for (const Form& form : kForms) {
        const int tolerance = std::min(form.tolerance, kNearTolerance);
        m_search.SetTolerance(tolerance);
        if (m_search.FindTemplateNear(window, form.picture, scales, area, [&](const ScaledMatch& match) {
                const bool taken = accept(FromScaled(match, form.fromOrigin, true));
                m_search.SetTolerance(tolerance);
                return taken;
            }))
            return true;
    }
    m_search.SetTolerance(0);
    return m_playButton.FindNear(window, area, scales,
                                 [&](const ScaledMatch& edge) { return accept(FromScaled(edge, {}, true)); });
}

bool AnchorSearch::ShownSmaller(WindowId window, const Rect& area) {
    m_search.SetTolerance(kSmallerTolerance);
    const bool found = m_search.FindTemplateSmaller(window, picture::kGameAnchor, kSmallerScales, area) ||
                       m_search.FindTemplateSmaller(window, picture::kGameAnchorSecond, kSmallerScales, area);
    m_search.SetTolerance(0);
    return found;
}

bool AnchorSearch::ShownAt(WindowId window, const GameLocation& location) {
    // Around the origin: the anchor's forms and the play button's edge, read back at 1:1 once.
    constexpr Rect kReach{-12, -12, kThirdAnchorOffset.x + 6, kThirdAnchorOffset.y + 6};
    PixelImage around;
    if (!ReadAtOneToOne(m_search, window, location.originLeft, location.originTop, location.scale,
                        location.scaleDown, kReach, around))
        return false;
    for (const Form& form : kForms) {
        const PixelImage* tpl = m_search.Template(form.picture);
        if (!tpl || tpl->IsEmpty())
            continue;
        const int left = form.fromOrigin.x - tpl->Width() / 2 - kReach.left;
        const int top = form.fromOrigin.y - tpl->Height() / 2 - kReach.top;
        Point found;
        if (MatchTemplate(around.Crop({left, top, left + tpl->Width(), top + tpl->Height()}), *tpl,
                          form.tolerance, found))
            return true;
    }
    return m_playButton.EdgeAt(window, location);
}
