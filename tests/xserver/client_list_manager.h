#pragma once

#include <string>
#include <vector>
#include <xcb/xcb.h>

// A stand-in for a window manager that follows the EWMH conventions only in part, as some do for a
// while or for good: it names itself through a check window and announces both client lists in
// _NET_SUPPORTED, but keeps only _NET_CLIENT_LIST (in the order windows were added) and never sets
// _NET_CLIENT_LIST_STACKING. It neither frames nor moves windows. It goes when the object does.
class ClientListManager {
public:
    explicit ClientListManager(const std::string& display);
    ~ClientListManager();
    ClientListManager(const ClientListManager&) = delete;
    ClientListManager& operator=(const ClientListManager&) = delete;

    bool Ok() const { return m_connection != nullptr; }
    // Appends a window to _NET_CLIENT_LIST.
    void Add(xcb_window_t window);

private:
    xcb_atom_t Atom(const char* name);
    void Publish();

    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = 0;
    xcb_window_t m_check = 0;
    std::vector<xcb_window_t> m_clients;
};
