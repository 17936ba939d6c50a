#include "platform/open_desktop.h"
#include "platform/x11/x11_desktop.h"
#include "screen/game_locator.h"
#include "screen/input.h"
#include "screen/screen_capture.h"
#include "screen/window_search.h"
#include "support/clicker.h"
#include "support/temp_folder.h"
#include "test_pictures.h"
#include "tests/xserver/client_list_manager.h"
#include "tests/xserver/test_window.h"
#include "tests/xserver/xvfb_server.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

namespace {

// The listed windows that belong to the test, top first.
std::vector<WindowInfo> Ours(Desktop& desktop, const std::vector<xcb_window_t>& ids) {
    // Filters without sorting, so the order of TopLevelWindows is kept and callers can check it.
    // An id that is not listed is just absent from the result, which is how the tests see that a
    // window is gone.
    std::vector<WindowInfo> out;
    for (WindowInfo& w : desktop.TopLevelWindows())
        if (std::find(ids.begin(), ids.end(), w.id) != ids.end())
            out.push_back(std::move(w));
    return out;
}

std::vector<WindowId> IdsOf(const std::vector<WindowInfo>& windows) {
    std::vector<WindowId> ids;
    for (const WindowInfo& w : windows)
        ids.push_back(w.id);
    return ids;
}

// The desktops the window list is read from: a full window manager that keeps the stacking list, none
// at all, and one that keeps only the client list (in creation order).
enum class Manager { Openbox, None, ClientListOnly };

// Each test gets its own X server, with one of the managers.
class X11Test : public ::testing::TestWithParam<Manager> {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.Ok()) << server.Error();
        if (GetParam() == Manager::ClientListOnly) {
            manager = std::make_unique<ClientListManager>(server.Display());
            ASSERT_TRUE(manager->Ok());
        }
        std::string problem;
        desktop = X11Desktop::Connect(server.Display().c_str(), problem);
        ASSERT_TRUE(desktop) << problem;
    }

    // Shows a window the way a user's program would and hands its ownership to the test. The
    // checks are EXPECT because gtest's ASSERT macros cannot be used in a function that returns a
    // value, so a failure is recorded and the test goes on.
    std::unique_ptr<TestWindow> Show(const TestWindow::Setup& setup, const PixelImage* picture = nullptr) {
        auto w = std::make_unique<TestWindow>(server.Display(), setup);
        EXPECT_TRUE(w->Ok());
        if (picture)
            w->SetPicture(*picture);
        EXPECT_TRUE(w->Map());
        if (manager)
            manager->Add(w->Id());
        if (WithWindowManager()) {
            // openbox frames the window a moment after mapping it; tests start from the framed window.
            EXPECT_TRUE(Eventually([&] {
                int x = 0, y = 0;
                const auto info = desktop->GetWindow(w->Id());
                // A frame shows as an outer rectangle that starts above the window's own content,
                // by the height of the title bar. Without a frame both tops are equal and the wait
                // would run out.
                return info && w->ScreenOrigin(x, y) && info->rect.top < y;
            }));
        }
        return w;
    }

    // Waits until the window manager (if any) lists `ids` in this order, top first.
    bool Stacked(const std::vector<xcb_window_t>& ids) {
        // Compares the whole list, so a missing window fails just as a wrong order does, while
        // windows of others are filtered out by Ours and do not disturb it.
        const std::vector<WindowId> expected(ids.begin(), ids.end());
        return Eventually([&] { return IdsOf(Ours(*desktop, ids)) == expected; });
    }

    bool WithWindowManager() const { return GetParam() == Manager::Openbox; }

    // Declared first so that it is destroyed last: the desktop's and the manager's connections
    // close while the server still runs.
    XvfbServer server{{.width = 1280, .height = 1024, .windowManager = GetParam() == Manager::Openbox}};
    std::unique_ptr<ClientListManager> manager;
    std::unique_ptr<X11Desktop> desktop;
};

TEST_P(X11Test, NamesTheWindowManagerForABugReport) {
    EXPECT_EQ(desktop->WindowManagerName(), WithWindowManager() ? "Openbox" : "");
}

