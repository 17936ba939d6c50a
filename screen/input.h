#pragma once

#include "platform/desktop.h"

#include <functional>
#include <optional>

// What the pointer and the buttons say about a press, read through a desktop (PointerPosition,
// IsButtonDown, WindowFromPoint): whether the user holds the mouse, and what stands in the way of a
// press of ours. Buttons are the logical ones (the primary is the desktop's main button). Nothing here
// presses: the engine's hands do, after these checks.

// True when the primary button is not held: the user is not handling the mouse.
bool IsMouseFree(Desktop& desktop);

// What stands in the way of a press meant for a window, read just before it is made.
enum class PressHazard {
    None,
    Covered,    // the point is not the window's (nor a child's) as the server sees it
    UserButton, // the user holds a mouse button
};
// Just before a press at `screen` for `window`: a press goes wherever the server routes it, so the
// window under the point must be `window` or one of its children, and no button may be down: a press
// of ours would land on the user's, and our release would end it.
PressHazard CheckPress(Desktop& desktop, WindowId window, Point screen);
// A button down that our own press of `own` (while it is down) does not explain is the user's.
bool UserButtonDown(Desktop& desktop, std::optional<MouseButton> own = std::nullopt);
// Just after a release of ours: whether a button of the user's is down. A desktop that reads only the
// pointer's state as a whole may show our release a moment late, so a button counts as the user's only
// while it stays down a little longer than that; a hand's press lasts far longer. `pause` waits between
// the looks.
bool UserButtonAfterRelease(Desktop& desktop, const std::function<void(int)>& pause);

// Adds the top-left corner of the window's outer rectangle; false (point unchanged) when it is gone.
bool WindowToScreen(Desktop& desktop, WindowId window, Point& point);

float PointDistance(int x1, int y1, int x2, int y2);
