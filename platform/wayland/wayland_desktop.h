#pragma once

#include "platform/wayland/monitor_desktop.h"

#include <memory>
#include <string>

// The desktop of a wlroots Wayland compositor (sway and its kin), through the compositor's own
// protocols: screen copies of the first output, a virtual pointer and a virtual keyboard. Wayland lists
// no other program's windows, so the desktop shows one window, the output itself, and the game is found
// in its picture. Neither the user's pointer nor the user's buttons can be read: the pointer is where
// this program last put it, and a button is down only while this program holds it.
class WaylandDesktop final : public MonitorDesktop {
public:
    // Connects to `displayName` (nullptr: $WAYLAND_DISPLAY). On failure returns nullptr and puts one
    // sentence saying what is missing into `problem`.
    static std::unique_ptr<WaylandDesktop> Connect(const char* displayName, std::string& problem);
    ~WaylandDesktop() override;

    Point ScreenSize() override;
    std::string WindowManagerName() override;
    std::string ClosedDisplayWords() const override;
    bool CaptureScreen(const Rect& r, PixelImage& out, int& bitsPerPixel) override;

    Point PointerPosition() override;
    void MovePointer(Point screen) override;
    void PressButton(MouseButton button) override;
    void ReleaseButton(MouseButton button) override;
    bool IsButtonDown(MouseButton button) override;
    void PressKey(Key key) override;
    void ReleaseKey(Key key) override;

private:
    std::optional<MonitorNames> Monitor() override;

    struct Impl;
    explicit WaylandDesktop(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};
