#include "platform/wayland/monitor_desktop.h"

#include "platform/steady_clock.h"

namespace {

// Not a window the game can be in: what the rest of the program takes for the desktop's root.
constexpr WindowId kRootWindow = MonitorDesktop::kMonitorWindow + 1;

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
    w.rect = {0, 0, size.x, size.y};
    return w;
}

std::vector<ChildWindow> MonitorDesktop::Descendants(WindowId) {
    return {};
}

WindowHit MonitorDesktop::WindowFromPoint(Point screen) {
    const Point size = ScreenSize();
    if (screen.x < 0 || screen.y < 0 || screen.x >= size.x || screen.y >= size.y)
        return {};
    return {kMonitorWindow, kMonitorWindow};
}

WindowId MonitorDesktop::ActiveWindow() {
    return kMonitorWindow;
}

bool MonitorDesktop::Activate(WindowId id) {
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
