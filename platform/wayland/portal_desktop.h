#pragma once

#include "platform/wayland/monitor_desktop.h"

#include <memory>
#include <string>

// The desktop of a Wayland compositor that offers the desktop portals (GNOME, KDE): a ScreenCast
// session streams one monitor's picture through PipeWire, and a RemoteDesktop session, asked for only
// once the program is about to click, moves the pointer on that monitor and presses buttons and keys.
// The user allows each in the desktop's share dialog; where the portal keeps the answer, the watching
// session's restore token saves that dialog at the next start, and opens the share again with no dialog
// when the compositor ends it (a screen lock). The stop key is bound through the
// GlobalShortcuts portal. Like the wlroots desktop it shows one window, the monitor, and the game is
// found in its picture; the user's buttons cannot be read.
class PortalDesktop final : public MonitorDesktop {
public:
    // Opens the watching session on the session bus and waits for the share dialog's answer, where the
    // portal shows one. Where the portal can keep the user's answers, their restore tokens are kept in
    // `stateFolder` (the folder is made when missing). On failure returns nullptr and puts one
    // sentence into `problem`.
    static std::unique_ptr<PortalDesktop> Connect(const std::string& stateFolder, std::string& problem);
    // The folder the program keeps the token in: $XDG_STATE_HOME/twinfold-aide, by default
    // ~/.local/state/twinfold-aide; empty when neither variable is set.
    static std::string DefaultStateFolder();
    ~PortalDesktop() override;

    Point ScreenSize() override;
    std::string WindowManagerName() override;
    // A share that the compositor ended is away while it is opened again with the kept permission;
    // closed once it cannot be.
    bool DisplayClosed() override;
    bool DisplayAway() override;
    int DisplayReturns() override;
    std::string ClosedDisplayWords() const override;
    bool CaptureScreen(const Rect& r, PixelImage& out, int& bitsPerPixel) override;
    std::optional<std::uint64_t> PictureVersion() override;

    Point PointerPosition() override;
    void MovePointer(Point screen) override;
    void PressButton(MouseButton button) override;
    void ReleaseButton(MouseButton button) override;
    bool IsButtonDown(MouseButton button) override;
    // Where the stream shows the cursor beside its pictures.
    bool CanReadUserPointer() const override;
    void PressKey(Key key) override;
    void ReleaseKey(Key key) override;
    // Opens the remote-control session (with its own dialog) unless one is open.
    bool PrepareInput(std::string& problem) override;
    bool KeepsSharePermission() const override;
    void ForgetSharePermission() override;

    // The stop key is a global shortcut of the desktop, where its portal offers them.
    KeyGrab GrabStopKey(const KeyChord& chord) override;
    void ReleaseStopKey() override;
    int TakeStopKeyPresses() override;
    std::string StopKeyWords() const override;
    bool BindsStopKeyItself() const override { return true; }

private:
    std::vector<MonitorWindow> Monitors() override;

    struct Impl;
    explicit PortalDesktop(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};
