#include "screen/game_locator.h"

#include "screen/game_area.h"
#include "screen/game_location.h"
#include "screen/input.h"
#include "screen/screen_capture.h"
#include "screen/template_match.h"
#include "screen/window_search.h"

#include <algorithm>
#include <cctype>
#include <cmath>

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

// Browsers that reset their zoom on Ctrl+0, by window class; X11 names both halves of WM_CLASS.
const char* const kZoomBrowserClasses[] = {"IEFrame",
                                           "Chrome_WidgetWin_1",
                                           "MozillaWindowClass",
                                           "chromium",
                                           "Chromium",
                                           "google-chrome",
                                           "Google-chrome",
                                           "firefox",
                                           "Navigator",
                                           "microsoft-edge",
                                           "Microsoft-edge",
                                           "brave-browser",
                                           "Brave-browser",
                                           "opera",
                                           "Opera",
                                           "vivaldi-stable",
                                           "Vivaldi-stable"};

constexpr int kAnchorTolerance = 75;
constexpr int kThirdAnchorTolerance = 25;
constexpr int kPlayButtonTolerance = 35;
constexpr Colour kPlayButtonRim = 0xFF9600;
constexpr Point kThirdAnchorOffset{61, 6};
constexpr std::uint64_t kZoomResetDelayMs = 3000;
// A browser window whose game has not been located for this long gets the zoom chord again (its page
// may have been zoomed during play), but not more often than every kZoomAgainMs.
constexpr std::uint64_t kZoomAgainAfterWaitingMs = 5000;
constexpr std::uint64_t kZoomAgainMs = 60000;
// A lower candidate that did not show the game is searched again after this long even when nothing
// around it changed: its page may have turned to the game meanwhile.
constexpr std::uint64_t kProbeAgainMs = 5000;
// The origin's place in the game area.
constexpr Point kOriginInArea{-kGameAreaFromOrigin.x, -kGameAreaFromOrigin.y};
// The scales a browser commonly shows the game at besides 1:1 (display scale times zoom), most common
// first.
constexpr double kOtherScales[] = {1.5, 2, 1.25, 1.75};
// Around the last match, the step that follows a found game searches this far at 1:1.
constexpr int kAroundMatchReach = 25;
// Around a play-button edge found at one scale, how far the same edge shown at another may lie (the edge
// pictures are 23 pixels high: at scale 2 they reach 46).
constexpr Point kEdgeReach{16, 48};
// The play button's left rim: a column of kRimRows pixels of its colour, kRimColumn game pixels left of
// the edge point, across the edge point's row.
constexpr int kRimColumn = -3;
constexpr int kRimRows = 35;
// Half the size of the largest anchor form, rounded up.
constexpr int kAnchorHalfSize = 8;
constexpr int kRegionSteps = 6;
constexpr int kAroundMatchStep = 7;

// The region of the window that search step `step` covers (inclusive, window coordinates).
Rect StepRegion(int step, int w, int h, Point lastMatch, int reach = kAroundMatchReach) {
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
        return {w / 2 - 30, 0, w / 2 + 30, h};
    case 6:
        return {0, h / 2 - 30, w, h / 2 + 30};
    default:
        return {lastMatch.x - reach, lastMatch.y - reach, lastMatch.x + reach, lastMatch.y + reach};
    }
}

// Where FindPlayButton searches, around the origin, what the play-button check reads around an edge
// found at P, and where a click presses the button's face (all inclusive offsets in 1:1 game pixels).
constexpr Rect kPlayButtonSearch{-69, -24, 142, 69};
constexpr Rect kPlayButtonCheckReach{20, -23, 140, 28};
constexpr Rect kPlayButtonFace{11, -6, 122, 20};
// Everything FindPlayButton reads around an origin: its search region and the counts around any edge
// found in it.
constexpr Rect kPlayButtonReach{kPlayButtonSearch.left, kPlayButtonSearch.top + kPlayButtonCheckReach.top,
                                kPlayButtonSearch.right + kPlayButtonCheckReach.right,
                                kPlayButtonSearch.bottom + kPlayButtonCheckReach.bottom};

