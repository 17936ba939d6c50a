#pragma once

#include "platform/desktop.h"

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// An in-memory desktop for tests: windows with pixels in a stacking order, a pointer with buttons,
// a keyboard, and a virtual clock that only SleepMs and Advance move. Every input event the program
// sends is logged with the clock time. A test changes it while the board's worker reads it, so every
// operation takes the desktop's lock.
class FakeDesktop final : public Desktop {
public:
    // Physical buttons, as they are logged: which one a logical button presses depends on SwapButtons.
    enum class Button { Left, Right, Middle };

    struct Event {
        enum class Kind { Move, Press, Release, KeyDown, KeyUp };
        Kind kind;
        std::uint64_t timeMs;
        Point point;                  // Move: the target; otherwise the pointer at the time
        Button button = Button::Left; // Press, Release
        Key key = Key::Control;       // KeyDown, KeyUp
        WindowId active = kNoWindow;  // the window with the focus at the time
    };

    struct WindowSetup {
        std::string title = "Twinfold Solitaire - Browser";
        std::string classInstance = "chromium";
        std::string className = "Chromium";
        Rect rect{100, 50, 1100, 850};
        WindowType type = WindowType::Normal;
        std::uint32_t fill = 0x00FFFFFF; // 0x00RRGGBB of the window's pixels before anything is drawn
        bool keepAbove = false;          // stays above ordinary windows that are raised
    };

    explicit FakeDesktop(int width = 1920, int height = 1080, std::uint32_t background = 0x00204060);

    // --- what a test does to the desktop ---
    // A new window on top of all others; it becomes the active window.
    WindowId AddWindow(const WindowSetup& setup);
    WindowId AddWindow() { return AddWindow(WindowSetup{}); }
    // Copies `image` into the window's pixels with its top-left at `at` (window coordinates).
    void Draw(WindowId id, const PixelImage& image, Point at);
    void FillRect(WindowId id, const Rect& r, std::uint32_t pixel);
    void MoveWindow(WindowId id, Point topLeft);
    // New size; the pixels keep their place from the top-left, new area gets the window's fill.
    void ResizeWindow(WindowId id, int width, int height);
    void SetTitle(WindowId id, const std::string& title);
    void RaiseWindow(WindowId id);
    void SetMinimised(WindowId id, bool minimised);
    void SetVisible(WindowId id, bool visible);
    void CloseWindow(WindowId id);
    // The display goes away: every window with it, and DisplayClosed says so from then on.
    void CloseDisplay();
    // The display goes away for a while, its windows with it (DisplayAway says so), or comes back with
    // them (a return that DisplayReturns counts).
    void SetDisplayAway(bool away);
    void AddDescendant(WindowId parent, const std::string& title);
    void SetActiveWindow(WindowId id);
    // The user holds (or lets go of) a physical button. The user's hold and the program's press are
    // two devices, as a mouse and the synthetic pointer are: the button reads down while either holds
    // it, and the program's release does not end the user's hold.
    void HoldButton(Button button, bool down);
    // The same once the clock reaches `atMs`: a press of the user's in the middle of the program's click.
    void HoldButtonAt(Button button, bool down, std::uint64_t atMs);
    // The game answers the program's clicks: `answer` runs after each release of the program's, under the
    // desktop's lock, and may draw. Without one every click is swallowed, and the screen stays as it is.
    void AnswerClicks(std::function<void()> answer);
    // Left-handed mapping: the right button is the primary one.
    void SwapButtons(bool swapped);
    // A desktop that shows no program the user's buttons, as Wayland does.
    void SetUserButtonsReadable(bool readable) { m_buttonsReadable = readable; }
    bool CanReadUserButtons() const override { return m_buttonsReadable; }
    // A desktop where the pointer's place is only where the program put it, as on wlroots.
    void SetUserPointerReadable(bool readable) { m_pointerReadable = readable; }
    bool CanReadUserPointer() const override { return m_pointerReadable; }
    void Advance(std::uint64_t ms) { m_now += ms; }
    // The desktop is the XWayland of a Wayland session.
    void SetWaylandSession(bool wayland) { m_wayland = wayland; }
    // A desktop that tells when its picture changes, as a stream of the monitor does; every change made
    // through this class counts.
    void TellPictureVersions(bool tell) { m_tellsPictureVersions = tell; }
    // How many copies of the screen were taken.
    int CaptureCount() const;

    // A copy: the worker may log more meanwhile.
    std::vector<Event> Events() const;
    void ClearEvents();
    // Presses and releases only, as "L+", "L-", "R+", ... for compact expectations.
    std::vector<std::string> ButtonLog() const;
    int ActivateCount(WindowId id) const;

