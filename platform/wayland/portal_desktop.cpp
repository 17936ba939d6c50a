/*
 * Shows and controls a shared monitor through the desktop portal's D-Bus interfaces, with its
 * pictures arriving over PipeWire. Connect takes one session through a fixed sequence (create,
 * select devices, select sources, start, open the PipeWire remote) and returns a desktop only
 * after a first picture has come. The PipeWire thread then stores converted pictures and cursor
 * places under m_frameLock, while callers read them and send input over the bus under Impl::lock.
 * A press is remembered until the next capture, which waits for the picture to react to it.
 */
#include "platform/wayland/portal_desktop.h"

#include "platform/wayland/stream_pointer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gio/gio.h>
#include <gio/gunixfdlist.h>
#include <pipewire/pipewire.h>
#include <spa/buffer/meta.h>
#include <spa/param/buffers.h>
#include <spa/param/video/format-utils.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <utility>

namespace {

constexpr const char* kPortalName = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kScreenCast = "org.freedesktop.portal.ScreenCast";
constexpr const char* kRemoteDesktop = "org.freedesktop.portal.RemoteDesktop";
constexpr const char* kRequest = "org.freedesktop.portal.Request";
constexpr const char* kSession = "org.freedesktop.portal.Session";

// A portal call that shows nothing to the user answers at once; the share dialog waits for the user.
constexpr int kCallTimeoutMs = 10000;
constexpr int kDialogTimeoutMs = 180000;
// Input reaches the compositor through the portal; a call still unanswered by then is given up.
constexpr int kInputTimeoutMs = 2000;
// A stream shows its first picture as soon as it runs; later ones only when the monitor changes.
constexpr int kFirstFrameTimeoutMs = 5000;
// The stream's pictures come late (the browser draws, the compositor draws, then the copy): after a
// press or a key, a capture waits for the picture to change and then to stay still this long, all
// within the second span. A pair of clicks shows its two changes a moment apart.
constexpr auto kStillAfterChange = std::chrono::milliseconds(250);
// Counted from the first press and not from the capture: a capture that starts 400 ms after the
// press waits 600 ms at the most.
constexpr auto kPressSettle = std::chrono::milliseconds(1000);

// The portals' numbers for what is asked.
constexpr std::uint32_t kKeyboardDevice = 1;
// Device types are bits, so asking for keyboard and pointer sends 3, and what the portal offers or
// grants is tested with &.
constexpr std::uint32_t kPointerDevice = 2;
constexpr std::uint32_t kMonitorSource = 1;
// The portal offers its cursor modes as a mask of such bits, but a session asks for a single one
// of them.
constexpr std::uint32_t kCursorHidden = 1;
// The cursor is left out of the pictures, and its place comes with them.
constexpr std::uint32_t kCursorMetadata = 4;
// Room for the cursor's place and a picture of it of that side: the compositor chooses the room within
// the range, and leaves out a picture that does not fit.
constexpr int CursorMetaSize(int side) {
    // Four bytes for each cursor pixel: a side of 64 adds 16384 bytes to the two headers.
    return static_cast<int>(sizeof(spa_meta_cursor) + sizeof(spa_meta_bitmap)) + side * side * 4;
}
// Cursor places kept for the next read of the pointer.
constexpr std::size_t kCursorsKept = 64;
constexpr int kSmallestCursorSide = 1;
constexpr int kUsualCursorSide = 64;
constexpr int kLargestCursorSide = 512;
constexpr std::uint32_t kPersistUntilRevoked = 2;
// The first RemoteDesktop version that keeps the user's answer for the next start.
constexpr std::uint32_t kPersistentRemoteDesktopVersion = 2;
// A response of 0 means success. This value gets a message of its own in Ask, because it was the
// user who said no.
constexpr std::uint32_t kResponseCancelled = 1;
constexpr std::uint32_t kButtonReleased = 0;
constexpr std::uint32_t kButtonPressed = 1;

constexpr const char* kTokenFile = "portal-restore-token";

// This deleter and the ones below give back one GLib reference or allocation when the handle
// leaves scope. std::unique_ptr skips its deleter for null, so a failed call needs no extra test.
struct VariantUnref {
    void operator()(GVariant* v) const { g_variant_unref(v); }
};
using Variant = std::unique_ptr<GVariant, VariantUnref>;

struct ErrorFree {
    void operator()(GError* e) const { g_error_free(e); }
};
using Error = std::unique_ptr<GError, ErrorFree>;

struct ObjectUnref {
    void operator()(gpointer o) const { g_object_unref(o); }
};
template <typename T>
using Object = std::unique_ptr<T, ObjectUnref>;

struct ContextUnref {
    void operator()(GMainContext* c) const { g_main_context_unref(c); }
};

// Milliseconds from `start` to `t`, none for a time before it.
std::uint64_t MsSince(std::chrono::steady_clock::time_point start, std::chrono::steady_clock::time_point t) {
    // The test comes before the conversion because a negative span would turn into a huge unsigned
    // number.
    return t <= start ? 0
                      : static_cast<std::uint64_t>(
                            std::chrono::duration_cast<std::chrono::milliseconds>(t - start).count());
}

// The D-Bus error's own text, without GDBus's remote-error prefix.
std::string Say(GError* error) {
    if (!error)
        return "no answer";
    // Edits the message in place, so it has to run before the message is copied out.
    g_dbus_error_strip_remote_error(error);
    return error->message;
}

// Pixels of the formats the stream may bring, turned into 0x00RRGGBB.
enum class Layout { BlueFirst, RedFirst };

// Gives the first line of the token file. A missing file leaves the string empty, which Open takes
// as having no token to offer.
std::string ReadToken(const std::string& folder) {
    if (folder.empty())
        return {};
    std::ifstream in(std::filesystem::path(folder) / kTokenFile);
    std::string token;
    std::getline(in, token);
    return token;
}

// Replaces the token of the last start. Failures are ignored on purpose: without a stored token
// the share can still go on, and the user is asked again next time.
void WriteToken(const std::string& folder, const std::string& token) {
    if (folder.empty())
        return;
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    std::ofstream(std::filesystem::path(folder) / kTokenFile, std::ios::trunc) << token << '\n';
}

// The latest picture of the stream, already in the program's pixel layout.
struct Frame {
    std::vector<std::uint32_t> pixels;
    int width = 0;
    int height = 0;
    // 0 means that no picture has come yet, which WaitForFirstFrame and Copy test.
    std::uint64_t number = 0;
    std::uint64_t changes = 0; // pictures that differed from the one before
};

} // namespace

