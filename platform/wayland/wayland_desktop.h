#pragma once

#include "platform/wayland/monitor_desktop.h"

#include <memory>
#include <string>

// The desktop of a wlroots Wayland compositor (sway and its kin), through the compositor's own
// protocols: screen copies of the outputs, a virtual pointer and a virtual keyboard. Wayland lists no
// other program's windows, so the desktop shows one window for each output, at its place in the
// compositor's layout (xdg-output), the first output on top, and the game is found in their pictures;
// the screen is the layout's bounding box. The pointer that clicks is tied to the output it moves on
// (virtual pointer version 2), else it spans the layout. Neither the user's pointer nor the user's
// buttons can be read: the pointer is where this program last put it, and a button is down only while
// this program holds it.
class WaylandDesktop final : public MonitorDesktop {
public:
    // Connects to `displayName` (nullptr: $WAYLAND_DISPLAY). On failure returns nullptr and puts one
    // sentence saying what is missing into `problem`.
    static std::unique_ptr<WaylandDesktop> Connect(const char* displayName, std::string& problem);
    ~WaylandDesktop() override;

    Point ScreenSize() override;
    std::string WindowManagerName() override;
    // True once the compositor has gone: its socket refused a request or hung up.
    bool DisplayClosed() override;
    std::string ClosedDisplayWords() const override;
    std::string MonitorWords(WindowId id) override;
    bool CaptureScreen(const Rect& r, PixelImage& out, int& bitsPerPixel) override;

    Point PointerPosition() override;
    void MovePointer(Point screen) override;
    void PressButton(MouseButton button) override;
    void ReleaseButton(MouseButton button) override;
    bool IsButtonDown(MouseButton button) override;
    void PressKey(Key key) override;
    void ReleaseKey(Key key) override;

private:
    std::vector<MonitorWindow> Monitors() override;

    struct Impl;
    explicit WaylandDesktop(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};
