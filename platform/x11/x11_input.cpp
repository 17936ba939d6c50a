#include "platform/x11/x11_input.h"

#include "platform/x11/x11_connection.h"

#include <cstdlib>
#include <xcb/xinput.h>
#include <xcb/xtest.h>

namespace {

// The input extension's version whose device listing we read; the device-state request of its first
// version takes 8-bit device ids.
constexpr std::uint32_t kInputMajor = 2;
constexpr std::uint32_t kInputMinor = 0;
constexpr xcb_input_device_id_t kLastCoreDeviceId = 255;

constexpr xcb_keysym_t kControlL = 0xFFE3;
constexpr xcb_keysym_t kDigit0 = 0x30;

std::uint8_t Logical(MouseButton button) {
    switch (button) {
    case MouseButton::Primary:
        return 1;
    case MouseButton::Middle:
        return 2;
    case MouseButton::Secondary:
        return 3;
    }
    return 1;
}

// Walks the classes of a device-state reply, bounded by the reply's own length.
bool ButtonBitSet(const xcb_input_query_device_state_reply_t* reply, std::uint8_t button) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(reply);
    // A reply's length counts the 4-byte words after its fixed 32 bytes.
    const std::size_t end = sizeof(xcb_input_query_device_state_reply_t) + std::size_t{reply->length} * 4;
    std::size_t at = sizeof(xcb_input_query_device_state_reply_t);
    for (int i = 0; i < reply->num_classes && at + sizeof(xcb_input_input_state_t) <= end; ++i) {
        const auto* state = reinterpret_cast<const xcb_input_input_state_t*>(bytes + at);
        if (state->len < sizeof(xcb_input_input_state_t) || at + state->len > end)
            return false;
        if (state->class_id == XCB_INPUT_INPUT_CLASS_BUTTON &&
            state->len >= sizeof(xcb_input_button_state_t)) {
            const auto* buttons = reinterpret_cast<const xcb_input_button_state_t*>(state);
            return button < buttons->num_buttons + 1 &&
                   (buttons->buttons[button / 8] >> (button % 8) & 1) != 0;
        }
        at += state->len;
    }
    return false;
}

} // namespace

X11Input::X11Input(X11Connection& conn)
    : m_conn(conn), m_keySymbols(xcb_key_symbols_alloc(conn.Get()), &xcb_key_symbols_free) {
    if (m_conn.HasExtension(xcb_input_id))
        if (auto version = m_conn.Wait(xcb_input_xi_query_version_reply,
                                       xcb_input_xi_query_version(m_conn.Get(), kInputMajor, kInputMinor)))
            m_deviceStates = version->major_version >= kInputMajor;
}

Point X11Input::PointerPosition() {
    auto r = m_conn.Wait(xcb_query_pointer_reply, xcb_query_pointer(m_conn.Get(), m_conn.Root()));
    return r ? Point{r->root_x, r->root_y} : Point{};
}

void X11Input::MovePointer(Point p) {
    xcb_test_fake_input(m_conn.Get(), XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, m_conn.Root(),
                        static_cast<std::int16_t>(p.x), static_cast<std::int16_t>(p.y), 0);
    m_conn.Flush();
}

void X11Input::PressButton(MouseButton button) {
    FakeButton(button, true);
}

void X11Input::ReleaseButton(MouseButton button) {
    FakeButton(button, false);
}

bool X11Input::IsButtonDown(MouseButton button) {
    if (const auto down = DeviceButtonDown(button))
        return *down;
    auto r = m_conn.Wait(xcb_query_pointer_reply, xcb_query_pointer(m_conn.Get(), m_conn.Root()));
    if (!r)
        return false;
    // The state mask is in logical buttons, after the pointer mapping.
    const std::uint16_t mask = static_cast<std::uint16_t>(XCB_BUTTON_MASK_1 << (Logical(button) - 1));
    return (r->mask & mask) != 0;
}

void X11Input::PressKey(Key key) {
    FakeKey(key, true);
}

void X11Input::ReleaseKey(Key key) {
    FakeKey(key, false);
}

std::vector<std::uint8_t> X11Input::PointerMap() {
    auto r = m_conn.Wait(xcb_get_pointer_mapping_reply, xcb_get_pointer_mapping(m_conn.Get()));
    if (!r)
        return {};
    const std::uint8_t* map = xcb_get_pointer_mapping_map(r.get());
    return std::vector<std::uint8_t>(map, map + xcb_get_pointer_mapping_map_length(r.get()));
}

// XTest presses physical buttons; the pointer mapping decides which logical button that makes.
std::uint8_t X11Input::Physical(MouseButton button) {
    const std::uint8_t logical = Logical(button);
    const auto map = PointerMap();
    for (std::size_t i = 0; i < map.size(); ++i)
        if (map[i] == logical)
            return static_cast<std::uint8_t>(i + 1);
    return logical;
}

// Whether a pointer device attached to the core pointer holds `button` down; empty when the server
// cannot say. The core pointer's own state is not enough: while a client holds the pointer frozen (a
// window manager that takes clicks for focusing does, until it has seen each one), the release of our
// own press waits in the server's queue and the core state still shows the button down, although no
// device holds it.
std::optional<bool> X11Input::DeviceButtonDown(MouseButton button) {
    if (!m_deviceStates)
        return std::nullopt;
    xcb_connection_t* conn = m_conn.Get();
    auto devices =
        m_conn.Wait(xcb_input_xi_query_device_reply, xcb_input_xi_query_device(conn, XCB_INPUT_DEVICE_ALL));
    if (!devices)
        return std::nullopt;
    std::vector<xcb_input_query_device_state_cookie_t> cookies;
    for (auto it = xcb_input_xi_query_device_infos_iterator(devices.get()); it.rem;
         xcb_input_xi_device_info_next(&it))
        if (it.data->type == XCB_INPUT_DEVICE_TYPE_SLAVE_POINTER && it.data->enabled &&
            it.data->deviceid <= kLastCoreDeviceId)
            cookies.push_back(
                xcb_input_query_device_state(conn, static_cast<std::uint8_t>(it.data->deviceid)));
    // Devices keep the buttons as pressed, before the pointer mapping turns them into logical ones.
    const std::uint8_t physical = Physical(button);
    bool down = false;
    for (const auto cookie : cookies)
        if (auto state = m_conn.Wait(xcb_input_query_device_state_reply, cookie))
            down = ButtonBitSet(state.get(), physical) || down;
    return down;
}

void X11Input::FakeButton(MouseButton button, bool press) {
    xcb_test_fake_input(m_conn.Get(), press ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, Physical(button),
                        XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0, 0);
    m_conn.Flush();
}

void X11Input::FakeKey(Key key, bool press) {
    const xcb_keysym_t sym = key == Key::Control ? kControlL : kDigit0;
    std::lock_guard lock(m_keyLock);
    xcb_keycode_t* codes = xcb_key_symbols_get_keycode(m_keySymbols.get(), sym);
    if (!codes)
        return;
    const xcb_keycode_t code = codes[0];
    std::free(codes);
    if (code == XCB_NO_SYMBOL)
        return;
    xcb_test_fake_input(m_conn.Get(), press ? XCB_KEY_PRESS : XCB_KEY_RELEASE, code, XCB_CURRENT_TIME,
                        XCB_WINDOW_NONE, 0, 0, 0);
    m_conn.Flush();
}
