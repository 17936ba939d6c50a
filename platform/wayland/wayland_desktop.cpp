#include "platform/wayland/wayland_desktop.h"

#include "virtual-keyboard-unstable-v1-client-protocol.h"
#include "wlr-screencopy-unstable-v1-client-protocol.h"
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <poll.h>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

namespace {

// How long a compositor may take over one screen copy before the capture counts as failed.
constexpr int kCaptureTimeoutMs = 2000;
// wl_output's transforms that turn the picture a quarter round swap its width and height.
constexpr int kQuarterTurnBit = 1;

// The destroy function is part of the type, so the deleter holds no state and each protocol object
// gets its matching destructor. unique_ptr does not call it for null.
template <auto Destroy>
struct ProxyDeleter {
    template <typename T>
    void operator()(T* proxy) const {
        Destroy(proxy);
    }
};
template <typename T, auto Destroy>
using Proxy = std::unique_ptr<T, ProxyDeleter<Destroy>>;

struct DisplayDeleter {
    void operator()(wl_display* display) const { wl_display_disconnect(display); }
};

// Owns one descriptor, with -1 for none. It can be moved but not copied, so the descriptor is
// closed once.
class FileHandle {
public:
    FileHandle() = default;
    explicit FileHandle(int fd) : m_fd(fd) {}
    FileHandle(FileHandle&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    FileHandle& operator=(FileHandle&& other) noexcept {
        if (this != &other) {
            Close();
            m_fd = std::exchange(other.m_fd, -1);
        }
        return *this;
    }
    ~FileHandle() { Close(); }
    int Get() const { return m_fd; }
    bool Valid() const { return m_fd >= 0; }

private:
    void Close() {
        // The member is reset to -1 as the descriptor is handed to close, so a second Close does
        // nothing.
        if (m_fd >= 0)
            ::close(std::exchange(m_fd, -1));
    }
    int m_fd = -1;
};

// Owns one shared, writable mapping. The mapping outlives the descriptor it was made from, so the
// caller may close that straight after construction.
class Mapping {
public:
    Mapping() = default;
    Mapping(int fd, std::size_t size) {
        void* at = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        // mmap reports failure as MAP_FAILED, not null. Leaving m_data null in that case is what
        // makes Valid false and Unmap a no-op.
        if (at != MAP_FAILED) {
            m_data = static_cast<unsigned char*>(at);
            m_size = size;
        }
    }
    Mapping(Mapping&& other) noexcept
        : m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0)) {}
    Mapping& operator=(Mapping&& other) noexcept {
        if (this != &other) {
            Unmap();
            m_data = std::exchange(other.m_data, nullptr);
            m_size = std::exchange(other.m_size, 0);
        }
        return *this;
    }
    ~Mapping() { Unmap(); }
    unsigned char* Data() const { return m_data; }
    bool Valid() const { return m_data != nullptr; }

private:
    void Unmap() {
        if (m_data)
            ::munmap(std::exchange(m_data, nullptr), m_size);
    }
    unsigned char* m_data = nullptr;
    std::size_t m_size = 0;
};

// An anonymous file of `size` bytes, to share pixels or a keymap with the compositor.
FileHandle SharedFile(std::size_t size) {
    FileHandle fd(::memfd_create("twinfold-aide", MFD_CLOEXEC));
    // A new memfd is empty, and touching a mapping beyond the end of its file raises SIGBUS, so it
    // must get its length here. If that fails, fd closes on return and the caller sees an invalid
    // handle.
    if (!fd.Valid() || ::ftruncate(fd.Get(), static_cast<off_t>(size)) != 0)
        return {};
    return fd;
}

// The four 32-bit layouts a compositor offers for copies; the others are refused.
bool IsRedFirst(std::uint32_t format) {
    // In these two formats red is the low byte of the 32-bit word and blue the third, the reverse
    // of the 0x00RRGGBB words that Copy writes.
    return format == WL_SHM_FORMAT_XBGR8888 || format == WL_SHM_FORMAT_ABGR8888;
}
bool IsAccepted(std::uint32_t format) {
    return format == WL_SHM_FORMAT_XRGB8888 || format == WL_SHM_FORMAT_ARGB8888 || IsRedFirst(format);
}

