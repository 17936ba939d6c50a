/*
 * Drives one X window over its own connection and records what the server reports about it.
 * Requests go out through the public methods; events come in only through Pump, which Map and
 * WaitForInput run while they wait, so m_mapped, m_exposed and m_input stand still between those
 * calls. The constructor leaves the window unmapped. A failed connection leaves m_connection null,
 * so callers check Ok() first.
 */
#include "tests/xserver/test_window.h"

#include "tests/xserver/xcb_support.h"
#include "tests/xserver/xvfb_server.h"

#include <algorithm>
#include <cstdlib>
#include <xcb/xcb_icccm.h>

TestWindow::TestWindow(const std::string& display, const Setup& setup)
    : m_width(setup.width), m_height(setup.height) {
    m_connection = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(m_connection)) {
        xcb_disconnect(m_connection);
        m_connection = nullptr;
        return;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
    m_root = screen->root;
    m_depth = screen->root_depth;
    m_window = xcb_generate_id(m_connection);
    // X reads the values in ascending order of their mask bits, so the array must keep this order:
    // back pixel, override-redirect, event mask. Map depends on the exposure and structure masks.
    const std::uint32_t values[] = {setup.fill, setup.overrideRedirect ? 1u : 0u,
                                    XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY |
                                        XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
                                        XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE};
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, m_root,
                      static_cast<std::int16_t>(setup.x), static_cast<std::int16_t>(setup.y),
                      static_cast<std::uint16_t>(setup.width), static_cast<std::uint16_t>(setup.height), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
    xcb_icccm_set_wm_name(m_connection, m_window, XCB_ATOM_STRING, 8,
                          static_cast<std::uint32_t>(setup.title.size()), setup.title.c_str());
    if (!setup.utf8Title.empty())
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_window, Atom("_NET_WM_NAME"),
                            Atom("UTF8_STRING"), 8, static_cast<std::uint32_t>(setup.utf8Title.size()),
                            setup.utf8Title.c_str());
    // WM_CLASS is two strings, each ended by a zero byte, so the length must come from size(): the
    // defaults give 13 + 1 + 13 + 1 = 28 bytes.
    const std::string cls = setup.instance + '\0' + setup.className + '\0';
    xcb_icccm_set_wm_class(m_connection, m_window, static_cast<std::uint32_t>(cls.size()), cls.c_str());
    // A program-given place and size, so that the window manager puts it where the test asks.
    xcb_size_hints_t hints{};
    // The 1 marks the place, and below it the size, as user-specified.
    xcb_icccm_size_hints_set_position(&hints, 1, setup.x, setup.y);
    xcb_icccm_size_hints_set_size(&hints, 1, setup.width, setup.height);
    xcb_icccm_set_wm_normal_hints(m_connection, m_window, &hints);
    xcb_flush(m_connection);
}

TestWindow::~TestWindow() {
    if (!m_connection)
        return;
    if (m_pixmap)
        xcb_free_pixmap(m_connection, m_pixmap);
    xcb_disconnect(m_connection); // destroys what is left of the window
}

void TestWindow::SetPicture(const PixelImage& picture) {
    if (!Ok())
        return;
    if (!m_pixmap) {
        m_pixmap = xcb_generate_id(m_connection);
        xcb_create_pixmap(m_connection, m_depth, m_pixmap, m_window, static_cast<std::uint16_t>(m_width),
                          static_cast<std::uint16_t>(m_height));
    }
    const xcb_gcontext_t gc = xcb_generate_id(m_connection);
    xcb_create_gc(m_connection, gc, m_pixmap, 0, nullptr);
    // Bands small enough for any request size limit.
    const int band = std::max(1, 65536 / std::max(1, picture.Width()));
    // A picture 300 wide and 500 high goes in bands of 218, 218 and 64 rows. The inner max avoids
    // a division by zero; the outer one keeps the step at one row or more, so the loop advances.
    for (int top = 0; top < picture.Height(); top += band) {
        const int rows = std::min(band, picture.Height() - top);
        // Each band is sent as one block, so the picture's rows must lie back to back at four
        // bytes per pixel.
        xcb_put_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_pixmap, gc,
                      static_cast<std::uint16_t>(picture.Width()), static_cast<std::uint16_t>(rows), 0,
                      static_cast<std::int16_t>(top), 0, m_depth,
                      static_cast<std::uint32_t>(picture.Width() * rows * 4),
                      reinterpret_cast<const std::uint8_t*>(picture.Row(top)));
    }
    xcb_free_gc(m_connection, gc);
    // Set again for every picture, and only after drawing: X leaves it undefined whether later
    // drawing into a background pixmap shows. The clear then repaints at once, its zero width and
    // height reaching to the window's edges.
    xcb_change_window_attributes(m_connection, m_window, XCB_CW_BACK_PIXMAP, &m_pixmap);
    xcb_clear_area(m_connection, 0, m_window, 0, 0, 0, 0);
    RoundTrip(m_connection);
}

