#pragma once

#include "platform/desktop.h"

#include <memory>
#include <string>

// The desktop of an X11 display, through xcb with the EWMH conventions, XTest for input and MIT-SHM
// for captures (of the root, or on XWayland of the windows themselves). A window that vanishes between
// two requests is reported as gone, never as an error.
class X11Desktop final : public Desktop {
public:
    // Connects to `displayName` (nullptr: $DISPLAY). On failure returns nullptr and puts one sentence
    // saying what is missing into `problem`.
    static std::unique_ptr<X11Desktop> Connect(const char* displayName, std::string& problem);
    ~X11Desktop() override;

    std::vector<WindowInfo> TopLevelWindows() override;
    std::optional<WindowInfo> GetWindow(WindowId id) override;
    std::vector<ChildWindow> Descendants(WindowId id) override;
    WindowHit WindowFromPoint(Point screen) override;
    WindowId ActiveWindow() override;
    bool Activate(WindowId id) override;
    WindowId RootWindow() override;

    Point ScreenSize() override;
    std::string WindowManagerName() override;
    bool WaylandSession() override;
    bool DisplayClosed() override;
    bool CaptureScreen(const Rect& r, PixelImage& out, int& bitsPerPixel) override;

    Point PointerPosition() override;
    void MovePointer(Point screen) override;
    void PressButton(MouseButton button) override;
    void ReleaseButton(MouseButton button) override;
    bool IsButtonDown(MouseButton button) override;
    void PressKey(Key key) override;
    void ReleaseKey(Key key) override;

    std::uint64_t NowMs() override;
    void SleepMs(int ms) override;

    // True when captures go through a shared memory segment (the server runs on this machine).
    bool UsesSharedMemory() const;
    // True when captures are read from the windows' own pictures, since a copy of the root shows
    // nothing (XWayland).
    bool CopiesWindows() const;
    // Reads captures from the windows' own pictures from now on, as on XWayland; for tests and
    // benchmarks on a server whose root can be read.
    void CopyWindows();

    // The stop key is grabbed on a connection of its own: the main connection drops every event.
    KeyGrab GrabStopKey(const KeyChord& chord) override;
    void ReleaseStopKey() override;
    int TakeStopKeyPresses() override;

private:
    struct Impl;
    explicit X11Desktop(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;

    struct StopKeyGrab;
    struct StopKeyGrabDeleter {
        void operator()(StopKeyGrab* grab) const;
    };
    std::string m_displayName; // as given to Connect; empty for $DISPLAY
    std::unique_ptr<StopKeyGrab, StopKeyGrabDeleter> m_stopKey;
};
