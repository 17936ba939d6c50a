// The window's keys as Help lists them and the tooltips say them.
#include "ui/window_keys.h"

#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace {

// The close key is counted with the button keys. A set drops duplicates, so if two entries share a
// key the size falls short of the button count plus one.
TEST(WindowKeys, EachButtonHasAKeyOfItsOwn) {
    std::set<std::string> keys;
    for (const ButtonKey& b : window_keys::kButtons)
        keys.insert(b.key);
    keys.insert(window_keys::kClose);
    EXPECT_EQ(keys.size(), std::size(window_keys::kButtons) + 1) << "a key shared would do one thing only";
}

TEST(WindowKeys, TheListSaysWhereTheStopKeyWorks) {
    struct Case {
        const char* stopKey;
        bool fromAnywhere;
        const char* stopLine; // empty: no line for the stop key
    };
    const Case cases[] = {
        {"Ctrl+Alt+S", true, "Ctrl+Alt+S  stop autoplay from anywhere on the desktop"},
        {"Super+F9", false, "Super+F9  stop autoplay while this window has the focus"},
        {"", false, ""},
    };
    const std::vector<std::string> buttons = {
        "Ctrl+H  Show Hint: mark the next move on the board",
        "Ctrl+P  Play Hint: play the next move with the mouse",
        "Ctrl+S  Start or Stop: autoplay on or off",
        "Ctrl+B  Collapse or Expand: hide or show the board",
    };
    // Whole vectors are compared, so order counts: four button lines, then the stop key's line if
    // there is one, then Esc.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stopKey);
        std::vector<std::string> expected = buttons;
        // An empty key gives no line at all, not one with a blank key, so Esc then follows the
        // buttons directly.
        if (*c.stopLine)
            expected.push_back(c.stopLine);
        expected.push_back("Esc  close the window");
        EXPECT_EQ(KeyListLines(c.stopKey, c.fromAnywhere), expected);
    }
}

} // namespace