// The PipeWire side: a consumer of the monitor's stream on a thread of its own.
class PipeWireStream {
public:
    PipeWireStream() = default;
    // The PipeWire listener and the loop's callbacks hold the address of this object, so it must
    // be neither copied nor moved.
    PipeWireStream(const PipeWireStream&) = delete;
    PipeWireStream& operator=(const PipeWireStream&) = delete;

    // Undoes Start in reverse and also works after a Start that stopped halfway, since each step
    // tests its own pointer. The context goes after the thread has stopped, and the loop goes last
    // because the context was built on it.
    ~PipeWireStream() {
        if (m_loop) {
            // The loop's thread is still running here, so the stream and the core may be taken
            // apart only under its lock.
            pw_thread_loop_lock(m_loop);
            if (m_stream) {
                // The listener goes first, so that destroying the stream does not call back into
                // Fail on an object being destroyed.
                spa_hook_remove(&m_listener);
                pw_stream_destroy(m_stream);
            }
            if (m_core)
                pw_core_disconnect(m_core);
            // Stopping joins the thread, which may itself need this lock; holding it across the
            // stop would deadlock.
            pw_thread_loop_unlock(m_loop);
            pw_thread_loop_stop(m_loop);
        }
        if (m_context)
            pw_context_destroy(m_context);
        if (m_loop)
            pw_thread_loop_destroy(m_loop);
        // Balances the pw_init in Start, and is left out when Start never ran.
        if (m_initialised)
            pw_deinit();
    }

    // Connects to the portal's PipeWire remote `fd` (taken over) and asks for node `node`.
    bool Start(int fd, std::uint32_t node, Point sizeHint, std::string& problem) {
        pw_init(nullptr, nullptr);
        m_initialised = true;
        m_loop = pw_thread_loop_new("twinfold-stream", nullptr);
        // Until Connect hands the descriptor to PipeWire it belongs to this function, so the early
        // returns have to close it.
        if (!m_loop) {
            ::close(fd);
            problem = "PipeWire could not start its thread.";
            return false;
        }
        m_context = pw_context_new(pw_thread_loop_get_loop(m_loop), nullptr, 0);
        if (!m_context || pw_thread_loop_start(m_loop) < 0) {
            ::close(fd);
            problem = "PipeWire could not start.";
            return false;
        }
        // The thread started just above may be using the context already, so the connection is set
        // up under the loop's lock.
        pw_thread_loop_lock(m_loop);
        const bool started = Connect(fd, node, sizeHint);
        pw_thread_loop_unlock(m_loop);
        if (!started)
            problem = "The desktop portal's PipeWire stream could not be opened.";
        return started;
    }

    // Waits for the first picture; false when none comes in time or the stream failed.
    bool WaitForFirstFrame() {
        std::unique_lock lock(m_frameLock);
        // The wait ends on a failure as well, so the picture number is tested again to tell a
        // first picture from a stream that broke before it.
        return m_frameArrived.wait_for(lock, std::chrono::milliseconds(kFirstFrameTimeoutMs), [&] {
            return m_frame.number > 0 || m_failed;
        }) && m_frame.number > 0;
    }

    bool Failed() const { return m_failed; }

    // Counts pictures that differed, not pictures that came: a compositor sending the same picture
    // again leaves the number alone. PictureVersion and the wait after a press both build on that.
    std::uint64_t Changes() {
        std::lock_guard lock(m_frameLock);
        return m_frame.changes;
    }

    // Waits until the picture has changed more than `changes` times and then stayed still, or until
    // `until`.
    void WaitForChange(std::uint64_t changes, std::chrono::steady_clock::time_point until) {
        std::unique_lock lock(m_frameLock);
        // No change before the deadline is not an error: a click may alter nothing, and the
        // capture then goes on with the picture it has.
        if (!m_frameArrived.wait_until(lock, until, [&] { return m_frame.changes > changes || m_failed; }))
            return;
        for (;;) {
            const std::uint64_t seen = m_frame.changes;
            // Each change starts the quiet span again, but `until` caps it. With changes 100 and
            // 300 ms after the press, the quiet span ends at 550 ms; with steady animation the
            // wait ends at the 1000 ms deadline.
            const auto still = std::min(until, std::chrono::steady_clock::now() + kStillAfterChange);
            if (!m_frameArrived.wait_until(lock, still, [&] { return m_frame.changes > seen || m_failed; }) ||
                m_failed)
                return;
        }
    }

    Point Size() {
        std::lock_guard lock(m_frameLock);
        return {m_frame.width, m_frame.height};
    }

    // Each place the stream showed the cursor at (in the stream's units) since the last call, oldest
    // first, with when it came.
    struct Cursor {
        Point at;
        std::chrono::steady_clock::time_point arrived;
    };
    std::vector<Cursor> TakeCursors() {
        std::lock_guard lock(m_frameLock);
        // Taking and emptying the list under one lock hands out each place once and loses none
        // that arrives in between.
        return std::exchange(m_cursors, {});
    }

