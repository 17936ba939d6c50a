/*
 * Receives a shared monitor's pictures from PipeWire and keeps the latest for other threads to
 * copy. Start sets up the loop, its thread and the stream; from then on callbacks on that thread
 * do the work: the negotiated format sets layout and size, and each round of buffers is drained,
 * its newest picture converted into m_next and swapped into m_frame. m_frameLock guards the frame
 * and the cursor places, and m_frameArrived wakes the waiting callers after each stored picture or
 * a failure. A failure is final for the object.
 */
#include "platform/wayland/pipewire_stream.h"

#include <algorithm>
#include <spa/buffer/meta.h>
#include <spa/param/buffers.h>
#include <spa/param/video/format-utils.h>
#include <unistd.h>
#include <utility>

namespace {

// A stream shows its first picture as soon as it runs; later ones only when the monitor changes.
constexpr int kFirstFrameTimeoutMs = 5000;
// A change of the picture is over once it has stayed still this long: a pair of clicks shows its two
// changes a moment apart.
constexpr auto kStillAfterChange = std::chrono::milliseconds(250);

// Room for the cursor's place and a picture of it of that side: the compositor chooses the room within
// the range, and leaves out a picture that does not fit.
constexpr int CursorMetaSize(int side) {
    // Four bytes a pixel: a side of 64 needs 16384 bytes of picture besides the two headers.
    return static_cast<int>(sizeof(spa_meta_cursor) + sizeof(spa_meta_bitmap)) + side * side * 4;
}
// Cursor places kept for the next read of the pointer.
constexpr std::size_t kCursorsKept = 64;
constexpr int kSmallestCursorSide = 1;
constexpr int kUsualCursorSide = 64;
constexpr int kLargestCursorSide = 512;

} // namespace

// Also clears up after a Start that failed halfway, hence the test of each pointer.
PipeWireStream::~PipeWireStream() {
    if (m_loop) {
        // The loop's thread may be inside a callback; its lock keeps callbacks out while their
        // objects are taken down.
        pw_thread_loop_lock(m_loop);
        if (m_registry) {
            spa_hook_remove(&m_registryListener);
            pw_proxy_destroy(reinterpret_cast<pw_proxy*>(m_registry));
        }
        if (m_stream) {
            // The listener goes first, so that the stream's own change to unconnected while it is
            // destroyed does not reach Fail().
            spa_hook_remove(&m_listener);
            pw_stream_destroy(m_stream);
        }
        // The registry and the stream live on this connection, so it is closed after both.
        if (m_core)
            pw_core_disconnect(m_core);
        // Stopping waits for the thread, which needs this lock to leave its loop: unlock before
        // the stop.
        pw_thread_loop_unlock(m_loop);
        pw_thread_loop_stop(m_loop);
    }
    if (m_context)
        pw_context_destroy(m_context);
    if (m_loop)
        pw_thread_loop_destroy(m_loop);
    if (m_initialised)
        pw_deinit();
}

// `fd` is closed here on the early failures; once Connect hands it to PipeWire, PipeWire closes
// it. Success means that connecting has begun, not that a picture is there: WaitForFirstFrame
// tells that.
bool PipeWireStream::Start(int fd, std::uint32_t node, Point sizeHint, std::string& problem) {
    pw_init(nullptr, nullptr);
    m_initialised = true;
    m_loop = pw_thread_loop_new("twinfold-stream", nullptr);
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
    // The thread already runs, so PipeWire objects may be touched from here only under the loop's
    // lock.
    pw_thread_loop_lock(m_loop);
    const bool started = Connect(fd, node, sizeHint);
    pw_thread_loop_unlock(m_loop);
    if (!started)
        problem = "The desktop portal's PipeWire stream could not be opened.";
    return started;
}

bool PipeWireStream::WaitForFirstFrame() {
    std::unique_lock lock(m_frameLock);
    // A failure ends the wait early too, so the picture count is tested once more, still under the
    // lock.
    return m_frameArrived.wait_for(lock, std::chrono::milliseconds(kFirstFrameTimeoutMs), [&] {
        return m_frame.number > 0 || m_failed;
    }) && m_frame.number > 0;
}

