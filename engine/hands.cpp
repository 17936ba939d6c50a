// The clicks: a board point to the screen, the checks around every press, a click with its pauses.
#include "engine/hands.h"

#include "screen/game_area.h"
#include "screen/input.h"
#include "screen/zoom_reset.h"

#include <cstdlib>
#include <utility>

namespace {

constexpr int kScreenClickSettleMs = 4;
constexpr int kScreenClickHoldMs = 0;

// Keeps a pressed button from outliving the click that pressed it, and says while it is down that the
// button is ours: set before the press, cleared after the release.
class PressedButton {
public:
    // The flag goes up before the button goes down, so a reader on another thread that sees the
    // button pressed can already find it marked as ours.
    PressedButton(Desktop& desktop, std::atomic<bool>& pressing) : m_desktop(desktop), m_pressing(pressing) {
        m_pressing = true;
        m_desktop.PressButton(MouseButton::Primary);
    }
    ~PressedButton() { Release(); }
    PressedButton(const PressedButton&) = delete;
    PressedButton& operator=(const PressedButton&) = delete;
    // Safe to call twice: `m_down` lets only the first call send a release, so the destructor does
    // nothing more after an explicit one and still frees the button if the hold pause throws.
    void Release() {
        if (m_down)
            m_desktop.ReleaseButton(MouseButton::Primary);
        m_down = false;
        m_pressing = false;
    }

private:
    Desktop& m_desktop;
    std::atomic<bool>& m_pressing;
    bool m_down = true;
};

} // namespace

Hands::Hands(Desktop& desktop, const GameLocation& location, std::function<bool(int)> pause,
             std::function<void()> covered)
    : m_desktop(desktop), m_location(location), m_pause(std::move(pause)), m_covered(std::move(covered)) {}

void Hands::TypeZoomReset() {
    m_desktop.TypeChord(ZoomReset::kChord);
}

// `point` is rewritten only on success; when the window is gone it keeps its board coordinates.
bool Hands::BoardToScreen(WindowId game, Point& point) const {
    Rect window;
    if (!m_desktop.GetWindowRect(game, window))
        return false;
    point = m_location.GameToScreen(window, {point.x + kBoardFromOrigin.x, point.y + kBoardFromOrigin.y});
    return true;
}

Hands::PressOutcome Hands::PressAt(WindowId game, Point screen, int holdMs, bool& stopRequested) {
    // The flag stays set until ForgetUserPress, so after one press of the user's each later call
    // ends here, before the desktop is asked anything.
    if (m_userPressed)
        return PressOutcome::UserPressed;
    switch (CheckPress(m_desktop, game, screen)) {
    case PressHazard::UserButton:
        m_userPressed = true;
        return PressOutcome::UserPressed;
    case PressHazard::Covered:
        m_covered();
        return PressOutcome::Covered;
    case PressHazard::None:
        break;
    }
    bool userBefore = false;
    {
        PressedButton press(m_desktop, m_pressing);
        // The pause stands first in the `||`, so the button is held for `holdMs` even when a stop
        // was already requested.
        stopRequested = m_pause(holdMs) || stopRequested;
        // Read while our button is still down; the second reading needs it up, hence the explicit
        // release before the block ends.
        userBefore = UserButtonDown(m_desktop, MouseButton::Primary);
        press.Release();
    }
    // A press of the user's on the same button during ours shows only once ours is released.
    const bool userAfter = UserButtonAfterRelease(m_desktop, [this](int ms) { m_pause(ms); });
    if (userBefore || userAfter) {
        m_userPressed = true;
        return PressOutcome::UserPressed;
    }
    return PressOutcome::Done;
}

void Hands::ClickAt(WindowId game, Point point) {
    if (BoardToScreen(game, point))
        ClickOnScreen(game, point);
}

int Hands::RandomBelow(int n) {
    // The distribution includes both ends, hence `n - 1`: a rectangle from left 10 to right 14
    // gives x from 10 to 13. An empty or inverted side gives 0, since the distribution must not be
    // built with its upper end below its lower.
    return n <= 1 ? 0 : std::uniform_int_distribution<int>(0, n - 1)(m_random);
}

void Hands::ClickInWindowRect(WindowId game, const Rect& inWindow) {
    Point point{inWindow.left + RandomBelow(inWindow.right - inWindow.left),
                inWindow.top + RandomBelow(inWindow.bottom - inWindow.top)};
    if (WindowToScreen(m_desktop, game, point))
        ClickOnScreen(game, point);
}