TEST_P(X11Test, ListsWindowsTopFirstWithTitlesClassesAndOuterRectangles) {
    auto a = Show({.title = "First", .instance = "first", .className = "First", .x = 40, .y = 60});
    auto b = Show({.title = "Second",
                   .instance = "second",
                   .className = "Second",
                   .x = 400,
                   .y = 300,
                   .width = 500,
                   .height = 450,
                   .utf8Title = "Zweite Fenster \xC3\xA4\xE2\x82\xAC"});
    auto c = Show({.title = "Dritte \xE4", .instance = "third", .className = "Third", .x = 700, .y = 100});
    // Mapped in the order a, b, c, so the newest is on top. Waiting for this first makes the
    // indexes below firm: 0 is c, 1 is b and 2 is a.
    ASSERT_TRUE(Stacked({c->Id(), b->Id(), a->Id()}));

    const auto listed = Ours(*desktop, {a->Id(), b->Id(), c->Id()});
    ASSERT_EQ(listed.size(), 3u);
    // Titles are handed out as UTF-8: the single Latin-1 byte E4 set above has to come back as the
    // two bytes C3 A4.
    EXPECT_EQ(listed[0].title, "Dritte \xC3\xA4") << "WM_NAME is Latin-1";
    EXPECT_EQ(listed[1].title, "Zweite Fenster \xC3\xA4\xE2\x82\xAC") << "_NET_WM_NAME wins";
    EXPECT_EQ(listed[2].title, "First");
    EXPECT_EQ(listed[1].classInstance, "second");
    EXPECT_EQ(listed[1].className, "Second");
    for (const WindowInfo& w : listed) {
        EXPECT_TRUE(w.visible);
        EXPECT_FALSE(w.minimised);
        EXPECT_EQ(w.type, WindowType::Normal);
    }

    int x = 0, y = 0;
    ASSERT_TRUE(b->ScreenOrigin(x, y));
    const Rect r = listed[1].rect;
    // A window manager may place the window and choose its frame, so only bounds around the
    // content can be checked. Without one the rectangle is exact: 400 + 500 = 900 on the right and
    // 300 + 450 = 750 at the bottom.
    if (WithWindowManager()) {
        EXPECT_LT(r.top, y) << "the title bar is part of the outer rectangle";
        EXPECT_LE(r.left, x);
        EXPECT_GE(r.right, x + 500);
        EXPECT_GE(r.bottom, y + 450);
    } else {
        EXPECT_EQ(r, (Rect{400, 300, 900, 750}));
        EXPECT_EQ(Point(x, y), (Point{400, 300}));
    }
    // Looking up one window must give the same outer rectangle as the list, since callers mix the
    // two.
    const auto one = desktop->GetWindow(b->Id());
    ASSERT_TRUE(one);
    EXPECT_EQ(one->rect, r);
}

TEST_P(X11Test, CapturesPixelExactAndBlackOffScreen) {
    const PixelImage picture = Pattern(200, 150, 11);
    auto w = Show({.x = 100, .y = 120, .width = 200, .height = 150}, &picture);
    int x = 0, y = 0;
    ASSERT_TRUE(w->ScreenOrigin(x, y));
    PixelImage shot;
    int bpp = 0;
    // Polls because the window's picture reaches the screen some time after mapping. Comparing all
    // pixels at once also rejects a half-drawn window.
    ASSERT_TRUE(Eventually([&] {
        return desktop->CaptureScreen({x, y, x + 200, y + 150}, shot, bpp) &&
               shot.Pixels() == picture.Pixels();
    }));
    EXPECT_EQ(bpp, 32);
    EXPECT_TRUE(desktop->UsesSharedMemory());

    // The screen is 1280 by 1024, so only the first ten columns and rows of this capture lie on
    // it. The image still has the full 20 by 20 size, and the part outside is black: row 15 is
    // screen row 1029, column 15 is screen column 1285.
    ASSERT_TRUE(desktop->CaptureScreen({1270, 1014, 1290, 1034}, shot, bpp));
    EXPECT_EQ(shot.Width(), 20);
    EXPECT_EQ(shot.Height(), 20);
    EXPECT_EQ(shot.Row(15)[5], 0u);
    EXPECT_EQ(shot.Row(5)[15], 0u);

    PixelImage clamped;
    // The free function, unlike the desktop's own method above, cuts the rectangle to the screen.
    // The left edge becomes 0, so the width is x + 200 and the window's first pixel stands in
    // column x.
    ASSERT_TRUE(CaptureScreen(*desktop, {x - 100000, y, x + 200, y + 150}, clamped, bpp));
    EXPECT_EQ(clamped.Width(), x + 200);
    EXPECT_EQ(clamped.Row(0)[x], picture.Row(0)[0]);
}

TEST_P(X11Test, CoveredAndUncovered) {
    const PixelImage picture = Pattern(300, 200, 21);
    auto under = Show({.title = "Under", .x = 100, .y = 100}, &picture);
    auto over = Show({.title = "Over", .x = 300, .y = 200, .width = 200, .height = 150, .fill = 0x00123456});
    ASSERT_TRUE(Stacked({over->Id(), under->Id()}));

    int ux = 0, uy = 0, ox = 0, oy = 0;
    ASSERT_TRUE(under->ScreenOrigin(ux, uy));
    ASSERT_TRUE(over->ScreenOrigin(ox, oy));
    // A point in the content of both windows. The two asserts below guard that, since a window
    // manager may have placed the windows elsewhere than asked, and then the rest would prove
    // nothing.
    const Point inBoth{ox + 10, oy + 10};
    ASSERT_LT(inBoth.x, ux + 300);
    ASSERT_LT(inBoth.y, uy + 200);
    PixelImage shot;
    int bpp = 0;
    ASSERT_TRUE(desktop->CaptureScreen({inBoth.x, inBoth.y, inBoth.x + 1, inBoth.y + 1}, shot, bpp));
    EXPECT_EQ(shot.Row(0)[0], 0x00123456u);
    // The hit must name the client's own window even under openbox, where the frame lies between
    // it and the root.
    EXPECT_EQ(desktop->WindowFromPoint(inBoth).topLevel, over->Id());
    EXPECT_EQ(desktop->WindowFromPoint({ux + 5, uy + 5}).topLevel, under->Id());

    over->Unmap();
    // The same screen point, turned into the lower picture's coordinates. With both windows where
    // they were asked to be, the point is (310, 210) and the pixel is row 110, column 210.
    const std::uint32_t expected = picture.Row(inBoth.y - uy)[inBoth.x - ux];
    EXPECT_TRUE(Eventually([&] {
        return desktop->CaptureScreen({inBoth.x, inBoth.y, inBoth.x + 1, inBoth.y + 1}, shot, bpp) &&
               shot.Row(0)[0] == expected;
    }));
    const WindowHit hit = desktop->WindowFromPoint(inBoth);
    EXPECT_EQ(hit.topLevel, under->Id());
    EXPECT_EQ(hit.window, under->Id()) << "the test window has no children";
    // An unmapped window still exists, so the lookup succeeds and reports it as not visible; a
    // destroyed one is not found at all.
    const auto info = desktop->GetWindow(over->Id());
    ASSERT_TRUE(info);
    EXPECT_FALSE(info->visible);
}