// A buffer shared with the compositor, kept from one copy to the next while its shape stays the same.
struct ShmBuffer {
    std::uint32_t format = 0;
    int width = 0;
    int height = 0;
    int stride = 0;
    Mapping pixels;
    Proxy<wl_buffer, wl_buffer_destroy> buffer;

    // A missing buffer never fits, so after a failed PrepareBuffer the next copy tries again from
    // the start. All four values must match, because the wl_buffer was created with exactly these.
    bool Fits(std::uint32_t f, int w, int h, int s) const {
        return buffer && format == f && width == w && height == h && stride == s;
    }
};

// What the compositor says about one copy.
struct FrameState {
    // Set by the buffer event. Until then the format and sizes below are only defaults.
    bool described = false;
    std::uint32_t format = 0;
    int width = 0;
    int height = 0;
    int stride = 0;
    bool yInverted = false;
    bool ready = false;
    bool failed = false;
};

// The data pointer is the FrameState on Copy's stack. These four are all the events of version 1
// of the protocol, the version the registry listener binds; binding a higher one would bring
// events that have no handler here.
const zwlr_screencopy_frame_v1_listener kFrameListener = {
    .buffer =
        [](void* data, zwlr_screencopy_frame_v1*, std::uint32_t format, std::uint32_t width,
           std::uint32_t height, std::uint32_t stride) {
            auto& f = *static_cast<FrameState*>(data);
            f.described = true;
            f.format = format;
            f.width = static_cast<int>(width);
            f.height = static_cast<int>(height);
            f.stride = static_cast<int>(stride);
        },
    .flags =
        [](void* data, zwlr_screencopy_frame_v1*, std::uint32_t flags) {
            // The compositor sends the flags after the copy request and before ready, so the value
            // can be used once the second wait in Copy has ended.
            static_cast<FrameState*>(data)->yInverted =
                (flags & ZWLR_SCREENCOPY_FRAME_V1_FLAGS_Y_INVERT) != 0;
        },
    .ready = [](void* data, zwlr_screencopy_frame_v1*, std::uint32_t, std::uint32_t,
                std::uint32_t) { static_cast<FrameState*>(data)->ready = true; },
    .failed = [](void* data, zwlr_screencopy_frame_v1*) { static_cast<FrameState*>(data)->failed = true; },
};

// XKB numbers keys eight above the kernel's codes.
constexpr std::uint32_t kXkbKeycodeOffset = 8;
// The virtual pointer's version that ties a pointer to one output.
constexpr std::uint32_t kPointerWithOutputVersion = 2;

// One output of the compositor, as wl_output and, where the compositor has it, xdg-output describe it.
struct Output {
    std::uint32_t global = 0; // its name in the registry
    WindowId id = kNoWindow;  // its window on the desktop
    Proxy<wl_output, wl_output_destroy> output;
    Proxy<zxdg_output_v1, zxdg_output_v1_destroy> logical;
    // The pointer whose absolute motion spans this output (version 2), made when first moved here.
    Proxy<zwlr_virtual_pointer_v1, zwlr_virtual_pointer_v1_destroy> pointer;
    bool gone = false; // the compositor removed it; dropped between two requests

    // wl_output: the current mode in pixels, the scale, the transform and the place it gives.
    Point modeSize;
    int scale = 1;
    int transform = 0;
    Point geometryAt;
    std::string makeModel;
    // xdg-output: the output's place and size in the compositor's layout, and its name.
    std::optional<Point> logicalAt;
    std::optional<Point> logicalSize;
    std::string name;

    // Where the output lies in the compositor's layout, in logical units: what the pointer and the
    // region copies measure in. Without xdg-output, its mode at its scale, at wl_output's place.
    Rect Layout() const {
        Point size = logicalSize.value_or(Point{});
        if (!logicalSize) {
            const int s = std::max(scale, 1);
            size = {modeSize.x / s, modeSize.y / s};
            if (transform & kQuarterTurnBit)
                size = {size.y, size.x};
        }
        const Point at = logicalAt.value_or(geometryAt);
        return {at.x, at.y, at.x + size.x, at.y + size.y};
    }
    bool Shown() const { return !gone && !Layout().IsEmpty(); }
    std::string Label() const { return name.empty() ? makeModel : name; }
};

} // namespace

