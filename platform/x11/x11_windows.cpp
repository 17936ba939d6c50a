#include "platform/x11/x11_windows.h"

#include "platform/x11/x11_connection.h"

#include <algorithm>
#include <deque>
#include <xcb/xcb_ewmh.h>
#include <xcb/xcb_icccm.h>

namespace {

// How much of each property is asked for, in 32-bit units.
constexpr std::uint32_t kTitleLongs = 4096;
constexpr std::uint32_t kClassLongs = 1024;
constexpr std::uint32_t kAtomListLongs = 64;
constexpr std::uint32_t kWmStateLongs = 2;
constexpr std::uint32_t kFrameExtentsLongs = 4;
constexpr std::uint32_t kWindowListLongs = 65536;
constexpr std::uint32_t kManagerNameLongs = 256;
constexpr std::uint32_t kOneWindow = 1;

// _NET_FRAME_EXTENTS: left, right, top, bottom.
constexpr std::size_t kFrameExtents = 4;
// How deep below a frame its client window is looked for.
constexpr int kClientDepth = 3;
// How many levels of frames a client list's window is followed up to the root.
constexpr int kFrameLevels = 8;
// A bound on walks up or down the tree, against a tree that changes under the walk.
constexpr int kTreeWalkLimit = 64;

std::string PropertyText(const xcb_get_property_reply_t* r) {
    if (!r || r->format != 8)
        return {};
    const auto* data = static_cast<const char*>(xcb_get_property_value(r));
    const int length = xcb_get_property_value_length(r);
    return std::string(data, static_cast<std::size_t>(std::max(length, 0)));
}

// WM_NAME as STRING is Latin-1.
std::string Latin1ToUtf8(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (const unsigned char c : s) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            out += static_cast<char>(0xC0 | c >> 6);
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

} // namespace

// Everything WindowInfo needs, asked for many windows at once and collected afterwards.
struct X11Windows::InfoRequest {
    xcb_window_t window;
    xcb_get_window_attributes_cookie_t attributes;
    xcb_get_geometry_cookie_t geometry;
    xcb_translate_coordinates_cookie_t origin;
    xcb_get_property_cookie_t netName, name, wmClass, netState, state, type, extents;
};

X11Windows::X11Windows(X11Connection& conn) : m_conn(conn) {}

std::vector<WindowInfo> X11Windows::TopLevelWindows() {
    std::vector<InfoRequest> requests;
    for (const xcb_window_t w : Stacking())
        requests.push_back(Request(w));
    std::vector<WindowInfo> windows;
    for (const auto& q : requests)
        if (auto info = Collect(q))
            windows.push_back(std::move(*info));
    return windows;
}

std::optional<WindowInfo> X11Windows::GetWindow(WindowId id) {
    if (id == kNoWindow)
        return std::nullopt;
    return Collect(Request(id));
}

std::vector<ChildWindow> X11Windows::Descendants(WindowId id) {
    xcb_ewmh_connection_t& ewmh = m_conn.Ewmh();
    std::vector<ChildWindow> out;
    std::deque<xcb_window_t> queue(1, id);
    while (!queue.empty()) {
        const xcb_window_t w = queue.front();
        queue.pop_front();
        const auto children = m_conn.Children(w);
        std::vector<std::pair<xcb_get_property_cookie_t, xcb_get_property_cookie_t>> names;
        for (const xcb_window_t c : children)
            names.emplace_back(m_conn.Ask(c, ewmh._NET_WM_NAME, ewmh.UTF8_STRING, kTitleLongs),
                               m_conn.Ask(c, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, kTitleLongs));
        for (std::size_t i = 0; i < children.size(); ++i) {
            auto netName = m_conn.Wait(xcb_get_property_reply, names[i].first);
            auto name = m_conn.Wait(xcb_get_property_reply, names[i].second);
            std::string title = PropertyText(netName.get());
            if (title.empty() && name)
                title = name->type == XCB_ATOM_STRING ? Latin1ToUtf8(PropertyText(name.get()))
                                                      : PropertyText(name.get());
            out.push_back({children[i], std::move(title)});
            queue.push_back(children[i]);
        }
    }
    return out;
}

WindowHit X11Windows::WindowFromPoint(Point p) {
    xcb_connection_t* conn = m_conn.Get();
    const xcb_window_t root = m_conn.Root();
    auto at = m_conn.Wait(xcb_translate_coordinates_reply,
                          xcb_translate_coordinates(conn, root, root, static_cast<std::int16_t>(p.x),
                                                    static_cast<std::int16_t>(p.y)));
    if (!at || at->child == XCB_WINDOW_NONE)
        return {};
    const xcb_window_t top = at->child;
    xcb_window_t deepest = top;
    for (int guard = 0; guard < kTreeWalkLimit; ++guard) {
        auto next = m_conn.Wait(xcb_translate_coordinates_reply,
                                xcb_translate_coordinates(conn, root, deepest, static_cast<std::int16_t>(p.x),
                                                          static_cast<std::int16_t>(p.y)));
        if (!next || next->child == XCB_WINDOW_NONE)
            break;
        deepest = next->child;
    }
    return {deepest, ClientOf(top)};
}

WindowId X11Windows::ActiveWindow() {
    xcb_ewmh_connection_t& ewmh = m_conn.Ewmh();
    const xcb_window_t root = m_conn.Root();
    if (m_conn.Supports(ewmh._NET_ACTIVE_WINDOW)) {
        auto r = m_conn.Wait(xcb_get_property_reply,
                             m_conn.Ask(root, ewmh._NET_ACTIVE_WINDOW, XCB_ATOM_WINDOW, kOneWindow));
        const auto list = PropertyValues<xcb_window_t>(r.get());
        return list.empty() ? kNoWindow : list[0];
    }
    // No window manager to ask: the focus window's top-level is the active one.
    auto focus = m_conn.Wait(xcb_get_input_focus_reply, xcb_get_input_focus(m_conn.Get()));
    if (!focus || focus->focus == XCB_WINDOW_NONE || focus->focus == XCB_INPUT_FOCUS_POINTER_ROOT ||
        focus->focus == root)
        return kNoWindow;
    const xcb_window_t top = RootChildOf(focus->focus);
    return top == XCB_WINDOW_NONE ? kNoWindow : ClientOf(top);
}

bool X11Windows::Activate(WindowId id) {
    xcb_connection_t* conn = m_conn.Get();
    xcb_ewmh_connection_t& ewmh = m_conn.Ewmh();
    auto attributes = m_conn.Wait(xcb_get_window_attributes_reply, xcb_get_window_attributes(conn, id));
    if (!attributes)
        return false;
    // Source indication 2: the request comes from a pager-like tool, which window managers honour
    // without their focus-stealing prevention.
    if (m_conn.Supports(ewmh._NET_ACTIVE_WINDOW)) {
        xcb_ewmh_request_change_active_window(&ewmh, 0, id, XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER,
                                              XCB_CURRENT_TIME, XCB_WINDOW_NONE);
    } else if (attributes->map_state == XCB_MAP_STATE_VIEWABLE) {
        xcb_set_input_focus(conn, XCB_INPUT_FOCUS_POINTER_ROOT, id, XCB_CURRENT_TIME);
    }
    const std::uint32_t above = XCB_STACK_MODE_ABOVE;
    xcb_configure_window(conn, id, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    m_conn.Flush();
    return true;
}

std::string X11Windows::WindowManagerName() {
    xcb_ewmh_connection_t& ewmh = m_conn.Ewmh();
    // An EWMH window manager names a window of its own on the root, and that window carries its name.
    auto check = m_conn.Wait(xcb_get_property_reply, m_conn.Ask(m_conn.Root(), ewmh._NET_SUPPORTING_WM_CHECK,
                                                                XCB_ATOM_WINDOW, kOneWindow));
    const auto windows = PropertyValues<xcb_window_t>(check.get());
    if (windows.empty() || windows[0] == XCB_WINDOW_NONE)
        return {};
    auto name = m_conn.Wait(xcb_get_property_reply,
                            m_conn.Ask(windows[0], ewmh._NET_WM_NAME, ewmh.UTF8_STRING, kManagerNameLongs));
    if (!name)
        return {};
    const auto* text = static_cast<const char*>(xcb_get_property_value(name.get()));
    return std::string(text, static_cast<std::size_t>(xcb_get_property_value_length(name.get())));
}

X11Windows::InfoRequest X11Windows::Request(xcb_window_t w) {
    xcb_connection_t* conn = m_conn.Get();
    xcb_ewmh_connection_t& ewmh = m_conn.Ewmh();
    const xcb_atom_t wmState = m_conn.WmState();
    InfoRequest q;
    q.window = w;
    q.attributes = xcb_get_window_attributes(conn, w);
    q.geometry = xcb_get_geometry(conn, w);
    q.origin = xcb_translate_coordinates(conn, w, m_conn.Root(), 0, 0);
    q.netName = m_conn.Ask(w, ewmh._NET_WM_NAME, ewmh.UTF8_STRING, kTitleLongs);
    q.name = m_conn.Ask(w, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, kTitleLongs);
    q.wmClass = m_conn.Ask(w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, kClassLongs);
    q.netState = m_conn.Ask(w, ewmh._NET_WM_STATE, XCB_ATOM_ATOM, kAtomListLongs);
    q.state = m_conn.Ask(w, wmState, wmState, kWmStateLongs);
    q.type = m_conn.Ask(w, ewmh._NET_WM_WINDOW_TYPE, XCB_ATOM_ATOM, kAtomListLongs);
    q.extents = m_conn.Ask(w, ewmh._NET_FRAME_EXTENTS, XCB_ATOM_CARDINAL, kFrameExtentsLongs);
    return q;
}

WindowType X11Windows::TypeOf(const std::vector<xcb_atom_t>& types) {
    const xcb_ewmh_connection_t& ewmh = m_conn.Ewmh();
    // The first type the window names that we know decides, as the conventions ask.
    const std::pair<xcb_atom_t, WindowType> known[] = {
        {ewmh._NET_WM_WINDOW_TYPE_NORMAL, WindowType::Normal},
        {ewmh._NET_WM_WINDOW_TYPE_DIALOG, WindowType::Dialog},
        {ewmh._NET_WM_WINDOW_TYPE_DOCK, WindowType::Dock},
        {ewmh._NET_WM_WINDOW_TYPE_DESKTOP, WindowType::Desktop},
        {ewmh._NET_WM_WINDOW_TYPE_TOOLBAR, WindowType::Toolbar},
        {ewmh._NET_WM_WINDOW_TYPE_MENU, WindowType::Menu},
        {ewmh._NET_WM_WINDOW_TYPE_DROPDOWN_MENU, WindowType::Menu},
        {ewmh._NET_WM_WINDOW_TYPE_POPUP_MENU, WindowType::Menu},
        {ewmh._NET_WM_WINDOW_TYPE_COMBO, WindowType::Menu},
        {ewmh._NET_WM_WINDOW_TYPE_SPLASH, WindowType::Splash},
        {ewmh._NET_WM_WINDOW_TYPE_NOTIFICATION, WindowType::Notification},
        {ewmh._NET_WM_WINDOW_TYPE_TOOLTIP, WindowType::Tooltip},
        {ewmh._NET_WM_WINDOW_TYPE_UTILITY, WindowType::Utility},
        {ewmh._NET_WM_WINDOW_TYPE_DND, WindowType::Utility},
    };
    for (const xcb_atom_t t : types)
        for (const auto& [atom, type] : known)
            if (t == atom)
                return type;
    return WindowType::Normal;
}

std::optional<WindowInfo> X11Windows::Collect(const InfoRequest& q) {
    auto attributes = m_conn.Wait(xcb_get_window_attributes_reply, q.attributes);
    auto geometry = m_conn.Wait(xcb_get_geometry_reply, q.geometry);
    auto origin = m_conn.Wait(xcb_translate_coordinates_reply, q.origin);
    auto netName = m_conn.Wait(xcb_get_property_reply, q.netName);
    auto name = m_conn.Wait(xcb_get_property_reply, q.name);
    auto wmClass = m_conn.Wait(xcb_get_property_reply, q.wmClass);
    auto netState = m_conn.Wait(xcb_get_property_reply, q.netState);
    auto state = m_conn.Wait(xcb_get_property_reply, q.state);
    auto type = m_conn.Wait(xcb_get_property_reply, q.type);
    auto extents = m_conn.Wait(xcb_get_property_reply, q.extents);
    if (!attributes || !geometry || !origin)
        return std::nullopt;

    WindowInfo info;
    info.id = q.window;
    info.title = PropertyText(netName.get());
    if (info.title.empty() && name) {
        info.title = PropertyText(name.get());
        if (name->type == XCB_ATOM_STRING)
            info.title = Latin1ToUtf8(info.title);
    }
    const std::string cls = PropertyText(wmClass.get());
    const std::size_t split = cls.find('\0');
    info.classInstance = cls.substr(0, split);
    if (split != std::string::npos) {
        const std::string rest = cls.substr(split + 1);
        info.className = rest.substr(0, rest.find('\0'));
    }

    const auto states = PropertyValues<xcb_atom_t>(netState.get());
    const bool hidden =
        std::find(states.begin(), states.end(), m_conn.Ewmh()._NET_WM_STATE_HIDDEN) != states.end();
    const auto icccmState = PropertyValues<std::uint32_t>(state.get());
    const bool iconic = !icccmState.empty() && icccmState[0] == XCB_ICCCM_WM_STATE_ICONIC;
    info.visible = attributes->map_state == XCB_MAP_STATE_VIEWABLE && !hidden;
    info.minimised = hidden || iconic;
    info.type = TypeOf(PropertyValues<xcb_atom_t>(type.get()));

    const int border = geometry->border_width;
    int frameLeft = 0, frameRight = 0, frameTop = 0, frameBottom = 0;
    const auto frame = PropertyValues<std::uint32_t>(extents.get());
    if (frame.size() == kFrameExtents) {
        frameLeft = static_cast<int>(frame[0]);
        frameRight = static_cast<int>(frame[1]);
        frameTop = static_cast<int>(frame[2]);
        frameBottom = static_cast<int>(frame[3]);
    }
    const int x = origin->dst_x, y = origin->dst_y;
    info.rect = {x - border - frameLeft, y - border - frameTop, x + geometry->width + border + frameRight,
                 y + geometry->height + border + frameBottom};
    return info;
}

xcb_window_t X11Windows::Parent(xcb_window_t w) {
    auto tree = m_conn.Wait(xcb_query_tree_reply, xcb_query_tree(m_conn.Get(), w));
    return tree ? tree->parent : xcb_window_t{XCB_WINDOW_NONE};
}

bool X11Windows::HasWmState(xcb_window_t w) {
    const xcb_atom_t wmState = m_conn.WmState();
    auto r = m_conn.Wait(xcb_get_property_reply, m_conn.Ask(w, wmState, wmState, 0));
    return r && r->type == wmState;
}

// The managed window inside a window manager's frame: the first window, breadth first, that carries
// WM_STATE. The frame itself when there is none (an unmanaged or override-redirect window).
xcb_window_t X11Windows::ClientOf(xcb_window_t frame) {
    std::deque<std::pair<xcb_window_t, int>> queue{{frame, 0}};
    while (!queue.empty()) {
        const auto [w, depth] = queue.front();
        queue.pop_front();
        if (HasWmState(w))
            return w;
        if (depth < kClientDepth)
            for (const xcb_window_t c : m_conn.Children(w))
                queue.emplace_back(c, depth + 1);
    }
    return frame;
}

// The window manager that runs now, if it follows the EWMH conventions: its check window names
// itself. The root's properties outlive a manager that has gone, so they alone prove nothing.
bool X11Windows::EwmhManagerRuns() {
    const xcb_atom_t checkAtom = m_conn.Ewmh()._NET_SUPPORTING_WM_CHECK;
    auto onRoot = m_conn.Wait(xcb_get_property_reply,
                              m_conn.Ask(m_conn.Root(), checkAtom, XCB_ATOM_WINDOW, kOneWindow));
    const auto check = PropertyValues<xcb_window_t>(onRoot.get());
    if (check.empty() || check[0] == XCB_WINDOW_NONE)
        return false;
    auto onCheck =
        m_conn.Wait(xcb_get_property_reply, m_conn.Ask(check[0], checkAtom, XCB_ATOM_WINDOW, kOneWindow));
    const auto self = PropertyValues<xcb_window_t>(onCheck.get());
    return !self.empty() && self[0] == check[0];
}

// A list of windows kept on the root; empty when the property is not there (a manager may announce a
// list in _NET_SUPPORTED long before it sets it, or never set it).
std::vector<xcb_window_t> X11Windows::RootList(xcb_atom_t property, bool* present) {
    auto r = m_conn.Wait(xcb_get_property_reply,
                         m_conn.Ask(m_conn.Root(), property, XCB_ATOM_WINDOW, kWindowListLongs));
    const bool there = r && r->type == XCB_ATOM_WINDOW;
    if (present)
        *present = there;
    return there ? PropertyValues<xcb_window_t>(r.get()) : std::vector<xcb_window_t>{};
}

// The root's child (a manager's frame, or the window itself) that holds each window, asked level by
// level for all windows at once; XCB_WINDOW_NONE for a window that has gone.
std::vector<xcb_window_t> X11Windows::RootChildren(const std::vector<xcb_window_t>& windows) {
    xcb_connection_t* conn = m_conn.Get();
    const xcb_window_t root = m_conn.Root();
    std::vector<xcb_window_t> current = windows;
    std::vector<bool> done(windows.size(), false);
    for (int level = 0; level < kFrameLevels; ++level) {
        std::vector<std::pair<std::size_t, xcb_query_tree_cookie_t>> asked;
        for (std::size_t i = 0; i < current.size(); ++i)
            if (!done[i])
                asked.emplace_back(i, xcb_query_tree(conn, current[i]));
        if (asked.empty())
            break;
        for (const auto& [i, cookie] : asked) {
            auto tree = m_conn.Wait(xcb_query_tree_reply, cookie);
            if (!tree || tree->parent == XCB_WINDOW_NONE) {
                current[i] = XCB_WINDOW_NONE;
                done[i] = true;
            } else if (tree->parent == root) {
                done[i] = true;
            } else {
                current[i] = tree->parent;
            }
        }
    }
    for (std::size_t i = 0; i < current.size(); ++i)
        if (!done[i])
            current[i] = XCB_WINDOW_NONE;
    return current;
}

// Stacking order, top first. From the window manager's stacking list when it keeps one; else from its
// client list (creation order), put in the order in which the X server stacks their frames; with no
// EWMH manager at all, the root's children in stacking order, each taken to the client window inside
// it (the one that carries WM_STATE).
std::vector<xcb_window_t> X11Windows::Stacking() {
    const xcb_ewmh_connection_t& ewmh = m_conn.Ewmh();
    const bool managed = EwmhManagerRuns();
    if (managed) {
        auto stacking = RootList(ewmh._NET_CLIENT_LIST_STACKING);
        if (!stacking.empty()) {
            std::reverse(stacking.begin(), stacking.end());
            return stacking;
        }
    }
    const auto children = m_conn.Children(m_conn.Root()); // bottom first, as the server stacks them
    if (managed) {
        bool listed = false;
        const auto clients = RootList(ewmh._NET_CLIENT_LIST, &listed);
        // A manager's list that is there but empty means no windows: the root's children are then its
        // own helpers (mutter's full-screen guard window, for one), never a browser.
        if (listed && clients.empty())
            return {};
        if (!clients.empty()) {
            const auto frames = RootChildren(clients);
            std::vector<std::pair<std::size_t, xcb_window_t>> ranked; // (height in the stack, client)
            for (std::size_t i = 0; i < clients.size(); ++i) {
                const auto at = std::find(children.begin(), children.end(), frames[i]);
                if (at != children.end())
                    ranked.emplace_back(static_cast<std::size_t>(at - children.begin()), clients[i]);
            }
            // Top first; two clients in one frame keep their creation order.
            std::stable_sort(ranked.begin(), ranked.end(),
                             [](const auto& a, const auto& b) { return a.first > b.first; });
            std::vector<xcb_window_t> list;
            for (const auto& entry : ranked)
                list.push_back(entry.second);
            return list;
        }
    }
    return RealWindows(children, managed);
}

// The windows a user can see among the root's children (bottom first), top first: never an
// override-redirect one (menus, tooltips, a manager's helpers), and only those a window manager
// manages (their client carries WM_STATE) when there is one. With no manager at all nothing carries
// WM_STATE, and every mapped child counts.
std::vector<xcb_window_t> X11Windows::RealWindows(const std::vector<xcb_window_t>& children, bool managed) {
    std::vector<xcb_get_window_attributes_cookie_t> asked;
    for (const xcb_window_t c : children)
        asked.push_back(xcb_get_window_attributes(m_conn.Get(), c));
    std::vector<std::pair<xcb_window_t, bool>> clients; // (client, carries WM_STATE), top first
    bool anyManaged = managed;
    for (std::size_t i = children.size(); i-- > 0;) {
        auto attributes = m_conn.Wait(xcb_get_window_attributes_reply, asked[i]);
        if (!attributes || attributes->override_redirect)
            continue;
        const xcb_window_t client = ClientOf(children[i]);
        const bool hasState = HasWmState(client);
        anyManaged = anyManaged || hasState;
        clients.emplace_back(client, hasState);
    }
    std::vector<xcb_window_t> list;
    for (const auto& [client, hasState] : clients)
        if (hasState || !anyManaged)
            list.push_back(client);
    return list;
}

// The top-level (root child) window that holds `w`.
xcb_window_t X11Windows::RootChildOf(xcb_window_t w) {
    const xcb_window_t root = m_conn.Root();
    for (int guard = 0; w != XCB_WINDOW_NONE && guard < kTreeWalkLimit; ++guard) {
        const xcb_window_t parent = Parent(w);
        if (parent == root || parent == XCB_WINDOW_NONE)
            return parent == root ? w : xcb_window_t{XCB_WINDOW_NONE};
        w = parent;
    }
    return XCB_WINDOW_NONE;
}