// The window pixels (inclusive) that show the game pixels `offsets` from the one that begins at (`left`,
// `top`) in a game shown at `scale`: at 1:1 simply the offsets from that pixel.
Rect ScaledAround(double left, double top, double scale, const Rect& offsets) {
    return {static_cast<int>(std::floor(left + offsets.left * scale)),
            static_cast<int>(std::floor(top + offsets.top * scale)),
            static_cast<int>(std::ceil(left + (offsets.right + 1) * scale)) - 1,
            static_cast<int>(std::ceil(top + (offsets.bottom + 1) * scale)) - 1};
}

Rect Union(const Rect& a, const Rect& b) {
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

bool Intersect(const Rect& a, const Rect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool ClassContains(const WindowInfo& w, const char* text) {
    return w.classInstance.find(text) != std::string::npos || w.className.find(text) != std::string::npos;
}

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

bool Contains(const std::string& haystack, const std::string& needle, bool caseSensitive) {
    return caseSensitive ? haystack.find(needle) != std::string::npos
                         : Lower(haystack).find(Lower(needle)) != std::string::npos;
}

bool IsOrdinaryType(WindowType type) {
    return type == WindowType::Normal || type == WindowType::Dialog;
}

} // namespace

bool GameLocator::IsCandidate(const WindowInfo& w) {
    if (!w.visible || w.minimised || w.title.empty() || !IsOrdinaryType(w.type))
        return false;
    for (const char* cls : kExcludedClasses)
        if (ClassContains(w, cls))
            return false;
    if (w.title.find("Microsoft Store") != std::string::npos)
        return false;
    return w.rect.Width() > 450 && w.rect.Height() > 400;
}

std::vector<WindowInfo> GameLocator::CandidateWindows() {
    std::vector<WindowInfo> candidates;
    for (WindowInfo& w : m_desktop.TopLevelWindows())
        if (IsCandidate(w) && !m_desktop.IsOwnWindow(w.id) && w.id != m_desktop.RootWindow())
            candidates.push_back(std::move(w));
    return candidates;
}

WindowId GameLocator::FindChildWindowByTitle(WindowId window, const std::vector<std::string>& include,
                                             const std::vector<std::string>& exclude, bool caseSensitive) {
    for (const ChildWindow& child : m_desktop.Descendants(window)) {
        if (child.title.empty())
            continue;
        const auto has = [&](const std::string& text) { return Contains(child.title, text, caseSensitive); };
        if (std::all_of(include.begin(), include.end(), has) &&
            std::none_of(exclude.begin(), exclude.end(), has))
            return child.id;
    }
    return kNoWindow;
}

bool GameLocator::IsZoomBrowser(const WindowInfo& w) {
    for (const char* cls : kZoomBrowserClasses)
        if (ClassContains(w, cls))
            return true;
    return ClassContains(w, "ApplicationFrameWindow") &&
           FindChildWindowByTitle(w.id, {"Microsoft Edge"}, {}, false) != kNoWindow;
}

bool GameLocator::FindGameWindow() {
    Desktop& desktop = m_desktop;
    m_window = kNoWindow;
    if (m_confirmedWindow != kNoWindow && m_confirmedWindow != desktop.RootWindow()) {
        const auto confirmed = desktop.GetWindow(m_confirmedWindow);
        if (confirmed && confirmed->visible && !confirmed->minimised) {
            m_window = m_confirmedWindow;
            m_windowRect = confirmed->rect;
            return true;
        }
    }
    const auto candidates = CandidateWindows();
    if (candidates.empty())
        return false;
    const bool located = m_location.origin != Point{};
    // The origin belongs to the window the game was located in, which need not be the top-most.
    auto chosen = candidates.begin();
    if (located) {
        const auto last = std::find_if(candidates.begin(), candidates.end(),
                                       [this](const WindowInfo& w) { return w.id == m_lastWindow; });
        if (last != candidates.end())
            chosen = last;
    }
    const WindowInfo& c = *chosen;
    m_window = c.id;
    m_windowRect = c.rect;
    if (located && m_confirmedWindow == kNoWindow) {
        const Point onScreen{c.rect.left + m_location.origin.x, c.rect.top + m_location.origin.y};
        if (desktop.WindowFromPoint(onScreen).topLevel == c.id)
            m_confirmedWindow = c.id;
    }
    if (located && m_confirmedWindow != c.id) {
        m_confirmedWindow = kNoWindow;
        m_window = kNoWindow;
        return false;
    }
    return true;
}

std::optional<GameLocation> GameLocator::Locate() {
    Desktop& desktop = m_desktop;
    const auto fail = [&] {
        m_found = false;
        m_location.origin = {};
        m_search.SetTolerance(0);
        return std::nullopt;
    };
    if (!FindGameWindow() || desktop.IsButtonDown(MouseButton::Primary))
        return fail();
    const Rect r = m_windowRect; // as FindGameWindow read it, moments ago

    if (r.Width() != m_lastWindowRect.Width() || r.Height() != m_lastWindowRect.Height())
        m_found = false;
    m_lastWindowRect = r;

    const std::uint64_t now = desktop.NowMs();
    if (!m_started) {
        m_started = true;
        m_windowSeenTime = now;
    }
    if (m_window != m_lastWindow) {
        m_found = false;
        m_zoomResetPending = true;
        m_focusToRestore.reset();
        m_windowSeenTime = now;
        m_lastFoundTime = 0;
    }
    const bool firstChordDue = m_zoomResetPending && now - m_windowSeenTime >= kZoomResetDelayMs;
    // Only in the game's own window, once it is lost there: never in a browser the user works in.
    const bool againDue = !m_zoomResetPending && !m_found && m_lastFoundTime != 0 &&
                          now - m_lastFoundTime >= kZoomAgainAfterWaitingMs &&
                          (m_lastZoomTime == 0 || now - m_lastZoomTime >= kZoomAgainMs);
    if (firstChordDue || againDue)
        SendZoomResetToGame(now);
    m_lastWindow = m_window;

    m_searchStep = m_searchStep + 1 >= kAroundMatchStep ? 1 : m_searchStep + 1;
    if (m_found)
        m_searchStep = kAroundMatchStep;
    // At a scale above 1 a search costs more per pixel: once found, only the anchor's own place is
    // searched, a pixel or two either way (a window moved or resized starts the search afresh anyway).
    const int reach = m_location.scale == 1
                          ? kAroundMatchReach
                          : static_cast<int>(std::ceil(kAnchorHalfSize * m_location.scale)) + 2;
    const Rect area = StepRegion(m_searchStep, r.Width(), r.Height(), m_lastMatch, reach);

    // A region that a step has already searched in vain, in the same pixels, is not searched again: where
    // the game is not shown, that search is most of an idle cycle's work. A desktop that tells when its
    // picture changes spares the copy too.
    const std::optional<std::uint64_t> version = desktop.PictureVersion(); // read before the copy
    const bool remembered = !m_found;
    if (remembered && (m_fruitless.window != m_window || m_fruitless.windowRect != r ||
                       m_fruitless.scale != m_location.scale || m_fruitless.pictureVersion != version))
        m_fruitless = {m_window, r, m_location.scale, version, {}};
    const auto vain = m_fruitless.steps.find(m_searchStep);
    const bool sameVersion = remembered && version && vain != m_fruitless.steps.end();

    // Only what this cycle reads is copied from the screen: the region searched, and around the game's
    // origin what the play-button search of the same cycle reads, so that it reads this cycle's copy.
    // Around the last match that is a few hundred pixels, whatever the size of the window.
    if (!sameVersion &&
        !m_search.RefreshWindowCapture(m_window, r, m_found ? Union(area, PlayButtonReach()) : area))
        return fail();
    const std::uint64_t fingerprint = remembered && !version ? m_search.CaptureFingerprint() : 0;
    const bool searchedInVain = sameVersion || (remembered && !version && vain != m_fruitless.steps.end() &&
                                                vain->second == fingerprint);
    const std::size_t partsCopied = m_search.CapturePartCount();
    const bool shown = !searchedInVain && SearchAnchor(area);
    // A search that read beyond its region (around a play-button edge) depends on more than the region's
    // pixels; with a picture version, those are the same too.
    if (!shown && !searchedInVain && remembered && (version || m_search.CapturePartCount() == partsCopied))
        m_fruitless.steps[m_searchStep] = fingerprint;
    const bool confirmed = m_confirmedWindow == m_window;
    if (!shown && (confirmed || !ProbeLowerCandidates(now)))
        return fail();
    if (!m_search.ExtendWindowCapture(PlayButtonReach()))
        return fail();
    const Rect window = m_lastWindowRect; // the probe of lower candidates may have chosen another
    if (!IsUncovered(m_window, m_location.GameAreaOnScreen(window))) {
        // The match is kept, so that the game is found again at once when the cover goes.
        m_found = true;
        m_location.origin = {};
        m_search.SetTolerance(0);
        return std::nullopt;
    }
    m_found = true;
    m_lastFoundTime = now;
    m_search.SetTolerance(0);
    m_location.window = m_window;
    return m_location;
}

void GameLocator::SendZoomResetToGame(std::uint64_t now) {
    Desktop& desktop = m_desktop;
    const auto info = desktop.GetWindow(m_window);
    if (!info || !IsZoomBrowser(*info)) {
        m_zoomResetPending = false;
        return;
    }
    // The user may have minimised it since it was found: asking it for the focus would bring it back.
    if (info->minimised)
        return;
    const WindowId active = desktop.ActiveWindow();
    if (active != m_window) {
        // The keys go to the focused window: the game's is asked to take the focus (again only after a
        // minute, should the window manager refuse), and the chord waits for the cycle that finds it
        // there, as a window manager grants the request asynchronously.
        if (!m_focusToRestore || now - m_focusAskedTime >= kZoomAgainMs) {
            if (!m_focusToRestore)
                m_focusToRestore = active;
            m_focusAskedTime = now;
            desktop.Activate(m_window);
        }
        if (desktop.ActiveWindow() != m_window)
            return;
    }
    SendZoomReset(desktop);
    m_zoomResetPending = false;
    m_lastZoomTime = now;
    if (m_focusToRestore && *m_focusToRestore != kNoWindow && *m_focusToRestore != m_window)
        desktop.Activate(*m_focusToRestore);
    m_focusToRestore.reset();
}

bool GameLocator::IsUncovered(WindowId window, const Rect& area) {
    Desktop& desktop = m_desktop;
    for (const WindowInfo& w : desktop.TopLevelWindows()) {
        if (w.id == window)
            return true;
        if (w.visible && !w.minimised && w.id != desktop.RootWindow() && Intersect(w.rect, area))
            return false;
    }
    // Not in the stacking order at all: nothing to say; the check before every press still guards.
    return true;
}

void GameLocator::SetOrigin(double left, double top, double scale) {
    m_location.scale = scale;
    m_location.originLeft = left;
    m_location.originTop = top;
    m_location.origin = {ScaledPixel(left, 0, scale), ScaledPixel(top, 0, scale)};
}

GameLocator::GameLocator(Desktop& desktop) : m_desktop(desktop), m_search(desktop) {
    m_edgeTemplates[0].LoadFromResource(kPlayButtonEdge);
    m_edgeTemplates[1].LoadFromResource(kPlayButtonEdgeSecond);
}

bool GameLocator::SearchAnchor(const Rect& area) {
    // The scale the game was last found at is searched first; the others only when it is not there,
    // as a zoom or a move to another screen may have changed it.
    if (m_location.scale == 1 && SearchAnchorAtOneToOne(area))
        return true;
    if (m_location.scale != 1 && SearchAnchorScaled(area, std::span<const double>(&m_location.scale, 1)))
        return true;
    std::vector<double> others;
    for (const double scale : kOtherScales)
        if (scale != m_location.scale)
            others.push_back(scale);
    return SearchAnchorScaled(area, others) || (m_location.scale != 1 && SearchAnchorAtOneToOne(area));
}

bool GameLocator::SearchAnchorAtOneToOne(const Rect& area) {
    const auto found = [&](Point origin) {
        SetOrigin(origin.x, origin.y, 1);
        return true;
    };
    m_search.SetTolerance(kAnchorTolerance);
    if (m_search.FindTemplate(m_window, kAnchorFirst, area, m_lastMatch) ||
        m_search.FindTemplate(m_window, kAnchorSecond, area, m_lastMatch))
        return found(m_lastMatch);
    m_search.SetTolerance(kThirdAnchorTolerance);
    if (m_search.FindTemplate(m_window, kAnchorThird, area, m_lastMatch))
        return found({m_lastMatch.x - kThirdAnchorOffset.x, m_lastMatch.y - kThirdAnchorOffset.y});
    m_search.SetTolerance(kPlayButtonTolerance);
    if ((m_search.FindTemplate(m_window, kPlayButtonEdge, area, m_lastMatch) ||
         m_search.FindTemplate(m_window, kPlayButtonEdgeSecond, area, m_lastMatch)) &&
        PlayButtonShown(m_lastMatch.x, m_lastMatch.y, 1)) {
        // The edge pictures' tolerance lets the straight edge of a button shown larger through at 1:1 too:
        // the height of its rim tells.
        const double scale = PlayButtonScale({m_lastMatch.x + kRimColumn, m_lastMatch.y}, 1);
        if (scale != 1 && SearchPlayButtonAround(m_lastMatch, scale))
            return true;
        return found(m_lastMatch);
    }
    return false;
}

bool GameLocator::FoundScaled(const ScaledMatch& match, double left, double top) {
    m_lastMatch = {ScaledPixel(match.left, 0, match.scale), ScaledPixel(match.top, 0, match.scale)};
    // The same place as before keeps the start found then; a new one is worked out afresh.
    const bool same = match.scale == m_location.scale && std::abs(left - m_location.originLeft) < 1 &&
                      std::abs(top - m_location.originTop) < 1;
    if (!same) {
        SetOrigin(left, top, match.scale);
        RefineOrigin(m_windowRect);
    }
    return true;
}

bool GameLocator::SearchPlayButtonScaled(const Rect& area, std::span<const double> scales) {
    m_search.SetTolerance(kPlayButtonTolerance);
    const auto edge = [&](const Rect& where, std::span<const double> at, ScaledMatch& match) {
        return (m_search.FindTemplateScaled(m_window, kPlayButtonEdge, at, where, match) ||
                m_search.FindTemplateScaled(m_window, kPlayButtonEdgeSecond, at, where, match)) &&
               PlayButtonShown(match.left, match.top, match.scale);
    };
    ScaledMatch match;
    if (!edge(area, scales, match))
        return false;
    // As at 1:1, a straight edge passes at scales near its own: the height of its rim tells which it is.
    const Point at{ScaledPixel(match.left, 0, match.scale), ScaledPixel(match.top, 0, match.scale)};
    const double scale =
        PlayButtonScale({ScaledPixel(match.left, kRimColumn, match.scale), at.y}, match.scale);
    if (scale == 1)
        return false;
    if (scale == match.scale)
        return FoundScaled(match, match.left, match.top);
    return SearchPlayButtonAround(at, scale);
}

bool GameLocator::SearchPlayButtonAround(Point at, double scale) {
    ScaledMatch match;
    const std::span<const double> scales(&scale, 1);
    const Rect around{at.x - kEdgeReach.x, at.y - kEdgeReach.y, at.x + kEdgeReach.x, at.y + kEdgeReach.y};
    m_search.SetTolerance(kPlayButtonTolerance);
    return (m_search.FindTemplateScaled(m_window, kPlayButtonEdge, scales, around, match) ||
            m_search.FindTemplateScaled(m_window, kPlayButtonEdgeSecond, scales, around, match)) &&
           PlayButtonShown(match.left, match.top, scale) && FoundScaled(match, match.left, match.top);
}

double GameLocator::PlayButtonScale(Point at, double otherwise) {
    // Longer than the rim at the largest scale, either way.
    constexpr int kReach = 2 * kRimRows + 2;
    PixelImage column;
    if (!m_search.CaptureRegion(m_window, {at.x, at.y - kReach, at.x, at.y + kReach}, column))
        return otherwise;
    const auto rim = [&](int y) {
        return ::CountColourPixels(column.Crop({0, y, 1, y + 1}), kPlayButtonRim, kPlayButtonTolerance) == 1;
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
    return nearest;
}

bool GameLocator::SearchAnchorScaled(const Rect& area, std::span<const double> scales) {
    ScaledMatch match;
    const auto found = [&](double left, double top) { return FoundScaled(match, left, top); };
    m_search.SetTolerance(kAnchorTolerance);
    if (m_search.FindTemplateScaled(m_window, kAnchorFirst, scales, area, match) ||
        m_search.FindTemplateScaled(m_window, kAnchorSecond, scales, area, match))
        return found(match.left, match.top);
    m_search.SetTolerance(kThirdAnchorTolerance);
    if (m_search.FindTemplateScaled(m_window, kAnchorThird, scales, area, match))
        return found(match.left - kThirdAnchorOffset.x * match.scale,
                     match.top - kThirdAnchorOffset.y * match.scale);
    return SearchPlayButtonScaled(area, scales);
}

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

} // namespace

void GameLocator::RefineOrigin(const Rect& window) {
    const Rect onScreen = m_location.GameAreaOnScreen(window);
    PixelImage shown;
    int depth = 0;
    if (!CaptureScreen(m_desktop,
                       {onScreen.left - 1, onScreen.top - 1, onScreen.right + 1, onScreen.bottom + 1}, shown,
                       depth))
        return;
    const int dx = window.left - (onScreen.left - 1), dy = window.top - (onScreen.top - 1);
    const auto at = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < shown.Width() && y < shown.Height() ? shown.Row(y)[x] & 0xFFFFFF : 0u;
    };
    const double left = m_location.originLeft - kOriginInArea.x * m_location.scale,
                 top = m_location.originTop - kOriginInArea.y * m_location.scale;
    // Every other line across is enough to tell two lines apart.
    LineDifferences rowsDiffer(
        [&](int a, int b) {
            for (int x = 0; x < kGameAreaWidth; x += 2) {
                const int sx = ScaledPixel(left, x, m_location.scale) + dx;
                if (at(sx, a + dy) != at(sx, b + dy))
                    return true;
            }
            return false;
        },
        -dy, shown.Height());
    LineDifferences columnsDiffer(
        [&](int a, int b) {
            for (int y = 0; y < kGameAreaHeight; y += 2) {
                const int sy = ScaledPixel(top, y, m_location.scale) + dy;
                if (at(a + dx, sy) != at(b + dx, sy))
                    return true;
            }
            return false;
        },
        -dx, shown.Width());
    // The anchor fixes the start to about half a pixel either way; the fraction that misses least wins,
    // the one nearest the anchor's among equals.
    constexpr double kShifts[] = {0, 0.125, -0.125, 0.25, -0.25, 0.375, -0.375, 0.5, -0.5};
    double bestX = 0, bestY = 0;
    int missedX = -1, missedY = -1;
    for (const double shift : kShifts) {
        const int mx = LinesMissed(left + shift, kGameAreaWidth, m_location.scale, columnsDiffer);
        if (missedX < 0 || mx < missedX) {
            missedX = mx;
            bestX = shift;
        }
        const int my = LinesMissed(top + shift, kGameAreaHeight, m_location.scale, rowsDiffer);
        if (missedY < 0 || my < missedY) {
            missedY = my;
            bestY = shift;
        }
    }
    SetOrigin(m_location.originLeft + bestX, m_location.originTop + bestY, m_location.scale);
}

