/*
 * Computes the main window's geometry with integer arithmetic and no stored state. Control places
 * and the template size come from dialog units; the status panes and ticker are measured from the
 * client size passed in, so they follow a resized window.
 */
#include "ui/window_layout.h"

#include <algorithm>

namespace window_layout {

namespace {

constexpr int kBaseUnitX = 6;  // pixels per 4 horizontal dialog units
constexpr int kBaseUnitY = 13; // pixels per 8 vertical dialog units

int UnitsToX(int units) {
    return units * kBaseUnitX / 4;
}

int UnitsToY(int units) {
    return units * kBaseUnitY / 8;
}

constexpr int kBaseDpi = 96;

} // namespace

// Width and height are converted on their own, so equal controls keep equal sizes wherever they
// lie. For (18, 94, 46, 12) the top is 152 and the height 19, so the bottom is 171; converting the
// bottom edge, 106 units, would give 172.
Rect FromDialogUnits(int x, int y, int width, int height) {
    const int left = UnitsToX(x), top = UnitsToY(y);
    return {left, top, left + UnitsToX(width), top + UnitsToY(height)};
}

Rect ControlRect(Control control) {
    switch (control) {
    case Control::BoardView:
        return FromDialogUnits(0, 0, 154, 93);
    case Control::ShowHint:
        return FromDialogUnits(18, 94, 46, 12);
    case Control::PlayHint:
        return FromDialogUnits(18, 109, 46, 12);
    case Control::Start:
        return FromDialogUnits(85, 94, 46, 12);
    case Control::Collapse:
        return FromDialogUnits(85, 109, 46, 12);
    }
    // Reached only by a value outside the enumerators, such as one cast from another id.
    return {};
}

// Gives 225 x 214 pixels; the height is 214.5 before truncation.
Size TemplateClientSize() {
    const Rect r = FromDialogUnits(0, 0, 150, 132);
    return {r.Width(), r.Height()};
}

Rect StatusPaneRect(int pane, Size client) {
    const int top = client.height - 14, bottom = client.height - 2;
    return pane == 0 ? Rect{9, top, client.width - 60, bottom} : Rect{180, top, client.width, bottom};
}

Rect TickerRect(Size client) {
    const int left = client.width - 85, top = client.height - 14;
    return {left, top, left + 83, top + 14};
}

Size WindowSizeForDpi(int dpiX, int dpiY, Size background, Size unscaled) {
    const int dpi = (dpiX + dpiY) / 2;
    if (dpi <= kBaseDpi)
        return unscaled;
    // Hundredths, so that the products truncate exactly as the factors read.
    const int heightPercent = dpi <= 120 ? 118 : dpi <= 144 ? 121 : 139;
    // Multiplying before dividing keeps the fraction until the end: a 225 x 250 background at 120
    // dpi gives 231 x 295.
    return {background.width * 103 / 100, background.height * heightPercent / 100};
}

// A frame wider than the work area starts at its left edge and runs over on the right, so the
// window's left side stays in view.
Point RightEdgePlace(const Rect& workArea, Size frame) {
    return {std::max(workArea.left, workArea.right - frame.width), workArea.top};
}

} // namespace window_layout
