#pragma once

#include "platform/desktop.h"

#include <optional>
#include <string>

// A desktop that lists no other program's windows, as on Wayland: its one window is the monitor it
// shows (an output, a shared screen), always active and on top, and the game is found in its picture.
// Neither the user's pointer nor the user's buttons can be read there.
class MonitorDesktop : public Desktop {
public:
    // The one window: the monitor.
    static constexpr WindowId kMonitorWindow = 1;

    std::vector<WindowInfo> TopLevelWindows() final;
    std::optional<WindowInfo> GetWindow(WindowId id) final;
    std::vector<ChildWindow> Descendants(WindowId id) final;
    WindowHit WindowFromPoint(Point screen) final;
    WindowId ActiveWindow() final;
    bool Activate(WindowId id) final;
    WindowId RootWindow() final;
    bool CanReadUserButtons() const final { return false; }

    std::uint64_t NowMs() final;
    void SleepMs(int ms) final;

protected:
    // What the monitor is called in the window list (its title, instance and class), or nothing once it
    // is gone, as every window is from a closed display.
    struct MonitorNames {
        std::string title;
        std::string classInstance;
        std::string className;
    };
    virtual std::optional<MonitorNames> Monitor() = 0;
};
