#pragma once

#include <cstdint>

// Why autoplay should stop.
enum class StopReason {
    None,
    GameEnded,        // a game ended and no new one is started by itself
    WindowLost,       // the game window is gone, hidden or minimised
    HeldButton,       // the user held the primary button still for three seconds
    UserPressed,      // the user pressed a button while one of our clicks was on its way or down
    TimeLimit,        // the chosen play time is over
    WorkerFailed,     // the worker ended on an error
    ClicksUnanswered, // moves clicked again and again changed nothing on the table
    MouseMoved,       // the user moved the pointer away from where our last click left it
};

// Clicks in a row, after the first, on a table that stays the same, that stop autoplay: the game, or
// the desktop's input, takes no click.
inline constexpr int kUnansweredClicksToStop = 4;

const char* StopReasonText(StopReason reason);

// The play-time limit: `playTime` indexes none, 1, 2, 4, 8, 16 or 24 hours (anything else is none).
std::uint64_t PlayTimeMs(int playTime);
bool PlayTimeIsUp(int playTime, std::uint64_t startMs, std::uint64_t nowMs);
