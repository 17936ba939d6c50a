#include "platform/x11/x11_capture.h"

#include "platform/x11/x11_connection.h"

#include <algorithm>
#include <cstring>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <vector>

namespace {

constexpr int kOwnerReadWrite = 0600;
constexpr std::uint32_t kAllPlanes = ~0u;
constexpr std::uint32_t kChannelTop = 0xFF;
constexpr std::uint32_t kRgbMask = 0x00FFFFFFu;

int ShiftOf(std::uint32_t mask) {
    return mask ? __builtin_ctz(mask) : 0;
}

// One channel, scaled to 0..255 whatever its width in the pixel.
std::uint32_t Channel(std::uint32_t raw, std::uint32_t mask) {
    if (!mask)
        return 0;
    const std::uint32_t value = (raw & mask) >> ShiftOf(mask);
    const std::uint32_t top = mask >> ShiftOf(mask);
    return top == kChannelTop ? value : value * kChannelTop / top;
}

Rect InsideOf(const xcb_get_geometry_reply_t& g) {
    const int left = g.x + g.border_width, top = g.y + g.border_width;
    return {left, top, left + g.width, top + g.height};
}

bool Contains(const Rect& outer, const Rect& inner) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

} // namespace

X11Capture::X11Capture(X11Connection& conn) : m_conn(conn) {
    const xcb_screen_t& screen = m_conn.Screen();
    const std::uint8_t depth = screen.root_depth;
    for (auto f = xcb_setup_pixmap_formats_iterator(xcb_get_setup(m_conn.Get())); f.rem; xcb_format_next(&f))
        if (f.data->depth == depth)
            m_layout.bitsPerPixel = f.data->bits_per_pixel;
    for (auto d = xcb_screen_allowed_depths_iterator(&screen); d.rem; xcb_depth_next(&d))
        for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
            if (v.data->visual_id == screen.root_visual) {
                m_layout.redMask = v.data->red_mask;
                m_layout.greenMask = v.data->green_mask;
                m_layout.blueMask = v.data->blue_mask;
                m_layout.trueColour = v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR ||
                                      v.data->_class == XCB_VISUAL_CLASS_DIRECT_COLOR;
            }
    m_shmAvailable = m_conn.HasExtension(xcb_shm_id);
    m_rootReadable = RootReadable();
}

X11Capture::~X11Capture() {
    DetachShm();
}

bool X11Capture::Copy(const Rect& r, const Rect& on, PixelImage& out) {
    std::lock_guard lock(m_lock);
    if (!m_rootReadable)
        return GrabFromWindow(r, on, out);
    return GrabInto(m_conn.Root(), on.left, on.top, on.Width(), on.Height(),
                    out.Row(on.top - r.top) + (on.left - r.left), out.Width());
}

bool X11Capture::UsesSharedMemory() const {
    return m_shmAvailable && m_shmAddr;
}

bool X11Capture::CopiesWindows() const {
    return !m_rootReadable;
}

void X11Capture::CopyWindows() {
    std::lock_guard lock(m_lock);
    m_rootReadable = false;
    m_lastSource = XCB_WINDOW_NONE;
}

void X11Capture::DetachShm() {
    if (!m_shmAddr)
        return;
    xcb_shm_detach(m_conn.Get(), m_shmSeg);
    m_conn.Flush();
    shmdt(m_shmAddr);
    m_shmAddr = nullptr;
    m_shmSize = 0;
}

bool X11Capture::EnsureShm(std::size_t size) {
    if (!m_shmAvailable)
        return false;
    if (m_shmAddr && m_shmSize >= size)
        return true;
    DetachShm();
    const int id = shmget(IPC_PRIVATE, size, IPC_CREAT | kOwnerReadWrite);
    if (id < 0)
        return false;
    void* addr = shmat(id, nullptr, 0);
    if (addr == reinterpret_cast<void*>(-1)) {
        shmctl(id, IPC_RMID, nullptr);
        return false;
    }
    xcb_connection_t* conn = m_conn.Get();
    const xcb_shm_seg_t seg = xcb_generate_id(conn);
    xcb_generic_error_t* error = xcb_request_check(conn, xcb_shm_attach_checked(conn, seg, id, 0));
    // Marked for removal now: it disappears once both sides have detached, even after a crash.
    shmctl(id, IPC_RMID, nullptr);
    if (error) {
        std::free(error);
        shmdt(addr);
        m_shmAvailable = false;
        return false;
    }
    m_shmSeg = seg;
    m_shmAddr = static_cast<std::uint8_t*>(addr);
    m_shmSize = size;
    return true;
}

