/*
 * Keeps the due time of the next attempt beside a fixed latest start; a failure moves only the due
 * time.
 */
#include "platform/retry_schedule.h"

RetrySchedule::RetrySchedule(std::uint64_t lostMs, std::uint64_t everyMs, std::uint64_t withinMs)
    : m_lastMs(lostMs + withinMs), m_nextMs(lostMs), m_everyMs(everyMs) {}

std::optional<std::uint64_t> RetrySchedule::NextMs() const {
    // An attempt due exactly at the latest start is still allowed.
    if (m_nextMs > m_lastMs)
        return std::nullopt;
    return m_nextMs;
}

void RetrySchedule::Failed(std::uint64_t nowMs) {
    m_nextMs = nowMs + m_everyMs;
}
