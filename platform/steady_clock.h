#pragma once

#include <cstdint>

// The clock and the sleep of the desktops that run on the machine's own time (the in-memory desktop
// keeps a clock of its own).
// Milliseconds on the steady clock, from an arbitrary start.
std::uint64_t SteadyNowMs();
// Sleeps `ms` milliseconds; nothing for zero or less.
void SleepForMs(int ms);