    // Copies the picture's rectangle `area` (inside the picture) into `at`, rows `outWidth` apart.
    bool Copy(const Rect& area, std::uint32_t* at, int outWidth) {
        // Held over both the size test and the copy: the stream's thread could otherwise swap in a
        // picture of another size between them. The caller's size may be out of date already,
        // which is why the area is tested again here.
        std::lock_guard lock(m_frameLock);
        // A stream that ended keeps its last picture, which must not pass for the screen.
        if (m_failed || m_frame.number == 0 || area.right > m_frame.width || area.bottom > m_frame.height)
            return false;
        for (int y = area.top; y < area.bottom; ++y) {
            const std::uint32_t* from =
                m_frame.pixels.data() + static_cast<std::size_t>(y) * m_frame.width + area.left;
            // Source rows are the picture's width apart, target rows outWidth apart. With area.top
            // = 100, picture row 102 lands in target row 2.
            std::copy(from, from + area.Width(), at + static_cast<std::ptrdiff_t>(y - area.top) * outWidth);
        }
        return true;
    }

private:
    bool Connect(int fd, std::uint32_t node, Point sizeHint) {
        // From this call on PipeWire owns the descriptor, on failure too, so nothing here closes
        // it.
        m_core = pw_context_connect_fd(m_context, fd, nullptr, 0);
        if (!m_core)
            return false;
        m_stream = pw_stream_new(m_core, "twinfold-aide",
                                 pw_properties_new(PW_KEY_MEDIA_TYPE, "Video", PW_KEY_MEDIA_CATEGORY,
                                                   "Capture", PW_KEY_MEDIA_ROLE, "Screen", nullptr));
        if (!m_stream)
            return false;
        // The listener keeps pointers to the hook and to this table, so both are members and not
        // locals. The version tells PipeWire which callbacks the table has room for.
        m_events.version = PW_VERSION_STREAM_EVENTS;
        m_events.state_changed = [](void* data, pw_stream_state, pw_stream_state state, const char*) {
            // Either state means that no more pictures will come, so waiting callers are woken
            // instead of left to time out.
            if (state == PW_STREAM_STATE_ERROR || state == PW_STREAM_STATE_UNCONNECTED)
                static_cast<PipeWireStream*>(data)->Fail();
        };
        m_events.param_changed = [](void* data, std::uint32_t id, const spa_pod* param) {
            static_cast<PipeWireStream*>(data)->FormatChosen(id, param);
        };
        m_events.process = [](void* data) { static_cast<PipeWireStream*>(data)->Take(); };
        pw_stream_add_listener(m_stream, &m_listener, &m_events, this);

        // The builder writes the parameter into this buffer and the array below points into it, so
        // the buffer has to live until pw_stream_connect returns.
        std::uint8_t buffer[1024];
        spa_pod_builder b = SPA_POD_BUILDER_INIT(buffer, sizeof(buffer));
        // The portal may have given no size; raising the hint to 1 keeps the default inside the
        // range that starts at 1x1.
        spa_rectangle size{static_cast<std::uint32_t>(std::max(sizeHint.x, 1)),
                           static_cast<std::uint32_t>(std::max(sizeHint.y, 1))};
        spa_rectangle smallest{1, 1};
        spa_rectangle largest{16384, 16384};
        spa_fraction rate{30, 1};
        // A rate of 0/1 stands for a variable rate, so a compositor that sends pictures just on
        // changes can agree to the format.
        spa_fraction slowest{0, 1};
        spa_fraction fastest{240, 1};
        // The count of 5 is the default followed by the four choices. All four take 4 bytes a
        // pixel, and the row arithmetic in Take and Store depends on it: a format of another size
        // needs changes there too.
        const spa_pod* params[] = {static_cast<const spa_pod*>(spa_pod_builder_add_object(
            &b, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat, SPA_FORMAT_mediaType,
            SPA_POD_Id(SPA_MEDIA_TYPE_video), SPA_FORMAT_mediaSubtype, SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw),
            SPA_FORMAT_VIDEO_format,
            SPA_POD_CHOICE_ENUM_Id(5, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRA,
                                   SPA_VIDEO_FORMAT_RGBx, SPA_VIDEO_FORMAT_RGBA),
            SPA_FORMAT_VIDEO_size, SPA_POD_CHOICE_RANGE_Rectangle(&size, &smallest, &largest),
            SPA_FORMAT_VIDEO_framerate, SPA_POD_CHOICE_RANGE_Fraction(&rate, &slowest, &fastest)))};
        // MAP_BUFFERS has PipeWire map the memory, which gives Take a pointer in datas[0].data. A
        // return of 0 means the request was accepted, not that pictures are flowing; failures
        // after that arrive through state_changed.
        return pw_stream_connect(
                   m_stream, PW_DIRECTION_INPUT, node,
                   static_cast<pw_stream_flags>(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS),
                   params, 1) == 0;
    }

    void Fail() {
        {
            // The flag is atomic but is still set under the lock: a waiter that has just tested
            // its condition and not yet gone to sleep would otherwise miss the notification.
            std::lock_guard lock(m_frameLock);
            m_failed = true;
        }
        m_frameArrived.notify_all();
    }

    // The compositor chose a format: remember its layout and ask for buffers this side can map.
    void FormatChosen(std::uint32_t id, const spa_pod* param) {
        // The callback also comes for other parameters, and with a null one when the format is
        // cleared.
        if (id != SPA_PARAM_Format || !param)
            return;
        spa_video_info_raw info{};
        if (spa_format_video_raw_parse(param, &info) < 0)
            return;
        // The variants with alpha and with padding share a layout, since Store drops the fourth
        // byte in both.
        m_layout = info.format == SPA_VIDEO_FORMAT_RGBx || info.format == SPA_VIDEO_FORMAT_RGBA
                       ? Layout::RedFirst
                       : Layout::BlueFirst;
        m_width = static_cast<int>(info.size.width);
        m_height = static_cast<int>(info.size.height);
        std::uint8_t buffer[512];
        spa_pod_builder b = SPA_POD_BUILDER_INIT(buffer, sizeof(buffer));
        // Two requests: memory that can be read through a plain pointer (the data types form a bit
        // mask, so graphics buffers are ruled out by not being listed), and room for the cursor's
        // metadata beside each picture.
        const spa_pod* params[] = {
            static_cast<const spa_pod*>(spa_pod_builder_add_object(
                &b, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers, SPA_PARAM_BUFFERS_dataType,
                SPA_POD_CHOICE_FLAGS_Int((1 << SPA_DATA_MemPtr) | (1 << SPA_DATA_MemFd)))),
            static_cast<const spa_pod*>(
                spa_pod_builder_add_object(&b, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta, SPA_PARAM_META_type,
                                           SPA_POD_Id(SPA_META_Cursor), SPA_PARAM_META_size,
                                           SPA_POD_CHOICE_RANGE_Int(CursorMetaSize(kUsualCursorSide),
                                                                    CursorMetaSize(kSmallestCursorSide),
                                                                    CursorMetaSize(kLargestCursorSide))))};
        pw_stream_update_params(m_stream, params, std::size(params));
    }

    // The newest picture replaces the kept one; an older one still queued is dropped unread.
    void Take() {
        pw_buffer* newest = nullptr;
        while (pw_buffer* b = pw_stream_dequeue_buffer(m_stream)) {
            // Read from each buffer, the ones about to be dropped too, so that a quick series of
            // pointer moves stays complete even when its pictures are skipped.
            TakeCursor(*b->buffer);
            // Each dequeued buffer goes back exactly once, here or at the end. One that is kept
            // back is lost to the compositor, and the stream would run dry.
            if (newest)
                pw_stream_queue_buffer(m_stream, newest);
            newest = b;
        }
        if (!newest)
            return;
        const spa_data& d = newest->buffer->datas[0];
        // An empty chunk is a buffer that brought the cursor alone. The size test refuses pictures
        // that come before a format was chosen.
        const bool whole = d.data && d.chunk && d.chunk->size > 0 &&
                           (d.chunk->flags & SPA_CHUNK_FLAG_CORRUPTED) == 0 && m_width > 0 && m_height > 0;
        if (whole) {
            // A stride that is not positive is read as rows packed without gaps.
            const int stride = d.chunk->stride > 0 ? d.chunk->stride : m_width * 4;
            // The last row needs its pixels but not the padding after them: 100 by 10 pixels with
            // a stride of 512 need 512 * 9 + 400 = 5008 bytes.
            const std::size_t needed = static_cast<std::size_t>(stride) * (m_height - 1) + m_width * 4u;
            // Keeps all rows inside the mapped memory and refuses a stride too short for a row. A
            // picture that fails is skipped, and the one before it stays.
            if (stride >= m_width * 4 && d.chunk->offset + needed <= d.maxsize)
                Store(static_cast<const unsigned char*>(d.data) + d.chunk->offset, stride);
        }
        pw_stream_queue_buffer(m_stream, newest);
    }

    // The cursor's place, where the buffer brings one: a buffer may bring it alone, without a picture,
    // when only the pointer moved.
    void TakeCursor(const spa_buffer& buffer) {
        // Null when the buffer has no such metadata or less than the struct needs, as when the
        // session was opened without the cursor mode that brings it.
        const auto* cursor = static_cast<const spa_meta_cursor*>(
            spa_buffer_find_meta_data(&buffer, SPA_META_Cursor, sizeof(spa_meta_cursor)));
        if (!cursor || !spa_meta_cursor_is_valid(cursor))
            return;
        std::lock_guard lock(m_frameLock);
        // Unread for long, only the latest places matter.
        if (m_cursors.size() >= kCursorsKept)
            m_cursors.erase(m_cursors.begin());
        // Stamped on arrival, because PointerPosition may read the place much later and has to
        // order it against the program's own moves.
        m_cursors.push_back({{cursor->position.x, cursor->position.y}, std::chrono::steady_clock::now()});
    }

    // Converts the picture into m_next without the lock, since only the stream's thread touches
    // that vector, and then swaps it in under the lock. Readers are held up for the comparison and
    // the swap, not for the conversion.
    void Store(const unsigned char* data, int stride) {
        m_next.resize(static_cast<std::size_t>(m_width) * m_height);
        for (int y = 0; y < m_height; ++y) {
            // Stepped in bytes and then read as words, because a stride may hold padding after the
            // pixels.
            const auto* from =
                reinterpret_cast<const std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
            std::uint32_t* to = m_next.data() + static_cast<std::size_t>(y) * m_width;
            // Words are read little-endian. Blue-first ones are already in order and just lose
            // their top byte, which could otherwise make equal pictures differ. Red-first ones
            // swap their ends: 0x00332211 becomes 0x110000 | 0x2200 | 0x33 = 0x112233.
            if (m_layout == Layout::BlueFirst)
                for (int x = 0; x < m_width; ++x)
                    to[x] = from[x] & 0xFFFFFF;
            else
                for (int x = 0; x < m_width; ++x)
                    to[x] = (from[x] & 0xFF) << 16 | (from[x] & 0xFF00) | (from[x] >> 16 & 0xFF);
        }
        {
            std::lock_guard lock(m_frameLock);
            // Compared before the swap, while m_frame still holds the last picture. The width is
            // tested too, since 2 by 3 and 3 by 2 pixels fill vectors of the same length. The
            // first picture counts as a change.
            const bool changed = m_frame.width != m_width || m_frame.pixels != m_next;
            m_frame.width = m_width;
            m_frame.height = m_height;
            // The old picture's memory moves to m_next and is used again for the next one.
            std::swap(m_frame.pixels, m_next);
            ++m_frame.number;
            if (changed)
                ++m_frame.changes;
        }
        m_frameArrived.notify_all();
    }

    bool m_initialised = false;
    pw_thread_loop* m_loop = nullptr;
    pw_context* m_context = nullptr;
    pw_core* m_core = nullptr;
    pw_stream* m_stream = nullptr;
    spa_hook m_listener{};
    pw_stream_events m_events{};
    // Written on the stream's thread while the format is chosen, before any picture.
    Layout m_layout = Layout::BlueFirst;
    int m_width = 0;
    int m_height = 0;

    // This list and m_frame are shared between the threads and are used under m_frameLock.
    std::vector<Cursor> m_cursors;
    std::mutex m_frameLock;
    std::condition_variable m_frameArrived;
    Frame m_frame;
    std::vector<std::uint32_t> m_next; // the stream's thread fills it, then swaps it in
    // Atomic because Failed reads it without the lock.
    std::atomic<bool> m_failed{false};
};

