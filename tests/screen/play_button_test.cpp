// PlayButtonSearch as the locator uses it: the start screen's button by its edge, label and rim.
#include "platform/fake/fake_desktop.h"
#include "screen/game_locator.h"
#include "tests/screen/locator_fixture.h"

#include <gtest/gtest.h>
#include <optional>

namespace {

TEST_F(GameLocatorTest, PlayButtonNeedsFiftyDarkPixels) {
    WindowId last = kNoWindow;
    for (const int dark : {49, 50}) {
        GameLocator locator(desktop);
        UseTemplates(locator);
        desktop.CloseWindow(last);
        const WindowId w = AddBrowser({0, 0, 1000, 800});
        DrawPlayButton(w, {100, 100}, dark);
        EXPECT_EQ(locator.Locate().has_value(), dark >= 50) << dark << " dark pixels";
        EXPECT_EQ(locator.Location().origin, (dark >= 50 ? Point{100, 100} : Point{}));
        last = locator.GetWindow();
    }
}

// The locator finds the play button and says where its face is; the press is the engine's hands'.
TEST_F(GameLocatorTest, FindPlayButtonGivesTheButtonsFaceAndPressesNothing) {
    const WindowId w = AddBrowser({200, 100, 1200, 900});
    DrawTemplate(w, GameLocator::kAnchorFirst, {300, 300});
    DrawPlayButton(w, {260, 330}, 60);
    ASSERT_TRUE(m_locator.Locate());
    desktop.ClearEvents();
    const std::optional<Rect> face = m_locator.FindPlayButton();
    ASSERT_TRUE(face.has_value());
    EXPECT_TRUE(desktop.Events().empty());
    EXPECT_GE(face->left, 260 + 11);
    EXPECT_LE(face->right, 260 + 123);
    EXPECT_GE(face->top, 330 - 6);
    EXPECT_LE(face->bottom, 330 + 21);
    EXPECT_LT(face->left, face->right);
    EXPECT_LT(face->top, face->bottom);
    EXPECT_EQ(m_locator.Search().Tolerance(), 0);

    desktop.FillRect(w, {260 + 20, 330 + 12, 260 + 31, 330 + 29}, 0xFFFFFF);
    EXPECT_TRUE(m_locator.FindPlayButton()) << "the capture is the last cycle's";
    ASSERT_TRUE(m_locator.Locate());
    EXPECT_FALSE(m_locator.FindPlayButton()) << "no orange rim";
}

} // namespace
