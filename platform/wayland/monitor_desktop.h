#pragma once

#include "platform/desktop.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// A desktop that lists no other program's windows, as on Wayland: its windows are the monitors it
// shows (the outputs, a shared screen), each at its place on the screen, and the game is found in
// their pictures. Neither the user's pointer nor the user's buttons can be read there: the active
// monitor is the one the pointer was last put on.
class MonitorDesktop : public Desktop {
public:
    // The first monitor's window; the others count on from it.
    static constexpr WindowId kMonitorWindow = 1;

    std::vector<WindowInfo> TopLevelWindows() final;
    std::optional<WindowInfo> GetWindow(WindowId id) final;
    std::vector<ChildWindow> Descendants(WindowId id) final;
    WindowHit WindowFromPoint(Point screen) final;
    WindowId ActiveWindow() final;
    bool Activate(WindowId id) final;
    WindowId RootWindow() final;
    bool CanReadUserButtons() const final { return false; }
    bool CanReadUserPointer() const override { return false; }
    // The program's own windows are part of the monitor's picture, and the toolkit's ids for them name
    // nothing here: Qt's Wayland windows all carry the placeholder id 1, which is the monitor's.
    bool IsOwnWindow(WindowId) const final { return false; }

    std::uint64_t NowMs() final;
    void SleepMs(int ms) final;

protected:
    // What a monitor is called in the window list: its title, instance and class.
    struct MonitorNames {
        std::string title;
        std::string classInstance;
        std::string className;
    };
    // A monitor as a window: its id (from kMonitorWindow on), its names, its rectangle on the screen.
    struct MonitorWindow {
        WindowId id = kNoWindow;
        MonitorNames names;
        Rect rect;
    };
    // The monitors, the first on top; none once they are gone, as every window is from a closed
    // display.
    virtual std::vector<MonitorWindow> Monitors() = 0;

    // Copies the screen rectangle `r` of a monitor of `size` into `out` (made r's size), as
    // CaptureScreen answers: the part off the monitor black, `copy` asked only for the part on it
    // (clipped, and where in `out` it goes, rows `outWidth` apart). False for an empty `r` or a failed
    // copy.
    using MonitorCopy = std::function<bool(const Rect& clipped, std::uint32_t* at, int outWidth)>;
    static bool CopyClipped(const Rect& r, Point size, PixelImage& out, int& bitsPerPixel,
                            const MonitorCopy& copy);
    // Copies the screen rectangle `r` of a screen of `size` into `out` as CaptureScreen answers, from
    // the monitors at `monitors` (screen rectangles): what lies on none is black, and `copy` is asked
    // for each monitor's part, in that monitor's own coordinates (`monitor` its index).
    using MonitorsCopy =
        std::function<bool(std::size_t monitor, const Rect& part, std::uint32_t* at, int outWidth)>;
    static bool CopyFromMonitors(const Rect& r, Point size, const std::vector<Rect>& monitors,
                                 PixelImage& out, int& bitsPerPixel, const MonitorsCopy& copy);
    // A point of the screen kept on a monitor of `size`.
    static Point OnMonitor(Point screen, Point size);
    // A point of the screen on one of the monitors at `monitors` (screen rectangles): the one it lies
    // on, else the nearest, kept on it; `at` is in that monitor's own coordinates. Nothing without a
    // monitor.
    struct MonitorPoint {
        std::size_t monitor = 0;
        Point at;
        friend bool operator==(const MonitorPoint&, const MonitorPoint&) = default;
    };
    static std::optional<MonitorPoint> OnMonitors(Point screen, const std::vector<Rect>& monitors);
    // The Linux input codes (linux/input-event-codes.h) that compositors take for buttons and keys.
    static std::uint32_t LinuxButton(MouseButton button);
    static std::uint32_t LinuxKey(Key key);
};
