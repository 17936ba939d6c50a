#include "screen/zoom_reset.h"

#include "screen/window_choice.h"

#include <algorithm>
#include <cctype>

namespace {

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

constexpr std::uint64_t kZoomResetDelayMs = 3000;
// During autoplay a browser window whose game has not been located for this long gets the chord again,
// but not more often than every kZoomAgainMs; the window's first chord does not count, so that a page
// zoomed before autoplay started is reset at once.
constexpr std::uint64_t kZoomAgainAfterWaitingMs = 5000;
constexpr std::uint64_t kZoomAgainMs = 60000;

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

bool Contains(const std::string& haystack, const std::string& needle, bool caseSensitive) {
    return caseSensitive ? haystack.find(needle) != std::string::npos
                         : Lower(haystack).find(Lower(needle)) != std::string::npos;
}

} // namespace

void ZoomReset::NewWindow(std::uint64_t now) {
    m_pending = true;
    m_focusToRestore.reset();
    m_windowSeenTime = now;
    m_lastFoundTime = 0;
}

void ZoomReset::TakenByProbe(std::uint64_t now) {
    m_pending = true;
    m_windowSeenTime = now;
    m_takenByProbe = true;
}

void ZoomReset::Cycle(WindowId window, bool found, std::uint64_t now, ZoomLeeway leeway) {
    m_chordDue = false;
    m_takenByProbe = false;
    const bool playing = leeway == ZoomLeeway::Playing;
    const bool firstChordDue = m_pending && now - m_windowSeenTime >= kZoomResetDelayMs;
    // Only in the game's own window, once it is lost there: never in a browser the user works in.
    const bool againDue = playing && !m_pending && !found && m_lastFoundTime != 0 &&
                          now - m_lastFoundTime >= kZoomAgainAfterWaitingMs &&
                          (m_lastRepeatTime == 0 || now - m_lastRepeatTime >= kZoomAgainMs);
    if (!firstChordDue && !againDue)
        return;
    const auto info = m_desktop.GetWindow(window);
    if (!info || !IsZoomBrowser(*info)) {
        m_pending = false;
        return;
    }
    // The user may have minimised it since it was found: asking it for the focus would bring it back.
    if (info->minimised)
        return;
    const WindowId active = m_desktop.ActiveWindow();
    if (active != window) {
        // A repeat, and any chord while the user only watches, waits for the window to have the focus.
        if (!playing || againDue)
            return;
        // The game's window is asked to take the focus (again only after a minute, should the window
        // manager refuse), and the chord waits for the cycle that finds it there, as a window manager
        // grants the request asynchronously.
        if (!m_focusToRestore || now - m_focusAskedTime >= kZoomAgainMs) {
            if (!m_focusToRestore)
                m_focusToRestore = active;
            m_focusAskedTime = now;
            m_desktop.Activate(window);
        }
        if (m_desktop.ActiveWindow() != window)
            return;
    }
    m_window = window;
    m_chordDue = true;
    m_chordRepeats = !firstChordDue;
}

void ZoomReset::ChordSent(std::uint64_t now) {
    m_chordDue = false;
    if (!m_takenByProbe)
        m_pending = false;
    if (m_chordRepeats)
        m_lastRepeatTime = now;
    if (m_focusToRestore && *m_focusToRestore != kNoWindow && *m_focusToRestore != m_window)
        m_desktop.Activate(*m_focusToRestore);
    m_focusToRestore.reset();
}

bool ZoomReset::IsZoomBrowser(const WindowInfo& w) {
    for (const char* cls : kZoomBrowserClasses)
        if (ClassContains(w, cls))
            return true;
    return ClassContains(w, "ApplicationFrameWindow") &&
           FindChildWindowByTitle(w.id, {"Microsoft Edge"}, {}, false) != kNoWindow;
}

WindowId ZoomReset::FindChildWindowByTitle(WindowId window, const std::vector<std::string>& include,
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
