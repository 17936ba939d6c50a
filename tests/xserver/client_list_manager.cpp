/*
 * Sets the EWMH root properties through which X clients find a window manager and its list of
 * windows. The constructor connects, makes a check window, writes the properties and publishes an
 * empty list; Add then extends m_clients and has Publish rewrite the whole property from it. If
 * the connection fails, m_connection stays null and Add only grows the vector.
 */
#include "tests/xserver/client_list_manager.h"

#include "tests/xserver/xcb_support.h"

#include <cstdlib>

ClientListManager::ClientListManager(const std::string& display) {
    m_connection = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(m_connection)) {
        xcb_disconnect(m_connection);
        m_connection = nullptr;
        return;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
    m_root = screen->root;
    m_check = xcb_generate_id(m_connection);
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_check, m_root, -10, -10, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    // EWMH wants the check window's id both on the root and on the check window itself: a client
    // follows the root's value and must find the same id there, which tells a live manager from a
    // leftover property.
    const xcb_atom_t check = Atom("_NET_SUPPORTING_WM_CHECK");
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_check, check, XCB_ATOM_WINDOW, 32, 1,
                        &m_check);
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_root, check, XCB_ATOM_WINDOW, 32, 1, &m_check);
    const xcb_atom_t supported[] = {Atom("_NET_SUPPORTED"), Atom("_NET_SUPPORTING_WM_CHECK"),
                                    Atom("_NET_CLIENT_LIST"), Atom("_NET_CLIENT_LIST_STACKING")};
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_root, supported[0], XCB_ATOM_ATOM, 32,
                        sizeof supported / sizeof supported[0], supported);
    // With no clients yet this writes a zero-length list, so readers find the property present but
    // empty.
    Publish();
}

ClientListManager::~ClientListManager() {
    if (!m_connection)
        return;
    for (const char* name : {"_NET_SUPPORTED", "_NET_SUPPORTING_WM_CHECK", "_NET_CLIENT_LIST"})
        xcb_delete_property(m_connection, m_root, Atom(name));
    xcb_disconnect(m_connection); // destroys the check window
}

void ClientListManager::Add(xcb_window_t window) {
    m_clients.push_back(window);
    Publish();
}

void ClientListManager::Publish() {
    if (!m_connection)
        return;
    // The request is checked so that the list is in place when this returns.
    xcb_generic_error_t* error = xcb_request_check(
        m_connection,
        xcb_change_property_checked(m_connection, XCB_PROP_MODE_REPLACE, m_root, Atom("_NET_CLIENT_LIST"),
                                    XCB_ATOM_WINDOW, 32, static_cast<std::uint32_t>(m_clients.size()),
                                    m_clients.data()));
    std::free(error);
}

xcb_atom_t ClientListManager::Atom(const char* name) {
    return InternAtom(m_connection, name);
}