bool GameLocator::ProbeLowerCandidates(std::uint64_t now) {
    Desktop& desktop = m_desktop;
    const WindowId top = m_window;
    const Rect topRect = m_windowRect;
    const auto windows = desktop.TopLevelWindows();
    // Forget the windows that have gone, so that the record stays as small as the desktop.
    std::erase_if(m_probed, [&](const auto& entry) {
        return std::none_of(windows.begin(), windows.end(),
                            [&](const WindowInfo& w) { return w.id == entry.first; });
    });
    std::vector<std::pair<WindowId, Rect>> above; // visible windows above the one looked at
    bool belowTop = false;
    for (const WindowInfo& c : windows) {
        const bool candidate =
            IsCandidate(c) && !desktop.IsOwnWindow(c.id) && c.id != desktop.RootWindow() && belowTop;
        if (c.id == top)
            belowTop = true;
        if (candidate) {
            std::vector<std::pair<WindowId, Rect>> scene = above;
            scene.emplace_back(c.id, c.rect);
            const auto probed = m_probed.find(c.id);
            const bool unchanged = probed != m_probed.end() && probed->second.scene == scene &&
                                   now - probed->second.time < kProbeAgainMs;
            if (!unchanged) {
                m_window = c.id;
                m_windowRect = c.rect;
                bool shown = false;
                if (m_search.RefreshWindowCapture(c.id, c.rect, {0, 0, c.rect.Width(), c.rect.Height()}))
                    for (int step = 1; step <= kRegionSteps && !shown; ++step)
                        shown = SearchAnchor(StepRegion(step, c.rect.Width(), c.rect.Height(), m_lastMatch));
                const Rect game = m_location.GameAreaOnScreen(c.rect);
                const bool covered = std::any_of(above.begin(), above.end(),
                                                 [&](const auto& w) { return Intersect(w.second, game); });
                if (shown && !covered) {
                    m_probed.erase(c.id);
                    // Taken as a new window: the zoom chord is due for it, and the next cycle searches
                    // around the match.
                    m_lastWindow = c.id;
                    m_lastWindowRect = c.rect;
                    m_zoomResetPending = true;
                    m_windowSeenTime = now;
                    return true;
                }
                m_probed[c.id] = {std::move(scene), now};
            }
        }
        if (c.visible && !c.minimised)
            above.emplace_back(c.id, c.rect);
    }
    m_window = top;
    m_windowRect = topRect;
    return false;
}