// All that one portal session owns. The destructor's body ends the session and the bus connection
// first; the members then go in reverse order, so the stream and its thread are gone before the
// bus handle and the main context are released.
struct PortalDesktop::Impl {
    // A main context of its own, so that portal signals are handled when Ask or Pump runs it and
    // not from whatever loop the program's toolkit has.
    std::unique_ptr<GMainContext, ContextUnref> context{g_main_context_new()};
    Object<GDBusConnection> bus;
    // The session's object path, empty until CreateSession has answered; the destructor uses that
    // to know whether there is a session to close.
    std::string session;
    std::uint32_t node = 0;
    Point streamSize; // the stream's size as the portal gives it: the pointer's coordinates
    int requests = 0;
    guint closedSubscription = 0;
    // Set by the Closed signal; atomic because Monitor reads it without the lock.
    std::atomic<bool> closed{false};
    PipeWireStream stream;

    StreamPointer pointer;
    const std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
    // The buttons this program pressed itself; the user's own are not in it.
    std::set<MouseButton> held;
    // When the first button or key since the last capture was sent, and the picture's changes then.
    std::optional<std::pair<std::chrono::steady_clock::time_point, std::uint64_t>> pressed;
    // Taken by the desktop's public methods and not by Impl's own, since std::mutex cannot be
    // locked twice by one thread. Where m_frameLock is needed as well it comes second, and the
    // stream's thread never takes this one.
    std::mutex lock; // one caller at a time on the bus and the main context