struct WaylandDesktop::Impl {
    std::unique_ptr<wl_display, DisplayDeleter> display;
    Proxy<wl_registry, wl_registry_destroy> registry;
    Proxy<wl_shm, wl_shm_destroy> shm;
    Proxy<wl_seat, wl_seat_destroy> seat;
    Proxy<zwlr_screencopy_manager_v1, zwlr_screencopy_manager_v1_destroy> screencopy;
    Proxy<zwlr_virtual_pointer_manager_v1, zwlr_virtual_pointer_manager_v1_destroy> pointerManager;
    std::uint32_t pointerManagerVersion = 1;
    Proxy<zwp_virtual_keyboard_manager_v1, zwp_virtual_keyboard_manager_v1_destroy> keyboardManager;
    Proxy<zxdg_output_manager_v1, zxdg_output_manager_v1_destroy> outputManager;
    // Every output, in the order the compositor lists them: the first is the top window.
    std::vector<std::unique_ptr<Output>> outputs;
    WindowId nextOutputId = MonitorDesktop::kMonitorWindow;
    // Where only version 1 exists, the one pointer, whose absolute motion spans the whole layout.
    Proxy<zwlr_virtual_pointer_v1, zwlr_virtual_pointer_v1_destroy> layoutPointer;
    zwlr_virtual_pointer_v1* pointer = nullptr; // the one moved last, which presses the buttons
    Proxy<zwp_virtual_keyboard_v1, zwp_virtual_keyboard_v1_destroy> keyboard;
    ShmBuffer capture;

    std::unique_ptr<xkb_context, decltype(&xkb_context_unref)> xkbContext{nullptr, xkb_context_unref};
    std::unique_ptr<xkb_keymap, decltype(&xkb_keymap_unref)> keymap{nullptr, xkb_keymap_unref};
    std::unique_ptr<xkb_state, decltype(&xkb_state_unref)> keyState{nullptr, xkb_state_unref};

    Point pointerAt; // screen coordinates
    // A set, so pressing a button twice leaves one entry and a single release clears it.
    std::set<MouseButton> held;
    std::mutex lock; // one request and its answers at a time, whichever thread asks

    // Set when a write or a read meets the compositor's end of the socket closed. libwayland does not
    // count a refused flush as fatal, and would only say so on stderr once its buffer filled up.
    bool hungUp = false;

    bool Broken() const { return hungUp || wl_display_get_error(display.get()) != 0; }

    // Sends what is queued; a connection that refuses it is taken for closed.
    void Flush() {
        if (wl_display_flush(display.get()) < 0 && errno != EAGAIN)
            hungUp = true;
    }

    // The outputs shown, in order, and the layout's bounding box: the screen, whose top-left corner is
    // the screen's (0, 0).
    std::vector<Output*> Shown() const {
        std::vector<Output*> shown;
        for (const auto& o : outputs)
            if (o->Shown())
                shown.push_back(o.get());
        return shown;
    }
    Rect Box() const {
        std::optional<Rect> box;
        for (const Output* o : Shown()) {
            const Rect r = o->Layout();
            box = box ? Rect{std::min(box->left, r.left), std::min(box->top, r.top),
                             std::max(box->right, r.right), std::max(box->bottom, r.bottom)}
                      : r;
        }
        return box.value_or(Rect{});
    }
    Point Size() const {
        const Rect box = Box();
        return {box.Width(), box.Height()};
    }
    // Each shown output's rectangle on the screen.
    std::vector<Rect> ScreenRects(const std::vector<Output*>& shown) const {
        const Rect box = Box();
        std::vector<Rect> rects;
        for (const Output* o : shown) {
            const Rect r = o->Layout();
            rects.push_back({r.left - box.left, r.top - box.top, r.right - box.left, r.bottom - box.top});
        }
        return rects;
    }
    // The outputs the compositor removed, once no request is under way.
    void DropGone() {
        for (const auto& o : outputs)
            if (o->gone && pointer == o->pointer.get())
                pointer = nullptr;
        std::erase_if(outputs, [](const auto& o) { return o->gone; });
    }

    void AddOutput(wl_registry* registry, std::uint32_t global, std::uint32_t version);
    void DescribeLayout(Output& o);
    // The pointer that moves on `o`: its own where the compositor ties pointers to outputs, else the
    // one that spans the layout. Null where the compositor refused it.
    zwlr_virtual_pointer_v1* PointerFor(Output& o) {
        if (pointerManagerVersion < kPointerWithOutputVersion) {
            if (!layoutPointer)
                layoutPointer.reset(
                    zwlr_virtual_pointer_manager_v1_create_virtual_pointer(pointerManager.get(), seat.get()));
            return layoutPointer.get();
        }
        if (!o.pointer)
            o.pointer.reset(zwlr_virtual_pointer_manager_v1_create_virtual_pointer_with_output(
                pointerManager.get(), seat.get(), o.output.get()));
        return o.pointer.get();
    }