std::uint64_t PipeWireStream::Changes() {
    std::lock_guard lock(m_frameLock);
    return m_frame.changes;
}

// Read `changes` from Changes() before the action whose effect is awaited: a picture that changed
// before this call then still counts, and the first wait ends at once.
void PipeWireStream::WaitForChange(std::uint64_t changes, std::chrono::steady_clock::time_point until) {
    std::unique_lock lock(m_frameLock);
    if (!m_frameArrived.wait_until(lock, until, [&] { return m_frame.changes > changes || m_failed; }))
        return;
    for (;;) {
        // Each further change starts the quiet time again, with `until` as the limit. With changes
        // at 100 and 300 ms and `until` at 1000, the wait planned to 350 is cut short at 300, and
        // the next one runs out at 550.
        const std::uint64_t seen = m_frame.changes;
        const auto still = std::min(until, std::chrono::steady_clock::now() + kStillAfterChange);
        if (!m_frameArrived.wait_until(lock, still, [&] { return m_frame.changes > seen || m_failed; }) ||
            m_failed)
            return;
    }
}

Point PipeWireStream::Size() {
    std::lock_guard lock(m_frameLock);
    return {m_frame.width, m_frame.height};
}

std::vector<PipeWireStream::Cursor> PipeWireStream::TakeCursors() {
    std::lock_guard lock(m_frameLock);
    return std::exchange(m_cursors, {});
}

// The lock is held for the whole copy, so that Store cannot swap the pixels midway. The size is
// tested under the same lock because the picture may have shrunk since the caller read Size().
bool PipeWireStream::Copy(const Rect& area, std::uint32_t* at, int outWidth) {
    std::lock_guard lock(m_frameLock);
    // A stream that ended keeps its last picture, which must not pass for the screen.
    if (m_failed || m_frame.number == 0 || area.right > m_frame.width || area.bottom > m_frame.height)
        return false;
    for (int y = area.top; y < area.bottom; ++y) {
        const std::uint32_t* from =
            m_frame.pixels.data() + static_cast<std::size_t>(y) * m_frame.width + area.left;
        std::copy(from, from + area.Width(), at + static_cast<std::ptrdiff_t>(y - area.top) * outWidth);
    }
    return true;
}

