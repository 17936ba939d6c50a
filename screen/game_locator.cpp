#include "screen/game_locator.h"

#include "screen/game_area.h"
#include "screen/scale_fit.h"
#include "screen/scaled_game.h"

#include <algorithm>
#include <cmath>

namespace {

// Around the last match, the step that follows a found game searches this far at 1:1.
constexpr int kAroundMatchReach = 25;
// Half the size, rounded up, of the largest pictures the search matches, across and down: the anchor's
// first forms are 15 pixels wide, the play button's edges 23 high. Around the last match each must fit
// whole, as the start screen's edge gives way to the table's anchor at the same place.
constexpr Point kLargestPictureHalf{8, 12};
// Half the width of the bands across the middle lines that steps 5 and 6 search, so that an anchor cut
// by a middle line is found whole.
constexpr int kMiddleBand = 30;
constexpr int kRegionSteps = 6;
// A game seen smaller than 1:1 is said so this long after it was last seen so: a region searched in vain
// is not searched again while its pixels stay.
constexpr std::uint64_t kSmallerForgottenMs = 15000;
constexpr int kAroundMatchStep = 7;

// The region of the window that search step `step` covers (inclusive, window coordinates).
Rect StepRegion(int step, int w, int h, Point lastMatch,
                Point reach = {kAroundMatchReach, kAroundMatchReach}) {
    switch (step) {
    case 1:
        return {0, 0, w / 2, h / 2};
    case 2:
        return {w / 2, 0, w, h / 2};
    case 3:
        return {0, h / 2, w / 2, h};
    case 4:
        return {w / 2, h / 2, w, h};
    case 5:
        return {w / 2 - kMiddleBand, 0, w / 2 + kMiddleBand, h};
    case 6:
        return {0, h / 2 - kMiddleBand, w, h / 2 + kMiddleBand};
    default:
        return {lastMatch.x - reach.x, lastMatch.y - reach.y, lastMatch.x + reach.x, lastMatch.y + reach.y};
    }
}

Rect Union(const Rect& a, const Rect& b) {
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

} // namespace

GameLocator::GameLocator(Desktop& desktop)
    : m_desktop(desktop), m_search(desktop), m_playButton(m_search), m_anchors(m_search, m_playButton),
      m_windows(desktop), m_zoom(desktop) {}

bool GameLocator::FindGameWindow() {
    const auto chosen = m_windows.Choose(m_location.origin, m_lastWindow);
    m_window = chosen ? chosen->id : kNoWindow;
    if (chosen)
        m_windowRect = chosen->rect;
    return chosen.has_value();
}

std::optional<GameLocation> GameLocator::Locate(ZoomLeeway leeway) {
    const auto fail = [&] {
        m_found = false;
        m_location.origin = {};
        m_search.SetTolerance(0);
        return std::nullopt;
    };
    if (!FindGameWindow() || m_desktop.IsButtonDown(MouseButton::Primary))
        return fail();
    const Rect r = m_windowRect; // as FindGameWindow read it, moments ago

    if (r.Width() != m_lastWindowRect.Width() || r.Height() != m_lastWindowRect.Height())
        m_found = false;
    m_lastWindowRect = r;

    const std::uint64_t now = m_desktop.NowMs();
    if (m_window != m_lastWindow) {
        m_found = false;
        m_smallerSeen.reset();
        m_zoom.NewWindow(now);
    }
    m_zoom.Cycle(m_window, m_found, now, leeway);
    m_lastWindow = m_window;

    m_searchStep = m_searchStep + 1 >= kAroundMatchStep ? 1 : m_searchStep + 1;
    if (m_found)
        m_searchStep = kAroundMatchStep;
    // At a scale above 1 a search costs more per pixel: once found, only the last match's own place is
    // searched, room for the largest picture and a pixel or two either way (a window moved or resized
    // starts the search afresh anyway).
    const double scale = m_location.scale;
    const auto around = [scale](int half) { return static_cast<int>(std::ceil(half * scale)) + 2; };
    const Point reach = scale == 1 ? Point{kAroundMatchReach, kAroundMatchReach}
                                   : Point{around(kLargestPictureHalf.x), around(kLargestPictureHalf.y)};
    const Rect area = StepRegion(m_searchStep, r.Width(), r.Height(), m_lastMatch, reach);

    // A region that a step has already searched in vain, in the same pixels, is not searched again: where
    // the game is not shown, that search is most of an idle cycle's work. A desktop that tells when its
    // picture changes spares the copy too.
    const std::optional<std::uint64_t> version = m_desktop.PictureVersion(); // read before the copy
    const bool remembered = !m_found;
    if (remembered && (m_fruitless.window != m_window || m_fruitless.windowRect != r ||
                       m_fruitless.scale != scale || m_fruitless.pictureVersion != version))
        m_fruitless = {m_window, r, scale, version, {}};
    const auto vain = m_fruitless.steps.find(m_searchStep);
    const bool sameVersion = remembered && version && vain != m_fruitless.steps.end();

    // Only what this cycle reads is copied from the screen: the region searched, and around the game's
    // origin what the play-button search of the same cycle reads, so that it reads this cycle's copy.
    // Around the last match that is a few hundred pixels, whatever the size of the window.
    if (!sameVersion && !m_search.RefreshWindowCapture(
                            m_window, r, m_found ? Union(area, PlayButtonSearch::Reach(m_location)) : area))
        return fail();
    const std::uint64_t fingerprint = remembered && !version ? m_search.CaptureFingerprint() : 0;
    const bool searchedInVain = sameVersion || (remembered && !version && vain != m_fruitless.steps.end() &&
                                                vain->second == fingerprint);
    const std::size_t partsCopied = m_search.CapturePartCount();
    const bool shown =
        !searchedInVain &&
        m_anchors.Find(m_window, area, m_location, [&](const AnchorMatch& match) { return Take(match); });
    // A search that read beyond its region (around a play-button edge) depends on more than the region's
    // pixels; with a picture version, those are the same too.
    if (!shown && !searchedInVain && remembered && (version || m_search.CapturePartCount() == partsCopied))
        m_fruitless.steps[m_searchStep] = fingerprint;
    if (shown)
        m_smallerSeen.reset();
    else if (!searchedInVain && m_anchors.ShownSmaller(m_window, area))
        m_smallerSeen = now;
    else if (m_smallerSeen && now - *m_smallerSeen > kSmallerForgottenMs)
        m_smallerSeen.reset();
    const bool confirmed = m_windows.Confirmed() == m_window;
    if (!shown && (confirmed || !ProbeLowerCandidates(now)))
        return fail();
    if (!m_search.ExtendWindowCapture(PlayButtonSearch::Reach(m_location)))
        return fail();
    const Rect window = m_lastWindowRect; // the probe of lower candidates may have chosen another
    if (!m_windows.IsUncovered(m_window, m_location.GameAreaOnScreen(window))) {
        // The match is kept, so that the game is found again at once when the cover goes.
        m_found = true;
        m_location.origin = {};
        m_search.SetTolerance(0);
        return std::nullopt;
    }
    m_found = true;
    m_zoom.Found(now);
    m_search.SetTolerance(0);
    m_location.window = m_window;
    return m_location;
}

bool GameLocator::Take(const AnchorMatch& match) {
    if (match.scale == 1) {
        m_lastMatch = match.at;
        SetOrigin(match.left, match.top, 1);
        return true;
    }
    // The same place as before keeps what was measured then; a new one is measured afresh.
    const bool same = !match.rough && match.scale == m_location.scale &&
                      std::abs(match.left - m_location.originLeft) < 1 &&
                      std::abs(match.top - m_location.originTop) < 1;
    if (same) {
        m_lastMatch = match.at;
        return true;
    }
    // A match at a scale tells the scale to a few hundredths at best: across the game that is pixels out.
    // The whole game area tells it closely, and the anchor read back at 1:1 at that scale confirms it, a
    // game line either way where the match was a pixel off.
    GameLocation rough = m_location;
    rough.scale = rough.scaleDown = match.scale;
    rough.originLeft = match.left;
    rough.originTop = match.top;
    const bool common = !match.rough && IsCommonScale(match.scale);
    auto measured =
        MeasureGame(m_desktop, rough, match.fromOrigin, m_windowRect, common, match.lowest, match.highest);
    if (!measured)
        return false;
    // Where few lines change along an axis, more than one start explains them: the start that leaves out
    // no line of its own settles it.
    measured = FitOrigin(m_desktop, *measured, m_windowRect, !common);
    for (const int dy : {0, -1, 1})
        for (const int dx : {0, -1, 1}) {
            GameLocation shifted = *measured;
            shifted.originLeft += dx * shifted.scale;
            shifted.originTop += dy * shifted.scaleDown;
            shifted.origin = {ScaledPixel(shifted.originLeft, 0, shifted.scale),
                              ScaledPixel(shifted.originTop, 0, shifted.scaleDown)};
            if (m_anchors.ShownAt(m_window, shifted)) {
                m_location = shifted;
                m_lastMatch = {ScaledPixel(shifted.originLeft, match.fromOrigin.x, shifted.scale),
                               ScaledPixel(shifted.originTop, match.fromOrigin.y, shifted.scaleDown)};
                return true;
            }
        }
    return false;
}

void GameLocator::SetOrigin(double left, double top, double scale) {
    m_location.scale = scale;
    m_location.scaleDown = scale;
    m_location.originLeft = left;
    m_location.originTop = top;
    m_location.origin = {ScaledPixel(left, 0, scale), ScaledPixel(top, 0, scale)};
}

bool GameLocator::ProbeLowerCandidates(std::uint64_t now) {
    const WindowId top = m_window;
    const Rect topRect = m_windowRect;
    const auto taken =
        m_windows.ProbeBelow(top, now, [&](const WindowInfo& c, const WindowChoice::Scene& above) {
            m_window = c.id;
            m_windowRect = c.rect;
            bool found = false;
            const auto take = [&](const AnchorMatch& match) { return Take(match); };
            if (m_search.RefreshWindowCapture(c.id, c.rect, {0, 0, c.rect.Width(), c.rect.Height()}))
                for (int step = 1; step <= kRegionSteps && !found; ++step)
                    found =
                        m_anchors.Find(c.id, StepRegion(step, c.rect.Width(), c.rect.Height(), m_lastMatch),
                                       m_location, take);
            if (!found)
                return false;
            const Rect game = m_location.GameAreaOnScreen(c.rect);
            return std::none_of(above.begin(), above.end(),
                                [&](const auto& w) { return w.second.Intersects(game); });
        });
    if (!taken) {
        m_window = top;
        m_windowRect = topRect;
        return false;
    }
    // Taken as a new window: the zoom chord is due for it, and the next cycle searches around the match.
    m_lastWindow = taken->id;
    m_lastWindowRect = taken->rect;
    m_zoom.TakenByProbe(now);
    return true;
}

std::optional<GameLocation> GameLocator::LocateAt(Point origin, double scale) {
    if (!FindGameWindow() || !m_search.RefreshWindowCapture(m_window)) {
        m_location.origin = {};
        m_found = false;
        return std::nullopt;
    }
    m_location.window = m_window;
    if (scale == 1) {
        SetOrigin(origin.x, origin.y, 1);
        return m_location;
    }
    // The pixel under the origin's centre leaves where the origin begins open by one pixel: its middle
    // is taken, and the fit of the whole game area settles it.
    SetOrigin(origin.x + 0.5 - scale / 2, origin.y + 0.5 - scale / 2, scale);
    const bool common = IsCommonScale(scale);
    m_location = FitOrigin(m_desktop, m_location, m_windowRect, !common);
    return m_location;
}

std::optional<Rect> GameLocator::FindPlayButton() {
    // In the window looked at, where the last cycle left the origin.
    GameLocation at = m_location;
    at.window = m_window;
    return m_playButton.FindFace(at);
}