    // Milliseconds cut to 32 bits, as the input requests take them; the value wraps after about
    // 49.7 days. The steady clock keeps event times from going back when the wall clock is set.
    std::uint32_t Now() const {
        return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                              std::chrono::steady_clock::now().time_since_epoch())
                                              .count());
    }

    // Sends what is queued and handles the compositor's answers until `done` holds; false when the
    // connection breaks or `timeoutMs` passes first.
    bool DispatchUntil(const std::function<bool()>& done, int timeoutMs) {
        wl_display* d = display.get();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!done()) {
            while (wl_display_prepare_read(d) != 0)
                if (wl_display_dispatch_pending(d) < 0)
                    return false;
            if (done()) {
                wl_display_cancel_read(d);
                break;
            }
            if (wl_display_flush(d) < 0 && errno != EAGAIN) {
                wl_display_cancel_read(d);
                hungUp = true;
                return false;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  deadline - std::chrono::steady_clock::now())
                                  .count();
            pollfd p{wl_display_get_fd(d), POLLIN, 0};
            const int n = left > 0 ? ::poll(&p, 1, static_cast<int>(left)) : 0;
            if (n <= 0) {
                wl_display_cancel_read(d);
                if (n < 0 && errno == EINTR)
                    continue;
                return false;
            }
            if (wl_display_read_events(d) < 0 || wl_display_dispatch_pending(d) < 0) {
                hungUp = true;
                return false;
            }
        }
        return true;
    }

    // Makes `capture` match the frame the compositor described, reusing the old buffer when it
    // can. Copy calls it between the buffer event and the copy request.
    bool PrepareBuffer(const FrameState& f) {
        if (capture.Fits(f.format, f.width, f.height, f.stride))
            return true;
        // Emptied before anything can fail, so an early return leaves no stale buffer behind.
        capture = {};
        // Copy reads 32-bit pixels, so a row needs at least four bytes for each: 1920 pixels need
        // a stride of 7680 or more. Sizes too large for an int arrive here negative.
        if (f.width <= 0 || f.height <= 0 || f.stride < f.width * 4)
            return false;
        const std::size_t size = static_cast<std::size_t>(f.stride) * static_cast<std::size_t>(f.height);
        // Closed on return. The memory lives on through our mapping and through the duplicate
        // descriptor that libwayland sends to the compositor.
        FileHandle fd = SharedFile(size);
        if (!fd.Valid())
            return false;
        Mapping pixels(fd.Get(), size);
        if (!pixels.Valid())
            return false;
        // The pool may go at the end of this function, since a wl_buffer made from it keeps the
        // pool's memory in use.
        Proxy<wl_shm_pool, wl_shm_pool_destroy> pool(
            wl_shm_create_pool(shm.get(), fd.Get(), static_cast<std::int32_t>(size)));
        capture.buffer.reset(wl_shm_pool_create_buffer(pool.get(), 0, f.width, f.height, f.stride, f.format));
        capture.format = f.format;
        capture.width = f.width;
        capture.height = f.height;
        capture.stride = f.stride;
        capture.pixels = std::move(pixels);
        return capture.buffer != nullptr;
    }

    // Copies the logical rectangle `area` of output `o` (its own coordinates) into `out` at `at`, rows
    // `outWidth` apart.
    bool Copy(const Output& o, const Rect& area, std::uint32_t* at, int outWidth) {
        FrameState f;
        Proxy<zwlr_screencopy_frame_v1, zwlr_screencopy_frame_v1_destroy> frame(
            zwlr_screencopy_manager_v1_capture_output_region(screencopy.get(), 0, o.output.get(), area.left,
                                                             area.top, area.Width(), area.Height()));
        zwlr_screencopy_frame_v1_add_listener(frame.get(), &kFrameListener, &f);
        if (!DispatchUntil([&] { return f.described || f.failed; }, kCaptureTimeoutMs) || f.failed ||
            !IsAccepted(f.format) || !PrepareBuffer(f))
            return false;
        zwlr_screencopy_frame_v1_copy(frame.get(), capture.buffer.get());
        if (!DispatchUntil([&] { return f.ready || f.failed; }, kCaptureTimeoutMs) || f.failed)
            return false;
        // The copy is in pixels, the area in logical units: with a scale above one, every n-th pixel.
        const bool redFirst = IsRedFirst(f.format);
        for (int y = 0; y < area.Height(); ++y) {
            const int sy = y * f.height / area.Height();
            const int row = f.yInverted ? f.height - 1 - sy : sy;
            const auto* from = reinterpret_cast<const std::uint32_t*>(
                capture.pixels.Data() + static_cast<std::size_t>(row) * f.stride);
            std::uint32_t* to = at + static_cast<std::ptrdiff_t>(y) * outWidth;
            for (int x = 0; x < area.Width(); ++x) {
                const std::uint32_t p = from[x * f.width / area.Width()];
                to[x] = redFirst ? (p & 0xFF) << 16 | (p & 0xFF00) | (p >> 16 & 0xFF) : p & 0xFFFFFF;
            }
        }
        return true;
    }

    void PointerFrame() {
        zwlr_virtual_pointer_v1_frame(pointer);
        Flush();
    }

    // A keymap for the virtual keyboard: the compositor reads key codes through it.
    bool SetUpKeyboard() {
        // A false result is not fatal: Connect goes on without it, `keyboard` stays null and
        // SendKey does nothing.
        if (!keyboardManager || !seat)
            return false;
        xkbContext.reset(xkb_context_new(XKB_CONTEXT_NO_FLAGS));
        if (!xkbContext)
            return false;
        // Null names take the XKB_DEFAULT_ environment variables or the library's own defaults,
        // not the layout the user's real keyboard has.
        keymap.reset(xkb_keymap_new_from_names(xkbContext.get(), nullptr, XKB_KEYMAP_COMPILE_NO_FLAGS));
        if (!keymap)
            return false;
        keyState.reset(xkb_state_new(keymap.get()));
        std::unique_ptr<char, decltype(&std::free)> text(
            xkb_keymap_get_as_string(keymap.get(), XKB_KEYMAP_FORMAT_TEXT_V1), std::free);
        if (!keyState || !text)
            return false;
        // The terminating zero belongs to the keymap text and is counted in the size sent.
        const std::size_t size = std::strlen(text.get()) + 1;
        FileHandle fd = SharedFile(size);
        if (!fd.Valid())
            return false;
        Mapping map(fd.Get(), size);
        if (!map.Valid())
            return false;
        std::memcpy(map.Data(), text.get(), size);
        // Created after the last step that can return false, so a non-null `keyboard` implies a
        // usable keyState, which SendKey relies on.
        keyboard.reset(
            zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(keyboardManager.get(), seat.get()));
        // The protocol makes it an error to send a key before a keymap, so this must come first.
        zwp_virtual_keyboard_v1_keymap(keyboard.get(), WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd.Get(),
                                       static_cast<std::uint32_t>(size));
        return true;
    }

    void SendKey(Key key, bool down) {
        if (!keyboard || Broken())
            return;
        const std::uint32_t code = LinuxKey(key);
        zwp_virtual_keyboard_v1_key(keyboard.get(), Now(), code,
                                    down ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED);
        // The modifiers travel apart from the keys; the compositor's clients read Ctrl from them.
        xkb_state_update_key(keyState.get(), code + kXkbKeycodeOffset, down ? XKB_KEY_DOWN : XKB_KEY_UP);
        zwp_virtual_keyboard_v1_modifiers(
            keyboard.get(), xkb_state_serialize_mods(keyState.get(), XKB_STATE_MODS_DEPRESSED),
            xkb_state_serialize_mods(keyState.get(), XKB_STATE_MODS_LATCHED),
            xkb_state_serialize_mods(keyState.get(), XKB_STATE_MODS_LOCKED),
            xkb_state_serialize_layout(keyState.get(), XKB_STATE_LAYOUT_EFFECTIVE));
        Flush();
    }

    static const wl_output_listener outputListener;
    static const zxdg_output_v1_listener logicalListener;
    static const wl_registry_listener registryListener;
};

