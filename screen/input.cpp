#include "screen/input.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kReleaseLooks = 4;
constexpr int kReleaseLookMs = 5;

} // namespace

bool IsMouseFree(Desktop& desktop) {
    return !desktop.IsButtonDown(MouseButton::Primary);
}

PressHazard CheckPress(Desktop& desktop, WindowId window, Point screen) {
    if (UserButtonDown(desktop))
        return PressHazard::UserButton;
    // The hit must belong to the expected top-level window; the child list is fetched only when
    // the point lies on something other than that window itself.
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
    // With `own` empty no button is skipped, since a button never equals an empty optional.
    for (const MouseButton b : {MouseButton::Primary, MouseButton::Secondary, MouseButton::Middle})
        if (b != own && desktop.IsButtonDown(b))
            return true;
    return false;
}

bool UserButtonAfterRelease(Desktop& desktop, const std::function<void(int)>& pause) {
    bool down = UserButtonDown(desktop);
    // A button still down is looked at again up to 4 times, 5 ms apart, so one that comes up
    // within about 20 ms is not taken for the user's.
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
    // `point` is converted in place: (15, 30) in a window whose corner is at (200, 100) becomes
    // (215, 130). On failure it is left unchanged.
    point = {point.x + r.left, point.y + r.top};
    return true;
}

float PointDistance(int x1, int y1, int x2, int y2) {
    // The squares are formed in 64 bits, as a difference of 60000 squared exceeds a 32-bit int.
    const long long dx = x2 - x1, dy = y2 - y1;
    return static_cast<float>(std::sqrt(static_cast<double>(dx * dx + dy * dy)));
}