// Only windows a user can see as windows are listed: never an override-redirect one (a menu, or
// mutter's guard window), and under a manager whose client list is empty, nothing else.
TEST_P(X11Test, ListsOnlyRealWindows) {
    // Clear of the other windows, whose mapping waits until they are shown.
    TestWindow guard(server.Display(), {.title = "mutter guard window",
                                        .x = 660,
                                        .y = 500,
                                        .width = 600,
                                        .height = 500,
                                        .overrideRedirect = true});
    ASSERT_TRUE(guard.Ok());
    ASSERT_TRUE(guard.Map());
    // Not handed to the stand-in manager, which then keeps its client list empty.
    TestWindow stray(server.Display(), {.title = "Stray", .x = 300, .y = 50});
    ASSERT_TRUE(stray.Ok());
    ASSERT_TRUE(stray.Map());
    const bool strayListed = GetParam() != Manager::ClientListOnly;
    EXPECT_TRUE(Eventually([&] { return Ours(*desktop, {stray.Id()}).size() == (strayListed ? 1u : 0u); }));
    EXPECT_TRUE(Ours(*desktop, {guard.Id()}).empty());

    auto real = Show({.title = "Real", .x = 20, .y = 300});
    ASSERT_TRUE(Stacked(strayListed ? std::vector<xcb_window_t>{real->Id(), stray.Id()}
                                    : std::vector<xcb_window_t>{real->Id()}));
    EXPECT_TRUE(Ours(*desktop, {guard.Id()}).empty());
}

