// What other programs and the user's own hands do on the desktop, for the end-to-end tests.
//
//   x-user press-on-arrival LEFT TOP RIGHT BOTTOM HOLD_MS TIMEOUT_MS
//       Waits for the pointer to come into the screen rectangle (the program moving it onto a card),
//       presses the primary button there at once, as a user would who clicks just then, holds it
//       HOLD_MS while reading the button every 2 ms, and lets go. Prints one line: whether the button
//       stayed down the whole time and whether the pointer moved meanwhile. Exit status 1 when the
//       pointer did not come in within TIMEOUT_MS.
//   x-user keep-above WINDOW
//       Asks the window manager to keep the window above the others, as "always on top" does.
//   x-user grab-key
//       Holds Ctrl+Alt+S for the whole desktop, as a window manager's shortcut does, until ended.
//
// Exit status 2 on bad use or without an X server.
#include "tests/xserver/xcb_support.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <xcb/xtest.h>

namespace {

struct Pointer {
    int x = 0;
    int y = 0;
    bool primaryDown = false;
};

bool Read(xcb_connection_t* c, xcb_window_t root, Pointer& p) {
    const auto r = OwnReply(xcb_query_pointer_reply(c, xcb_query_pointer(c, root), nullptr));
    if (!r)
        return false;
    p = {r->root_x, r->root_y, (r->mask & XCB_BUTTON_MASK_1) != 0};
    return true;
}

void Button(xcb_connection_t* c, xcb_window_t root, bool down) {
    xcb_test_fake_input(c, down ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, root, 0, 0, 0);
    RoundTrip(c);
}

int PressOnArrival(xcb_connection_t* c, xcb_window_t root, char** args) {
    const int left = std::atoi(args[0]), top = std::atoi(args[1]), right = std::atoi(args[2]),
              bottom = std::atoi(args[3]);
    const auto hold = std::chrono::milliseconds(std::atoi(args[4]));
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::atoi(args[5]));
    const auto inside = [&](const Pointer& p) {
        return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
    };
    const auto tick = std::chrono::milliseconds(2);
    Pointer p;
    // Only a pointer that comes in counts: one already inside may be on its way back.
    bool wasOutside = false;
    for (;;) {
        if (!Read(c, root, p))
            return 2;
        if (inside(p) && wasOutside && !p.primaryDown)
            break;
        wasOutside = wasOutside || !inside(p);
        if (std::chrono::steady_clock::now() > until)
            return 1;
        std::this_thread::sleep_for(tick);
    }
    const Pointer pressedAt = p;
    Button(c, root, true);
    bool alwaysDown = true, moved = false;
    const auto release = std::chrono::steady_clock::now() + hold;
    while (std::chrono::steady_clock::now() < release) {
        Pointer now;
        if (Read(c, root, now)) {
            alwaysDown = alwaysDown && now.primaryDown;
            moved = moved || now.x != pressedAt.x || now.y != pressedAt.y;
        }
        std::this_thread::sleep_for(tick);
    }
    Button(c, root, false);
    std::printf("{\"x\": %d, \"y\": %d, \"heldThroughout\": %s, \"pointerMoved\": %s}\n", pressedAt.x,
                pressedAt.y, alwaysDown ? "true" : "false", moved ? "true" : "false");
    return 0;
}

int KeepAbove(xcb_connection_t* c, xcb_window_t root, const char* window) {
    xcb_client_message_event_t e{};
    e.response_type = XCB_CLIENT_MESSAGE;
    e.format = 32;
    e.window = static_cast<xcb_window_t>(std::strtoul(window, nullptr, 0));
    e.type = InternAtom(c, "_NET_WM_STATE");
    e.data.data32[0] = 1; // add
    e.data.data32[1] = InternAtom(c, "_NET_WM_STATE_ABOVE");
    e.data.data32[3] = 2; // from a pager-like tool
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&e));
    RoundTrip(c);
    return 0;
}

int GrabKey(xcb_connection_t* c, xcb_window_t root) {
    // The keycode of "s" from the server's keyboard map.
    const xcb_setup_t* setup = xcb_get_setup(c);
    const auto map = OwnReply(xcb_get_keyboard_mapping_reply(
        c,
        xcb_get_keyboard_mapping(c, setup->min_keycode,
                                 static_cast<std::uint8_t>(setup->max_keycode - setup->min_keycode + 1)),
        nullptr));
    if (!map)
        return 2;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map.get());
    xcb_keycode_t s = 0;
    for (int k = 0; k <= setup->max_keycode - setup->min_keycode && !s; ++k)
        if (syms[k * map->keysyms_per_keycode] == 's')
            s = static_cast<xcb_keycode_t>(setup->min_keycode + k);
    if (!s)
        return 2;
    // With and without Caps Lock and Num Lock, as desktops grab their shortcuts.
    const std::uint16_t lockSets[] = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2,
                                      XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};
    for (const std::uint16_t locks : lockSets)
        xcb_grab_key(c, 1, root, static_cast<std::uint16_t>(XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | locks), s,
                     XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    RoundTrip(c);
    std::printf("grabbed\n");
    std::fflush(stdout);
    while (auto* event = xcb_wait_for_event(c))
        std::free(event);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    const bool known = (command == "press-on-arrival" && argc == 8) ||
                       (command == "keep-above" && argc == 3) || (command == "grab-key" && argc == 2);
    if (!known) {
        std::fprintf(stderr, "usage: x-user press-on-arrival LEFT TOP RIGHT BOTTOM HOLD_MS TIMEOUT_MS\n"
                             "       x-user keep-above WINDOW\n"
                             "       x-user grab-key\n");
        return 2;
    }
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "x-user: no X server\n");
        return 2;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    int status = 2;
    if (command == "press-on-arrival")
        status = PressOnArrival(c, root, argv + 2);
    else if (command == "keep-above")
        status = KeepAbove(c, root, argv[2]);
    else
        status = GrabKey(c, root);
    xcb_disconnect(c);
    return status;
}
