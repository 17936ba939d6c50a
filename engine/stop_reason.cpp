/*
 * Puts stop reasons into words and tells when the chosen play time has run out. PlayTimeMs turns
 * the choice into a span, which PlayTimeIsUp measures from the start time.
 */
#include "engine/stop_reason.h"

namespace {

constexpr std::uint64_t kHourMs = 3600ull * 1000;
// Times less than this apart count as equal.
constexpr std::uint64_t kClockSlackMs = 500;

} // namespace

const char* StopReasonText(StopReason reason) {
    switch (reason) {
    case StopReason::None:
        return "running";
    case StopReason::GameEnded:
        return "the game ended";
    case StopReason::WindowLost:
        return "the game window is gone or minimised";
    case StopReason::HeldButton:
        return "the mouse button was held down";
    case StopReason::UserPressed:
        return "the mouse button was pressed";
    case StopReason::TimeLimit:
        return "the play time is over";
    case StopReason::WorkerFailed:
        return "the worker stopped on an error";
    case StopReason::ClicksUnanswered:
        // Changing the constant stops the build here until the number in the text below is changed
        // with it.
        static_assert(kUnansweredClicksToStop + 1 == 5, "the words count the first click too");
        return "the table did not change after 5 clicks in a row";
    case StopReason::MouseMoved:
        return "the mouse was moved";
    }
    return "";
}

std::uint64_t PlayTimeMs(int playTime) {
    switch (playTime) {
    case 1:
        return kHourMs;
    case 2:
        return 2 * kHourMs;
    case 3:
        return 4 * kHourMs;
    case 4:
        return 8 * kHourMs;
    case 5:
        return 16 * kHourMs;
    case 6:
        return 24 * kHourMs;
    // Any other choice gives 0, which PlayTimeIsUp takes as no limit.
    default:
        return 0;
    }
}

bool PlayTimeIsUp(int playTime, std::uint64_t startMs, std::uint64_t nowMs) {
    const std::uint64_t span = PlayTimeMs(playTime);
    // The slack ends the time up to 500 ms early: choice 1 started at 1000 runs to 3601000, and
    // this is true from 3600500 on.
    return span != 0 && startMs + span <= nowMs + kClockSlackMs;
}
