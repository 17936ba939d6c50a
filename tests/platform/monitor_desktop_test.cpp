// The monitor desktops' windows are their monitors: never taken for one of the program's own windows,
// whatever ids the toolkit gives those, each at its place on the screen, with points and copies sent to
// the monitor they lie on, in that monitor's own coordinates.
#include "platform/wayland/monitor_desktop.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// A monitor desktop with nothing behind it: its monitors as given, the pointer where it was put.
class StillMonitor final : public MonitorDesktop {
public:
    explicit StillMonitor(std::vector<Rect> rects = {{0, 0, 1920, 1080}}) : m_rects(std::move(rects)) {}

    using MonitorDesktop::CopyFromMonitors;
    using MonitorDesktop::MonitorPoint;
    using MonitorDesktop::OnMonitors;

    Point ScreenSize() override {
        Point size;
        for (const Rect& r : m_rects)
            size = {std::max(size.x, r.right), std::max(size.y, r.bottom)};
        return size;
    }
    bool CaptureScreen(const Rect&, PixelImage&, int&) override { return false; }
    Point PointerPosition() override { return m_pointer; }
    void MovePointer(Point screen) override { m_pointer = screen; }
    void PressButton(MouseButton) override {}
    void ReleaseButton(MouseButton) override {}
    bool IsButtonDown(MouseButton) override { return false; }
    void PressKey(Key) override {}
    void ReleaseKey(Key) override {}

private:
    std::vector<MonitorWindow> Monitors() override {
        std::vector<MonitorWindow> monitors;
        for (std::size_t i = 0; i < m_rects.size(); ++i)
            monitors.push_back({static_cast<WindowId>(kMonitorWindow + i),
                                {"Monitor " + std::to_string(i + 1), "monitor", "Test"},
                                m_rects[i]});
        return monitors;
    }

    std::vector<Rect> m_rects;
    Point m_pointer;
};

// Two outputs side by side, the second lower down and smaller: the screen is their bounding box.
const std::vector<Rect> kTwoOutputs = {{0, 0, 1280, 1024}, {1280, 100, 2304, 868}};

TEST(MonitorDesktop, TheProgramsOwnWindowIdsNeverHideTheMonitor) {
    StillMonitor desktop;
    // Qt's Wayland windows carry the placeholder id 1: the monitor's.
    desktop.RegisterOwnWindow(MonitorDesktop::kMonitorWindow);
    const auto windows = desktop.TopLevelWindows();
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windows[0].id, MonitorDesktop::kMonitorWindow);
    EXPECT_FALSE(desktop.IsOwnWindow(windows[0].id));
    EXPECT_NE(desktop.RootWindow(), windows[0].id);
}

TEST(MonitorDesktop, EachMonitorIsAWindowAtItsPlace) {
    StillMonitor desktop(kTwoOutputs);
    const auto windows = desktop.TopLevelWindows();
    ASSERT_EQ(windows.size(), 2u);
    EXPECT_EQ(windows[0].rect, kTwoOutputs[0]);
    EXPECT_EQ(windows[1].rect, kTwoOutputs[1]);
    EXPECT_EQ(windows[1].title, "Monitor 2");
    EXPECT_NE(windows[0].id, windows[1].id);
    for (const WindowInfo& w : windows) {
        EXPECT_NE(w.id, desktop.RootWindow());
        EXPECT_TRUE(w.visible);
        ASSERT_TRUE(desktop.GetWindow(w.id));
        EXPECT_EQ(desktop.GetWindow(w.id)->rect, w.rect);
    }
    EXPECT_FALSE(desktop.GetWindow(windows[1].id + 1));
}

TEST(MonitorDesktop, APointIsOnTheMonitorThatShowsIt) {
    StillMonitor desktop(kTwoOutputs);
    const WindowId second = desktop.TopLevelWindows()[1].id;
    EXPECT_EQ(desktop.WindowFromPoint({100, 100}).topLevel, MonitorDesktop::kMonitorWindow);
    EXPECT_EQ(desktop.WindowFromPoint({1280, 100}).topLevel, second);
    EXPECT_EQ(desktop.WindowFromPoint({1280, 100}).window, second);
    // Beside the second output, below it: on no monitor.
    EXPECT_EQ(desktop.WindowFromPoint({1500, 900}).topLevel, kNoWindow);
    EXPECT_EQ(desktop.WindowFromPoint({2304, 100}).topLevel, kNoWindow);
}

