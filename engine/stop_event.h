#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>

// The request to end the worker. It behaves as an auto-reset event for the worker's wait between
// cycles (the first wait that sees the signal consumes it) and also latches the request, so that the
// pauses inside a cycle (click timings, the pause after a step) can end early without consuming it.
class StopEvent {
public:
    // Signals the event and latches the request.
    void Set();
    // Back to non-signalled, request withdrawn.
    void Reset();
    // Waits up to `ms` for the signal; true when it came (and is consumed), false on time-out.
    bool Wait(int ms);
    // Waits up to `ms` unless a stop has been requested; true when one has.
    bool WaitForRequest(int ms);
    bool IsRequested() const { return m_requested.load(); }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_signalled = false;
    std::atomic<bool> m_requested{false};
};
