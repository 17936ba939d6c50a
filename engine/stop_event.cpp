/*
 * Set raises two flags under one mutex and wakes the waiters. Wait consumes only m_signalled, so
 * WaitForRequest keeps returning true until Reset.
 */
#include "engine/stop_event.h"

#include <chrono>

void StopEvent::Set() {
    {
        std::lock_guard lock(m_mutex);
        m_signalled = true;
        m_requested = true;
    }
    m_changed.notify_all();
}

void StopEvent::Reset() {
    std::lock_guard lock(m_mutex);
    m_signalled = false;
    m_requested = false;
}

bool StopEvent::Wait(int ms) {
    std::unique_lock lock(m_mutex);
    // Zero or negative `ms` makes this a poll, and a signal set beforehand is still seen.
    if (!m_changed.wait_for(lock, std::chrono::milliseconds(ms > 0 ? ms : 0), [this] { return m_signalled; }))
        return false;
    m_signalled = false;
    return true;
}

bool StopEvent::WaitForRequest(int ms) {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::milliseconds(ms > 0 ? ms : 0),
                              [this] { return m_requested.load(); });
}
