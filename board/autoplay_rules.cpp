/*
 * Decides on each progress tick whether autoplay must stop. The user's press is tested first, then
 * a finished game, a lost window and a held button; the first match wins, and each stop also
 * clears the game-finished flag.
 */
#include "board/autoplay_rules.h"

#include "board/engine.h"
#include "screen/input.h"

namespace {

constexpr std::uint64_t kHoldToStopMs = 3000;
constexpr float kHoldRadius = 15.0f;

} // namespace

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
    if (!m_holdStarted) {
        m_holdSince = now;
        m_holdStarted = true;
    }
    if (!IsMouseButtonDown(m_desktop, false)) {
        m_holdSince = now;
        return StopReason::None;
    }
    const Point cursor = GetCursorPos(m_desktop);
    // Moving beyond the radius restarts the count, so a drag does not stop autoplay. A hold
    // counted from 1000 ms stops it on the first tick at 4000 or later.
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
