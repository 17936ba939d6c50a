// The stop key on a real X server: the chord reaches the program whatever has the focus and whatever
// the lock keys, a chord that another client holds is refused, and releasing the grab frees it.
#include "platform/x11/x11_desktop.h"
#include "tests/xserver/test_window.h"
#include "tests/xserver/xvfb_server.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

namespace {

constexpr std::uint32_t kControlL = 0xFFE3, kAltL = 0xFFE9, kNumLock = 0xFF7F, kCapsLock = 0xFFE5;

// A client of its own that types through XTest and can hold a grab of its own.
class Keyboard {
public:
    explicit Keyboard(const std::string& display) : m_conn(xcb_connect(display.c_str(), nullptr)) {
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_conn)).data->root;
        m_window = std::make_unique<TestWindow>(display, TestWindow::Setup{});
    }
    ~Keyboard() { xcb_disconnect(m_conn); }

    std::uint8_t Code(std::uint32_t keysym) { return m_window->Keycode(keysym); }

    // Presses the keys in order and releases them in reverse, as a person types a chord.
    void Type(std::initializer_list<std::uint32_t> keysyms) {
        for (const std::uint32_t k : keysyms)
            Fake(XCB_KEY_PRESS, Code(k));
        for (auto it = std::rbegin(keysyms); it != std::rend(keysyms); ++it)
            Fake(XCB_KEY_RELEASE, Code(*it));
        Sync();
    }

    bool Grab(std::uint16_t modifiers, std::uint32_t keysym) {
        xcb_generic_error_t* error =
            xcb_request_check(m_conn, xcb_grab_key_checked(m_conn, 1, m_root, modifiers, Code(keysym),
                                                           XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        std::free(error);
        return error == nullptr;
    }

private:
    void Fake(std::uint8_t type, std::uint8_t code) {
        xcb_test_fake_input(m_conn, type, code, XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0, 0);
    }
    void Sync() { std::free(xcb_get_input_focus_reply(m_conn, xcb_get_input_focus(m_conn), nullptr)); }

    xcb_connection_t* m_conn;
    xcb_window_t m_root = 0;
    std::unique_ptr<TestWindow> m_window;
};

class X11StopKeyTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.Ok()) << server.Error();
        std::string problem;
        desktop = X11Desktop::Connect(server.Display().c_str(), problem);
        ASSERT_TRUE(desktop) << problem;
    }

    // Presses arrive asynchronously: waits until some have come, or `wait` passed.
    int PressesSeen(std::chrono::milliseconds wait = std::chrono::milliseconds(2000)) {
        int presses = 0;
        Eventually(
            [&] {
                presses += desktop->TakeStopKeyPresses();
                return presses > 0;
            },
            wait);
        return presses;
    }
    static constexpr std::chrono::milliseconds kNone{300};

    XvfbServer server{{.windowManager = false}};
    std::unique_ptr<X11Desktop> desktop;
    const KeyChord chord = *ParseKeyChord("Ctrl+Alt+S");
};

TEST_F(X11StopKeyTest, ThePressReachesUsWhateverTheLockKeys) {
    Keyboard keyboard(server.Display());
    ASSERT_EQ(desktop->GrabStopKey(chord), KeyGrab::Grabbed);

    keyboard.Type({kControlL, kAltL, 's'});
    EXPECT_EQ(PressesSeen(), 1);

    keyboard.Type({kNumLock}); // Num Lock on
    keyboard.Type({kCapsLock});
    keyboard.Type({kControlL, kAltL, 's'});
    EXPECT_EQ(PressesSeen(), 1) << "with Num Lock and Caps Lock on";
    keyboard.Type({kNumLock});
    keyboard.Type({kCapsLock});

    keyboard.Type({kControlL, 's'});
    keyboard.Type({kAltL, 's'});
    keyboard.Type({kControlL, kAltL, 'd'});
    EXPECT_EQ(PressesSeen(kNone), 0) << "other chords are not ours";

    desktop->ReleaseStopKey();
    keyboard.Type({kControlL, kAltL, 's'});
    EXPECT_EQ(PressesSeen(kNone), 0) << "released";
}

TEST_F(X11StopKeyTest, AChordAnotherClientHoldsIsRefusedAndAnotherCanBeTaken) {
    Keyboard keyboard(server.Display());
    ASSERT_TRUE(keyboard.Grab(XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1, 's'));
    EXPECT_EQ(desktop->GrabStopKey(chord), KeyGrab::Taken);

    const KeyChord other = *ParseKeyChord("Ctrl+Alt+T");
    ASSERT_EQ(desktop->GrabStopKey(other), KeyGrab::Grabbed);
    keyboard.Type({kControlL, kAltL, 't'});
    EXPECT_EQ(PressesSeen(), 1);
}

} // namespace