// XWayland's way: each capture is read from the picture of the window that shows the rectangle, the
// topmost that holds it all. Xvfb's root can be read, so the test switches the desktop over.
TEST_P(X11Test, WindowCopiesShowWhatTheScreenShows) {
    EXPECT_FALSE(desktop->CopiesWindows()) << "Xvfb's root can be read";
    desktop->CopyWindows();
    EXPECT_TRUE(desktop->CopiesWindows());
    const PixelImage picture = Pattern(400, 300, 31);
    auto under = Show({.title = "Under", .x = 100, .y = 100, .width = 400, .height = 300}, &picture);
    auto over = Show({.title = "Over", .x = 700, .y = 500, .width = 200, .height = 150, .fill = 0x00123456});
    ASSERT_TRUE(Stacked({over->Id(), under->Id()}));
    int ux = 0, uy = 0, ox = 0, oy = 0;
    ASSERT_TRUE(under->ScreenOrigin(ux, uy));
    ASSERT_TRUE(over->ScreenOrigin(ox, oy));
    // The frame's right edge, not the content's, is where the window ends on the screen, so the
    // cases that cross the edge are built from it.
    const auto frame = desktop->GetWindow(under->Id());
    ASSERT_TRUE(frame);
    const Rect outer = frame->rect;

    // Distinct from the other expected values, 0 and 0x00123456, so it can serve as the mark for
    // looking the pixel up in the picture.
    constexpr std::uint32_t kFromPicture = 0xFFFFFFFF; // the expected pixel is the picture's own
    struct Case {
        const char* what;
        Rect r;
        Point probe; // a pixel of the capture
        std::uint32_t expected;
    };
    // The cases that cross the edge, traced without a frame: the window spans 100 to 500, so the
    // capture runs from 450 to 540. Probe column 5 is picture column 355, and probe column 70 is
    // screen column 520, 20 pixels beyond the edge, where the bare desktop is black.
    const Case cases[] = {
        {"inside the lower window", {ux + 10, uy + 20, ux + 110, uy + 90}, {7, 9}, kFromPicture},
        {"inside the upper window", {ox + 5, oy + 5, ox + 50, oy + 40}, {3, 4}, 0x00123456},
        {"across the lower window's edge: its part",
         {ux + 350, uy + 10, outer.right + 40, uy + 60},
         {5, 5},
         kFromPicture},
        {"across the lower window's edge: the desktop beyond",
         {ux + 350, uy + 10, outer.right + 40, uy + 60},
         {outer.right + 20 - (ux + 350), 5},
         0u},
        {"on the bare desktop", {1000, 20, 1100, 60}, {50, 20}, 0u},
        {"beyond the screen", {1270, 1014, 1290, 1034}, {15, 15}, 0u},
    };
    // Twice round: the second time each capture starts from the window the one before used.
    for (int round = 0; round < 2; ++round)
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            PixelImage shot;
            int bpp = 0;
            ASSERT_TRUE(desktop->CaptureScreen(c.r, shot, bpp));
            // The capture keeps the size asked for even where the window does not fill it or the
            // screen ends.
            ASSERT_EQ(shot.Width(), c.r.Width());
            ASSERT_EQ(shot.Height(), c.r.Height());
            // Adds the capture's corner to the probe to get the screen point, then takes off the
            // window's origin to get the picture's pixel.
            const std::uint32_t expected =
                c.expected == kFromPicture ? picture.Row(c.r.top + c.probe.y - uy)[c.r.left + c.probe.x - ux]
                                           : c.expected;
            EXPECT_EQ(shot.Row(c.probe.y)[c.probe.x], expected);
        }

    PixelImage shot;
    int bpp = 0;
    ASSERT_TRUE(desktop->CaptureScreen({ux, uy, ux + 400, uy + 300}, shot, bpp));
    EXPECT_EQ(shot.Pixels(), picture.Pixels()) << "pixel exact";

    // The window last read from moves on top of the other: the same rectangle now comes from it.
    const Rect inOver{ox + 20, oy + 20, ox + 60, oy + 50};
    ASSERT_TRUE(desktop->CaptureScreen(inOver, shot, bpp));
    EXPECT_EQ(shot.Row(0)[0], 0x00123456u);
    // Places the 400 by 300 window so that it holds all of inOver, which starts about 120 pixels
    // right of and 70 below its new corner. Moving alone leaves it beneath the other window; the
    // activation raises it.
    under->Move(ox - 100, oy - 50);
    ASSERT_TRUE(desktop->Activate(under->Id()));
    ASSERT_TRUE(Stacked({under->Id(), over->Id()}));
    EXPECT_TRUE(Eventually([&] {
        int x = 0, y = 0;
        // The origin is read anew on each try, because the move may not have been carried out yet
        // and a manager's frame shifts the content.
        return under->ScreenOrigin(x, y) && desktop->CaptureScreen(inOver, shot, bpp) &&
               shot.Row(0)[0] == picture.Row(inOver.top - y)[inOver.left - x];
    }));
}

TEST_P(X11Test, ActivateRaisesAndFocuses) {
    auto a = Show({.title = "A", .x = 100, .y = 100});
    auto b = Show({.title = "B", .x = 200, .y = 150});
    // Fixes the starting order, so that the raise below is a real change and not the order the
    // windows came in.
    ASSERT_TRUE(Stacked({b->Id(), a->Id()}));
    ASSERT_TRUE(desktop->Activate(a->Id()));
    EXPECT_TRUE(Stacked({a->Id(), b->Id()}));
    EXPECT_TRUE(Eventually([&] { return desktop->ActiveWindow() == a->Id(); }));
}

