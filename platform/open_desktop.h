#pragma once

#include "platform/desktop.h"

#include <memory>
#include <optional>
#include <string>

struct DesktopConnection {
    std::unique_ptr<Desktop> desktop; // empty when no desktop is available
    std::string problem;              // then one sentence saying why
};

// Which desktop the program works on: X11 (also XWayland), a wlroots Wayland compositor itself, or a
// Wayland desktop through its screen-cast and remote-desktop portals (GNOME, KDE).
enum class DesktopKind { X11, Wayland, Portal };

// Opens the desktop the program runs on: the X11 display named by $DISPLAY.
DesktopConnection OpenDesktop();
// Opens the desktop of that kind: the X11 display of $DISPLAY, the Wayland display of
// $WAYLAND_DISPLAY, or the portals on the session bus (which ask the user to share the screen).
DesktopConnection OpenDesktop(DesktopKind kind);
// The kind a command-line word names ("x11", "wayland", "portal"); empty for any other word.
std::optional<DesktopKind> ParseDesktopKind(const std::string& word);
