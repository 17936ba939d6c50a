#include "screen/input.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kDoubleClickGapMs = 10;
constexpr int kReleaseLooks = 4;
constexpr int kReleaseLookMs = 5;

} // namespace

bool IsMouseFree(Desktop& desktop) {
    return !desktop.IsButtonDown(MouseButton::Primary);
}

PressHazard CheckPress(Desktop& desktop, WindowId window, Point screen) {
    if (UserButtonDown(desktop))
        return PressHazard::UserButton;
    const WindowHit hit = desktop.WindowFromPoint(screen);
    if (window == kNoWindow || hit.topLevel != window)
        return PressHazard::Covered;
    if (hit.window == window)
        return PressHazard::None;
    const auto children = desktop.Descendants(window);
    const bool inside = std::any_of(children.begin(), children.end(),
                                    [&](const ChildWindow& c) { return c.id == hit.window; });
    return inside ? PressHazard::None : PressHazard::Covered;
}

bool UserButtonDown(Desktop& desktop, std::optional<MouseButton> own) {
    for (const MouseButton b : {MouseButton::Primary, MouseButton::Secondary, MouseButton::Middle})
        if (b != own && desktop.IsButtonDown(b))
            return true;
    return false;
}

bool UserButtonAfterRelease(Desktop& desktop, const std::function<void(int)>& pause) {
    bool down = UserButtonDown(desktop);
    for (int look = 0; down && look < kReleaseLooks; ++look) {
        pause(kReleaseLookMs);
        down = UserButtonDown(desktop);
    }
    return down;
}

bool WindowToScreen(Desktop& desktop, WindowId window, Point& point) {
    Rect r;
    if (!desktop.GetWindowRect(window, r))
        return false;
    point = {point.x + r.left, point.y + r.top};
    return true;
}

int Clicker::RandomBelow(int n) {
    return n <= 1 ? 0 : std::uniform_int_distribution<int>(0, n - 1)(m_random);
}

bool Clicker::Click(MouseButton button) {
    m_desktop.PressButton(button);
    m_desktop.SleepMs(8 + RandomBelow(8));
    const bool userBefore = UserButtonDown(m_desktop, button);
    m_desktop.ReleaseButton(button);
    const bool userAfter = UserButtonAfterRelease(m_desktop, [this](int ms) { m_desktop.SleepMs(ms); });
    return !userBefore && !userAfter;
}

bool Clicker::ClickInRect(WindowId window, const Rect& r, const ClickStyle& style) {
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
        m_desktop.SleepMs(kDoubleClickGapMs);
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

void SendZoomReset(Desktop& desktop) {
    desktop.PressKey(Key::Control);
    desktop.PressKey(Key::Digit0);
    desktop.ReleaseKey(Key::Digit0);
    desktop.ReleaseKey(Key::Control);
}

float PointDistance(int x1, int y1, int x2, int y2) {
    const long long dx = x2 - x1, dy = y2 - y1;
    return static_cast<float>(std::sqrt(static_cast<double>(dx * dx + dy * dy)));
}
