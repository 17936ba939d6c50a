/*
 * Decides which top-level window counts as the one showing the game. Windows pass through a filter
 * on state, type, class, title and size, and Choose picks from what is left unless an earlier call
 * has confirmed a window that is still usable. ProbeBelow looks further down the stacking order
 * and leaves the judging of each window's contents to its callback. Two records outlive a call:
 * the confirmed window, and for each lower window searched in vain, the surroundings it had then.
 */
#include "screen/window_choice.h"

#include <algorithm>

namespace {

// Shell parts, tool windows and overlays of common desktop programs: never the game's window.
const char* const kExcludedClasses[] = {"ThumbnailClass",
                                        "Button",
                                        "Shell_TrayWnd",
                                        "Progman",
                                        "SysListView32",
                                        "SHELLDLL_DefView",
                                        "SysHeader",
                                        "CabinetWClass",
                                        "Desktop User Picture",
                                        "DV2ControlHost",
                                        "SideBar",
                                        "tooltips_class",
                                        "WorkerW",
                                        "Internet Explorer_Hidden",
                                        "ComboLBox",
                                        "ThumbnailStackClass",
                                        "#32770",
                                        "libBRDlg",
                                        "TCallMonitorForm",
                                        "HwndWrapper",
                                        "WindowsForms",
                                        "ACMON",
                                        "YahooBuddyMain",
                                        "ROCKETDOCK",
                                        "wndclass NumLock OSD",
                                        "BasicWindow",
                                        "TStarForm",
                                        "RfFloatingBar",
                                        "TForm1",
                                        "Afx:0000000000400000:0",
                                        "CompatWindowDesktop",
                                        "StartMenuSearchPane",
                                        "MagnifierWindow",
                                        "SymHTMLDialog",
                                        "Windows.UI.Core.CoreWindow",
                                        "PokkiSimpleAppClass",
                                        "OSKMainClass",
                                        "CisMainWizard",
                                        "OtakuSoftware",
                                        "Qt5QWindow"};

// A game window smaller than this cannot show the 500 x 490 game area with a browser's frame.
constexpr int kMinCandidateWidth = 450;
constexpr int kMinCandidateHeight = 400;
// A lower candidate that did not show the game is searched again after this long even when nothing
// around it changed: its page may have turned to the game meanwhile.
constexpr std::uint64_t kProbeAgainMs = 5000;

bool IsOrdinaryType(WindowType type) {
    return type == WindowType::Normal || type == WindowType::Dialog;
}

} // namespace

// A case-sensitive substring test, so an entry also catches longer names: "tooltips_class" covers
// "tooltips_class32". An empty text would match every window.
bool ClassContains(const WindowInfo& w, const char* text) {
    return w.classInstance.find(text) != std::string::npos || w.className.find(text) != std::string::npos;
}

// Static, so it judges by the window's own data alone; IsOpenCandidate adds the checks that need
// the desktop.
bool WindowChoice::IsCandidate(const WindowInfo& w) {
    if (!w.visible || w.minimised || w.title.empty() || !IsOrdinaryType(w.type))
        return false;
    for (const char* cls : kExcludedClasses)
        if (ClassContains(w, cls))
            return false;
    if (w.title.find("Microsoft Store") != std::string::npos)
        return false;
    // Both bounds are strict and both must hold: 451 x 401 passes, 450 x 900 fails on its width.
    return w.rect.Width() > kMinCandidateWidth && w.rect.Height() > kMinCandidateHeight;
}

bool WindowChoice::IsOpenCandidate(const WindowInfo& w) const {
    return IsCandidate(w) && !m_desktop.IsOwnWindow(w.id) && w.id != m_desktop.RootWindow();
}

// Keeps the desktop's order, which Choose relies on when it takes the first element as the
// top-most candidate.
std::vector<WindowInfo> WindowChoice::CandidateWindows() {
    std::vector<WindowInfo> candidates;
    for (WindowInfo& w : m_desktop.TopLevelWindows())
        if (IsOpenCandidate(w))
            candidates.push_back(std::move(w));
    return candidates;
}

