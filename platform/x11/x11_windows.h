#pragma once

#include "base/geometry.h"
#include "platform/desktop.h"

#include <optional>
#include <string>
#include <vector>
#include <xcb/xcb.h>

class X11Connection;

// The windows of an X11 display as its window manager shows them: the top-level ones in stacking
// order (from the EWMH lists where a manager keeps them, else from the server's tree of frames), each
// with its title, class, state and outer rectangle; a window's descendants; the window under a point;
// the active window and activation; the manager's name. A window that vanishes between two requests is
// not found, which is never an error.
class X11Windows {
public:
    explicit X11Windows(X11Connection& conn);
    X11Windows(const X11Windows&) = delete;
    X11Windows& operator=(const X11Windows&) = delete;

    std::vector<WindowInfo> TopLevelWindows();
    std::optional<WindowInfo> GetWindow(WindowId id);
    std::vector<ChildWindow> Descendants(WindowId id);
    WindowHit WindowFromPoint(Point screen);
    WindowId ActiveWindow();
    bool Activate(WindowId id);
    std::string WindowManagerName();

private:
    struct InfoRequest;

    InfoRequest Request(xcb_window_t w);
    std::optional<WindowInfo> Collect(const InfoRequest& q);
    WindowType TypeOf(const std::vector<xcb_atom_t>& types);
    xcb_window_t Parent(xcb_window_t w);
    bool HasWmState(xcb_window_t w);
    xcb_window_t ClientOf(xcb_window_t frame);
    bool EwmhManagerRuns();
    std::vector<xcb_window_t> RootList(xcb_atom_t property, bool* present = nullptr);
    std::vector<xcb_window_t> RootChildren(const std::vector<xcb_window_t>& windows);
    std::vector<xcb_window_t> Stacking();
    std::vector<xcb_window_t> RealWindows(const std::vector<xcb_window_t>& children, bool managed);
    xcb_window_t RootChildOf(xcb_window_t w);

    X11Connection& m_conn;
};
