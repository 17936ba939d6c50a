#include "screen/input.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <random>

namespace {

// Click points and hold times only need to vary; the board's worker and the UI thread share it.
std::mutex s_randomLock;
std::mt19937 s_random;

int RandomBelow(int n) {
    if (n <= 1)
        return 0;
    std::lock_guard lock(s_randomLock);
    return std::uniform_int_distribution<int>(0, n - 1)(s_random);
}

MouseButton ButtonOf(int code) {
    switch (code) {
    case kSecondaryButton:
        return MouseButton::Secondary;
    case kMiddleButton:
        return MouseButton::Middle;
    default:
        return MouseButton::Primary;
    }
}

constexpr int kReleaseLooks = 4;
constexpr int kReleaseLookMs = 5;

// One press and release; false when a button of the user's was down around it. The server may report
// the release a moment late, so a button down after it counts only while it stays down a little.
bool Click(Desktop& desktop, MouseButton button) {
    desktop.PressButton(button);
    desktop.SleepMs(8 + RandomBelow(8));
    const bool userBefore = UserButtonDown(button);
    desktop.ReleaseButton(button);
    bool userAfter = UserButtonDown();
    for (int look = 0; userAfter && look < kReleaseLooks; ++look) {
        desktop.SleepMs(kReleaseLookMs);
        userAfter = UserButtonDown();
    }
    return !userBefore && !userAfter;
}

} // namespace

void MoveMouse(int x, int y) {
    CurrentDesktop().MovePointer({x, y});
}

void MoveMouseAbsolute(int x, int y) {
    CurrentDesktop().MovePointer({x, y});
}

void MouseDown() {
    CurrentDesktop().PressButton(MouseButton::Primary);
}

void MouseUp() {
    CurrentDesktop().ReleaseButton(MouseButton::Primary);
}

void MouseClick() {
    MouseDown();
    MouseUp();
}

bool IsPrimaryButtonDown() {
    return CurrentDesktop().IsButtonDown(MouseButton::Primary);
}

bool IsMouseFree() {
    return !IsPrimaryButtonDown();
}

bool IsMouseButtonDown(bool secondary) {
    return CurrentDesktop().IsButtonDown(secondary ? MouseButton::Secondary : MouseButton::Primary);
}

Point GetCursorPos() {
    return CurrentDesktop().PointerPosition();
}

PressHazard CheckPress(WindowId window, Point screen) {
    if (UserButtonDown())
        return PressHazard::UserButton;
    Desktop& desktop = CurrentDesktop();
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

bool UserButtonDown(std::optional<MouseButton> own) {
    Desktop& desktop = CurrentDesktop();
    for (const MouseButton b : {MouseButton::Primary, MouseButton::Secondary, MouseButton::Middle})
        if (b != own && desktop.IsButtonDown(b))
            return true;
    return false;
}

bool WindowToScreen(WindowId window, Point& point) {
    Rect r;
    if (!GetWindowRect(window, r))
        return false;
    point = {point.x + r.left, point.y + r.top};
    return true;
}

bool ClickInRect(WindowId window, const Rect& r, int button, bool restorePointer, bool doubleClick,
                 int restoreDelayMs, int settleDelayMs) {
    Point target{r.left + RandomBelow(r.right - r.left), r.top + RandomBelow(r.bottom - r.top)};
    if (!IsWindow(window))
        return false;
    Desktop& desktop = CurrentDesktop();
    const Point saved = restorePointer ? desktop.PointerPosition() : Point{};
    if (!WindowToScreen(window, target))
        return false;
    desktop.MovePointer(target);
    desktop.SleepMs(settleDelayMs);
    const PressHazard hazard = CheckPress(window, target);
    if (hazard != PressHazard::None) {
        if (restorePointer && hazard == PressHazard::Covered)
            desktop.MovePointer(saved);
        return false;
    }
    const MouseButton logical = ButtonOf(button);
    if (!Click(desktop, logical))
        return false;
    if (doubleClick) {
        desktop.SleepMs(10);
        if (!Click(desktop, logical))
            return false;
    }
    if (restorePointer) {
        desktop.SleepMs(restoreDelayMs);
        desktop.MovePointer(saved);
    }
    return true;
}

bool ClickRect(WindowId window, const Rect& r, int button, bool restorePointer, int restoreDelayMs,
               int settleDelayMs) {
    return ClickInRect(window, r, button, restorePointer, false, restoreDelayMs, settleDelayMs);
}

void SendZoomReset() {
    Desktop& desktop = CurrentDesktop();
    desktop.PressKey(Key::Control);
    desktop.PressKey(Key::Digit0);
    desktop.ReleaseKey(Key::Digit0);
    desktop.ReleaseKey(Key::Control);
}

float PointDistance(int x1, int y1, int x2, int y2) {
    const long long dx = x2 - x1, dy = y2 - y1;
    return static_cast<float>(std::sqrt(static_cast<double>(dx * dx + dy * dy)));
}