namespace {

// wl_output version 2 brings the scale; later versions add nothing this desktop reads.
constexpr std::uint32_t kOutputVersion = 2;
// xdg-output version 2 brings the output's name.
constexpr std::uint32_t kLogicalOutputVersion = 2;

// `version` must not exceed what the compositor announced, or the bind is a protocol error that
// ends the connection.
template <typename T>
T* Bind(wl_registry* registry, std::uint32_t name, const wl_interface& interface, std::uint32_t version) {
    return static_cast<T*>(wl_registry_bind(registry, name, &interface, version));
}

} // namespace

const wl_output_listener WaylandDesktop::Impl::outputListener = {
    .geometry =
        [](void* data, wl_output*, std::int32_t x, std::int32_t y, std::int32_t, std::int32_t, std::int32_t,
           const char* make, const char* model, std::int32_t transform) {
            auto& o = *static_cast<Output*>(data);
            o.geometryAt = {x, y};
            o.transform = transform;
            o.makeModel = std::string(make ? make : "") + (make && model ? " " : "") + (model ? model : "");
        },
    .mode =
        [](void* data, wl_output*, std::uint32_t flags, std::int32_t width, std::int32_t height,
           std::int32_t) {
            if (flags & WL_OUTPUT_MODE_CURRENT)
                static_cast<Output*>(data)->modeSize = {width, height};
        },
    .done = [](void*, wl_output*) {},
    .scale = [](void* data, wl_output*, std::int32_t factor) { static_cast<Output*>(data)->scale = factor; },
    .name = [](void*, wl_output*, const char*) {},
    .description = [](void*, wl_output*, const char*) {},
};

