// The monitor desktops' one window, the monitor, is never taken for one of the program's own windows,
// whatever ids the toolkit gives those.
#include "platform/wayland/monitor_desktop.h"

#include <gtest/gtest.h>

namespace {

// A monitor desktop with nothing behind it: only its window list is asked.
class StillMonitor final : public MonitorDesktop {
public:
    Point ScreenSize() override { return {kWidth, kHeight}; }
    bool CaptureScreen(const Rect&, PixelImage&, int&) override { return false; }
    Point PointerPosition() override { return {}; }
    void MovePointer(Point) override {}
    void PressButton(MouseButton) override {}
    void ReleaseButton(MouseButton) override {}
    bool IsButtonDown(MouseButton) override { return false; }
    void PressKey(Key) override {}
    void ReleaseKey(Key) override {}

private:
    static constexpr int kWidth = 1920;
    static constexpr int kHeight = 1080;
    std::optional<MonitorNames> Monitor() override { return MonitorNames{"Monitor", "monitor", "Test"}; }
};

TEST(MonitorDesktop, TheProgramsOwnWindowIdsNeverHideTheMonitor) {
    StillMonitor desktop;
    // Qt's Wayland windows carry the placeholder id 1: the monitor's.
    desktop.RegisterOwnWindow(MonitorDesktop::kMonitorWindow);
    const auto windows = desktop.TopLevelWindows();
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windows[0].id, MonitorDesktop::kMonitorWindow);
    EXPECT_FALSE(desktop.IsOwnWindow(windows[0].id));
}

} // namespace