bool TestWindow::Map() {
    if (!Ok())
        return false;
    // Cleared so that an earlier mapping cannot satisfy the wait. Mapping a window that is already
    // mapped yields no MapNotify, so it must be unmapped before a second call can succeed.
    m_mapped = m_exposed = false;
    xcb_map_window(m_connection, m_window);
    xcb_flush(m_connection);
    return Eventually([&] {
        Pump();
        return m_mapped && m_exposed;
    });
}

void TestWindow::Unmap() {
    if (!Ok())
        return;
    xcb_unmap_window(m_connection, m_window);
    xcb_flush(m_connection);
}

void TestWindow::Destroy() {
    if (!Ok())
        return;
    // m_window keeps its value, so Id() still names the destroyed window and Ok() does not reveal
    // that it is gone.
    xcb_destroy_window(m_connection, m_window);
    RoundTrip(m_connection);
}

void TestWindow::Move(int x, int y) {
    if (!Ok())
        return;
    // Negative places survive the cast: -10 becomes 0xFFFFFFF6, whose low 16 bits the server reads
    // as -10.
    const std::uint32_t values[] = {static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)};
    xcb_configure_window(m_connection, m_window, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, values);
    xcb_flush(m_connection);
}

bool TestWindow::ScreenOrigin(int& x, int& y) {
    if (!Ok())
        return false;
    // Translating the window's own (0, 0) to the root stays right when a window manager has put
    // the window inside a frame. On failure x and y are left untouched.
    const auto r = OwnReply(xcb_translate_coordinates_reply(
        m_connection, xcb_translate_coordinates(m_connection, m_window, m_root, 0, 0), nullptr));
    if (!r)
        return false;
    x = r->dst_x;
    y = r->dst_y;
    return true;
}

xcb_atom_t TestWindow::Atom(const char* name) {
    return InternAtom(m_connection, name);
}

void TestWindow::Iconify() {
    if (!Ok())
        return;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = m_window;
    message.type = Atom("WM_CHANGE_STATE");
    message.data.data32[0] = XCB_ICCCM_WM_STATE_ICONIC;
    // Sent to the root with the substructure masks, because that is where a window manager
    // listens; without one nothing happens.
    xcb_send_event(m_connection, 0, m_root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(m_connection);
}

void TestWindow::Pump() {
    while (xcb_generic_event_t* e = xcb_poll_for_event(m_connection)) {
        // The mask drops the top bit, which marks events made by SendEvent. The recorded type
        // keeps it: a sent button press is stored as 0x84, not 4.
        switch (e->response_type & 0x7F) {
        case XCB_MAP_NOTIFY:
            m_mapped = true;
            break;
        case XCB_EXPOSE:
            m_exposed = true;
            break;
        case XCB_BUTTON_PRESS:
        case XCB_BUTTON_RELEASE: {
            const auto* b = reinterpret_cast<xcb_button_press_event_t*>(e);
            m_input.push_back({b->response_type, b->detail, b->state, b->event_x, b->event_y});
            break;
        }
        case XCB_KEY_PRESS:
        case XCB_KEY_RELEASE: {
            const auto* k = reinterpret_cast<xcb_key_press_event_t*>(e);
            m_input.push_back({k->response_type, k->detail, k->state, k->event_x, k->event_y});
            break;
        }
        default:
            break;
        }
        std::free(e);
    }
}

// The count covers the whole record since construction, not new events: after two, waiting for
// another press and release takes a count of 4. On a timeout the list is shorter, so callers check
// its size. The reference is to m_input itself, which later waits may extend.
const std::vector<TestWindow::InputEvent>& TestWindow::WaitForInput(std::size_t count,
                                                                    std::chrono::milliseconds timeout) {
    Eventually(
        [&] {
            Pump();
            return m_input.size() >= count;
        },
        timeout);
    return m_input;
}

std::uint8_t TestWindow::Keycode(std::uint32_t keysym) {
    const xcb_setup_t* setup = xcb_get_setup(m_connection);
    const int count = setup->max_keycode - setup->min_keycode + 1;
    const auto map = OwnReply(xcb_get_keyboard_mapping_reply(
        m_connection,
        xcb_get_keyboard_mapping(m_connection, setup->min_keycode, static_cast<std::uint8_t>(count)),
        nullptr));
    if (!map)
        return 0;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map.get());
    // Row k belongs to keycode min_keycode + k, so with a minimum of 8 row 0 is keycode 8. Every
    // column is searched, so a shifted symbol also matches, without telling that Shift is needed.
    // Keycodes start at 8 in X, which leaves 0 free to mean "not found".
    for (int k = 0; k < count; ++k)
        for (int i = 0; i < map->keysyms_per_keycode; ++i)
            if (syms[k * map->keysyms_per_keycode + i] == keysym)
                return static_cast<std::uint8_t>(setup->min_keycode + k);
    return 0;
}