std::optional<GameLocation> GameLocator::LocateAt(Point origin, double scale) {
    if (!FindGameWindow() || !m_search.RefreshWindowCapture(m_window)) {
        m_location.origin = {};
        m_found = false;
        return std::nullopt;
    }
    if (scale == 1) {
        SetOrigin(origin.x, origin.y, 1);
        m_location.window = m_window;
        return m_location;
    }
    // The pixel under the origin's centre leaves where the origin begins open by one pixel: its middle
    // is taken, and the fit of the whole game area settles it.
    SetOrigin(origin.x + 0.5 - scale / 2, origin.y + 0.5 - scale / 2, scale);
    RefineOrigin(m_windowRect);
    m_location.window = m_window;
    return m_location;
}

Rect GameLocator::PlayButtonReach() const {
    // At a scale only the search region: the check around an edge, a few hundred pixels more, is copied
    // when an edge has been found, rare on a table, and a cycle's copy grows with the square of the scale.
    return m_location.scale == 1 ? ScaledAround(m_location.origin.x, m_location.origin.y, 1, kPlayButtonReach)
                                 : ScaledAround(m_location.originLeft, m_location.originTop, m_location.scale,
                                                kPlayButtonSearch);
}

bool GameLocator::ReadAtOneToOne(double left, double top, double scale, const Rect& offsets,
                                 PixelImage& out) {
    PixelImage shown;
    if (!m_search.CaptureRegion(m_window, ScaledAround(left, top, scale, offsets), shown))
        return false;
    const double x = left + offsets.left * scale, y = top + offsets.top * scale;
    out = ResampleToOneToOne(shown, x - std::floor(x), y - std::floor(y), scale,
                             offsets.right - offsets.left + 1, offsets.bottom - offsets.top + 1);
    return true;
}

