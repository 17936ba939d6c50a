#pragma once

#include "platform/desktop.h"
#include "screen/input.h"

#include <random>

// A test's hand on a desktop: clicks the way the engine's hands do, with the same checks before the
// press and around the release, for tests that drive a desktop without an engine.

// How a Clicker clicks: which button, once or twice, how long it waits once the pointer is there, and
// whether (and how long after the click) it puts the pointer back.
struct ClickStyle {
    MouseButton button = MouseButton::Primary;
    bool doubleClick = false;
    int settleDelayMs = 0;
    bool restorePointer = false;
    int restoreDelayMs = 0;
};

// Clicks on one desktop at points and with hold times that vary from click to click. The variation
// comes from the instance's own generator, which starts from the same seed in every instance; an
// instance serves one thread at a time.
class Clicker {
public:
    explicit Clicker(Desktop& desktop) : m_desktop(desktop) {}

    // Clicks at a random point of [left, right) x [top, bottom) of `r`, in window coordinates, in the
    // given style: moves there, waits the settle delay, holds the button 8 to 15 ms (twice, 10 ms
    // apart, for a double click), then, when asked, waits the restore delay and puts the pointer back. False,
    // and nothing is sent, when the window no longer exists. False, and no press, when CheckPress finds a
    // hazard at the point; the pointer then goes back only when the user is not holding a button (moving it
    // would drag). False, and the pointer left where it is, when a button of the user's went down during the
    // click or before the pointer went back.
    bool ClickInRect(WindowId window, const Rect& r, const ClickStyle& style = {});

private:
    int RandomBelow(int n);
    // One press and release; false when a button of the user's was down around it.
    bool Click(MouseButton button);

    Desktop& m_desktop;
    std::mt19937 m_random;
};

namespace clicker_detail {
constexpr int kDoubleClickGapMs = 10;
} // namespace clicker_detail

inline int Clicker::RandomBelow(int n) {
    return n <= 1 ? 0 : std::uniform_int_distribution<int>(0, n - 1)(m_random);
}

inline bool Clicker::Click(MouseButton button) {
    m_desktop.PressButton(button);
    m_desktop.SleepMs(8 + RandomBelow(8));
    const bool userBefore = UserButtonDown(m_desktop, button);
    m_desktop.ReleaseButton(button);
    const bool userAfter = UserButtonAfterRelease(m_desktop, [this](int ms) { m_desktop.SleepMs(ms); });
    return !userBefore && !userAfter;
}

inline bool Clicker::ClickInRect(WindowId window, const Rect& r, const ClickStyle& style) {
    Point target{r.left + RandomBelow(r.right - r.left), r.top + RandomBelow(r.bottom - r.top)};
    if (!m_desktop.IsWindow(window))
        return false;
    const Point saved = style.restorePointer ? m_desktop.PointerPosition() : Point{};
    if (!WindowToScreen(m_desktop, window, target))
        return false;
    m_desktop.MovePointer(target);
    m_desktop.SleepMs(style.settleDelayMs);
    const PressHazard hazard = CheckPress(m_desktop, window, target);
    if (hazard != PressHazard::None) {
        if (style.restorePointer && hazard == PressHazard::Covered)
            m_desktop.MovePointer(saved);
        return false;
    }
    if (!Click(style.button))
        return false;
    if (style.doubleClick) {
        m_desktop.SleepMs(clicker_detail::kDoubleClickGapMs);
        if (!Click(style.button))
            return false;
    }
    if (style.restorePointer) {
        m_desktop.SleepMs(style.restoreDelayMs);
        // A button the user pressed meanwhile makes the pointer theirs: moving it would drag.
        if (UserButtonDown(m_desktop))
            return false;
        m_desktop.MovePointer(saved);
    }
    return true;
}