    ~Impl() {
        if (!bus)
            return;
        if (closedSubscription)
            g_dbus_connection_signal_unsubscribe(bus.get(), closedSubscription);
        // A session the portal has already ended is not closed again. The answer is dropped, but
        // the short timeout limits how long leaving can take.
        if (!session.empty() && !closed)
            Variant(g_dbus_connection_call_sync(bus.get(), kPortalName, session.c_str(), kSession, "Close",
                                                nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE, kInputTimeoutMs,
                                                nullptr, nullptr));
        // Closing is in order because the connection was opened for this object alone; one shared
        // with the rest of the process would have to stay open.
        g_dbus_connection_close_sync(bus.get(), nullptr, nullptr);
    }

    // Handles what the bus brought (the session's end) without waiting.
    void Pump() {
        // FALSE means do not block: the loop ends as soon as nothing is pending.
        while (g_main_context_iteration(context.get(), FALSE)) {
        }
    }

    Variant Property(const char* interface, const char* name, std::string& problem) {
        GError* raw = nullptr;
        Variant reply(g_dbus_connection_call_sync(
            bus.get(), kPortalName, kPortalPath, "org.freedesktop.DBus.Properties", "Get",
            g_variant_new("(ss)", interface, name), G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE,
            kCallTimeoutMs, nullptr, &raw));
        Error error(raw);
        if (!reply) {
            problem = Say(error.get());
            return nullptr;
        }
        GVariant* value = nullptr;
        // Takes the value out of its wrapping variant with a reference of its own, so it outlives
        // the reply.
        g_variant_get(reply.get(), "(v)", &value);
        return Variant(value);
    }

    // Gives 0 for a missing property or one of another type, so a bit test on the result reads it
    // as nothing offered.
    std::uint32_t UintProperty(const char* interface, const char* name) {
        std::string ignored;
        const Variant v = Property(interface, name, ignored);
        return v && g_variant_is_of_type(v.get(), G_VARIANT_TYPE_UINT32) ? g_variant_get_uint32(v.get()) : 0;
    }

    // Filled by the signal callback in Ask, which holds its address; it has to stay in place until
    // Ask returns.
    struct Answer {
        bool arrived = false;
        std::uint32_t response = 0;
        Variant results;
    };

    // Calls a portal method that answers through a request object, then waits for that answer.
    // `arguments` builds the call's arguments around the request's handle token.
    bool Ask(const char* interface, const char* method,
             const std::function<GVariant*(const char* handleToken)>& arguments, int timeoutMs,
             Answer& answer, std::string& problem) {
        // The counter keeps the path of each request distinct, so a late response to one call
        // cannot pass for the answer to another.
        const std::string token = "twinfold" + std::to_string(++requests);
        // The portal builds the request's path from the caller's bus name and the token. For the
        // name ":1.42" and the token "twinfold3" the colon is skipped and the dot replaced, giving
        // a path that ends in "/request/1_42/twinfold3".
        std::string sender = g_dbus_connection_get_unique_name(bus.get()) + 1;
        std::replace(sender.begin(), sender.end(), '.', '_');
        const std::string path = std::string(kPortalPath) + "/request/" + sender + "/" + token;
        // GDBus delivers a signal to the context that was the thread's default when it was
        // subscribed to. Without this push the response would wait in a context that the loop
        // below does not run.
        g_main_context_push_thread_default(context.get());
        // Subscribed before the call is made: the portal may respond at once, and a signal sent
        // before the subscription would be lost.
        const guint subscription = g_dbus_connection_signal_subscribe(
            bus.get(), nullptr, kRequest, "Response", path.c_str(), nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
            [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
               gpointer data) {
                auto& a = *static_cast<Answer*>(data);
                GVariant* results = nullptr;
                // The @ asks for the dictionary as one value, with a reference that the answer
                // then owns.
                g_variant_get(parameters, "(u@a{sv})", &a.response, &results);
                a.results.reset(results);
                a.arrived = true;
            },
            &answer, nullptr);
        GError* raw = nullptr;
        // This reply just confirms the request, so the ordinary timeout does even for the share
        // dialog; the user's decision comes in the signal, for which timeoutMs counts.
        Variant reply(g_dbus_connection_call_sync(bus.get(), kPortalName, kPortalPath, interface, method,
                                                  arguments(token.c_str()), G_VARIANT_TYPE("(o)"),
                                                  G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, &raw));
        Error error(raw);
        if (reply) {
            bool late = false;
            // Attached to the same context, so that it wakes the blocking iteration below; without
            // it, a portal that stays silent would hold the caller forever.
            GSource* timer = g_timeout_source_new(static_cast<guint>(timeoutMs));
            g_source_set_callback(
                timer,
                [](gpointer data) {
                    *static_cast<bool*>(data) = true;
                    return G_SOURCE_REMOVE;
                },
                &late, nullptr);
            g_source_attach(timer, context.get());
            while (!answer.arrived && !late)
                g_main_context_iteration(context.get(), TRUE);
            // Has to go before `late` leaves scope, as its callback writes there. Destroying a
            // timer that has already fired does nothing.
            g_source_destroy(timer);
            g_source_unref(timer);
        }
        g_dbus_connection_signal_unsubscribe(bus.get(), subscription);
        g_main_context_pop_thread_default(context.get());
        // Tested from the earliest failure to the latest, since response means something only once
        // the answer has arrived.
        if (!reply)
            problem = std::string("The desktop portal refused ") + method + ": " + Say(error.get()) + ".";
        else if (!answer.arrived)
            problem = std::string("The desktop portal did not answer ") + method + " in time.";
        else if (answer.response == kResponseCancelled)
            problem = "The screen share was declined in the desktop's dialog.";
        else if (answer.response != 0)
            problem = std::string("The desktop portal could not complete ") + method + ".";
        return reply && answer.arrived && answer.response == 0;
    }

