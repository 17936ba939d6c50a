/*
 * Presents a single monitor as the only window of a desktop, so listing, hit tests and activation
 * all answer with one fixed id. A subclass supplies the monitor's names, its size and the raw
 * copy; the code here adds the clipping, the clamping and the input codes. Once Monitor returns
 * nothing, the window list is empty.
 */
#include "platform/wayland/monitor_desktop.h"

#include "platform/steady_clock.h"

#include <algorithm>
#include <linux/input-event-codes.h>

namespace {

// Not a window the game can be in: what the rest of the program takes for the desktop's root.
constexpr WindowId kRootWindow = MonitorDesktop::kMonitorWindow + 1;
// The picture depth of every copy: 8 bits per colour in 32-bit words.
constexpr int kCaptureBitsPerPixel = 32;

} // namespace

std::vector<WindowInfo> MonitorDesktop::TopLevelWindows() {
    if (auto monitor = GetWindow(kMonitorWindow))
        return {*monitor};
    return {};
}

std::optional<WindowInfo> MonitorDesktop::GetWindow(WindowId id) {
    if (id != kMonitorWindow)
        return std::nullopt;
    auto names = Monitor();
    if (!names)
        return std::nullopt;
    const Point size = ScreenSize();
    WindowInfo w;
    w.id = kMonitorWindow;
    w.title = std::move(names->title);
    w.classInstance = std::move(names->classInstance);
    w.className = std::move(names->className);
    w.visible = true;
    // Starting at 0,0 makes window and screen coordinates the same.
    w.rect = {0, 0, size.x, size.y};
    return w;
}

std::vector<ChildWindow> MonitorDesktop::Descendants(WindowId) {
    return {};
}

WindowHit MonitorDesktop::WindowFromPoint(Point screen) {
    const Point size = ScreenSize();
    // The far edges are exclusive: on a width of 1920, x = 1919 hits and 1920 misses.
    if (screen.x < 0 || screen.y < 0 || screen.x >= size.x || screen.y >= size.y)
        return {};
    return {kMonitorWindow, kMonitorWindow};
}

WindowId MonitorDesktop::ActiveWindow() {
    return kMonitorWindow;
}

bool MonitorDesktop::Activate(WindowId id) {
    // Nothing is raised; the result just says whether the id is the monitor's.
    return id == kMonitorWindow;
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
    // An area wholly off the monitor succeeds without calling copy. With r.left = -10 the clipped
    // left is 0, so the copy starts 10 pixels into the row.
    return on.IsEmpty() || copy(on, out.Row(on.top - r.top) + (on.left - r.left), out.Width());
}

Point MonitorDesktop::OnMonitor(Point screen, Point size) {
    // The inner max keeps the upper bound from dropping below 0 for an empty size, since
    // std::clamp requires ordered bounds.
    return {std::clamp(screen.x, 0, std::max(size.x - 1, 0)),
            std::clamp(screen.y, 0, std::max(size.y - 1, 0))};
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

std::uint32_t MonitorDesktop::LinuxKey(Key key) {
    // Any key other than Control is sent as the digit 0.
    return key == Key::Control ? KEY_LEFTCTRL : KEY_0;
}
