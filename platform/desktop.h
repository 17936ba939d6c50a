#pragma once

#include "base/geometry.h"
#include "base/pixel_image.h"
#include "platform/key_chord.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

// What the program needs of the desktop: the windows, the screen's pixels, the pointer, the keyboard
// and a clock. The X11 implementation serves the running program; tests use an in-memory desktop.

// A window of the desktop; 0 is no window.
using WindowId = std::uint32_t;
constexpr WindowId kNoWindow = 0;

// The role a window announces; only Normal and Dialog windows can show the game.
enum class WindowType {
    Normal,
    Dialog,
    Dock,
    Desktop,
    Toolbar,
    Menu,
    Splash,
    Notification,
    Tooltip,
    Utility
};

struct WindowInfo {
    WindowId id = kNoWindow;
    std::string title;
    std::string classInstance; // the two halves of the window's class
    std::string className;
    bool visible = false;   // shown on the screen and not hidden by the window manager
    bool minimised = false; // iconified or hidden
    Rect rect;              // outer rectangle, frame included, screen coordinates, right/bottom exclusive
    WindowType type = WindowType::Normal;
};

struct ChildWindow {
    WindowId id = kNoWindow;
    std::string title;
};

// What lies under a screen point: the innermost window there and the top-level window that holds it.
struct WindowHit {
    WindowId window = kNoWindow;
    WindowId topLevel = kNoWindow;
};

// Logical buttons: the primary is the one the desktop treats as the main button, wherever the user's
// button mapping puts it.
enum class MouseButton { Primary, Secondary, Middle };
enum class Key { Control, Digit0 };

enum class KeyGrab {
    Grabbed,
    Taken,       // another program holds the chord
    NoSuchKey,   // the keyboard has no key for it
    Unsupported, // this desktop cannot grab keys
};

class Desktop {
public:
    virtual ~Desktop() = default;

    // Top-level windows in stacking order, top first.
    virtual std::vector<WindowInfo> TopLevelWindows() = 0;
    // One window by id; empty when it no longer exists.
    virtual std::optional<WindowInfo> GetWindow(WindowId id) = 0;
    // Every descendant of a window, parents before their children, with their titles.
    virtual std::vector<ChildWindow> Descendants(WindowId id) = 0;
    // The window under a screen point; both fields are kNoWindow when only the root is there.
    virtual WindowHit WindowFromPoint(Point screen) = 0;
    // The window that has the keyboard focus as the window manager sees it, or kNoWindow.
    virtual WindowId ActiveWindow() = 0;
    // Raises the window and asks for it to become the active window. False when it is gone.
    virtual bool Activate(WindowId id) = 0;
    // The root (desktop) window.
    virtual WindowId RootWindow() = 0;

    // The screen's size in pixels.
    virtual Point ScreenSize() = 0;
    // The name the window manager gives itself, for a bug report; empty when there is none or it is
    // not known.
    virtual std::string WindowManagerName() { return {}; }
    // True when the display is XWayland inside a Wayland session, where a browser that runs natively on
    // Wayland has no window this program can see.
    virtual bool WaylandSession() { return false; }
    // True once the connection to the display has broken (the X server ended): from then on every
    // query finds nothing, which must not be taken for a game window that went away.
    virtual bool DisplayClosed() { return false; }
    // True while the display is gone for a while and the desktop opens it again by itself (a screen
    // share that a screen lock ended): every query finds nothing meanwhile, as from a closed display,
    // and DisplayClosed turns true only once it cannot come back. ClosedDisplayWords say what went.
    virtual bool DisplayAway() { return false; }
    // How many times the display came back after it went away.
    virtual int DisplayReturns() { return 0; }
    // What was lost when DisplayClosed turns true, in words for the user ("the X display closed").
    virtual std::string ClosedDisplayWords() const { return "the X display closed"; }
    // Where the desktop's windows are its monitors (the outputs of a Wayland compositor), which monitor
    // window `id` is, in words for the user once the game is found there; empty where windows are the
    // programs' own (X11), which need no such words.
    virtual std::string MonitorWords(WindowId) { return {}; }
    // Copies the screen rectangle `r` (right/bottom exclusive) into `out`, sized exactly as `r`;
    // pixels outside the screen are black. `bitsPerPixel` receives the display's depth.
    virtual bool CaptureScreen(const Rect& r, PixelImage& out, int& bitsPerPixel) = 0;
    // A count that grows whenever the screen's picture changes, where the desktop can tell (a stream of
    // whole pictures): while it stays the same, so does every copy. Nothing where the desktop cannot
    // tell, or where a change is on its way.
    virtual std::optional<std::uint64_t> PictureVersion() { return std::nullopt; }