bool PointerMovedAway(Point a, Point b) {
    // Each axis is judged alone and the limit itself still counts as unmoved: 8 across and 8 down
    // is no move, 9 across is one.
    return std::abs(a.x - b.x) > Hands::kMovedPixels || std::abs(a.y - b.y) > Hands::kMovedPixels;
}

bool Hands::MovedByTheUser(Point placed) {
    if (!m_watchMoves || !PointerMovedAway(m_desktop.PointerPosition(), placed))
        return false;
    m_userMoved = true;
    return true;
}

void Hands::TakePointer() {
    ++m_pointerTurns;
}

void Hands::LeavePointer(std::optional<Point> left) {
    // The place is stored before the turn count becomes even, so a reader that sees the click
    // finished also finds its place. Without a place the earlier one stays, but the turn still
    // ends.
    if (left) {
        std::lock_guard lock(m_restLock);
        m_rest = left;
    }
    ++m_pointerTurns;
}

std::optional<PointerAtRest> Hands::PointerSinceLastClick() const {
    // A click that begins while the pointer is read would make its place look like the user's move:
    // the reading counts only when no click took the pointer before or during it.
    const std::uint64_t before = m_pointerTurns;
    // An odd count means a click has the pointer. One click takes the count from 4 to 5 and then
    // 6, and is reported as click 3.
    if (before % 2 != 0)
        return std::nullopt;
    std::optional<Point> left;
    {
        std::lock_guard lock(m_restLock);
        left = m_rest;
    }
    if (!left)
        return std::nullopt;
    const Point now = m_desktop.PointerPosition();
    // The count only grows, so an equal value proves that no click began while the place and the
    // pointer were being read.
    if (m_pointerTurns != before)
        return std::nullopt;
    return PointerAtRest{*left, now, before / 2};
}

void Hands::ForgetPointerRest() {
    std::lock_guard lock(m_restLock);
    m_rest.reset();
}

void Hands::ClickOnScreen(WindowId game, Point point) {
    if (m_heldBack)
        return;
    const Point saved = m_desktop.PointerPosition();
    TakePointer();
    m_desktop.MovePointer(point);
    bool stopped = m_pause(kScreenClickSettleMs);
    if (PressAt(game, point, kScreenClickHoldMs, stopped) == PressOutcome::UserPressed) {
        LeavePointer(std::nullopt);
        return;
    }
    m_pause(kScreenClickSettleMs);
    // The pointer is still at `point` here unless the user moved it, so this test has to come
    // before the move back to `saved`.
    if (UserTookTheMouse() || MovedByTheUser(point)) {
        LeavePointer(std::nullopt);
        return;
    }
    m_desktop.MovePointer(saved);
    LeavePointer(saved);
}

bool Hands::UserTookTheMouse() {
    if (UserButtonDown(m_desktop))
        m_userPressed = true;
    return m_userPressed;
}

bool Hands::ClickGamePoint(WindowId game, Point point, Point home, const int settleMs, const int holdMs,
                           const int afterMs) {
    if (!BoardToScreen(game, point))
        return false;
    if (m_heldBack || UserTookTheMouse())
        return false;
    // Taken only after the early refusals, because from here on each return has to pass through
    // LeavePointer; a missed one would leave the count odd and turn its meaning round for later
    // clicks.
    TakePointer();
    auto goHome = [&] {
        m_desktop.MovePointer(home);
        LeavePointer(home);
    };
    m_desktop.MovePointer(point);
    bool stopped = m_pause(settleMs);
    // Looked at again because a window of the program's own may have opened during the settle
    // pause; nothing is pressed yet, so the pointer can simply go home.
    if (m_heldBack) {
        goHome();
        return false;
    }
    switch (PressAt(game, point, holdMs, stopped)) {
    case PressOutcome::UserPressed:
        LeavePointer(std::nullopt);
        return false;
    case PressOutcome::Covered:
        goHome();
        return false;
    case PressOutcome::Done:
        break;
    }
    // As with the hold, the pause runs first whatever `stopped` says, so a stop request never cuts
    // the click short; it only makes the result false at the end.
    stopped = m_pause(afterMs) || stopped;
    if (UserTookTheMouse() || MovedByTheUser(point)) {
        LeavePointer(std::nullopt);
        return false;
    }
    goHome();
    return !stopped;
}
