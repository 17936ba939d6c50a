/*
 * Opens a connection to the desktop, either of a kind the caller names or of one found by looking
 * at the session. The automatic way opens X11 first and, on a Wayland session, looks there for a
 * browser window; if none shows, it tries the compositor, and ChooseDesktop decides from the facts
 * gathered. A failed attempt comes back as an empty desktop with a sentence in `problem`.
 * OpenAutomatic alone fills `note`, and only when it turns away from X11.
 */
#include "platform/open_desktop.h"

#include "platform/wayland/portal_desktop.h"
#include "platform/wayland/wayland_desktop.h"
#include "platform/x11/x11_connection.h"
#include "platform/x11/x11_desktop.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>

namespace {

// How long the automatic choice looks for a browser on the X11 display before it turns to Wayland.
constexpr int kBrowserLookMs = 2000;
constexpr int kBrowserLookStepMs = 200;

// A variable set to an empty value counts as not set.
bool IsSet(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// A window a browser shows: its class names one, or its title the game's.
bool IsBrowserWindow(const WindowInfo& w) {
    // Parts of names, sought anywhere in the lower-cased class: "chrom" finds both "google-chrome"
    // and "chromium". The title below is compared as it stands, case included.
    static constexpr std::array kBrowsers = {"chrom", "firefox",  "brave",     "vivaldi", "opera",
                                             "edge",  "epiphany", "librewolf", "falkon"};
    const std::string cls = Lower(w.classInstance + " " + w.className);
    return std::any_of(kBrowsers.begin(), kBrowsers.end(),
                       [&](const char* b) { return cls.find(b) != std::string::npos; }) ||
           w.title.find("Twinfold Solitaire") != std::string::npos;
}

// Looks at the windows before the clock, so there is at least one look, and returns at the first
// match. With no browser it repeats every 200 ms for about two seconds, which leaves time for a
// window that is just opening.
bool ShowsBrowser(Desktop& desktop) {
    const std::uint64_t until = desktop.NowMs() + kBrowserLookMs;
    for (;;) {
        for (const WindowInfo& w : desktop.TopLevelWindows())
            if (!desktop.IsOwnWindow(w.id) && w.visible && !w.minimised &&
                (w.type == WindowType::Normal || w.type == WindowType::Dialog) && IsBrowserWindow(w))
                return true;
        // A closed display will show no more windows, so waiting out the time would only delay the
        // choice.
        if (desktop.NowMs() >= until || desktop.DisplayClosed())
            return false;
        desktop.SleepMs(kBrowserLookStepMs);
    }
}

// The X11 connection stays open while the others are tried, since it may still be the one
// returned; when another is chosen, it goes with this function's locals.
DesktopConnection OpenAutomatic() {
    DesktopFacts facts;
    facts.waylandSession = IsWaylandSession();
    DesktopConnection x11 = OpenDesktop();
    facts.x11Opened = x11.desktop != nullptr;
    // Without a Wayland session there is no other choice, so the X11 result goes back even when it
    // failed, with its own problem, and the wait for a browser is skipped.
    if (!facts.waylandSession)
        return x11;
    facts.x11ShowsBrowser = facts.x11Opened && ShowsBrowser(*x11.desktop);
    DesktopConnection wlroots;
    // The compositor is asked only when X11 shows no browser. Whether it opened is a fact
    // ChooseDesktop needs, so the connection is made before the choice and kept for it.
    if (!facts.x11ShowsBrowser) {
        if (auto wayland = WaylandDesktop::Connect(nullptr, wlroots.problem))
            wlroots.desktop = std::move(wayland);
        facts.wlrootsOpened = wlroots.desktop != nullptr;
    }
    // Tells three cases apart for the user: X11 opened but shows no browser, a server listens but
    // did not let the program in, or no display is there.
    const std::string seen = facts.x11Opened ? "No browser window shows on the X11 display"
                             : IsSet("DISPLAY") && X11ServerListens(nullptr)
                                 ? "The X11 display refused the connection"
                                 : "There is no X11 display";
    switch (ChooseDesktop(facts)) {
    case DesktopKind::Wayland:
        wlroots.note = seen + ", so the program works with the Wayland compositor itself (--desktop "
                              "wayland); --desktop x11 keeps to X11.";
        return wlroots;
    case DesktopKind::Portal: {
        // Opened only once chosen, because connecting asks the user to share the screen.
        DesktopConnection portal = OpenDesktop(DesktopKind::Portal);
        if (!portal.desktop)
            portal.problem = seen +
                             " and no wlroots compositor answers; the portal cannot "
                             "be used either: " +
                             portal.problem;
        portal.note = seen + ", so the program works through the desktop's screen-sharing portal "
                             "(--desktop portal): share a screen (\"Remember this selection\" saves "
                             "asking again) and, when autoplay starts, allow remote interaction; "
                             "--desktop x11 keeps to X11.";
        return portal;
    }
    default:
        return x11;
    }
}

} // namespace

bool IsWaylandSession() {
    return IsSet("WAYLAND_DISPLAY") ||
           (IsSet("XDG_SESSION_TYPE") && std::string(std::getenv("XDG_SESSION_TYPE")) == "wayland");
}

// The portal is the last resort and is chosen without having been tried, so opening it can still
// fail. The result is never Automatic.
DesktopKind ChooseDesktop(const DesktopFacts& facts) {
    if (!facts.waylandSession || facts.x11ShowsBrowser)
        return DesktopKind::X11;
    if (facts.wlrootsOpened)
        return DesktopKind::Wayland;
    return DesktopKind::Portal;
}

DesktopConnection OpenDesktop() {
    DesktopConnection result;
    const bool wayland = IsWaylandSession();
    // Checked before connecting, so that a missing display gets its own sentence, apart from one
    // that cannot be reached.
    if (!IsSet("DISPLAY")) {
        result.problem =
            wayland ? "This Wayland session offers no X11 display (XWayland is not running); Twinfold "
                      "Aide needs X11 to see and click the game."
                    : "DISPLAY is not set; Twinfold Aide needs an X11 display to see and click the game.";
        return result;
    }
    std::string problem;
    if (auto x11 = X11Desktop::Connect(nullptr, problem)) {
        result.desktop = std::move(x11);
        return result;
    }
    // On Wayland this replaces the reason Connect gave. getenv cannot return null here, since
    // IsSet("DISPLAY") held above.
    result.problem = wayland ? "This Wayland session's XWayland cannot be reached at DISPLAY=" +
                                   std::string(std::getenv("DISPLAY")) +
                                   "; Twinfold Aide needs X11 to see and click the game."
                             : problem;
    return result;
}

DesktopConnection OpenDesktop(DesktopKind kind) {
    if (kind == DesktopKind::X11)
        return OpenDesktop();
    // OpenAutomatic comes back to this function only with Portal, so the recursion ends after one
    // step.
    if (kind == DesktopKind::Automatic)
        return OpenAutomatic();
    DesktopConnection result;
    if (kind == DesktopKind::Portal) {
        if (auto portal = PortalDesktop::Connect(PortalDesktop::DefaultStateFolder(), result.problem))
            result.desktop = std::move(portal);
        return result;
    }
    if (auto wayland = WaylandDesktop::Connect(nullptr, result.problem))
        result.desktop = std::move(wayland);
    return result;
}

// Words must match exactly, case included: "X11" gives nothing.
std::optional<DesktopKind> ParseDesktopKind(const std::string& word) {
    if (word == "x11")
        return DesktopKind::X11;
    if (word == "wayland")
        return DesktopKind::Wayland;
    if (word == "portal")
        return DesktopKind::Portal;
    if (word == "auto")
        return DesktopKind::Automatic;
    return std::nullopt;
}
