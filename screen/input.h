#pragma once

#include "platform/desktop.h"

#include <functional>
#include <optional>
#include <random>

// Synthetic input through a desktop, on top of its own pointer and buttons (PointerPosition,
// MovePointer, PressButton, ReleaseButton, IsButtonDown): the pointer jumps to screen pixels, buttons
// are the logical ones (the primary is the desktop's main button), keys go to the focused window.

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

// Ctrl+0, the browsers' reset-zoom chord, to the focused window.
void SendZoomReset(Desktop& desktop);

float PointDistance(int x1, int y1, int x2, int y2);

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