    virtual Point PointerPosition() = 0;
    virtual void MovePointer(Point screen) = 0;
    virtual void PressButton(MouseButton button) = 0;
    virtual void ReleaseButton(MouseButton button) = 0;
    // True while the button is held, whether by the user or by this program.
    virtual bool IsButtonDown(MouseButton button) = 0;
    // False where the desktop shows no program the user's own buttons (Wayland): IsButtonDown then
    // sees only this program's presses, and holding the button cannot stop anything.
    virtual bool CanReadUserButtons() const { return true; }
    // False where PointerPosition is only where this program last put the pointer: a move of the
    // user's cannot be seen then.
    virtual bool CanReadUserPointer() const { return true; }
    // Key press and release, delivered to the window with the keyboard focus.
    virtual void PressKey(Key key) = 0;
    virtual void ReleaseKey(Key key) = 0;

    // --- what the user allows before the program clicks ---
    // The program is about to move the pointer and press (autoplay starts, a move is played): a desktop
    // that asks the user first (remote control through a Wayland portal) asks now, and the answer
    // holds until the desktop ends it. False, with one sentence in `problem`, when input cannot be had.
    virtual bool PrepareInput(std::string& problem);
    // Whether the desktop keeps the user's permission to share the screen from one start to the next,
    // so that no dialog asks again; ForgetSharePermission drops it, and the next start asks.
    virtual bool KeepsSharePermission() const { return false; }
    virtual void ForgetSharePermission() {}

    // A monotonic clock in milliseconds and a plain sleep on it.
    virtual std::uint64_t NowMs() = 0;
    virtual void SleepMs(int ms) = 0;

    // The program's own windows, which are never taken for the game's.
    void RegisterOwnWindow(WindowId id);
    void UnregisterOwnWindow(WindowId id);
    virtual bool IsOwnWindow(WindowId id) const;

    // Small conveniences on GetWindow.
    bool IsWindow(WindowId id);
    // The window is there, mapped and not minimised.
    bool IsWindowShown(WindowId id);
    // Presses `keys` in order and releases them the other way round, as a hand plays a chord.
    void TypeChord(std::span<const Key> keys);
    // Makes a shown window the active one; false for a window that is gone, hidden or minimised, which
    // is left so. A window that is active already is not asked again: a request that meets the user's
    // minimise in the window manager's queue would bring the window back.
    bool BringToFront(WindowId id);
    // The window's outer rectangle; false (and `r` untouched) when the window is gone.
    bool GetWindowRect(WindowId id, Rect& r);

    // --- the stop key: one key chord that reaches this program whatever window has the focus ---
    // Grabs `chord` for the whole desktop, in place of an earlier grab. Without a way to grab keys the
    // answer is Unsupported, and this base class has none.
    virtual KeyGrab GrabStopKey(const KeyChord& chord);
    virtual void ReleaseStopKey();
    // How often the grabbed chord was pressed since the last call.
    virtual int TakeStopKeyPresses();
    // Where the desktop binds the stop key for this program (a portal's global shortcut), the trigger it
    // confirmed at the last grab, in its words: the user may have chosen another than the chord asked
    // for. Empty where the grabbed chord is the trigger.
    virtual std::string StopKeyWords() const { return {}; }
    // True where the desktop itself decides the stop key's trigger (a portal's global shortcuts, set
    // in its own dialog or settings): a chord it refuses is not made up for with stand-ins, each of
    // which it would only refuse or ask the user about again.
    virtual bool BindsStopKeyItself() const { return false; }

protected:
    // For a capture of screen rectangle `r` on a screen of `size`: makes `out` r's size (a capture of
    // the same size is overwritten in place; only a part beyond the screen needs black) and answers the
    // part of `r` on the screen, empty when there is none.
    static Rect PrepareCapture(const Rect& r, Point size, PixelImage& out);

private:
    mutable std::mutex m_ownLock;
    std::set<WindowId> m_ownWindows;
};

// A desktop without windows, pointer or screen, on which every query finds nothing; the clock is real.
// For work that needs no screen, such as planning a move for a given position.
class EmptyDesktop final : public Desktop {
public:
    std::vector<WindowInfo> TopLevelWindows() override { return {}; }
    std::optional<WindowInfo> GetWindow(WindowId) override { return std::nullopt; }
    std::vector<ChildWindow> Descendants(WindowId) override { return {}; }
    WindowHit WindowFromPoint(Point) override { return {}; }
    WindowId ActiveWindow() override { return kNoWindow; }
    bool Activate(WindowId) override { return false; }
    WindowId RootWindow() override { return kNoWindow; }
    Point ScreenSize() override { return {}; }
    bool CaptureScreen(const Rect&, PixelImage&, int&) override { return false; }
    Point PointerPosition() override { return {}; }
    void MovePointer(Point) override {}
    void PressButton(MouseButton) override {}
    void ReleaseButton(MouseButton) override {}
    bool IsButtonDown(MouseButton) override { return false; }
    void PressKey(Key) override {}
    void ReleaseKey(Key) override {}
    std::uint64_t NowMs() override;
    void SleepMs(int ms) override;
};
