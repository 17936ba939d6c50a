#pragma once

#include "base/pixel_image.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>
#include <xcb/xcb.h>

// A top-level window that a test owns on its X server, on a connection of its own: a title, a class,
// known pixels, and a record of the input events that reach it.
class TestWindow {
public:
    struct Setup {
        std::string title = "Test window"; // WM_NAME, Latin-1
        std::string instance = "twinfold-test";
        std::string className = "Twinfold-test";
        int x = 50, y = 50, width = 300, height = 200;
        std::uint32_t fill = 0x00808080; // 0x00RRGGBB when there is no picture
        std::string utf8Title{};         // _NET_WM_NAME when not empty
        bool overrideRedirect = false;   // kept from the window manager, as menus and tooltips are
    };
    struct InputEvent {
        std::uint8_t type; // XCB_BUTTON_PRESS, XCB_KEY_RELEASE, ...
        std::uint8_t detail;
        std::uint16_t state;
        int x, y; // in the window
    };

    TestWindow(const std::string& display, const Setup& setup);
    ~TestWindow();
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;

    bool Ok() const { return m_connection && m_window; }
    xcb_window_t Id() const { return m_window; }

    // Shows `picture` (the window's size) as the window's content; the server repaints it by itself.
    void SetPicture(const PixelImage& picture);
    // Maps the window and waits until the server shows it.
    bool Map();
    void Unmap();
    void Destroy();
    void Move(int x, int y);
    // The window's top-left (inside its border) on the screen.
    bool ScreenOrigin(int& x, int& y);

    // Waits until at least `count` input events arrived (or the timeout); returns them all.
    const std::vector<InputEvent>&
    WaitForInput(std::size_t count, std::chrono::milliseconds timeout = std::chrono::milliseconds(3000));

    // Asks the window manager to iconify the window.
    void Iconify();

    // The keycode the server gives a keysym (for expectations).
    std::uint8_t Keycode(std::uint32_t keysym);

private:
    void Pump();
    xcb_atom_t Atom(const char* name);

    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_window = 0;
    xcb_pixmap_t m_pixmap = 0;
    xcb_window_t m_root = 0;
    std::uint8_t m_depth = 0;
    int m_width = 0;
    int m_height = 0;
    bool m_mapped = false;
    bool m_exposed = false;
    std::vector<InputEvent> m_input;
};
