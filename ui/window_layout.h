#pragma once

#include "base/geometry.h"

// Where the main window's parts lie, in pixels of its client area (the area under the menu bar).
//
// The window is laid out by its dialog template in dialog units. They become pixels here and nowhere
// else, with the base units of the template's font, 8-point MS Sans Serif, at 96 dpi: 6 x 13 pixels
// per 4 horizontal and 8 vertical units, rounded down. The artwork was drawn around the same pixels.
namespace window_layout {

struct Size {
    int width = 0;
    int height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

// Pixels of a rectangle given in dialog units (left, top, width, height).
Rect FromDialogUnits(int x, int y, int width, int height);

// The controls of the template, by their ids.
enum class Control {
    BoardView = 1000,
    Start = 1004,
    ShowHint = 1011,
    PlayHint = 1012,
    Collapse = 1013,
};

// The control's place in the expanded window.
Rect ControlRect(Control control);
// The client area as the template gives it (150 x 132 units).
Size TemplateClientSize();

// The collapsed window hides the board: it is this much shorter, its buttons sit this much higher,
// and its background shows from this row down.
constexpr int kCollapseDelta = 145;

// The two status panes along the bottom edge of a client area (0: the status line, 1: the clock).
// They overlap when the area is wider than 240 pixels; the clock is drawn last.
Rect StatusPaneRect(int pane, Size client);
// The news ticker's strip in the bottom-right corner of a client area.
Rect TickerRect(Size client);

// The window's size for the screen's logical dots per inch. Up to 96 dpi it is `unscaled`; above, it
// is the background picture's width x 1.03 and its height x 1.18 (up to 120 dpi), 1.21 (up to 144)
// or 1.39, truncated. `dpiX` and `dpiY` are averaged first, rounding down.
Size WindowSizeForDpi(int dpiX, int dpiY, Size background, Size unscaled);

// The top-left corner for a window of outer size `frame` at the right edge of the work area, at its
// top: the middle of the screen, where a game usually shows, stays free.
Point RightEdgePlace(const Rect& workArea, Size frame);

} // namespace window_layout
