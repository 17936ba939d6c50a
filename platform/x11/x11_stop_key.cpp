// The stop key on X11: a passive grab of one key chord on the root window, on a connection of its own
// whose only events are the chord's presses.
#include "platform/x11/x11_connection.h"
#include "platform/x11/x11_desktop.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

namespace {

constexpr std::uint32_t kAltL = 0xFFE9, kAltR = 0xFFEA, kMetaL = 0xFFE7;
constexpr std::uint32_t kSuperL = 0xFFEB, kSuperR = 0xFFEC;
constexpr std::uint32_t kNumLock = 0xFF7F;
// The core protocol's Access error, which the server returns when another client already holds the
// same key grab.
constexpr std::uint8_t kBadAccess = 10;

// Copies the malloc'd, XCB_NO_SYMBOL-terminated array into a vector, so callers have nothing to
// free. An empty result means no key produces the keysym.
std::vector<xcb_keycode_t> KeycodesOf(xcb_key_symbols_t* symbols, std::uint32_t keysym) {
    std::vector<xcb_keycode_t> out;
    if (xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, keysym)) {
        for (const xcb_keycode_t* c = codes; *c != XCB_NO_SYMBOL; ++c)
            out.push_back(*c);
        std::free(codes);
    }
    return out;
}

// The modifier bits the server has bound to the keys of `keysyms`; `fallback` when none is bound.
std::uint16_t ModifierOf(xcb_connection_t* conn, xcb_key_symbols_t* symbols,
                         std::initializer_list<std::uint32_t> keysyms, std::uint16_t fallback) {
    Reply<xcb_get_modifier_mapping_reply_t> map(
        xcb_get_modifier_mapping_reply(conn, xcb_get_modifier_mapping(conn), nullptr), &std::free);
    if (!map)
        return fallback;
    std::vector<xcb_keycode_t> wanted;
    for (const std::uint32_t sym : keysyms)
        for (const xcb_keycode_t code : KeycodesOf(symbols, sym))
            wanted.push_back(code);
    // The reply holds eight rows of `perModifier` keycodes, ordered Shift, Lock, Control, Mod1 to
    // Mod5, so a row's number is also its mask bit. With four codes per row, codes[12] to
    // codes[15] belong to Mod1, and a match there sets 1 << 3 = 8.
    const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(map.get());
    const int perModifier = map->keycodes_per_modifier;
    std::uint16_t mask = 0;
    for (int modifier = 0; modifier < 8; ++modifier)
        for (int i = 0; i < perModifier; ++i) {
            const xcb_keycode_t code = codes[modifier * perModifier + i];
            // Zero fills the unused slots of a row.
            if (code != 0 && std::find(wanted.begin(), wanted.end(), code) != wanted.end())
                mask |= static_cast<std::uint16_t>(1u << modifier);
        }
    return mask ? mask : fallback;
}

} // namespace

// Owns the second connection and the grabs made on it. `grabbed` holds just the sets the server
// accepted, all for `keycode`, so Ungrab must run before `keycode` changes. Ungrab also needs
// `conn` set, which GrabStopKey does right after creating the object.
struct X11Desktop::StopKeyGrab {
    xcb_connection_t* conn = nullptr;
    xcb_window_t root = 0;
    xcb_keycode_t keycode = 0;
    std::vector<std::uint16_t> grabbed; // the modifier sets grabbed, one per state of the lock keys

    ~StopKeyGrab() {
        Ungrab();
        if (conn)
            xcb_disconnect(conn);
    }

    void Ungrab() {
        for (const std::uint16_t mods : grabbed)
            xcb_ungrab_key(conn, keycode, root, mods);
        grabbed.clear();
        // The ungrab requests have no replies that would push them out; unflushed, they could wait
        // in xcb's buffer while the chord stays grabbed.
        xcb_flush(conn);
    }
};

// Defined where StopKeyGrab is complete, so other files can destroy an X11Desktop knowing only its
// declaration.
void X11Desktop::StopKeyGrabDeleter::operator()(StopKeyGrab* grab) const {
    delete grab;
}

