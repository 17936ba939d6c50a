/*
 * Answers the questions a desktop gets about windows in terms of monitors. Each window lookup asks
 * Monitors(), which a derived class supplies, anew and keeps nothing between calls, so an id stays
 * good just as long as its monitor is listed. The two copy helpers share one course:
 * PrepareCapture sizes the output and gives the part on the screen, then a callback fetches pixels
 * straight into the right place of the output. The point helpers clamp screen points onto monitors
 * for derived classes that send pointer input.
 */
#include "platform/wayland/monitor_desktop.h"

#include "platform/steady_clock.h"

#include <algorithm>
#include <linux/input-event-codes.h>

namespace {

// Not a window the game can be in: what the rest of the program takes for the desktop's root, past
// every monitor's id.
constexpr WindowId kRootWindow = ~WindowId{0};
// The picture depth of every copy: 8 bits per colour in 32-bit words.
constexpr int kCaptureBitsPerPixel = 32;

// Rectangles that do not meet come out inverted: 0 to 100 and 150 to 250 across give left 150,
// right 100. Callers test IsEmpty() before using the result.
Rect Intersection(const Rect& a, const Rect& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

} // namespace

std::vector<WindowInfo> MonitorDesktop::TopLevelWindows() {
    std::vector<WindowInfo> windows;
    // The list comes back by value, so the names can be moved out of it.
    for (MonitorWindow& monitor : Monitors()) {
        WindowInfo w;
        w.id = monitor.id;
        w.title = std::move(monitor.names.title);
        w.classInstance = std::move(monitor.names.classInstance);
        w.className = std::move(monitor.names.className);
        w.visible = true;
        w.rect = monitor.rect;
        windows.push_back(std::move(w));
    }
    return windows;
}

std::optional<WindowInfo> MonitorDesktop::GetWindow(WindowId id) {
    for (WindowInfo& w : TopLevelWindows())
        if (w.id == id)
            return std::move(w);
    return std::nullopt;
}

std::vector<ChildWindow> MonitorDesktop::Descendants(WindowId) {
    return {};
}

// Where monitors overlap, the first in the list wins. Both ids of the hit are the monitor's, since
// it has no descendants.
WindowHit MonitorDesktop::WindowFromPoint(Point screen) {
    for (const MonitorWindow& monitor : Monitors())
        if (monitor.rect.Contains(screen))
            return {monitor.id, monitor.id};
    return {};
}

// With one monitor or none the answer is kMonitorWindow, without a look at the pointer. With more,
// a pointer that lies on none of them falls back to the first.
WindowId MonitorDesktop::ActiveWindow() {
    const auto monitors = Monitors();
    if (monitors.size() <= 1)
        return kMonitorWindow;
    // The keys go where the pointer is: the compositor gives the focus to what it last clicked there.
    const Point pointer = PointerPosition();
    const auto under = std::find_if(monitors.begin(), monitors.end(),
                                    [&](const MonitorWindow& m) { return m.rect.Contains(pointer); });
    return under != monitors.end() ? under->id : monitors.front().id;
}

bool MonitorDesktop::Activate(WindowId id) {
    // Nothing to ask: a monitor is always in view, and the click that follows takes the focus there.
    if (id == kMonitorWindow)
        return true;
    const auto monitors = Monitors();
    return std::any_of(monitors.begin(), monitors.end(), [&](const MonitorWindow& m) { return m.id == id; });
}

WindowId MonitorDesktop::RootWindow() {
    return kRootWindow;
}

std::uint64_t MonitorDesktop::NowMs() {
    return SteadyNowMs();
}

void MonitorDesktop::SleepMs(int ms) {
    SleepForMs(ms);
}

bool MonitorDesktop::CopyClipped(const Rect& r, Point size, PixelImage& out, int& bitsPerPixel,
                                 const MonitorCopy& copy) {
    if (r.IsEmpty())
        return false;
    bitsPerPixel = kCaptureBitsPerPixel;
    const Rect on = PrepareCapture(r, size, out);
    // An `r` wholly off the screen succeeds without a copy. Otherwise the offset skips the black
    // margin: for r from (-10, -5) the visible part starts at (0, 0), so the copy begins at row 5,
    // column 10 of `out`.
    return on.IsEmpty() || copy(on, out.Row(on.top - r.top) + (on.left - r.left), out.Width());
}

bool MonitorDesktop::CopyFromMonitors(const Rect& r, Point size, const std::vector<Rect>& monitors,
                                      PixelImage& out, int& bitsPerPixel, const MonitorsCopy& copy) {
    if (r.IsEmpty())
        return false;
    bitsPerPixel = kCaptureBitsPerPixel;
    const Rect on = PrepareCapture(r, size, out);
    if (on.IsEmpty())
        return true;
    // Mostly the rectangle lies on one monitor (a window's, the game's): that one is copied in place.
    // Else what no monitor covers stays black.
    const bool onOne = std::any_of(monitors.begin(), monitors.end(),
                                   [&](const Rect& m) { return Intersection(m, on) == on; });
    if (!onOne)
        std::fill(out.Pixels().begin(), out.Pixels().end(), 0u);
    for (std::size_t i = 0; i < monitors.size(); ++i) {
        const Rect& m = monitors[i];
        const Rect part = Intersection(m, on);
        if (part.IsEmpty())
            continue;
        // With a second monitor at 1920 to 3840 and r covering x 1900 to 1940, its part is 1920 to
        // 1940: 0 to 20 in its own coordinates, written from column 20 of `out`.
        const Rect own{part.left - m.left, part.top - m.top, part.right - m.left, part.bottom - m.top};
        if (!copy(i, own, out.Row(part.top - r.top) + (part.left - r.left), out.Width()))
            return false;
        if (onOne)
            break;
    }
    return true;
}

// The right and bottom edges are exclusive: on a width of 1920, x 1920 becomes 1919. The inner max
// keeps the clamp's bounds in order for a size of zero, which std::clamp requires.
Point MonitorDesktop::OnMonitor(Point screen, Point size) {
    return {std::clamp(screen.x, 0, std::max(size.x - 1, 0)),
            std::clamp(screen.y, 0, std::max(size.y - 1, 0))};
}

std::optional<MonitorDesktop::MonitorPoint> MonitorDesktop::OnMonitors(Point screen,
                                                                       const std::vector<Rect>& monitors) {
    std::optional<MonitorPoint> nearest;
    long long nearestDistance = 0;
    for (std::size_t i = 0; i < monitors.size(); ++i) {
        const Rect& m = monitors[i];
        if (m.IsEmpty())
            continue;
        const Point at = OnMonitor({screen.x - m.left, screen.y - m.top}, {m.Width(), m.Height()});
        const long long dx = screen.x - (m.left + at.x);
        const long long dy = screen.y - (m.top + at.y);
        // Squared distance is enough to compare. For monitors at x 0 to 100 and 200 to 300, the
        // point x 160 is clamped to 99 (61 away, 3721) and to 200 (40 away, 1600), so the second
        // wins, at its own x 0. On a tie the earlier monitor stays.
        const long long distance = dx * dx + dy * dy;
        if (distance == 0)
            return MonitorPoint{i, at};
        if (!nearest || distance < nearestDistance) {
            nearest = MonitorPoint{i, at};
            nearestDistance = distance;
        }
    }
    return nearest;
}

std::uint32_t MonitorDesktop::LinuxButton(MouseButton button) {
    switch (button) {
    case MouseButton::Secondary:
        return BTN_RIGHT;
    case MouseButton::Middle:
        return BTN_MIDDLE;
    case MouseButton::Primary:
        break;
    }
    return BTN_LEFT;
}

// Every key but Control comes out as the 0 key, so a further Key value needs its own case here.
std::uint32_t MonitorDesktop::LinuxKey(Key key) {
    return key == Key::Control ? KEY_LEFTCTRL : KEY_0;
}