bool GameLocator::PlayButtonShown(double left, double top, double scale) {
    constexpr Colour kLabelGrey = 0x212121, kBlack = 0x000000;
    // Read back at 1:1 first, so that the counts mean the same at every scale.
    const Rect reach = kPlayButtonCheckReach;
    PixelImage around;
    if (!ReadAtOneToOne(left, top, scale, reach, around))
        return false;
    // `r`: inclusive offsets from the edge, as in kPlayButtonCheckReach.
    const auto count = [&](Colour colour, const Rect& r, int tolerance) {
        return ::CountColourPixels(around.Crop({r.left - reach.left, r.top - reach.top,
                                                r.right - reach.left + 1, r.bottom - reach.top + 1}),
                                   colour, tolerance);
    };
    const Rect label{35, -8, 140, 10};
    const bool hasLabel = count(kLabelGrey, label, 5) >= 50 || count(kBlack, label, 5) >= 50;
    const bool hasRim = count(kPlayButtonRim, {20, 12, 30, 28}, m_search.Tolerance()) >= 10 ||
                        count(kPlayButtonRim, {20, -23, 30, -7}, m_search.Tolerance()) >= 10;
    return hasLabel && hasRim;
}

std::optional<Rect> GameLocator::FindPlayButton() {
    m_search.SetTolerance(kPlayButtonTolerance);
    bool found = false;
    double left = 0, top = 0;
    if (m_location.scale == 1) {
        const Rect area = ScaledAround(m_location.origin.x, m_location.origin.y, 1, kPlayButtonSearch);
        Point p;
        found = m_search.FindTemplate(m_window, kPlayButtonEdge, area, p) ||
                m_search.FindTemplate(m_window, kPlayButtonEdgeSecond, area, p);
        left = p.x;
        top = p.y;
    } else {
        // At a known scale the search region is read back at 1:1 from the origin and searched as at 1:1,
        // which costs a scan cycle a fraction of a search at the scale.
        PixelImage area;
        if (!ReadAtOneToOne(m_location.originLeft, m_location.originTop, m_location.scale, kPlayButtonSearch,
                            area)) {
            m_search.SetTolerance(0);
            return std::nullopt;
        }
        Point p;
        found =
            std::any_of(std::begin(m_edgeTemplates), std::end(m_edgeTemplates), [&](const PixelImage& edge) {
                return MatchTemplate(area, edge, kPlayButtonTolerance, p);
            });
        left = m_location.originLeft + (kPlayButtonSearch.left + p.x) * m_location.scale;
        top = m_location.originTop + (kPlayButtonSearch.top + p.y) * m_location.scale;
    }
    found = found && PlayButtonShown(left, top, m_location.scale);
    m_search.SetTolerance(0);
    if (!found)
        return std::nullopt;
    // Only screen pixels that lie wholly on the face.
    return Rect{static_cast<int>(std::ceil(left + kPlayButtonFace.left * m_location.scale)),
                static_cast<int>(std::ceil(top + kPlayButtonFace.top * m_location.scale)),
                static_cast<int>(std::floor(left + (kPlayButtonFace.right + 1) * m_location.scale)),
                static_cast<int>(std::floor(top + (kPlayButtonFace.bottom + 1) * m_location.scale))};
}
