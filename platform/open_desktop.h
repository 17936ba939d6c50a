#pragma once

#include "platform/desktop.h"

#include <memory>
#include <optional>
#include <string>

struct DesktopConnection {
    std::unique_ptr<Desktop> desktop; // empty when no desktop is available
    std::string problem;              // then one sentence saying why
    std::string note;                 // a sentence for the user on the automatic choice, or empty
};

// Which desktop the program works on: X11 (also XWayland), a wlroots Wayland compositor itself, or a
// Wayland desktop through its screen-cast and remote-desktop portals (GNOME, KDE).
enum class DesktopKind { X11, Wayland, Portal, Automatic };

// What the automatic choice found on the session.
struct DesktopFacts {
    bool waylandSession = false;  // WAYLAND_DISPLAY is set or XDG_SESSION_TYPE is "wayland"
    bool x11Opened = false;       // the X11 display answered
    bool x11ShowsBrowser = false; // and shows a browser's window (or the game's title) within a short look
    bool wlrootsOpened = false;   // the compositor offers screen copy and virtual input
};
// WAYLAND_DISPLAY is set or XDG_SESSION_TYPE is "wayland".
bool IsWaylandSession();
// The desktop the automatic choice takes: X11 wherever it works, since there the program sees windows;
// on a Wayland session whose X11 display shows no browser, the compositor itself where it can, else
// the portals (which the desktops without the wlroots protocols offer).
DesktopKind ChooseDesktop(const DesktopFacts& facts);

// Opens the desktop the program runs on: the X11 display named by $DISPLAY.
DesktopConnection OpenDesktop();
// Opens the desktop of that kind: the X11 display of $DISPLAY, the Wayland display of
// $WAYLAND_DISPLAY, the portals on the session bus (which ask the user to share the screen), or the
// one ChooseDesktop picks, with a note saying so when it is not X11.
DesktopConnection OpenDesktop(DesktopKind kind);
// The kind a command-line word names ("x11", "wayland", "portal", "auto"); empty for any other word.
std::optional<DesktopKind> ParseDesktopKind(const std::string& word);