TEST_P(X11Test, ClicksArriveAsTheLogicalButtons) {
    auto w = Show({.title = "Target", .x = 100, .y = 100, .width = 400, .height = 300});
    ASSERT_TRUE(desktop->Activate(w->Id()));
    ASSERT_TRUE(Eventually([&] { return desktop->ActiveWindow() == w->Id(); }));
    int x = 0, y = 0;
    ASSERT_TRUE(w->ScreenOrigin(x, y));
    desktop->MovePointer({x + 40, y + 30});
    // Read back without waiting: a caller may ask for the position right after moving the pointer,
    // so the move must have taken effect by then.
    EXPECT_EQ(desktop->PointerPosition(), (Point{x + 40, y + 30}));
    desktop->PressButton(MouseButton::Primary);
    EXPECT_TRUE(desktop->IsButtonDown(MouseButton::Primary));
    EXPECT_FALSE(desktop->IsButtonDown(MouseButton::Secondary));
    desktop->ReleaseButton(MouseButton::Primary);
    // A window manager that takes clicks for focusing freezes the pointer until it has seen each one.
    EXPECT_TRUE(Eventually([&] { return !desktop->IsButtonDown(MouseButton::Primary); }));
    // The counts passed to WaitForInput are totals since the window was shown, not new events: 2
    // here, 6 after the swapped clicks and 8 after the clicker's.
    EXPECT_EQ(w->WaitForInput(2).size(), 2u);

    // Left-handed mapping: physical button 3 is the primary one.
    xcb_connection_t* c = xcb_connect(server.Display().c_str(), nullptr);
    // The index is the physical button and the value the logical one: physical 1 becomes 3 and
    // physical 3 becomes 1. To deliver the primary button the desktop now has to press physical
    // button 3.
    const std::uint8_t swapped[] = {3, 2, 1};
    std::free(xcb_set_pointer_mapping_reply(c, xcb_set_pointer_mapping(c, 3, swapped), nullptr));
    desktop->PressButton(MouseButton::Primary);
    EXPECT_TRUE(desktop->IsButtonDown(MouseButton::Primary));
    desktop->ReleaseButton(MouseButton::Primary);
    desktop->PressButton(MouseButton::Secondary);
    desktop->ReleaseButton(MouseButton::Secondary);
    EXPECT_EQ(w->WaitForInput(6).size(), 6u);
    const std::uint8_t plain[] = {1, 2, 3};
    std::free(xcb_set_pointer_mapping_reply(c, xcb_set_pointer_mapping(c, 3, plain), nullptr));
    xcb_disconnect(c);

    Clicker clicker(*desktop);
    // A rectangle of one pixel leaves the clicker no choice of point, so the place of the click
    // can be foretold exactly.
    ASSERT_TRUE(clicker.ClickInRect(w->Id(), {60, 70, 61, 71},
                                    {.button = MouseButton::Middle, .restorePointer = true}));
    EXPECT_EQ(desktop->PointerPosition(), (Point{x + 40, y + 30})) << "pointer put back";

    const auto& events = w->WaitForInput(8);
    ASSERT_EQ(events.size(), 8u);
    struct Expected {
        std::uint8_t type, detail;
        int x, y;
    };
    Rect outer;
    ASSERT_TRUE(desktop->GetWindowRect(w->Id(), outer));
    // The clicker counts from the outer rectangle, but events carry positions within the content,
    // so the frame's offset is taken off. Without a frame the outer corner equals (x, y) and the
    // click arrives at (60, 70).
    const Point middle{outer.left + 60 - x, outer.top + 70 - y};
    // Four pairs: primary with the plain mapping, primary and secondary with the swapped one, and
    // the clicker's middle button. The detail is the logical button, so both primary pairs read 1
    // although different physical buttons were pressed.
    const Expected expected[] = {
        {XCB_BUTTON_PRESS, 1, 40, 30},
        {XCB_BUTTON_RELEASE, 1, 40, 30},
        {XCB_BUTTON_PRESS, 1, 40, 30},
        {XCB_BUTTON_RELEASE, 1, 40, 30},
        {XCB_BUTTON_PRESS, 3, 40, 30},
        {XCB_BUTTON_RELEASE, 3, 40, 30},
        {XCB_BUTTON_PRESS, 2, middle.x, middle.y},
        {XCB_BUTTON_RELEASE, 2, middle.x, middle.y},
    };
    for (std::size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(events[i].type, expected[i].type) << i;
        EXPECT_EQ(events[i].detail, expected[i].detail) << i;
        EXPECT_EQ(Point(events[i].x, events[i].y), (Point{expected[i].x, expected[i].y})) << i;
    }
}

// A program that takes clicks for itself the way window managers do for focusing: a synchronous grab
// of the primary button on one window, which freezes the pointer at each press until the program lets
// the events go.
class FreezingGrab {
public:
    FreezingGrab(const std::string& display, xcb_window_t window)
        : m_conn(xcb_connect(display.c_str(), nullptr)) {
        // Synchronous for the pointer and asynchronous for the keyboard, so only the pointer
        // freezes. Any modifier matches, which keeps a lock key from letting a press slip past the
        // grab.
        xcb_grab_button(m_conn, 0, window, XCB_EVENT_MASK_BUTTON_PRESS, XCB_GRAB_MODE_SYNC,
                        XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE, XCB_BUTTON_INDEX_1, XCB_MOD_MASK_ANY);
        // The presses come over another connection, and the server promises no order between
        // connections. Without this round trip a press could overtake the grab.
        Sync();
    }
    ~FreezingGrab() { xcb_disconnect(m_conn); }
    FreezingGrab(const FreezingGrab&) = delete;
    FreezingGrab& operator=(const FreezingGrab&) = delete;

    // The primary button as the core pointer shows it to every client.
    bool CorePrimaryDown() {
        // This reads the state that a frozen pointer holds back: events queued behind the grab do
        // not show in the mask until they are let go. A missing reply counts as not down.
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_conn)).data->root;
        xcb_query_pointer_reply_t* r =
            xcb_query_pointer_reply(m_conn, xcb_query_pointer(m_conn, root), nullptr);
        const bool down = r && (r->mask & XCB_BUTTON_MASK_1) != 0;
        std::free(r);
        return down;
    }
    // A press or release of the primary button from another program, as a hand at the mouse makes one.
    void Hand(bool press) {
        xcb_test_fake_input(m_conn, press ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME,
                            XCB_WINDOW_NONE, 0, 0, 0);
        Sync();
    }
    // Gives the buttons up, so that the queued presses do not start the grab again.
    void LetGo(xcb_window_t window) {
        xcb_ungrab_button(m_conn, XCB_BUTTON_INDEX_1, window, XCB_MOD_MASK_ANY);
        // Still needed after the ungrab, which removes the standing grab but does not end one that
        // a press has already started. This thaws the pointer and lets the queued events through.
        xcb_allow_events(m_conn, XCB_ALLOW_ASYNC_POINTER, XCB_CURRENT_TIME);
        Sync();
    }