bool PipeWireStream::Connect(int fd, std::uint32_t node, Point sizeHint) {
    m_core = pw_context_connect_fd(m_context, fd, nullptr, 0);
    if (!m_core)
        return false;
    // When the compositor ends its share the monitor's node goes away, and the stream neither errs nor
    // disconnects: the last picture would stay and pass for the screen.
    m_node = node;
    m_registry = pw_core_get_registry(m_core, PW_VERSION_REGISTRY, 0);
    if (!m_registry)
        return false;
    // PipeWire keeps a pointer to the event table instead of a copy, so both tables are members
    // and not locals.
    m_registryEvents.version = PW_VERSION_REGISTRY_EVENTS;
    m_registryEvents.global_remove = [](void* data, std::uint32_t id) {
        auto* self = static_cast<PipeWireStream*>(data);
        if (id != self->m_node)
            return;
        // Set before Fail(), so that whoever sees Failed() can already tell the reason from
        // NodeRemoved().
        self->m_nodeRemoved = true;
        self->Fail();
    };
    pw_registry_add_listener(m_registry, &m_registryListener, &m_registryEvents, this);
    m_stream = pw_stream_new(m_core, "twinfold-aide",
                             pw_properties_new(PW_KEY_MEDIA_TYPE, "Video", PW_KEY_MEDIA_CATEGORY, "Capture",
                                               PW_KEY_MEDIA_ROLE, "Screen", nullptr));
    if (!m_stream)
        return false;
    m_events.version = PW_VERSION_STREAM_EVENTS;
    m_events.state_changed = [](void* data, pw_stream_state, pw_stream_state state, const char*) {
        if (state == PW_STREAM_STATE_ERROR || state == PW_STREAM_STATE_UNCONNECTED)
            static_cast<PipeWireStream*>(data)->Fail();
    };
    m_events.param_changed = [](void* data, std::uint32_t id, const spa_pod* param) {
        static_cast<PipeWireStream*>(data)->FormatChosen(id, param);
    };
    // Without the real-time flag at the connect, this runs on the loop's thread like the format
    // callback, so the two share m_layout, m_width and m_height without a lock.
    m_events.process = [](void* data) { static_cast<PipeWireStream*>(data)->Take(); };
    pw_stream_add_listener(m_stream, &m_listener, &m_events, this);

    std::uint8_t buffer[1024];
    spa_pod_builder b = SPA_POD_BUILDER_INIT(buffer, sizeof(buffer));
    // The hint may be zero where the portal gave no size; the offered range starts at 1.
    spa_rectangle size{static_cast<std::uint32_t>(std::max(sizeHint.x, 1)),
                       static_cast<std::uint32_t>(std::max(sizeHint.y, 1))};
    spa_rectangle smallest{1, 1};
    spa_rectangle largest{16384, 16384};
    spa_fraction rate{30, 1};
    spa_fraction slowest{0, 1};
    spa_fraction fastest{240, 1};
    // In an enum choice the first value is the preferred one and the alternatives follow, so BGRx
    // stands twice and the count is 5. The pods lie in `buffer`, which must last until the connect
    // call returns.
    const spa_pod* params[] = {static_cast<const spa_pod*>(spa_pod_builder_add_object(
        &b, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat, SPA_FORMAT_mediaType,
        SPA_POD_Id(SPA_MEDIA_TYPE_video), SPA_FORMAT_mediaSubtype, SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw),
        SPA_FORMAT_VIDEO_format,
        SPA_POD_CHOICE_ENUM_Id(5, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRA,
                               SPA_VIDEO_FORMAT_RGBx, SPA_VIDEO_FORMAT_RGBA),
        SPA_FORMAT_VIDEO_size, SPA_POD_CHOICE_RANGE_Rectangle(&size, &smallest, &largest),
        SPA_FORMAT_VIDEO_framerate, SPA_POD_CHOICE_RANGE_Fraction(&rate, &slowest, &fastest)))};
    return pw_stream_connect(
               m_stream, PW_DIRECTION_INPUT, node,
               static_cast<pw_stream_flags>(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS), params,
               1) == 0;
}

void PipeWireStream::Fail() {
    {
        // The flag is atomic, yet set under the lock: otherwise a waiter that has just tested it
        // and not yet gone to sleep would miss the notification.
        std::lock_guard lock(m_frameLock);
        m_failed = true;
    }
    m_frameArrived.notify_all();
}

// The compositor chose a format: remember its layout and ask for buffers this side can map.
void PipeWireStream::FormatChosen(std::uint32_t id, const spa_pod* param) {
    // Other parameters are reported here too, and a null one means that the format was cleared;
    // the last layout then stays.
    if (id != SPA_PARAM_Format || !param)
        return;
    spa_video_info_raw info{};
    if (spa_format_video_raw_parse(param, &info) < 0)
        return;
    // The variants with alpha share a layout with those without, since Store drops the fourth
    // byte.
    m_layout = info.format == SPA_VIDEO_FORMAT_RGBx || info.format == SPA_VIDEO_FORMAT_RGBA
                   ? Layout::RedFirst
                   : Layout::BlueFirst;
    m_width = static_cast<int>(info.size.width);
    m_height = static_cast<int>(info.size.height);
    std::uint8_t buffer[512];
    spa_pod_builder b = SPA_POD_BUILDER_INIT(buffer, sizeof(buffer));
    // Data types are offered as bits, plain memory and memory files, both of which can be mapped
    // and read. The second parameter asks for the cursor's place with each buffer.
    const spa_pod* params[] = {
        static_cast<const spa_pod*>(spa_pod_builder_add_object(
            &b, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers, SPA_PARAM_BUFFERS_dataType,
            SPA_POD_CHOICE_FLAGS_Int((1 << SPA_DATA_MemPtr) | (1 << SPA_DATA_MemFd)))),
        static_cast<const spa_pod*>(spa_pod_builder_add_object(
            &b, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta, SPA_PARAM_META_type, SPA_POD_Id(SPA_META_Cursor),
            SPA_PARAM_META_size,
            SPA_POD_CHOICE_RANGE_Int(CursorMetaSize(kUsualCursorSide), CursorMetaSize(kSmallestCursorSide),
                                     CursorMetaSize(kLargestCursorSide))))};
    pw_stream_update_params(m_stream, params, std::size(params));
}

