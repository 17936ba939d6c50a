// The automatic choice of desktop: X11 wherever it shows a browser or the session is not Wayland, else
// the compositor itself where it opened, else the portals.
#include "platform/open_desktop.h"

#include <gtest/gtest.h>

namespace {

TEST(ChooseDesktop, TakesX11WhereItShowsTheBrowserElseTheWaylandPaths) {
    struct Case {
        // The four flags are positional. Read against the reasons below they are a Wayland
        // session, an X11 display, a browser seen through X11, and a wlroots compositor that
        // opened, so a new order of the fields would change the meaning of each row.
        DesktopFacts facts;
        DesktopKind chosen;
        const char* why;
    };
    const Case cases[] = {
        {{false, true, false, false}, DesktopKind::X11, "an X11 session, even with no browser yet"},
        {{false, false, false, true},
         DesktopKind::X11,
         "an X11 session without a display keeps X11's own error"},
        {{true, true, true, true},
         DesktopKind::X11,
         "XWayland shows a browser: X11 even where wlroots opened"},
        {{true, true, true, false}, DesktopKind::X11, "XWayland shows a browser"},
        {{true, true, false, true}, DesktopKind::Wayland, "no X11 browser on a wlroots compositor"},
        {{true, false, false, true}, DesktopKind::Wayland, "no XWayland on a wlroots compositor"},
        {{true, true, false, false}, DesktopKind::Portal, "no X11 browser, no wlroots protocols"},
        {{true, false, false, false}, DesktopKind::Portal, "no XWayland, no wlroots protocols"},
    };
    // Streaming the row's reason names the failing case, and EXPECT lets the remaining rows run.
    for (const Case& c : cases)
        EXPECT_EQ(ChooseDesktop(c.facts), c.chosen) << c.why;
}

// Parsing is case-sensitive: "Auto" gives an empty optional, not Automatic, so a caller has to
// handle a word that names no desktop.
TEST(ChooseDesktop, AutoIsAWordForTheCommandLine) {
    EXPECT_EQ(ParseDesktopKind("auto"), DesktopKind::Automatic);
    EXPECT_EQ(ParseDesktopKind("portal"), DesktopKind::Portal);
    EXPECT_EQ(ParseDesktopKind("Auto"), std::nullopt);
}

} // namespace
