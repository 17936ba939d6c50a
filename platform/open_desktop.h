#pragma once

#include "platform/desktop.h"

#include <memory>
#include <optional>
#include <string>

struct DesktopConnection {
    std::unique_ptr<Desktop> desktop; // empty when no desktop is available
    std::string problem;              // then one sentence saying why
};

// Which desktop the program works on: X11 (also XWayland) or a wlroots Wayland compositor itself.
enum class DesktopKind { X11, Wayland };

// Opens the desktop the program runs on: the X11 display named by $DISPLAY.
DesktopConnection OpenDesktop();
// Opens the desktop of that kind: the X11 display of $DISPLAY or the Wayland display of
// $WAYLAND_DISPLAY.
DesktopConnection OpenDesktop(DesktopKind kind);
// The kind a command-line word names ("x11", "wayland"); empty for any other word.
std::optional<DesktopKind> ParseDesktopKind(const std::string& word);