// Replaces any earlier grab. The connection is opened on the first call and reused by later ones.
// If the new chord fails after that point, the old one is already released and nothing stays
// grabbed.
KeyGrab X11Desktop::GrabStopKey(const KeyChord& chord) {
    if (!m_stopKey) {
        int screenNumber = 0;
        xcb_connection_t* conn =
            xcb_connect(m_displayName.empty() ? nullptr : m_displayName.c_str(), &screenNumber);
        // xcb_connect returns an object even on failure, and that object must still be
        // disconnected.
        if (xcb_connection_has_error(conn)) {
            xcb_disconnect(conn);
            return KeyGrab::Unsupported;
        }
        const xcb_screen_t* screen = ScreenOf(conn, screenNumber);
        if (!screen) {
            xcb_disconnect(conn);
            return KeyGrab::Unsupported;
        }
        // From here the deleter closes `conn`; the returns above had to do it by hand.
        m_stopKey.reset(new StopKeyGrab);
        m_stopKey->conn = conn;
        m_stopKey->root = screen->root;
    }
    StopKeyGrab& g = *m_stopKey;
    // Comes before `keycode` is overwritten, since the old grabs can only be released with the old
    // code.
    g.Ungrab();

    // Built anew on each call, so the chord is looked up in the current keyboard mapping.
    std::unique_ptr<xcb_key_symbols_t, decltype(&xcb_key_symbols_free)> symbols(xcb_key_symbols_alloc(g.conn),
                                                                                &xcb_key_symbols_free);
    const auto keycodes = KeycodesOf(symbols.get(), chord.keysym);
    if (keycodes.empty())
        return KeyGrab::NoSuchKey;
    // When several keys produce the keysym, only the first is grabbed, and TakeStopKeyPresses
    // compares with this same code.
    g.keycode = keycodes.front();

    std::uint16_t mods = 0;
    if (chord.modifiers & KeyChord::kShift)
        mods |= XCB_MOD_MASK_SHIFT;
    if (chord.modifiers & KeyChord::kControl)
        mods |= XCB_MOD_MASK_CONTROL;
    // Unlike Shift and Control, Alt and Super have no fixed modifier bit, so the server's mapping
    // is asked, with Mod1 and Mod4 as the usual fallbacks.
    if (chord.modifiers & KeyChord::kAlt)
        mods |= ModifierOf(g.conn, symbols.get(), {kAltL, kAltR, kMetaL}, XCB_MOD_MASK_1);
    if (chord.modifiers & KeyChord::kSuper)
        mods |= ModifierOf(g.conn, symbols.get(), {kSuperL, kSuperR}, XCB_MOD_MASK_4);
    // The grab names exact modifier sets, so Caps Lock and Num Lock each need one of their own.
    const std::uint16_t numLock = ModifierOf(g.conn, symbols.get(), {kNumLock}, 0);
    // With Num Lock on Mod2 (16) and Caps Lock as 2, the variants are 0, 2, 16 and 18, so a
    // Control chord (4) grabs 4, 6, 20 and 22. With no Num Lock bound, the first two are enough.
    std::vector<std::uint16_t> variants{0, XCB_MOD_MASK_LOCK};
    if (numLock)
        variants.insert(variants.end(), {numLock, static_cast<std::uint16_t>(numLock | XCB_MOD_MASK_LOCK)});

    std::vector<xcb_void_cookie_t> cookies;
    // All grabs are queued before the first check, which avoids a separate wait for each. The
    // checked form hands errors to xcb_request_check instead of the event queue.
    for (const std::uint16_t v : variants)
        cookies.push_back(xcb_grab_key_checked(g.conn, 1, g.root, static_cast<std::uint16_t>(mods | v),
                                               g.keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    bool taken = false;
    for (std::size_t i = 0; i < cookies.size(); ++i) {
        xcb_generic_error_t* error = xcb_request_check(g.conn, cookies[i]);
        if (error) {
            // One Access error among the variants is enough to report Taken; other errors alone
            // give Unsupported.
            taken = taken || error->error_code == kBadAccess;
            std::free(error);
        } else {
            g.grabbed.push_back(static_cast<std::uint16_t>(mods | variants[i]));
        }
    }
    if (g.grabbed.size() != variants.size()) {
        // Half a grab would work with some lock keys and not with others: all or nothing.
        g.Ungrab();
        return taken ? KeyGrab::Taken : KeyGrab::Unsupported;
    }
    return KeyGrab::Grabbed;
}

// Keeps the connection open for the next GrabStopKey.
void X11Desktop::ReleaseStopKey() {
    if (m_stopKey)
        m_stopKey->Ungrab();
}

// Drains the queue without blocking and counts the presses since the last call; a held key that
// repeats can count more than once.
int X11Desktop::TakeStopKeyPresses() {
    if (!m_stopKey || m_stopKey->grabbed.empty())
        return 0;
    int presses = 0;
    while (xcb_generic_event_t* e = xcb_poll_for_event(m_stopKey->conn)) {
        // The top bit marks events made with SendEvent and is masked off before the type is
        // compared. Other events, such as keyboard mapping notices, are freed uncounted.
        if ((e->response_type & 0x7F) == XCB_KEY_PRESS &&
            reinterpret_cast<xcb_key_press_event_t*>(e)->detail == m_stopKey->keycode)
            ++presses;
        std::free(e);
    }
    return presses;
}
