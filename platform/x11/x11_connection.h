#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>
#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

// A reply from the X server, freed with it.
template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

// The screen `number` of the display behind `conn`; nullptr when the display has no such screen.
xcb_screen_t* ScreenOf(xcb_connection_t* conn, int number);

// The 32-bit values of a property (atoms, windows, cardinals); empty when it is missing or of
// another format.
template <typename T>
std::vector<T> PropertyValues(const xcb_get_property_reply_t* r) {
    if (!r || r->format != 32)
        return {};
    const auto* data = static_cast<const T*>(xcb_get_property_value(r));
    const int count = xcb_get_property_value_length(r) / 4;
    return std::vector<T>(data, data + std::max(count, 0));
}

// The desktop's connection to an X11 display: its screen and root window, the EWMH atoms and WM_STATE,
// and the waiting for replies. It refuses a display without XTEST, which the program cannot play
// without. Disconnects when it goes.
class X11Connection {
    // Only Open makes one.
    struct OpenKey {
        explicit OpenKey() = default;
    };

public:
    // Connects to `displayName` (nullptr: $DISPLAY). On failure returns nullptr and puts one sentence
    // saying what is missing into `problem`.
    static std::unique_ptr<X11Connection> Open(const char* displayName, std::string& problem);
    explicit X11Connection(OpenKey);
    ~X11Connection();
    X11Connection(const X11Connection&) = delete;
    X11Connection& operator=(const X11Connection&) = delete;

    xcb_connection_t* Get() const { return m_conn; }
    const xcb_screen_t& Screen() const { return *m_screen; }
    xcb_window_t Root() const { return m_screen->root; }
    xcb_ewmh_connection_t& Ewmh() { return m_ewmh; }
    xcb_atom_t WmState() const { return m_wmState; }
    // Whether the server offers the extension (the answer is kept by xcb after the first question).
    bool HasExtension(xcb_extension_t& extension) const;

    // Waits for the reply of a request; an X error (a vanished window, mostly) gives an empty reply and
    // is dropped here, so nothing reaches the event queue or the terminal.
    template <typename F, typename Cookie>
    auto Wait(F replyFn, Cookie cookie) const;

    // Sends what is queued and throws away errors of requests without replies (raising a window that
    // just closed, for instance).
    void Flush();
    // Asks for `longs` 32-bit units of a property of `w`.
    xcb_get_property_cookie_t Ask(xcb_window_t w, xcb_atom_t property, xcb_atom_t type, std::uint32_t longs);
    // Whether the window manager lists `feature` in _NET_SUPPORTED.
    bool Supports(xcb_atom_t feature);
    // The children of `w`, bottom first as the server stacks them; empty when `w` has gone.
    std::vector<xcb_window_t> Children(xcb_window_t w);
    // True once the connection has broken; asks the server, so an idle connection notices too.
    bool Closed();

private:
    xcb_connection_t* m_conn = nullptr;
    xcb_screen_t* m_screen = nullptr;
    xcb_ewmh_connection_t m_ewmh{};
    bool m_ewmhReady = false;
    xcb_atom_t m_wmState = XCB_ATOM_NONE;
};

template <typename F, typename Cookie>
auto X11Connection::Wait(F replyFn, Cookie cookie) const {
    using T =
        std::remove_pointer_t<std::invoke_result_t<F, xcb_connection_t*, Cookie, xcb_generic_error_t**>>;
    xcb_generic_error_t* error = nullptr;
    T* reply = replyFn(m_conn, cookie, &error);
    std::free(error);
    return Reply<T>(reply, &std::free);
}

// An X server listens at the local socket of `displayName` (DISPLAY when null): when a connection
// fails there, the server refused it rather than being absent.
bool X11ServerListens(const char* displayName);
