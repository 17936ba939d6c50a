/*
 * Opens the connection to an X server and hands it out only once a screen, the XTEST extension and
 * the EWMH atoms are there, so later calls need not check for them. Each failed step of the
 * opening returns nullptr with a sentence in `problem`, and the destructor releases what had been
 * reached. When connecting fails, a separate probe of the server's local sockets decides which
 * sentence the user gets. The remaining methods are small requests over the open connection, most
 * of them waiting for the server's reply.
 */
#include "platform/x11/x11_connection.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xtest.h>

namespace {

// Counted in 32-bit units, as GetProperty wants it: 1024 atoms, or 4096 bytes.
constexpr std::uint32_t kSupportedLongs = 1024;

// Whether something accepts a connection at the local socket `path` (a leading '@' for the abstract
// namespace, where the X servers of Linux listen first).
bool Accepts(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Equality is refused too, which keeps a zero byte after the longest path.
    if (path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.data(), path.size());
    // An abstract name has no terminator and every counted byte belongs to it, so the length must
    // be exact: "@/tmp/.X11-unix/X0" counts 18 bytes after the offset.
    socklen_t length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size());
    if (path[0] == '@')
        address.sun_path[0] = '\0';
    else
        length = sizeof address;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool accepted = connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0;
    close(fd);
    return accepted;
}

} // namespace

bool X11ServerListens(const char* displayName) {
    char* host = nullptr;
    int display = 0;
    if (!xcb_parse_display(displayName, &host, &display, nullptr))
        return false;
    // ":1.0" gives an empty host and display 1, hence the socket X1; "localhost:10" names a host
    // and yields false without a probe.
    const bool local = host == nullptr || host[0] == '\0' || std::strcmp(host, "unix") == 0;
    std::free(host);
    if (!local)
        return false;
    const std::string path = "/tmp/.X11-unix/X" + std::to_string(display);
    return Accepts("@" + path) || Accepts(path);
}

xcb_screen_t* ScreenOf(xcb_connection_t* conn, int number) {
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(conn));
    for (int i = 0; i < number && it.rem; ++i)
        xcb_screen_next(&it);
    // Null when `number` is past the last screen: with one screen, number 1 steps once and leaves
    // `rem` at 0.
    return it.rem ? it.data : nullptr;
}

std::unique_ptr<X11Connection> X11Connection::Open(const char* displayName, std::string& problem) {
    auto c = std::make_unique<X11Connection>(OpenKey{});
    int screenNumber = 0;
    c->m_conn = xcb_connect(displayName, &screenNumber);
    // xcb_connect returns an object even on failure, and it must still be disconnected; the
    // destructor does that on return.
    if (xcb_connection_has_error(c->m_conn)) {
        const char* shown = displayName ? displayName : std::getenv("DISPLAY");
        const std::string at = std::string("DISPLAY=") + (shown ? shown : "");
        problem = X11ServerListens(displayName)
                      ? "The X display at " + at +
                            " refused the connection: this user is not let in (see XAUTHORITY and xhost)."
                      : "No X server answers at " + at + "; Twinfold Aide needs a running X11 display.";
        return nullptr;
    }
    c->m_screen = ScreenOf(c->m_conn, screenNumber);
    if (!c->m_screen) {
        problem = "The X display has no screen to work on; Twinfold Aide needs one.";
        return nullptr;
    }
    if (!c->HasExtension(xcb_test_id)) {
        problem = "The X server lacks the XTEST extension; Twinfold Aide needs it to move the mouse.";
        return nullptr;
    }
    // The destructor wipes the atoms only if this is true.
    c->m_ewmhReady =
        xcb_ewmh_init_atoms_replies(&c->m_ewmh, xcb_ewmh_init_atoms(c->m_conn, &c->m_ewmh), nullptr) != 0;
    if (!c->m_ewmhReady) {
        problem =
            "The X server did not answer the first requests; Twinfold Aide needs a working X11 display.";
        return nullptr;
    }
    static const char kWmState[] = "WM_STATE";
    // The 0 has the server create the atom if nobody has yet. No reply does not fail the opening.
    if (auto atom =
            c->Wait(xcb_intern_atom_reply, xcb_intern_atom(c->m_conn, 0, sizeof kWmState - 1, kWmState)))
        c->m_wmState = atom->atom;
    return c;
}

X11Connection::X11Connection(OpenKey) {}

X11Connection::~X11Connection() {
    if (m_ewmhReady)
        xcb_ewmh_connection_wipe(&m_ewmh);
    if (m_conn)
        xcb_disconnect(m_conn);
}

bool X11Connection::HasExtension(xcb_extension_t& extension) const {
    const xcb_query_extension_reply_t* data = xcb_get_extension_data(m_conn, &extension);
    return data && data->present;
}

void X11Connection::Flush() {
    xcb_flush(m_conn);
    // Waiting events are thrown away, so the queue cannot grow; nothing that needs an event may
    // rely on it surviving a flush.
    while (xcb_generic_event_t* e = xcb_poll_for_event(m_conn))
        std::free(e);
}

// Only sends the request; the caller collects the reply through the cookie, so several can share
// one round trip.
xcb_get_property_cookie_t X11Connection::Ask(xcb_window_t w, xcb_atom_t property, xcb_atom_t type,
                                             std::uint32_t longs) {
    return xcb_get_property(m_conn, 0, w, property, type, 0, longs);
}

bool X11Connection::Supports(xcb_atom_t feature) {
    auto r = Wait(xcb_get_property_reply, Ask(Root(), m_ewmh._NET_SUPPORTED, XCB_ATOM_ATOM, kSupportedLongs));
    const auto atoms = PropertyValues<xcb_atom_t>(r.get());
    return std::find(atoms.begin(), atoms.end(), feature) != atoms.end();
}

// Bottom to top in stacking order, which X11Capture::SourceFor relies on; empty if the request
// fails.
std::vector<xcb_window_t> X11Connection::Children(xcb_window_t w) {
    auto tree = Wait(xcb_query_tree_reply, xcb_query_tree(m_conn, w));
    if (!tree)
        return {};
    const xcb_window_t* kids = xcb_query_tree_children(tree.get());
    return std::vector<xcb_window_t>(kids, kids + xcb_query_tree_children_length(tree.get()));
}

bool X11Connection::Closed() {
    if (xcb_connection_has_error(m_conn) != 0)
        return true;
    // An idle connection learns of a server that went away only from its next request.
    std::free(xcb_get_input_focus_reply(m_conn, xcb_get_input_focus(m_conn), nullptr));
    return xcb_connection_has_error(m_conn) != 0;
}
