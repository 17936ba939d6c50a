#include "engine/autoplay_rules.h"

#include "engine/engine.h"
#include "screen/input.h"

namespace {

constexpr std::uint64_t kHoldToStopMs = 3000;
constexpr float kHoldRadius = 15.0f;

} // namespace

StopReason AutoplayRules::ProgressTick(Engine& engine, int cycles) {
    if (engine.UserPressed()) {
        engine.ClearGameFinished();
        return StopReason::UserPressed;
    }
    if (cycles > 0 && engine.GameFinished() && !engine.PlaysAgain() && !engine.GameOverHandled()) {
        engine.ClearGameFinished();
        return StopReason::GameEnded;
    }
    if (cycles > 0 && !engine.GetDesktop().IsWindowShown(engine.LastGameWindow())) {
        engine.ClearGameFinished();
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
    if (PointDistance(m_holdAnchor.x, m_holdAnchor.y, cursor.x, cursor.y) > kHoldRadius) {
        m_holdAnchor = cursor;
        m_holdSince = now;
    }
    if (now - m_holdSince >= kHoldToStopMs) {
        engine.ClearGameFinished();
        return StopReason::HeldButton;
    }
    return StopReason::None;
}