    // Input calls wait for the portal's reply, so that a click is in before the next picture is read.
    void Notify(const char* method, GVariant* arguments) {
        // After the session has ended input is dropped without a word; callers learn of the end
        // through DisplayClosed.
        if (closed)
            return;
        Variant(g_dbus_connection_call_sync(bus.get(), kPortalName, kPortalPath, kRemoteDesktop, method,
                                            arguments, nullptr, G_DBUS_CALL_FLAGS_NONE, kInputTimeoutMs,
                                            nullptr, nullptr));
    }

    // Makes a new floating value for each call, because the tuple it is put into takes it over.
    GVariant* NoOptions() { return g_variant_new_array(G_VARIANT_TYPE("{sv}"), nullptr, 0); }

    void Pressed() {
        // Keeps the first entry until a capture takes it, so a press and its release share one
        // deadline and one count. If the count was 12 at the press, the capture waits for 13.
        if (!pressed)
            pressed.emplace(std::chrono::steady_clock::now(), stream.Changes());
    }

    void SendButton(MouseButton button, bool down) {
        // Noted before the input goes out: a quick change of the picture would otherwise be in the
        // count already, and the capture would wait for another that may not come.
        Pressed();
        Notify("NotifyPointerButton", g_variant_new("(o@a{sv}iu)", session.c_str(), NoOptions(),
                                                    static_cast<gint32>(LinuxButton(button)),
                                                    down ? kButtonPressed : kButtonReleased));
    }

    void SendKey(Key key, bool down) {
        Pressed();
        Notify("NotifyKeyboardKeycode",
               g_variant_new("(o@a{sv}iu)", session.c_str(), NoOptions(), static_cast<gint32>(LinuxKey(key)),
                             down ? kButtonPressed : kButtonReleased));
    }

    // The picture's size; before the first picture, the size the portal announced.
    Point Size() {
        const Point s = stream.Size();
        return s.x > 0 ? s : streamSize;
    }

    // The portal measures the stream, and the pointer on it, in its own (logical) units, which a scaled
    // monitor's picture of `size` exceeds: the stream's size in those units, or the picture's own where
    // the portal did not say.
    Point StreamUnits(Point size) const { return streamSize.x > 0 && streamSize.y > 0 ? streamSize : size; }

    bool Open(const std::string& stateFolder, std::string& problem);
};