const zxdg_output_v1_listener WaylandDesktop::Impl::logicalListener = {
    .logical_position =
        [](void* data, zxdg_output_v1*, std::int32_t x, std::int32_t y) {
            static_cast<Output*>(data)->logicalAt = Point{x, y};
        },
    .logical_size =
        [](void* data, zxdg_output_v1*, std::int32_t width, std::int32_t height) {
            static_cast<Output*>(data)->logicalSize = Point{width, height};
        },
    .done = [](void*, zxdg_output_v1*) {},
    .name = [](void* data, zxdg_output_v1*,
               const char* name) { static_cast<Output*>(data)->name = name ? name : ""; },
    .description = [](void*, zxdg_output_v1*, const char*) {},
};

void WaylandDesktop::Impl::AddOutput(wl_registry* r, std::uint32_t global, std::uint32_t version) {
    auto o = std::make_unique<Output>();
    o->global = global;
    o->id = nextOutputId++;
    o->output.reset(Bind<wl_output>(r, global, wl_output_interface, std::min(version, kOutputVersion)));
    wl_output_add_listener(o->output.get(), &outputListener, o.get());
    DescribeLayout(*o);
    outputs.push_back(std::move(o));
}

void WaylandDesktop::Impl::DescribeLayout(Output& o) {
    if (!outputManager || o.logical)
        return;
    o.logical.reset(zxdg_output_manager_v1_get_xdg_output(outputManager.get(), o.output.get()));
    zxdg_output_v1_add_listener(o.logical.get(), &logicalListener, &o);
}

const wl_registry_listener WaylandDesktop::Impl::registryListener = {
    .global =
        [](void* data, wl_registry* registry, std::uint32_t name, const char* interface,
           std::uint32_t version) {
            auto& x = *static_cast<WaylandDesktop::Impl*>(data);
            const auto is = [&](const wl_interface& i) { return std::strcmp(interface, i.name) == 0; };
            if (is(wl_shm_interface) && !x.shm)
                x.shm.reset(Bind<wl_shm>(registry, name, wl_shm_interface, 1));
            else if (is(wl_seat_interface) && !x.seat)
                x.seat.reset(Bind<wl_seat>(registry, name, wl_seat_interface, 1));
            else if (is(wl_output_interface))
                x.AddOutput(registry, name, version);
            else if (is(zxdg_output_manager_v1_interface) && !x.outputManager) {
                x.outputManager.reset(Bind<zxdg_output_manager_v1>(registry, name,
                                                                   zxdg_output_manager_v1_interface,
                                                                   std::min(version, kLogicalOutputVersion)));
                for (const auto& o : x.outputs)
                    x.DescribeLayout(*o);
            } else if (is(zwlr_screencopy_manager_v1_interface) && !x.screencopy)
                x.screencopy.reset(Bind<zwlr_screencopy_manager_v1>(registry, name,
                                                                    zwlr_screencopy_manager_v1_interface, 1));
            else if (is(zwlr_virtual_pointer_manager_v1_interface) && !x.pointerManager) {
                x.pointerManagerVersion = std::min(version, kPointerWithOutputVersion);
                x.pointerManager.reset(Bind<zwlr_virtual_pointer_manager_v1>(
                    registry, name, zwlr_virtual_pointer_manager_v1_interface, x.pointerManagerVersion));
            } else if (is(zwp_virtual_keyboard_manager_v1_interface) && !x.keyboardManager)
                x.keyboardManager.reset(Bind<zwp_virtual_keyboard_manager_v1>(
                    registry, name, zwp_virtual_keyboard_manager_v1_interface, 1));
        },
    .global_remove =
        [](void* data, wl_registry*, std::uint32_t name) {
            // A copy may be under way on it: it goes once the request is over.
            for (const auto& o : static_cast<WaylandDesktop::Impl*>(data)->outputs)
                if (o->global == name)
                    o->gone = true;
        },
};

