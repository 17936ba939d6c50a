// AnchorSearch as the locator uses it: the anchor's forms at 1:1.
#include "screen/game_locator.h"
#include "tests/screen/locator_fixture.h"

#include <gtest/gtest.h>

namespace {

// The third form's centre (300, 100) gives origin (239, 94), an offset of (-61, -6). A fresh
// locator then sees all three forms in the top-left quarter; it has no earlier match that could
// steer its search.
TEST_F(GameLocatorTest, FirstFormWinsAndThirdFormIsOffset) {
    const WindowId w = AddBrowser({0, 0, 1000, 800});
    DrawTemplate(w, GameLocator::kAnchorThird, {300, 100});
    ASSERT_TRUE(m_locator.Locate());
    EXPECT_EQ(m_locator.Location().origin, (Point{239, 94}));

    DrawTemplate(w, GameLocator::kAnchorFirst, {350, 200});
    DrawTemplate(w, GameLocator::kAnchorSecond, {150, 50});
    GameLocator again(desktop);
    UseTemplates(again);
    ASSERT_TRUE(again.Locate());
    EXPECT_EQ(again.Location().origin, (Point{350, 200})) << "165 is tried before 188 and 187";
    EXPECT_EQ(again.Search().Tolerance(), 0);
}

} // namespace
