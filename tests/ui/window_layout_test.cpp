// The window's places in pixels: the dialog-unit conversion, the panes, the ticker's strip, the size
// for the screen's resolution and the place at the right edge.
#include "ui/window_layout.h"

#include <gtest/gtest.h>

namespace {

using namespace window_layout;

// Rect holds edges, not sizes: ShowHint runs from x 27 to 96 and y 152 to 171, so it is 69 wide
// and 19 high. The board view's right edge, 231, lies beyond the 225 pixels of the client area.
TEST(WindowLayout, ControlsFromDialogUnitsAtNinetySixDpi) {
    const std::pair<Control, Rect> cases[] = {
        {Control::BoardView, {0, 0, 231, 151}},    {Control::ShowHint, {27, 152, 96, 171}},
        {Control::PlayHint, {27, 177, 96, 196}},   {Control::Start, {127, 152, 196, 171}},
        {Control::Collapse, {127, 177, 196, 196}},
    };
    for (const auto& [control, rect] : cases)
        EXPECT_EQ(ControlRect(control), rect) << static_cast<int>(control);
    EXPECT_EQ(TemplateClientSize(), (Size{225, 214}));
    EXPECT_EQ(FromDialogUnits(1, 1, 3, 5), (Rect{1, 1, 5, 9})) << "each edge rounded down on its own";
}

// Both panes and the ticker hang from the bottom and right edges. In a 227 x 100 area pane 0 spans
// y 100 - 14 to 100 - 2 and ends at x 227 - 60.
TEST(WindowLayout, StatusPanesAndTickerAlongTheBottomEdge) {
    EXPECT_EQ(StatusPaneRect(0, {227, 100}), (Rect{9, 86, 167, 98}));
    EXPECT_EQ(StatusPaneRect(1, {227, 100}), (Rect{180, 86, 227, 98}));
    EXPECT_EQ(StatusPaneRect(0, {225, 214}), (Rect{9, 200, 165, 212}));
    EXPECT_EQ(TickerRect({225, 214}), (Rect{140, 200, 223, 214}));
    EXPECT_EQ(TickerRect({225, 69}), (Rect{140, 55, 223, 69})) << "collapsed";
}

TEST(WindowLayout, SizeForTheScreensResolution) {
    const Size background{227, 215}, unscaled{225, 238};
    // The size depends on the average of the two resolutions and steps up just past 96, 120 and
    // 144: 98 and 96 average 97, 122 and 120 average 121.
    const std::tuple<int, int, Size> cases[] = {
        {96, 96, unscaled},     {72, 72, unscaled},     {96, 97, unscaled}, // the average rounds down
        {120, 120, {233, 253}}, {98, 96, {233, 253}},   {144, 144, {233, 260}},
        {122, 120, {233, 260}}, {145, 145, {233, 298}}, {192, 192, {233, 298}},
    };
    for (const auto& [x, y, size] : cases)
        EXPECT_EQ(WindowSizeForDpi(x, y, background, unscaled), size) << x << " x " << y;
}

TEST(WindowLayout, OpensAtTheRightEdgeOfTheWorkArea) {
    // The x is the work area's right edge less the window's width, 1920 - 227 = 1693; the y is the
    // area's top.
    EXPECT_EQ(RightEdgePlace({0, 0, 1920, 1080}, {227, 236}), (Point{1693, 0}));
    EXPECT_EQ(RightEdgePlace({0, 32, 1280, 1024}, {227, 236}), (Point{1053, 32})) << "below a top panel";
    EXPECT_EQ(RightEdgePlace({1920, 0, 3840, 1080}, {227, 236}), (Point{3613, 0})) << "a second screen";
    // 200 - 227 would give -27, so the area's left edge wins.
    EXPECT_EQ(RightEdgePlace({0, 0, 200, 200}, {227, 236}), (Point{0, 0})) << "never off the left edge";
}

} // namespace
