#pragma once

#include "base/geometry.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <pipewire/pipewire.h>
#include <string>
#include <vector>

// The pictures of one monitor that a desktop portal shares through PipeWire: a consumer of the
// portal's stream on a thread of its own, which keeps the latest picture in the program's pixel layout
// (0x00RRGGBB), counts the pictures that differ from the one before, and keeps the places of the
// cursor that come with them.
class PipeWireStream {
public:
    PipeWireStream() = default;
    PipeWireStream(const PipeWireStream&) = delete;
    PipeWireStream& operator=(const PipeWireStream&) = delete;
    ~PipeWireStream();

    // Connects to the portal's PipeWire remote `fd` (taken over) and asks for node `node`, of about
    // `sizeHint`. On failure puts one sentence into `problem`.
    bool Start(int fd, std::uint32_t node, Point sizeHint, std::string& problem);

    // Waits for the first picture; false when none comes in time or the stream failed.
    bool WaitForFirstFrame();

    // The stream ended: its connection broke, or the monitor's node went away (the compositor closed
    // the share without a word to the portal's client).
    bool Failed() const { return m_failed; }
    // The stream ended because its node went away, not because PipeWire itself did.
    bool NodeRemoved() const { return m_nodeRemoved; }

    // How many pictures so far differed from the one before.
    std::uint64_t Changes();

    // Waits until the picture has changed more than `changes` times and then stayed still, or until
    // `until`.
    void WaitForChange(std::uint64_t changes, std::chrono::steady_clock::time_point until);

    // The latest picture's size; zero before the first.
    Point Size();

    // Each place the stream showed the cursor at (in the stream's units) since the last call, oldest
    // first, with when it came.
    struct Cursor {
        Point at;
        std::chrono::steady_clock::time_point arrived;
    };
    std::vector<Cursor> TakeCursors();

    // Copies the picture's rectangle `area` (inside the picture) into `at`, rows `outWidth` apart.
    // False before the first picture, once the stream failed, or for an area beyond the picture.
    bool Copy(const Rect& area, std::uint32_t* at, int outWidth);

private:
    // Pixels of the formats the stream may bring, turned into 0x00RRGGBB.
    enum class Layout { BlueFirst, RedFirst };

    // The latest picture of the stream, already in the program's pixel layout.
    struct Frame {
        std::vector<std::uint32_t> pixels;
        int width = 0;
        int height = 0;
        std::uint64_t number = 0;
        std::uint64_t changes = 0; // pictures that differed from the one before
    };

    bool Connect(int fd, std::uint32_t node, Point sizeHint);
    void Fail();
    void FormatChosen(std::uint32_t id, const spa_pod* param);
    void Take();
    void TakeCursor(const spa_buffer& buffer);
    void Store(const unsigned char* data, int stride);

    bool m_initialised = false;
    pw_thread_loop* m_loop = nullptr;
    pw_context* m_context = nullptr;
    pw_core* m_core = nullptr;
    pw_stream* m_stream = nullptr;
    spa_hook m_listener{};
    pw_stream_events m_events{};
    // The remote's objects: the end of the monitor's node is seen there, not on the stream.
    pw_registry* m_registry = nullptr;
    spa_hook m_registryListener{};
    pw_registry_events m_registryEvents{};
    std::uint32_t m_node = 0;
    // Written on the stream's thread while the format is chosen, before any picture.
    Layout m_layout = Layout::BlueFirst;
    int m_width = 0;
    int m_height = 0;

    std::vector<Cursor> m_cursors;
    std::mutex m_frameLock;
    std::condition_variable m_frameArrived;
    Frame m_frame;
    std::vector<std::uint32_t> m_next; // the stream's thread fills it, then swaps it in
    std::atomic<bool> m_failed{false};
    std::atomic<bool> m_nodeRemoved{false};
};