// The newest picture replaces the kept one; an older one still queued is dropped unread.
void PipeWireStream::Take() {
    pw_buffer* newest = nullptr;
    while (pw_buffer* b = pw_stream_dequeue_buffer(m_stream)) {
        // Read from every buffer, also those whose picture is dropped, so that no step of the
        // pointer is lost with them.
        TakeCursor(*b->buffer);
        if (newest)
            pw_stream_queue_buffer(m_stream, newest);
        newest = b;
    }
    if (!newest)
        return;
    const spa_data& d = newest->buffer->datas[0];
    // A chunk of size 0 carries no picture, and before a format is chosen the width and height are
    // still 0.
    const bool whole = d.data && d.chunk && d.chunk->size > 0 &&
                       (d.chunk->flags & SPA_CHUNK_FLAG_CORRUPTED) == 0 && m_width > 0 && m_height > 0;
    if (whole) {
        const int stride = d.chunk->stride > 0 ? d.chunk->stride : m_width * 4;
        // The last row needs its pixels but not its padding: 100 by 50 pixels at a stride of 512
        // need 512 * 49 + 400 = 25488 bytes. A picture that would reach past the mapped memory is
        // skipped.
        const std::size_t needed = static_cast<std::size_t>(stride) * (m_height - 1) + m_width * 4u;
        if (stride >= m_width * 4 && d.chunk->offset + needed <= d.maxsize)
            Store(static_cast<const unsigned char*>(d.data) + d.chunk->offset, stride);
    }
    // Given back only after Store has copied the pixels, as the compositor may then write into it
    // again.
    pw_stream_queue_buffer(m_stream, newest);
}

// The cursor's place, where the buffer brings one: a buffer may bring it alone, without a picture,
// when only the pointer moved.
void PipeWireStream::TakeCursor(const spa_buffer& buffer) {
    const auto* cursor = static_cast<const spa_meta_cursor*>(
        spa_buffer_find_meta_data(&buffer, SPA_META_Cursor, sizeof(spa_meta_cursor)));
    if (!cursor || !spa_meta_cursor_is_valid(cursor))
        return;
    std::lock_guard lock(m_frameLock);
    // Unread for long, only the latest places matter.
    if (m_cursors.size() >= kCursorsKept)
        m_cursors.erase(m_cursors.begin());
    // The time is that of the arrival here, on the steady clock, which callers can compare with
    // their own.
    m_cursors.push_back({{cursor->position.x, cursor->position.y}, std::chrono::steady_clock::now()});
}

void PipeWireStream::Store(const unsigned char* data, int stride) {
    // Filled without the lock, so readers are not held up by the conversion.
    m_next.resize(static_cast<std::size_t>(m_width) * m_height);
    for (int y = 0; y < m_height; ++y) {
        const auto* from =
            reinterpret_cast<const std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
        std::uint32_t* to = m_next.data() + static_cast<std::size_t>(y) * m_width;
        // As little-endian words the blue-first formats already have the right order and lose just
        // the fourth byte, which would otherwise count as a change. Red-first words swap their
        // ends: 0x00332211 becomes 0x00112233.
        if (m_layout == Layout::BlueFirst)
            for (int x = 0; x < m_width; ++x)
                to[x] = from[x] & 0xFFFFFF;
        else
            for (int x = 0; x < m_width; ++x)
                to[x] = (from[x] & 0xFF) << 16 | (from[x] & 0xFF00) | (from[x] >> 16 & 0xFF);
    }
    {
        std::lock_guard lock(m_frameLock);
        // Width is compared as well because 200 by 100 and 100 by 200 hold equally many pixels.
        // The first picture counts as a change, its width replacing 0.
        const bool changed = m_frame.width != m_width || m_frame.pixels != m_next;
        m_frame.width = m_width;
        m_frame.height = m_height;
        // The old picture's memory becomes m_next and is used again for the next one.
        std::swap(m_frame.pixels, m_next);
        ++m_frame.number;
        if (changed)
            ++m_frame.changes;
    }
    m_frameArrived.notify_all();
}