// Converts `rows` x `width` pixels of the server's image into 0x00RRGGBB words.
void X11Capture::Convert(const std::uint8_t* data, int stride, int width, int rows, std::uint32_t* out,
                         int outStride) const {
    const PixelLayout& l = m_layout;
    const bool direct =
        l.bitsPerPixel == 32 && l.redMask == 0xFF0000 && l.greenMask == 0xFF00 && l.blueMask == 0xFF;
    for (int y = 0; y < rows; ++y) {
        const std::uint8_t* src = data + static_cast<std::size_t>(y) * stride;
        std::uint32_t* dst = out + static_cast<std::size_t>(y) * outStride;
        if (direct) {
            const auto* words = reinterpret_cast<const std::uint32_t*>(src);
            for (int x = 0; x < width; ++x)
                dst[x] = words[x] & kRgbMask;
            continue;
        }
        for (int x = 0; x < width; ++x) {
            std::uint32_t raw = 0;
            if (l.bitsPerPixel == 32)
                std::memcpy(&raw, src + x * 4, 4);
            else if (l.bitsPerPixel == 16) {
                std::uint16_t v;
                std::memcpy(&v, src + x * 2, 2);
                raw = v;
            } else if (l.bitsPerPixel == 24)
                raw = static_cast<std::uint32_t>(src[x * 3]) |
                      static_cast<std::uint32_t>(src[x * 3 + 1]) << 8 |
                      static_cast<std::uint32_t>(src[x * 3 + 2]) << 16;
            dst[x] = l.trueColour ? Channel(raw, l.redMask) << 16 | Channel(raw, l.greenMask) << 8 |
                                        Channel(raw, l.blueMask)
                                  : 0;
        }
    }
}

// Copies `w` x `h` pixels at (`x`, `y`) of `drawable` (the root, or a window in its own coordinates).
bool X11Capture::GrabInto(xcb_drawable_t drawable, int x, int y, int w, int h, std::uint32_t* out,
                          int outStride) {
    xcb_connection_t* conn = m_conn.Get();
    const int stride = w * m_layout.bitsPerPixel / 8;
    const std::size_t bytes = static_cast<std::size_t>(stride) * h;
    if (EnsureShm(bytes)) {
        auto r = m_conn.Wait(xcb_shm_get_image_reply,
                             xcb_shm_get_image(conn, drawable, static_cast<std::int16_t>(x),
                                               static_cast<std::int16_t>(y), static_cast<std::uint16_t>(w),
                                               static_cast<std::uint16_t>(h), kAllPlanes,
                                               XCB_IMAGE_FORMAT_Z_PIXMAP, m_shmSeg, 0));
        if (r) {
            Convert(m_shmAddr, stride, w, h, out, outStride);
            return true;
        }
    }
    auto r =
        m_conn.Wait(xcb_get_image_reply,
                    xcb_get_image(conn, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, static_cast<std::int16_t>(x),
                                  static_cast<std::int16_t>(y), static_cast<std::uint16_t>(w),
                                  static_cast<std::uint16_t>(h), kAllPlanes));
    if (!r || xcb_get_image_data_length(r.get()) < static_cast<int>(bytes))
        return false;
    Convert(xcb_get_image_data(r.get()), stride, w, h, out, outStride);
    return true;
}

