/*
 * Reads a monotonic clock in whole milliseconds, so intervals survive a change of the system time,
 * and puts the calling thread to sleep.
 */
#include "platform/steady_clock.h"

#include <chrono>
#include <thread>

std::uint64_t SteadyNowMs() {
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
}

void SleepForMs(int ms) {
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}
