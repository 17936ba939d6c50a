#pragma once

#include "platform/desktop.h"
#include "screen/game_location.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <random>

// Where the pointer is now and where the hands last left it, read together between two clicks.
// Whether `a` and `b` are farther apart than Hands::kMovedPixels across or down.
bool PointerMovedAway(Point a, Point b);

struct PointerAtRest {
    Point left;              // where the last click put the pointer back
    Point now;               // where the desktop has it now
    std::uint64_t click = 0; // which click left it there: a new number after every click
};

// The engine's hands: a board point turned into a screen point, and a click there. Each press is first
// checked against the user's buttons and the windows on top of the game, and the buttons are read again
// around its release; once a button of the user's came down, no press is made until the flag is cleared.
class Hands {
public:
    // What became of a press of ours.
    enum class PressOutcome {
        Done,
        Covered,     // the point is not the game window's: no press
        UserPressed, // the user holds a button, or pressed one during ours: see UserPressed
    };

    // Clicks on `desktop` in the game at `location`, as the locator keeps it up to date; every pause goes
    // through `pause` (true when a stop was requested meanwhile), and a press refused as covered calls
    // `covered`. The desktop and the location outlive the hands.
    Hands(Desktop& desktop, const GameLocation& location, std::function<bool(int)> pause,
          std::function<void()> covered);

    // Board point (capture x + 20, capture y) to screen point in `game`, in place; false when the window
    // is gone.
    bool BoardToScreen(WindowId game, Point& point) const;
    // Presses and releases the primary button where the pointer is, `screen`, holding it `holdMs`, unless
    // CheckPress finds the point covered or a button of the user's down; then no press. The buttons are
    // read again just before and after the release. On UserPressed the caller leaves the pointer where
    // it is: moving it with the user's button down would drag.
    PressOutcome PressAt(WindowId game, Point screen, int holdMs, bool& stopRequested);
    // One primary click at a board point of a game screen, the pointer put back unless the user took it.
    void ClickAt(WindowId game, Point point);
    // The same at a point of `inWindow` (window coordinates of `game`, right and bottom edges out),
    // chosen anew for every click, as a hand does not hit the same pixel twice.
    void ClickInWindowRect(WindowId game, const Rect& inWindow);
    // Clicks one game point with the given pauses (before the press, the hold, after the release) and
    // puts the pointer back to `home`. False when the window is gone, a stop was requested meanwhile (the
    // click is completed) or a button of the user's came down (the pointer stays where it is).
    bool ClickGamePoint(WindowId game, Point point, Point home, int settleMs, int holdMs, int afterMs);

    // Types the browsers' reset-zoom chord to the focused window.
    void TypeZoomReset();

    // A button of the user's came down around a press of ours.
    bool UserPressed() const { return m_userPressed; }
    // A press of ours is down: the primary button held now is not the user's.
    bool Pressing() const { return m_pressing; }
    // Presses are allowed again (autoplay starts anew).
    void ForgetUserPress() { m_userPressed = m_userMoved = false; }
    // While held back, no click is begun and one on its way is not pressed: a menu or window of the
    // program's own is open, which bringing the game to the front would close, and a press while a menu
    // holds the pointer would go to the menu.
    void HoldBack(bool held) { m_heldBack = held; }
    bool HeldBack() const { return m_heldBack; }

    // Where the pointer is and where the last click left it, from any thread; nothing while a click has
    // the pointer (it is ours then, wherever it is) and before the first click since ForgetPointerRest.
    std::optional<PointerAtRest> PointerSinceLastClick() const;
    // No click has left the pointer anywhere yet (autoplay starts anew, and the user may have moved it).
    void ForgetPointerRest();
    // While watched, a pointer that a click finds moved away from where it put it is the user's: the
    // click leaves it there and says so (UserMoved) instead of taking it back.
    void WatchUserMoves(bool watch) { m_watchMoves = watch; }
    bool UserMoved() const { return m_userMoved; }

    // Farther than this from where we put it, the pointer has been moved by the user. A stream's cursor
    // can be a pixel or two off the place it was sent to.
    static constexpr int kMovedPixels = 8;

private:
    friend class EngineProbe;

    // Whether a button of the user's is down now or came down around a press of ours; then the pointer
    // is theirs, and moving it would drag.
    bool UserTookTheMouse();
    // One click at the screen point `screen` of `game`, the pointer put back unless the user took it.
    void ClickOnScreen(WindowId game, Point screen);
    // The pointer is the hands' from TakePointer until LeavePointer, which says where they put it back
    // (nothing when the user took it).
    void TakePointer();
    // Where user moves are watched, whether the pointer is no longer where a click put it, `placed`:
    // then the user has it.
    bool MovedByTheUser(Point placed);
    void LeavePointer(std::optional<Point> left);
    int RandomBelow(int n);

    Desktop& m_desktop;
    const GameLocation& m_location;
    std::function<bool(int)> m_pause;
    std::function<void()> m_covered;
    std::atomic<bool> m_userPressed{false};
    std::atomic<bool> m_pressing{false};
    std::atomic<bool> m_heldBack{false};
    std::atomic<bool> m_watchMoves{false};
    std::atomic<bool> m_userMoved{false};
    // Odd while a click has the pointer; the count of clicks taken and left, twice over.
    std::atomic<std::uint64_t> m_pointerTurns{0};
    mutable std::mutex m_restLock;
    std::optional<Point> m_rest; // guarded by m_restLock
    std::mt19937 m_random;       // the same sequence in every instance
};