private:
    // The server handles one connection's requests in order, so the reply to this harmless query
    // shows that those sent before it are done.
    void Sync() { std::free(xcb_get_input_focus_reply(m_conn, xcb_get_input_focus(m_conn), nullptr)); }
    xcb_connection_t* m_conn;
};

// Our own release must read as released at once even while the pointer is frozen, or our click would
// look like the user's hand on the button; a hand's press still reads as down.
TEST_P(X11Test, ButtonsAreReadFromTheDevicesNotFromAFrozenPointer) {
    // Kept from the window manager, whose own grabs on the windows it manages would race with ours.
    auto w = std::make_unique<TestWindow>(
        server.Display(),
        TestWindow::Setup{
            .title = "Target", .x = 100, .y = 100, .width = 400, .height = 300, .overrideRedirect = true});
    ASSERT_TRUE(w->Ok() && w->Map());
    FreezingGrab grab(server.Display(), w->Id());
    int x = 0, y = 0;
    ASSERT_TRUE(w->ScreenOrigin(x, y));
    desktop->MovePointer({x + 40, y + 30});
    desktop->PressButton(MouseButton::Primary);
    desktop->ReleaseButton(MouseButton::Primary);
    // Proves the setting before the real check: the press started the grab, the release waits
    // behind it, and the core state still says down. Without this the checks below could pass with
    // no freeze at all.
    ASSERT_TRUE(grab.CorePrimaryDown()) << "the grab froze the pointer with our release queued";
    EXPECT_FALSE(desktop->IsButtonDown(MouseButton::Primary));
    EXPECT_FALSE(UserButtonDown(*desktop));

    // The core state stays frozen at down through the hand's press and release, so it could not
    // tell the two apart. Following them takes a read of the devices.
    grab.Hand(true);
    EXPECT_TRUE(desktop->IsButtonDown(MouseButton::Primary));
    EXPECT_TRUE(UserButtonDown(*desktop));
    grab.Hand(false);
    EXPECT_FALSE(desktop->IsButtonDown(MouseButton::Primary));

    grab.LetGo(w->Id());
    // The queued releases now play out and the core state catches up, after which both ways of
    // reading agree.
    EXPECT_TRUE(Eventually([&] { return !grab.CorePrimaryDown(); }));
    EXPECT_FALSE(desktop->IsButtonDown(MouseButton::Primary));
}

TEST_P(X11Test, ZoomChordReachesTheFocusedWindow) {
    auto w = Show({.title = "Browser", .x = 100, .y = 100});
    auto other = Show({.title = "Other", .x = 500, .y = 400});
    if (WithWindowManager()) { // a newly mapped window takes the focus a moment later
        // Lets the newest window take its focus first; arriving later, that focus would undo the
        // activation below and the chord would go to the wrong window.
        ASSERT_TRUE(Eventually([&] { return desktop->ActiveWindow() == other->Id(); }));
    }
    ASSERT_TRUE(desktop->Activate(w->Id()));
    ASSERT_TRUE(Eventually([&] { return desktop->ActiveWindow() == w->Id(); }));
    desktop->TypeChord(ZoomReset::kChord);
    const auto& events = w->WaitForInput(4);
    ASSERT_EQ(events.size(), 4u);
    // Keycodes differ between keyboard maps, so they are looked up from the keysyms for the left
    // Ctrl key and the digit 0. A keycode of 0 means that no key has the symbol.
    const std::uint8_t control = w->Keycode(0xFFE3), zero = w->Keycode(0x30);
    ASSERT_NE(control, 0);
    ASSERT_NE(zero, 0);
    // The chord must nest: Ctrl goes down first and comes up last. An event's state holds the
    // modifiers from just before it, so Ctrl shows in the state of the second press, not in that
    // of its own.
    EXPECT_EQ(events[0].type, XCB_KEY_PRESS);
    EXPECT_EQ(events[0].detail, control);
    EXPECT_EQ(events[1].type, XCB_KEY_PRESS);
    EXPECT_EQ(events[1].detail, zero);
    EXPECT_TRUE(events[1].state & XCB_MOD_MASK_CONTROL) << "0 is pressed while Ctrl is held";
    EXPECT_EQ(events[2].type, XCB_KEY_RELEASE);
    EXPECT_EQ(events[2].detail, zero);
    EXPECT_EQ(events[3].type, XCB_KEY_RELEASE);
    EXPECT_EQ(events[3].detail, control);
}