// Runs the whole handshake in order and stops at the first step that fails, with the reason in
// problem. Nothing is undone here: Connect then drops the Impl, whose destructor closes whatever
// was opened by then.
bool PortalDesktop::Impl::Open(const std::string& stateFolder, std::string& problem) {
    GError* raw = nullptr;
    // The address is looked up to open a private connection, in place of the process-wide one from
    // GLib, because the destructor closes it.
    std::unique_ptr<gchar, decltype(&g_free)> address(
        g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &raw), g_free);
    Error error(raw);
    if (!address) {
        problem = "No D-Bus session bus is there to reach the desktop portal (" + Say(error.get()) + ").";
        return false;
    }
    bus.reset(g_dbus_connection_new_for_address_sync(
        address.get(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &raw));
    // GLib wants the error pointer null before a call. Reusing raw keeps to that, since a failure
    // earlier on has already returned.
    error.reset(raw);
    if (!bus) {
        problem = "Cannot connect to the D-Bus session bus (" + Say(error.get()) + ").";
        return false;
    }
    // Were this on, GLib would end the whole process when the bus connection drops.
    g_dbus_connection_set_exit_on_close(bus.get(), FALSE);

    std::string missing;
    const Variant version = Property(kRemoteDesktop, "version", missing);
    // Reading the versions doubles as the test that both interfaces exist; screen sharing without
    // remote control, or the reverse, is not enough.
    if (!version || !Property(kScreenCast, "version", missing)) {
        problem = "No desktop portal with screen sharing and remote control answers on the session bus "
                  "(xdg-desktop-portal with the GNOME or KDE backend): " +
                  missing + ".";
        return false;
    }
    // The type is tested first because reading a variant as the wrong type is an error in GLib.
    const bool persistent = g_variant_is_of_type(version.get(), G_VARIANT_TYPE_UINT32) &&
                            g_variant_get_uint32(version.get()) >= kPersistentRemoteDesktopVersion;
    const std::uint32_t devices = UintProperty(kRemoteDesktop, "AvailableDeviceTypes");
    // The pointer is a must, while a missing keyboard is let through and just left out of the
    // request below.
    if ((devices & kPointerDevice) == 0) {
        problem = "The desktop portal offers no remote pointer.";
        return false;
    }
    // The cursor out of the pictures, so that it hides nothing of the game; where the portal can, with
    // its place alongside, so that the user's pointer can be read.
    const std::uint32_t cursorModes = UintProperty(kScreenCast, "AvailableCursorModes");
    // With neither mode on offer the option is left out of SelectSources, and the portal falls
    // back on its own default.
    const std::optional<std::uint32_t> cursorMode =
        (cursorModes & kCursorMetadata) != 0 ? std::optional(kCursorMetadata)
        : (cursorModes & kCursorHidden) != 0 ? std::optional(kCursorHidden)
                                             : std::nullopt;

    Answer created;
    const std::string sessionToken = "twinfold" + std::to_string(::getpid());
    if (!Ask(
            kRemoteDesktop, "CreateSession",
            [&](const char* handle) {
                return g_variant_new_parsed("({'handle_token': <%s>, 'session_handle_token': <%s>},)", handle,
                                            sessionToken.c_str());
            },
            kCallTimeoutMs, created, problem))
        return false;
    // "&s" lends a pointer into created.results without copying, so the path is copied into
    // session while the answer still exists.
    const gchar* sessionPath = nullptr;
    if (!g_variant_lookup(created.results.get(), "session_handle", "&s", &sessionPath)) {
        problem = "The desktop portal made no session.";
        return false;
    }
    session = sessionPath;
    // Pushed again so that the Closed signal also goes to the private context. Its callback gets
    // the address of `closed`, which holds because the Impl stays where it was allocated.
    g_main_context_push_thread_default(context.get());
    closedSubscription = g_dbus_connection_signal_subscribe(
        bus.get(), nullptr, kSession, "Closed", session.c_str(), nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
        [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant*,
           gpointer data) { *static_cast<std::atomic<bool>*>(data) = true; },
        &closed, nullptr);
    g_main_context_pop_thread_default(context.get());

    const std::string saved = persistent ? ReadToken(stateFolder) : std::string();
    Answer selectedDevices;
    if (!Ask(
            kRemoteDesktop, "SelectDevices",
            [&](const char* handle) {
                GVariantBuilder options;
                g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
                g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(handle));
                // Asks for no more than the portal offers: 7 & 3 asks for keyboard and pointer, 2
                // & 3 for the pointer alone.
                g_variant_builder_add(&options, "{sv}", "types",
                                      g_variant_new_uint32(devices & (kKeyboardDevice | kPointerDevice)));
                if (persistent) {
                    g_variant_builder_add(&options, "{sv}", "persist_mode",
                                          g_variant_new_uint32(kPersistUntilRevoked));
                    // With a token from an earlier start the portal can restore the user's answer
                    // without asking again.
                    if (!saved.empty())
                        g_variant_builder_add(&options, "{sv}", "restore_token",
                                              g_variant_new_string(saved.c_str()));
                }
                return g_variant_new("(o@a{sv})", session.c_str(), g_variant_builder_end(&options));
            },
            kCallTimeoutMs, selectedDevices, problem))
        return false;

    Answer selectedSources;
    if (!Ask(
            kScreenCast, "SelectSources",
            [&](const char* handle) {
                GVariantBuilder options;
                g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
                g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(handle));
                g_variant_builder_add(&options, "{sv}", "types", g_variant_new_uint32(kMonitorSource));
                // One monitor is asked for, which is why just the first stream is read from the
                // answer to Start.
                g_variant_builder_add(&options, "{sv}", "multiple", g_variant_new_boolean(FALSE));
                if (cursorMode)
                    g_variant_builder_add(&options, "{sv}", "cursor_mode", g_variant_new_uint32(*cursorMode));
                return g_variant_new("(o@a{sv})", session.c_str(), g_variant_builder_end(&options));
            },
            kCallTimeoutMs, selectedSources, problem))
        return false;

    Answer started;
    // Start acts on the devices and sources selected above, so it comes after both. It is the step
    // that may show the dialog, hence the long timeout.
    if (!Ask(
            kRemoteDesktop, "Start",
            [&](const char* handle) {
                return g_variant_new_parsed("(%o, '', {'handle_token': <%s>})", session.c_str(), handle);
            },
            kDialogTimeoutMs, started, problem))
        return false;
    // Stays 0 when the answer has no such entry, which then counts as a refusal. The user can
    // share the screen and still withhold remote interaction, so what was granted has to be
    // tested.
    std::uint32_t granted = 0;
    g_variant_lookup(started.results.get(), "devices", "u", &granted);
    if ((granted & kPointerDevice) == 0) {
        problem = "The desktop's dialog shared the screen but did not allow remote interaction, which "
                  "Twinfold Aide needs to click.";
        return false;
    }
    Variant streams(g_variant_lookup_value(started.results.get(), "streams", G_VARIANT_TYPE("a(ua{sv})")));
    if (!streams || g_variant_n_children(streams.get()) == 0) {
        problem = "The desktop's dialog shared no monitor.";
        return false;
    }
    Variant first(g_variant_get_child_value(streams.get(), 0));
    Variant properties;
    {
        GVariant* p = nullptr;
        // Each stream is a PipeWire node id with a dictionary of properties; the id also names the
        // stream in pointer motions.
        g_variant_get(first.get(), "(u@a{sv})", &node, &p);
        properties.reset(p);
    }
    gint32 width = 0, height = 0;
    // The size is optional. Without it streamSize keeps its default until the first picture
    // supplies one.
    if (g_variant_lookup(properties.get(), "size", "(ii)", &width, &height))
        streamSize = {width, height};
    const gchar* token = nullptr;
    // Each start can bring a new token, and the one just used may not work again, so the file is
    // rewritten.
    if (persistent && g_variant_lookup(started.results.get(), "restore_token", "&s", &token))
        WriteToken(stateFolder, token);

    GUnixFDList* rawFds = nullptr;
    // The descriptor travels beside the message: the "(h)" in the reply is merely an index into
    // the list of descriptors.
    Variant opened(g_dbus_connection_call_with_unix_fd_list_sync(
        bus.get(), kPortalName, kPortalPath, kScreenCast, "OpenPipeWireRemote",
        g_variant_new("(o@a{sv})", session.c_str(), NoOptions()), G_VARIANT_TYPE("(h)"),
        G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, &rawFds, nullptr, &raw));
    Object<GUnixFDList> fds(rawFds);
    error.reset(raw);
    gint32 handle = -1;
    if (opened)
        g_variant_get(opened.get(), "(h)", &handle);
    // The list gives out a duplicate and closes its own copy, so this descriptor is ours to pass
    // on; Start takes it over.
    const int fd = opened && fds ? g_unix_fd_list_get(fds.get(), handle, nullptr) : -1;
    if (fd < 0) {
        problem = "The desktop portal gave no PipeWire connection (" + Say(error.get()) + ").";
        return false;
    }
    if (!stream.Start(fd, node, streamSize, problem))
        return false;
    // Waiting here means that a desktop returned by Connect has a real size and a picture to
    // capture from the start.
    if (!stream.WaitForFirstFrame()) {
        problem = "The shared monitor's PipeWire stream showed no picture.";
        return false;
    }
    // Without a size from the portal, pointer units and picture pixels are taken to be the same.
    if (streamSize.x <= 0 || streamSize.y <= 0)
        streamSize = stream.Size();
    return true;
}

PortalDesktop::PortalDesktop(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}

// Defined here, where Impl is a complete type, because deleting it through std::unique_ptr needs
// that.
PortalDesktop::~PortalDesktop() = default;

std::string PortalDesktop::DefaultStateFolder() {
    const char* state = std::getenv("XDG_STATE_HOME");
    // The XDG base directory rules have a relative path ignored, hence the test for a leading
    // slash.
    if (state && *state == '/')
        return std::string(state) + "/twinfold-aide";
    const char* home = std::getenv("HOME");
    if (home && *home)
        return std::string(home) + "/.local/state/twinfold-aide";
    // An empty folder turns off both reading and writing of the token, so the user is asked at
    // each start.
    return {};
}