WaylandDesktop::WaylandDesktop(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}

// Defined here, where Impl is complete; in the header the unique_ptr could not delete it.
WaylandDesktop::~WaylandDesktop() = default;

std::unique_ptr<WaylandDesktop> WaylandDesktop::Connect(const char* displayName, std::string& problem) {
    // Without a runtime folder the library would complain on stderr before failing.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime) {
        problem = "XDG_RUNTIME_DIR is not set; there is no Wayland display to connect to.";
        return nullptr;
    }
    auto x = std::make_unique<Impl>();
    x->display.reset(wl_display_connect(displayName));
    if (!x->display) {
        const char* name = displayName ? displayName : std::getenv("WAYLAND_DISPLAY");
        problem = name && *name ? "Cannot connect to the Wayland display " + std::string(name) + "."
                                : "WAYLAND_DISPLAY is not set, and no Wayland display answers at wayland-0.";
        return nullptr;
    }
    x->registry.reset(wl_display_get_registry(x->display.get()));
    wl_registry_add_listener(x->registry.get(), &Impl::registryListener, x.get());
    // The first round trip lists the globals, the second brings the outputs' descriptions.
    if (wl_display_roundtrip(x->display.get()) < 0 || wl_display_roundtrip(x->display.get()) < 0) {
        problem = "The Wayland display stopped answering while it was being set up.";
        return nullptr;
    }
    if (!x->screencopy || !x->pointerManager) {
        problem = "This Wayland compositor offers no wlroots screen copy and virtual pointer (sway and "
                  "other wlroots compositors do); GNOME and KDE need the X11 path through XWayland.";
        return nullptr;
    }
    const auto shown = x->Shown();
    if (!x->shm || shown.empty()) {
        problem = "This Wayland compositor shows no output to copy.";
        return nullptr;
    }
    x->pointer = x->PointerFor(*shown.front());
    x->SetUpKeyboard();
    if (wl_display_roundtrip(x->display.get()) < 0) {
        problem = "This Wayland compositor refused a virtual pointer or keyboard.";
        return nullptr;
    }
    return std::unique_ptr<WaylandDesktop>(new WaylandDesktop(std::move(x)));
}

std::vector<MonitorDesktop::MonitorWindow> WaylandDesktop::Monitors() {
    std::lock_guard lock(m_impl->lock);
    // The outputs go with the compositor, as every window does with a closed X display.
    if (m_impl->Broken())
        return {};
    const auto shown = m_impl->Shown();
    const auto rects = m_impl->ScreenRects(shown);
    std::vector<MonitorWindow> monitors;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const std::string label = shown[i]->Label();
        monitors.push_back(
            {shown[i]->id,
             {label.empty() ? "Wayland output" : "Wayland output " + label, "output", "Wayland"},
             rects[i]});
    }
    return monitors;
}