TEST_P(X11Test, VanishedWindowIsNotFound) {
    auto w = Show({.title = "Short-lived", .x = 100, .y = 100});
    auto child = std::make_unique<TestWindow>(server.Display(), TestWindow::Setup{});
    ASSERT_TRUE(Stacked({w->Id()}));
    const WindowId id = w->Id();
    ASSERT_TRUE(desktop->GetWindow(id));
    w->Destroy();
    // Direct lookups must fail at once, without polling, because a window can vanish between being
    // listed and being used. The list itself is polled further down, as a manager takes a moment
    // to drop the window.
    EXPECT_FALSE(desktop->GetWindow(id));
    EXPECT_FALSE(desktop->Activate(id));
    EXPECT_TRUE(desktop->Descendants(id).empty());
    EXPECT_FALSE(desktop->GetWindow(0x7FFFFFF));
    EXPECT_TRUE(Eventually([&] { return Ours(*desktop, {id}).empty(); }));

    EXPECT_FALSE(desktop->IsWindow(id));
    WindowSearch search(*desktop);
    // The layers above the desktop have to report the vanished window as a plain failure too,
    // rather than work with an old rectangle.
    EXPECT_FALSE(search.RefreshWindowCapture(id));
    Clicker clicker(*desktop);
    EXPECT_FALSE(clicker.ClickInRect(id, {0, 0, 10, 10}, {.restorePointer = true}));
    PixelImage shot;
    int bpp = 0;
    EXPECT_TRUE(desktop->CaptureScreen({0, 0, 10, 10}, shot, bpp)) << "the connection is still good";
}

TEST_P(X11Test, IconifiedWindowIsMinimised) {
    if (!WithWindowManager())
        GTEST_SKIP() << "iconifying needs a window manager";
    auto w = Show({.title = "Tray me", .x = 100, .y = 100});
    ASSERT_TRUE(Stacked({w->Id()}));
    const auto minimised = [&] {
        const auto info = desktop->GetWindow(w->Id());
        // Both are required: a minimised window must not count as visible, or it would be taken
        // for one that can be captured.
        return info && info->minimised && !info->visible;
    };
    // openbox ignores the request while it is still settling a newly managed window.
    bool done = false;
    // Sends the request again after each quarter of a second without effect, up to 20 times, so
    // the test gives up after about five seconds.
    for (int attempt = 0; attempt < 20 && !done; ++attempt) {
        w->Iconify();
        done = Eventually(minimised, std::chrono::milliseconds(250));
    }
    EXPECT_TRUE(done);
}

TEST_P(X11Test, LocatesTheGameInARealWindow) {
    const PixelImage anchor = Pattern(15, 15, 165);
    // A white page with the anchor's pattern copied to column 300, row 250, so the pattern occurs
    // at a known place.
    PixelImage page(800, 600, 0x00FFFFFF);
    for (int y = 0; y < 15; ++y)
        std::copy_n(anchor.Row(y), 15, page.Row(250 + y) + 300);
    auto w = Show({.title = "Twinfold Solitaire - Chromium",
                   .instance = "chromium",
                   .className = "Chromium",
                   .x = 50,
                   .y = 40,
                   .width = 800,
                   .height = 600},
                  &page);
    GameLocator locator(*desktop);
    // Makes the locator look for the test's pattern in place of its own first anchor; it must be
    // set before the first Locate.
    locator.Search().OverrideTemplate(GameLocator::kAnchorFirst, &anchor);
    bool located = false;
    // One call need not find the game, since the search may spread over several cycles; six are
    // allowed here.
    for (int cycle = 0; cycle < 6 && !located; ++cycle)
        located = locator.Locate().has_value();
    EXPECT_TRUE(located);
    EXPECT_EQ(locator.GetWindow(), w->Id());
    int x = 0, y = 0;
    ASSERT_TRUE(w->ScreenOrigin(x, y));
    Rect outer;
    ASSERT_TRUE(desktop->GetWindowRect(w->Id(), outer));
    // The origin is the middle of the 15 by 15 anchor, counted from the outer rectangle: 300 + 7
    // and 250 + 7, plus the frame's offset to the content. Without a frame it is exactly (307,
    // 257).
    EXPECT_EQ(locator.Location().origin, (Point{x - outer.left + 307, y - outer.top + 257}));
    EXPECT_TRUE(locator.Locate()) << "and the next cycle confirms the window";
}

INSTANTIATE_TEST_SUITE_P(Desktop, X11Test,
                         ::testing::Values(Manager::Openbox, Manager::None, Manager::ClientListOnly),
                         [](const auto& info) {
                             // The returned word ends the test's name, as in
                             // Desktop/X11Test.ActivateRaisesAndFocuses/Openbox, so it may hold
                             // only letters, digits and underscores and must differ for each
                             // manager.
                             switch (info.param) {
                             case Manager::Openbox:
                                 return "Openbox";
                             case Manager::None:
                                 return "NoWindowManager";
                             case Manager::ClientListOnly:
                                 return "ClientListOnly";
                             }
                             return "";
                         });

