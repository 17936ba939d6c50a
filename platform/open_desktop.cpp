#include "platform/open_desktop.h"

#include "platform/wayland/portal_desktop.h"
#include "platform/wayland/wayland_desktop.h"
#include "platform/x11/x11_desktop.h"

#include <cstdlib>

namespace {

bool IsSet(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

} // namespace

DesktopConnection OpenDesktop() {
    DesktopConnection result;
    const bool wayland =
        IsSet("WAYLAND_DISPLAY") ||
        (IsSet("XDG_SESSION_TYPE") && std::string(std::getenv("XDG_SESSION_TYPE")) == "wayland");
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
    result.problem = wayland ? "This Wayland session's XWayland cannot be reached at DISPLAY=" +
                                   std::string(std::getenv("DISPLAY")) +
                                   "; Twinfold Aide needs X11 to see and click the game."
                             : problem;
    return result;
}

DesktopConnection OpenDesktop(DesktopKind kind) {
    if (kind == DesktopKind::X11)
        return OpenDesktop();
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

std::optional<DesktopKind> ParseDesktopKind(const std::string& word) {
    if (word == "x11")
        return DesktopKind::X11;
    if (word == "wayland")
        return DesktopKind::Wayland;
    if (word == "portal")
        return DesktopKind::Portal;
    return std::nullopt;
}