std::string WaylandDesktop::MonitorWords(WindowId id) {
    std::lock_guard lock(m_impl->lock);
    const auto shown = m_impl->Shown();
    const auto o = std::find_if(shown.begin(), shown.end(), [&](const Output* s) { return s->id == id; });
    if (o == shown.end())
        return {};
    // In the compositor's own terms, as its settings and tools (swaymsg -t get_outputs) give them.
    const Rect r = (*o)->Layout();
    const std::string label = (*o)->Label();
    return "the game shows on the Wayland output " + (label.empty() ? std::to_string(id) : label) + " (" +
           std::to_string(r.Width()) + " x " + std::to_string(r.Height()) + " at " + std::to_string(r.left) +
           ", " + std::to_string(r.top) + " in the layout, of " + std::to_string(shown.size()) +
           (shown.size() == 1 ? " output" : " outputs") + "): the program watches and clicks that output";
}

Point WaylandDesktop::ScreenSize() {
    std::lock_guard lock(m_impl->lock);
    return m_impl->Size();
}

std::string WaylandDesktop::WindowManagerName() {
    return "Wayland (wlroots protocols)";
}

bool WaylandDesktop::DisplayClosed() {
    std::lock_guard lock(m_impl->lock);
    return m_impl->Broken();
}

std::string WaylandDesktop::ClosedDisplayWords() const {
    return "the Wayland display closed";
}

bool WaylandDesktop::CaptureScreen(const Rect& r, PixelImage& out, int& bitsPerPixel) {
    Impl& x = *m_impl;
    std::lock_guard lock(x.lock);
    if (x.Broken())
        return false;
    x.DropGone();
    const auto shown = x.Shown();
    return CopyFromMonitors(r, x.Size(), x.ScreenRects(shown), out, bitsPerPixel,
                            [&](std::size_t monitor, const Rect& area, std::uint32_t* at, int outWidth) {
                                return x.Copy(*shown[monitor], area, at, outWidth);
                            });
}

Point WaylandDesktop::PointerPosition() {
    std::lock_guard lock(m_impl->lock);
    return m_impl->pointerAt;
}

void WaylandDesktop::MovePointer(Point screen) {
    Impl& x = *m_impl;
    std::lock_guard lock(x.lock);
    x.DropGone();
    const auto shown = x.Shown();
    const auto rects = x.ScreenRects(shown);
    const auto on = OnMonitors(screen, rects);
    if (!on)
        return;
    const Rect& monitor = rects[on->monitor];
    x.pointerAt = {monitor.left + on->at.x, monitor.top + on->at.y};
    if (x.Broken())
        return;
    x.pointer = x.PointerFor(*shown[on->monitor]);
    if (!x.pointer)
        return;
    // A pointer tied to the output measures in the output, the other one in the whole layout.
    const bool tied = x.pointer != x.layoutPointer.get();
    const Point p = tied ? on->at : x.pointerAt;
    const Point extent = tied ? Point{monitor.Width(), monitor.Height()} : x.Size();
    zwlr_virtual_pointer_v1_motion_absolute(
        x.pointer, x.Now(), static_cast<std::uint32_t>(p.x), static_cast<std::uint32_t>(p.y),
        static_cast<std::uint32_t>(extent.x), static_cast<std::uint32_t>(extent.y));
    x.PointerFrame();
}

void WaylandDesktop::PressButton(MouseButton button) {
    Impl& x = *m_impl;
    std::lock_guard lock(x.lock);
    if (!x.pointer)
        return;
    x.held.insert(button);
    if (x.Broken())
        return;
    zwlr_virtual_pointer_v1_button(x.pointer, x.Now(), LinuxButton(button), WL_POINTER_BUTTON_STATE_PRESSED);
    x.PointerFrame();
}

void WaylandDesktop::ReleaseButton(MouseButton button) {
    Impl& x = *m_impl;
    std::lock_guard lock(x.lock);
    x.held.erase(button);
    if (!x.pointer || x.Broken())
        return;
    zwlr_virtual_pointer_v1_button(x.pointer, x.Now(), LinuxButton(button), WL_POINTER_BUTTON_STATE_RELEASED);
    x.PointerFrame();
}

bool WaylandDesktop::IsButtonDown(MouseButton button) {
    std::lock_guard lock(m_impl->lock);
    return m_impl->held.contains(button);
}

// Press and release must come in pairs: SendKey's xkb state keeps a modifier depressed, and sends
// it with later keys, until its release.
void WaylandDesktop::PressKey(Key key) {
    std::lock_guard lock(m_impl->lock);
    m_impl->SendKey(key, true);
}

void WaylandDesktop::ReleaseKey(Key key) {
    std::lock_guard lock(m_impl->lock);
    m_impl->SendKey(key, false);
}