TEST(MonitorDesktop, TheActiveMonitorIsTheOneThePointerIsOn) {
    StillMonitor desktop(kTwoOutputs);
    const WindowId second = desktop.TopLevelWindows()[1].id;
    EXPECT_EQ(desktop.ActiveWindow(), MonitorDesktop::kMonitorWindow);
    desktop.MovePointer({1500, 500});
    EXPECT_EQ(desktop.ActiveWindow(), second);
    EXPECT_TRUE(desktop.Activate(second));
    EXPECT_TRUE(desktop.BringToFront(second));
    EXPECT_FALSE(desktop.Activate(second + 1));
}

struct PointCase {
    Point screen;
    std::size_t monitor;
    Point at; // in the monitor's own coordinates
};

const PointCase kPointCases[] = {
    {{0, 0}, 0, {0, 0}},
    {{1279, 1023}, 0, {1279, 1023}},
    {{1280, 100}, 1, {0, 0}},
    {{1800, 500}, 1, {520, 400}},
    {{2303, 867}, 1, {1023, 767}},
    {{2400, 500}, 1, {1023, 400}},   // right of the second: kept on its edge
    {{1300, 1000}, 0, {1279, 1000}}, // below the second, nearer the first's edge
    {{1700, 900}, 1, {420, 767}},    // below the second, nearer its bottom
    {{-5, -5}, 0, {0, 0}},
};

TEST(MonitorDesktop, PointsGoToTheirMonitorInItsOwnCoordinates) {
    for (const PointCase& c : kPointCases) {
        SCOPED_TRACE(std::to_string(c.screen.x) + ", " + std::to_string(c.screen.y));
        const auto on = StillMonitor::OnMonitors(c.screen, kTwoOutputs);
        ASSERT_TRUE(on);
        EXPECT_EQ(on->monitor, c.monitor);
        EXPECT_EQ(on->at, c.at);
    }
    EXPECT_FALSE(StillMonitor::OnMonitors({1, 1}, {}));
}

// A copy that paints each monitor's pixels with its number and the point it was asked for.
struct Asked {
    std::size_t monitor;
    Rect part;
};

TEST(MonitorDesktop, ACopyAsksEachMonitorForItsOwnPart) {
    const Point size{2304, 1024};
    std::vector<Asked> asked;
    const auto copy = [&](std::size_t monitor, const Rect& part, std::uint32_t* at, int outWidth) {
        asked.push_back({monitor, part});
        for (int y = 0; y < part.Height(); ++y)
            for (int x = 0; x < part.Width(); ++x)
                at[y * outWidth + x] = static_cast<std::uint32_t>(monitor + 1);
        return true;
    };
    PixelImage out;
    int bits = 0;
    // Across the edge between the two, and down past the second's bottom.
    ASSERT_TRUE(StillMonitor::CopyFromMonitors({1270, 860, 1290, 880}, size, kTwoOutputs, out, bits, copy));
    EXPECT_EQ(bits, 32);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].monitor, 0u);
    EXPECT_EQ(asked[0].part, (Rect{1270, 860, 1280, 880}));
    EXPECT_EQ(asked[1].monitor, 1u);
    EXPECT_EQ(asked[1].part, (Rect{0, 760, 10, 768}));
    EXPECT_EQ(out.Row(0)[0], 1u);
    EXPECT_EQ(out.Row(0)[10], 2u);
    EXPECT_EQ(out.Row(7)[19], 2u);
    EXPECT_EQ(out.Row(8)[10], 0u); // below the second output: on no monitor, black
    EXPECT_EQ(out.Row(19)[0], 1u);

    // Wholly on the second: only it is asked, in place, in its own coordinates.
    asked.clear();
    ASSERT_TRUE(StillMonitor::CopyFromMonitors({1300, 200, 1800, 690}, size, kTwoOutputs, out, bits, copy));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].monitor, 1u);
    EXPECT_EQ(asked[0].part, (Rect{20, 100, 520, 590}));
    EXPECT_EQ(out.Width(), 500);
    EXPECT_EQ(out.Row(489)[499], 2u);
}

} // namespace
