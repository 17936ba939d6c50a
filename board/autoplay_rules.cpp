/*
 * Decides on each progress tick whether autoplay must stop, and turns reasons into text. A tick
 * checks a user press first, then the ended game, the lost window and last the held button, and
 * the first match wins. The play-time limit is a separate static check, so a tick never returns
 * TimeLimit or WorkerFailed.
 */
#include "board/autoplay_rules.h"

#include "screen/input.h"

namespace {

constexpr std::uint64_t kHoldToStopMs = 3000;
constexpr float kHoldRadius = 15.0f;
constexpr std::uint64_t kHourMs = 3600ull * 1000;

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
    }
    return "";
}

StopReason AutoplayRules::ProgressTick(Engine& board, int cycles) {
    if (board.UserPressed()) {
        board.ClearGameFinished();
        return StopReason::UserPressed;
    }
    if (cycles > 0 && board.GameFinished() && !board.PlaysAgain() && !board.GameOverHandled()) {
        board.ClearGameFinished();
        return StopReason::GameEnded;
    }
    if (cycles > 0 && !board.GetDesktop().IsWindowShown(board.LastGameWindow())) {
        board.ClearGameFinished();
        return StopReason::WindowLost;
    }
    const std::uint64_t now = m_desktop.NowMs();
    // Counts a button already down at the first tick from that tick, not from clock zero.
    if (!m_holdStarted) {
        m_holdSince = now;
        m_holdStarted = true;
    }
    // Each tick with the button up moves the start forward, so a hold is timed from the last such
    // tick.
    if (!IsMouseButtonDown(m_desktop, false)) {
        m_holdSince = now;
        return StopReason::None;
    }
    const Point cursor = GetCursorPos(m_desktop);
    // Drifting over 15 from the anchor restarts the three seconds there; smaller jitter does not.
    if (PointDistance(m_holdAnchor.x, m_holdAnchor.y, cursor.x, cursor.y) > kHoldRadius) {
        m_holdAnchor = cursor;
        m_holdSince = now;
    }
    if (now - m_holdSince >= kHoldToStopMs) {
        board.ClearGameFinished();
        return StopReason::HeldButton;
    }
    return StopReason::None;
}

std::uint64_t AutoplayRules::PlayTimeMs(int playTime) {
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
    default:
        return 0;
    }
}

bool AutoplayRules::TimeIsUp(int playTime, std::uint64_t startMs, std::uint64_t nowMs) {
    // A span of 0 means no limit and must be ruled out, or time would be up at once. With playTime
    // 1 and a start at 0, the result turns true at 3599500.
    const std::uint64_t span = PlayTimeMs(playTime);
    // Times less than half a second apart count as equal.
    return span != 0 && startMs + span <= nowMs + 500;
}