    // --- Desktop ---
    std::vector<WindowInfo> TopLevelWindows() override;
    std::optional<WindowInfo> GetWindow(WindowId id) override;
    std::vector<ChildWindow> Descendants(WindowId id) override;
    WindowHit WindowFromPoint(Point screen) override;
    WindowId ActiveWindow() override;
    bool Activate(WindowId id) override;
    WindowId RootWindow() override { return kRoot; }
    Point ScreenSize() override { return {m_width, m_height}; } // fixed at construction
    bool WaylandSession() override { return m_wayland; }
    bool DisplayClosed() override { return m_displayClosed; }
    bool DisplayAway() override { return m_displayAway; }
    int DisplayReturns() override { return m_displayReturns; }
    bool CaptureScreen(const Rect& r, PixelImage& out, int& bitsPerPixel) override;
    std::optional<std::uint64_t> PictureVersion() override;
    Point PointerPosition() override;
    void MovePointer(Point screen) override;
    void PressButton(MouseButton button) override;
    void ReleaseButton(MouseButton button) override;
    bool IsButtonDown(MouseButton button) override;
    void PressKey(Key key) override;
    void ReleaseKey(Key key) override;
    std::uint64_t NowMs() override { return m_now; }
    void SleepMs(int ms) override {
        if (ms > 0)
            m_now += static_cast<std::uint64_t>(ms);
    }

    static constexpr WindowId kRoot = 1;

    // --- the stop key ---
    KeyGrab GrabStopKey(const KeyChord& chord) override;
    void ReleaseStopKey() override;
    int TakeStopKeyPresses() override;
    std::string StopKeyWords() const override;
    bool BindsStopKeyItself() const override { return m_bindsItself; }
    // A desktop that binds the stop key itself (a portal's global shortcut) and confirms `words` as
    // its trigger, whatever chord was asked for; a press of the grabbed chord stands for that trigger.
    // A chord taken elsewhere is one it does not bind.
    void ConfirmTriggerAs(std::string words) {
        m_triggerWords = std::move(words);
        m_bindsItself = true;
    }
    // A desktop where no program can grab keys for the whole desktop, as on Wayland.
    void SetKeyGrabsSupported(bool supported) { m_keyGrabsSupported = supported; }
    // Another program holds `chord`, so a grab of it is refused.
    void TakeChordElsewhere(const KeyChord& chord);
    // The user presses `chord` with any window in front; it counts when it is the grabbed chord.
    void PressChord(const KeyChord& chord);
    std::optional<KeyChord> GrabbedStopKey() const;

    // --- the input and the share permission, as a portal desktop asks for them ---
    // Each later PrepareInput refuses with `problem` (empty: allows again).
    void RefuseInput(const std::string& problem) { m_inputRefusal = problem; }
    bool PrepareInput(std::string& problem) override;
    // How often the program asked for input.
    int InputRequests() const { return m_inputRequests; }
    void SetKeepsSharePermission(bool keeps) { m_keepsPermission = keeps; }
    bool KeepsSharePermission() const override { return m_keepsPermission; }
    void ForgetSharePermission() override { ++m_permissionsForgotten; }
    int PermissionsForgotten() const { return m_permissionsForgotten; }

private:
    struct Window {
        WindowInfo info;
        std::uint32_t fill = 0;
        PixelImage pixels;
        std::vector<ChildWindow> descendants;
        bool keepAbove = false;
    };

    Window* Find(WindowId id);
    Button PhysicalOf(MouseButton button) const;
    void Log(Event::Kind kind, Button button = Button::Left, Key key = Key::Control);

    mutable std::recursive_mutex m_mutex;
    int m_width;
    int m_height;
    std::uint32_t m_background;
    std::uint64_t m_picture = 0; // grows with every change to what the screen shows
    bool m_tellsPictureVersions = false;
    bool m_keyGrabsSupported = true;
    int m_captures = 0;
    std::vector<Window> m_windows; // top first
    WindowId m_nextId = 0x100;
    WindowId m_active = kNoWindow;
    Point m_pointer;
    void ApplyScheduledHolds();

    std::map<Button, bool> m_held;    // by the user
    std::map<Button, bool> m_pressed; // by the program
    struct ScheduledHold {
        Button button;
        bool down;
        std::uint64_t atMs;
    };
    std::vector<ScheduledHold> m_scheduledHolds;
    bool m_swapped = false;
    std::atomic<bool> m_wayland{false};
    bool m_buttonsReadable = true;
    bool m_pointerReadable = true;
    std::string m_inputRefusal;
    int m_inputRequests = 0;
    bool m_keepsPermission = false;
    int m_permissionsForgotten = 0;
    std::atomic<std::uint64_t> m_now{1'000'000}; // the worker reads the clock too
    std::atomic<bool> m_displayClosed{false};
    std::atomic<bool> m_displayAway{false};
    std::atomic<int> m_displayReturns{0};
    std::vector<Window> m_windowsAway; // the windows of a display that is away
    std::vector<Event> m_events;
    std::map<WindowId, int> m_activations;
    std::function<void()> m_answerClicks;
    std::optional<KeyChord> m_stopKey;
    std::vector<KeyChord> m_chordsTakenElsewhere;
    int m_stopKeyPresses = 0;
    std::string m_triggerWords;
    bool m_bindsItself = false;
};
