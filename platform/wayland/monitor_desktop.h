#pragma once

#include "platform/desktop.h"

#include <cstdint>
#include <functional>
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
    // The program's own windows are part of the monitor's picture, and the toolkit's ids for them name
    // nothing here: Qt's Wayland windows all carry the placeholder id 1, which is the monitor's.
    bool IsOwnWindow(WindowId) const final { return false; }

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

    // Copies the screen rectangle `r` of a monitor of `size` into `out` (made r's size), as
    // CaptureScreen answers: the part off the monitor black, `copy` asked only for the part on it
    // (clipped, and where in `out` it goes, rows `outWidth` apart). False for an empty `r` or a failed
    // copy.
    using MonitorCopy = std::function<bool(const Rect& clipped, std::uint32_t* at, int outWidth)>;
    static bool CopyClipped(const Rect& r, Point size, PixelImage& out, int& bitsPerPixel,
                            const MonitorCopy& copy);
    // A point of the screen kept on a monitor of `size`.
    static Point OnMonitor(Point screen, Point size);
    // The Linux input codes (linux/input-event-codes.h) that compositors take for buttons and keys.
    static std::uint32_t LinuxButton(MouseButton button);
    static std::uint32_t LinuxKey(Key key);
};