// Environment variables set for one test and restored afterwards.
class ScopedEnv {
public:
    // A null value removes the variable. The old value is copied before the change, as the pointer
    // from getenv may not outlive it; the name is kept as a bare pointer, so pass a literal.
    ScopedEnv(const char* name, const char* value) : m_name(name) {
        if (const char* old = std::getenv(name))
            m_old = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        // A variable that was not set before is removed again rather than left empty, because
        // programs can tell the two apart.
        if (m_old)
            setenv(m_name, m_old->c_str(), 1);
        else
            unsetenv(m_name);
    }

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

TEST(OpenDesktop, SaysWhyThereIsNoDesktop) {
    struct Case {
        const char* display;
        const char* wayland;
        const char* says;
    };
    // DISPLAY is missing or leads nowhere, each with and without a Wayland session. The reason has
    // to fit the session: a Wayland user is told about XWayland, not about a variable.
    const Case cases[] = {
        {nullptr, nullptr, "DISPLAY is not set"},
        {nullptr, "wayland-0", "XWayland is not running"},
        {":4093", nullptr, "No X server answers at DISPLAY=:4093"},
        {":4093", "wayland-0", "XWayland cannot be reached"},
    };
    for (const Case& c : cases) {
        ScopedEnv display("DISPLAY", c.display);
        ScopedEnv wayland("WAYLAND_DISPLAY", c.wayland);
        // Cleared so that the session type of the machine running the tests cannot change which
        // sentence is chosen.
        ScopedEnv session("XDG_SESSION_TYPE", nullptr);
        const DesktopConnection opened = OpenDesktop();
        EXPECT_FALSE(opened.desktop);
        EXPECT_NE(opened.problem.find(c.says), std::string::npos) << opened.problem;
        EXPECT_EQ(std::count(opened.problem.begin(), opened.problem.end(), '.'), 1) << "one sentence";
    }
}

// A display that is there but does not let this user in says so: "no X server" would send the user
// looking for a server that runs. The automatic choice in a Wayland session says the same.
TEST(OpenDesktop, ADisplayThatRefusesTheConnectionSaysSo) {
    // Declared before the server, so the folder with the cookie file is removed only after the
    // server has stopped.
    TempFolder folder;
    const std::string cookies = (folder.Path() / "cookies").string();
    {
        // One cookie that nobody here holds, in the Xauthority format: each field's length, big-endian,
        // then its bytes; a server with no cookie at all would let everyone in.
        std::ofstream out(cookies, std::ios::binary);
        // For example, the 18 characters of the protocol name are written as the bytes 00 12 and
        // then the name itself. The stream closes at the end of this block, so the file is
        // complete before the server reads it.
        const auto field = [&](const std::string& bytes) {
            out.put(static_cast<char>(bytes.size() >> 8)).put(static_cast<char>(bytes.size() & 0xFF)) << bytes;
        };
        out.put('\xFF').put('\xFF'); // any address
        // The order is fixed by the format: address, display number, protocol name, then the
        // cookie's bytes.
        field("");
        field("0");
        field("MIT-MAGIC-COOKIE-1");
        field("0123456789abcdef");
    }
    XvfbServer server({.windowManager = false, .authFile = cookies});
    ASSERT_TRUE(server.Ok()) << server.Error();
    ScopedEnv display("DISPLAY", server.Display().c_str());
    // Names a file that does not exist, so the client has no cookie to offer and does not fall
    // back on the user's own file. The temporary path may die after this line, since setenv copies
    // the value.
    ScopedEnv authority("XAUTHORITY", (folder.Path() / "none").c_str());
    ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
    ScopedEnv session("XDG_SESSION_TYPE", nullptr);
    const DesktopConnection opened = OpenDesktop();
    EXPECT_FALSE(opened.desktop);
    EXPECT_NE(opened.problem.find("refused the connection"), std::string::npos) << opened.problem;
    EXPECT_EQ(std::count(opened.problem.begin(), opened.problem.end(), '.'), 1) << "one sentence";
}

TEST(OpenDesktop, ConnectsToTheDisplay) {
    XvfbServer server({.windowManager = false});
    ASSERT_TRUE(server.Ok()) << server.Error();
    ScopedEnv display("DISPLAY", server.Display().c_str());
    {
        // Both variables are set on purpose, as the tests may themselves run inside a Wayland
        // session, which would make the last check here fail.
        ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
        ScopedEnv session("XDG_SESSION_TYPE", "x11");
        const DesktopConnection opened = OpenDesktop();
        ASSERT_TRUE(opened.desktop) << opened.problem;
        EXPECT_EQ(opened.desktop->ScreenSize(), (Point{1280, 1024}));
        EXPECT_FALSE(opened.desktop->WaylandSession());
    }
    // An X server inside a Wayland session (the nested kind, or XWayland) says so.
    for (const auto& [wayland, session] : {std::pair<const char*, const char*>{"wayland-1", nullptr},
                                           std::pair<const char*, const char*>{nullptr, "wayland"}}) {
        // Either variable alone is enough to mark a Wayland session, so each pass sets one and
        // removes the other. The connection still goes to the X server in DISPLAY.
        ScopedEnv waylandDisplay("WAYLAND_DISPLAY", wayland);
        ScopedEnv sessionType("XDG_SESSION_TYPE", session);
        const DesktopConnection opened = OpenDesktop();
        ASSERT_TRUE(opened.desktop) << opened.problem;
        EXPECT_TRUE(opened.desktop->WaylandSession());
    }
}

} // namespace
