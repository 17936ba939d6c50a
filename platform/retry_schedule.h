#pragma once

#include <cstdint>
#include <optional>

// When to try again to get back something that went away (a screen share that a screen lock ended):
// the first attempt at once, each later one a while after the last failed, and none that would start
// after the time allowed. Times are milliseconds on the caller's clock.
class RetrySchedule {
public:
    RetrySchedule(std::uint64_t lostMs, std::uint64_t everyMs, std::uint64_t withinMs);

    // When the next attempt is due; nothing once the time allowed is up.
    std::optional<std::uint64_t> NextMs() const;
    // The attempt that ended at `nowMs` failed: the next waits its while from then, so that a slow
    // attempt does not make the next one come at once.
    void Failed(std::uint64_t nowMs);

private:
    std::uint64_t m_lastMs;
    std::uint64_t m_nextMs;
    std::uint64_t m_everyMs;
};