std::optional<WindowInfo> WindowChoice::Choose(Point origin, WindowId lastWindow) {
    if (m_confirmedWindow != kNoWindow && m_confirmedWindow != m_desktop.RootWindow()) {
        auto confirmed = m_desktop.GetWindow(m_confirmedWindow);
        // The candidate filter is not applied again here, so a confirmed window survives a changed
        // title or a smaller size.
        if (confirmed && confirmed->visible && !confirmed->minimised)
            return confirmed;
    }
    auto candidates = CandidateWindows();
    if (candidates.empty())
        return std::nullopt;
    // A zero origin stands for "not located"; one non-zero coordinate is enough to count as
    // located.
    const bool located = origin != Point{};
    // The origin belongs to the window the game was located in, which need not be the top-most.
    auto chosen = candidates.begin();
    if (located) {
        const auto last = std::find_if(candidates.begin(), candidates.end(),
                                       [&](const WindowInfo& w) { return w.id == lastWindow; });
        if (last != candidates.end())
            chosen = last;
    }
    const WindowInfo& c = *chosen;
    if (located && m_confirmedWindow == kNoWindow) {
        // The origin is relative to the window: with the window at (100, 50) and the origin at
        // (20, 80), the point tested is (120, 130).
        const Point onScreen{c.rect.left + origin.x, c.rect.top + origin.y};
        if (m_desktop.WindowFromPoint(onScreen).topLevel == c.id)
            m_confirmedWindow = c.id;
    }
    // Reached when the origin point is covered, or when the window confirmed earlier is no longer
    // usable and another was chosen. Clearing the confirmation lets the next call confirm afresh.
    if (located && m_confirmedWindow != c.id) {
        m_confirmedWindow = kNoWindow;
        return std::nullopt;
    }
    return std::move(*chosen);
}

// Walks from the top and stops at `window`, so only what lies above it can count as cover. The
// program's own windows count too.
bool WindowChoice::IsUncovered(WindowId window, const Rect& area) {
    for (const WindowInfo& w : m_desktop.TopLevelWindows()) {
        if (w.id == window)
            return true;
        if (w.visible && !w.minimised && w.id != m_desktop.RootWindow() && w.rect.Intersects(area))
            return false;
    }
    // Not in the stacking order at all: nothing to say; the check before every press still guards.
    return true;
}

// The first window accepted ends the search. If `top` is not in the stacking order, nothing is
// asked and the result is empty.
std::optional<WindowInfo>
WindowChoice::ProbeBelow(WindowId top, std::uint64_t now,
                         const std::function<bool(const WindowInfo&, const Scene&)>& showsGame) {
    const auto windows = m_desktop.TopLevelWindows();
    // Forget the windows that have gone, so that the record stays as small as the desktop.
    std::erase_if(m_probed, [&](const auto& entry) {
        return std::none_of(windows.begin(), windows.end(),
                            [&](const WindowInfo& w) { return w.id == entry.first; });
    });
    Scene above; // visible windows above the one looked at
    bool belowTop = false;
    for (const WindowInfo& c : windows) {
        // Read before the line below sets the flag, so `top` itself is never probed.
        const bool candidate = belowTop && IsOpenCandidate(c);
        if (c.id == top)
            belowTop = true;
        if (candidate) {
            // The scene ends with the candidate itself, so moving, resizing or restacking it or a
            // visible window above it makes the comparison fail.
            Scene scene = above;
            scene.emplace_back(c.id, c.rect);
            const auto probed = m_probed.find(c.id);
            // A window searched in vain at 10000 is skipped until 14999 and asked about again at
            // 15000.
            const bool unchanged = probed != m_probed.end() && probed->second.scene == scene &&
                                   now - probed->second.time < kProbeAgainMs;
            if (!unchanged) {
                if (showsGame(c, above)) {
                    m_probed.erase(c.id);
                    return c;
                }
                // Stored only after a failed search; an accepted window has its record erased, so
                // it is asked about anew next time.
                m_probed[c.id] = {std::move(scene), now};
            }
        }
        // Added after the candidate was handled, so the callback's list never contains the window
        // being judged. Windows that are no candidates go in as well, as they can cover the game
        // just the same.
        if (c.visible && !c.minimised)
            above.emplace_back(c.id, c.rect);
    }
    return std::nullopt;
}
