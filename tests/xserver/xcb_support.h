#pragma once

// What the tests' own X connections share: replies freed with their owner, atoms by name and a round
// trip that makes sure the server has taken every request sent before it.

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <xcb/xcb.h>

template <typename T>
using XcbReply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T>
XcbReply<T> OwnReply(T* reply) {
    return XcbReply<T>(reply, &std::free);
}

// XCB_ATOM_NONE when the server does not answer.
inline xcb_atom_t InternAtom(xcb_connection_t* connection, std::string_view name) {
    const auto reply = OwnReply(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.data()),
        nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

inline void RoundTrip(xcb_connection_t* connection) {
    OwnReply(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}