std::unique_ptr<PortalDesktop> PortalDesktop::Connect(const std::string& stateFolder, std::string& problem) {
    auto x = std::make_unique<Impl>();
    if (!x->Open(stateFolder, problem))
        return nullptr;
    return std::unique_ptr<PortalDesktop>(new PortalDesktop(std::move(x)));
}

std::optional<MonitorDesktop::MonitorNames> PortalDesktop::Monitor() {
    // Once the share has ended the monitor is gone, as every window is from a closed X display.
    if (m_impl->closed || m_impl->stream.Failed())
        return std::nullopt;
    return MonitorNames{"Shared monitor", "monitor", "Portal"};
}

Point PortalDesktop::ScreenSize() {
    return m_impl->Size();
}

std::string PortalDesktop::WindowManagerName() {
    return "Wayland (desktop portal)";
}

bool PortalDesktop::DisplayClosed() {
    // After Open, this is where the Closed signal gets handled. Monitor and Notify merely read the
    // flag, so the program has to call this regularly for them to notice a session that was ended
    // from outside.
    std::lock_guard lock(m_impl->lock);
    m_impl->Pump();
    return m_impl->closed || m_impl->stream.Failed();
}

std::string PortalDesktop::ClosedDisplayWords() const {
    return "the screen-cast stream ended";
}

bool PortalDesktop::CaptureScreen(const Rect& r, PixelImage& out, int& bitsPerPixel) {
    Impl& x = *m_impl;
    // The lambda runs only when part of the rectangle lies on the monitor, so a capture wholly
    // outside it leaves a noted press for the next one.
    return CopyClipped(
        r, x.Size(), out, bitsPerPixel, [&](const Rect& area, std::uint32_t* at, int outWidth) {
            std::optional<std::pair<std::chrono::steady_clock::time_point, std::uint64_t>> pressed;
            {
                // Locked just to take the press out, not for the wait below, which can last up to
                // a second and would keep other threads from sending input.
                std::lock_guard lock(x.lock);
                pressed = std::exchange(x.pressed, std::nullopt);
            }
            // The wait follows the first capture after a press. One that comes after the deadline
            // does not wait at all.
            if (pressed)
                x.stream.WaitForChange(pressed->second, pressed->first + kPressSettle);
            return x.stream.Copy(area, at, outWidth);
        });
}

std::optional<std::uint64_t> PortalDesktop::PictureVersion() {
    // Equal numbers from two calls mean that the picture did not change between them. An empty
    // result means that nothing can be said, so the caller has to look at the picture. The noted
    // press is left in place, as a capture must still wait for it.
    Impl& x = *m_impl;
    {
        // After a press the picture is about to change: the next copy waits for that.
        std::lock_guard lock(x.lock);
        if (x.pressed)
            return std::nullopt;
    }
    if (x.stream.Failed())
        return std::nullopt;
    return x.stream.Changes();
}

Point PortalDesktop::PointerPosition() {
    Impl& x = *m_impl;
    std::lock_guard lock(x.lock);
    // Every place in turn, so that one that shows a move of the program's own is not lost behind the
    // user's next.
    const Point size = x.Size();
    const Point units = x.StreamUnits(size);
    for (const auto& cursor : x.stream.TakeCursors()) {
        // From the stream's units to picture pixels: at 1280 units for 1920 pixels, 640 becomes
        // 640 * 1920 / 1280 = 960. The wider type keeps the product from overflowing, and the max
        // avoids a division by zero.
        const Point at{static_cast<int>(static_cast<long long>(cursor.at.x) * size.x / std::max(units.x, 1)),
                       static_cast<int>(static_cast<long long>(cursor.at.y) * size.y / std::max(units.y, 1))};
        // Given with its time of arrival, not the time of this call, so that places and the
        // program's own moves line up in order.
        x.pointer.Shown(OnMonitor(at, size), MsSince(x.started, cursor.arrived));
    }
    return x.pointer.Position(MsSince(x.started, std::chrono::steady_clock::now()));
}

void PortalDesktop::MovePointer(Point screen) {
    Impl& x = *m_impl;
    std::lock_guard lock(x.lock);
    const Point size = x.Size();
    const Point p = OnMonitor(screen, size);
    // Recorded before it is sent, so that its time is not later than that of the cursor place the
    // stream shows in response.
    x.pointer.Moved(p, MsSince(x.started, std::chrono::steady_clock::now()));
    // In the stream's units, on the pixel's middle.
    const Point units = x.StreamUnits(size);
    // The reverse of the scaling in PointerPosition: at 1280 units for 1920 pixels, pixel 960 goes
    // out as 960.5 * 2 / 3, about 640.3. Aiming at the middle keeps rounding from landing on the
    // neighbouring pixel.
    const double sx = size.x > 0 ? double(units.x) / size.x : 1.0;
    const double sy = size.y > 0 ? double(units.y) / size.y : 1.0;
    x.Notify("NotifyPointerMotionAbsolute", g_variant_new("(o@a{sv}udd)", x.session.c_str(), x.NoOptions(),
                                                          x.node, (p.x + 0.5) * sx, (p.y + 0.5) * sy));
}

void PortalDesktop::PressButton(MouseButton button) {
    std::lock_guard lock(m_impl->lock);
    // The set follows what was asked for: Notify reports no failure, so a press the portal refused
    // still counts as held until it is released.
    m_impl->held.insert(button);
    m_impl->SendButton(button, true);
}

void PortalDesktop::ReleaseButton(MouseButton button) {
    std::lock_guard lock(m_impl->lock);
    m_impl->held.erase(button);
    m_impl->SendButton(button, false);
}

bool PortalDesktop::IsButtonDown(MouseButton button) {
    std::lock_guard lock(m_impl->lock);
    return m_impl->held.contains(button);
}

void PortalDesktop::PressKey(Key key) {
    // Keys are not kept in `held`, but like buttons they make the next capture wait for the
    // picture to change.
    std::lock_guard lock(m_impl->lock);
    m_impl->SendKey(key, true);
}

void PortalDesktop::ReleaseKey(Key key) {
    std::lock_guard lock(m_impl->lock);
    m_impl->SendKey(key, false);
}