// Whether a copy of the root shows the screen. XWayland keeps no picture of the whole screen (the
// compositor has it): it refuses a plain copy of the root and gives a black shared-memory one, while
// each window's own picture can be read.
bool X11Capture::RootReadable() {
    xcb_connection_t* conn = m_conn.Get();
    static const char kXWayland[] = "XWAYLAND";
    auto ext =
        m_conn.Wait(xcb_query_extension_reply, xcb_query_extension(conn, sizeof kXWayland - 1, kXWayland));
    if (ext && ext->present)
        return false;
    auto probe = m_conn.Wait(xcb_get_image_reply, xcb_get_image(conn, XCB_IMAGE_FORMAT_Z_PIXMAP,
                                                                m_conn.Root(), 0, 0, 1, 1, kAllPlanes));
    return probe != nullptr;
}

// The window whose picture shows the screen rectangle `r`: the topmost shown window that holds all
// of it, else the topmost that holds its centre; what the screen would show there, but for the
// parts of smaller windows on top. The last source is checked first with two requests in one round
// trip: still the topmost at the centre and still holding `r`, it is still the answer.
X11Capture::Source X11Capture::SourceFor(const Rect& r) {
    xcb_connection_t* conn = m_conn.Get();
    const xcb_window_t root = m_conn.Root();
    const auto cx = static_cast<std::int16_t>((r.left + r.right) / 2);
    const auto cy = static_cast<std::int16_t>((r.top + r.bottom) / 2);
    if (m_lastSource != XCB_WINDOW_NONE) {
        const auto atCookie = xcb_translate_coordinates(conn, root, root, cx, cy);
        const auto geoCookie = xcb_get_geometry(conn, m_lastSource);
        auto at = m_conn.Wait(xcb_translate_coordinates_reply, atCookie);
        auto geo = m_conn.Wait(xcb_get_geometry_reply, geoCookie);
        if (at && geo && at->child == m_lastSource && Contains(InsideOf(*geo), r))
            return {m_lastSource, InsideOf(*geo)};
    }
    const auto children = m_conn.Children(root);
    std::vector<std::pair<xcb_get_window_attributes_cookie_t, xcb_get_geometry_cookie_t>> asked;
    for (const xcb_window_t c : children)
        asked.emplace_back(xcb_get_window_attributes(conn, c), xcb_get_geometry(conn, c));
    std::vector<Source> shown; // top first
    for (std::size_t i = 0; i < children.size(); ++i) {
        auto attributes = m_conn.Wait(xcb_get_window_attributes_reply, asked[i].first);
        auto geo = m_conn.Wait(xcb_get_geometry_reply, asked[i].second);
        if (attributes && geo && attributes->map_state == XCB_MAP_STATE_VIEWABLE &&
            attributes->_class == XCB_WINDOW_CLASS_INPUT_OUTPUT)
            shown.insert(shown.begin(), Source{children[i], InsideOf(*geo)});
    }
    Source found;
    const Rect centre{cx, cy, cx + 1, cy + 1};
    for (const Source& s : shown)
        if (Contains(s.inside, r)) {
            found = s;
            break;
        }
    if (found.window == XCB_WINDOW_NONE)
        for (const Source& s : shown)
            if (Contains(s.inside, centre)) {
                found = s;
                break;
            }
    m_lastSource = found.window;
    return found;
}

// The screen rectangle `shown` (inside the screen) from the windows' own pictures into `out`, which
// holds the rectangle `r` around it; black where the chosen window does not reach.
bool X11Capture::GrabFromWindow(const Rect& r, const Rect& shown, PixelImage& out) {
    const Source source = SourceFor(shown);
    const Rect part{std::max(shown.left, source.inside.left), std::max(shown.top, source.inside.top),
                    std::min(shown.right, source.inside.right), std::min(shown.bottom, source.inside.bottom)};
    if (source.window == XCB_WINDOW_NONE || part.IsEmpty() || !Contains(part, shown))
        std::fill(out.Pixels().begin(), out.Pixels().end(), 0u);
    if (source.window == XCB_WINDOW_NONE || part.IsEmpty())
        return true;
    if (GrabInto(source.window, part.left - source.inside.left, part.top - source.inside.top, part.Width(),
                 part.Height(), out.Row(part.top - r.top) + (part.left - r.left), out.Width()))
        return true;
    m_lastSource = XCB_WINDOW_NONE; // it went between the two requests, or changed its size
    return false;
}
