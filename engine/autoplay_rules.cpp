/*
 * Checks on every progress tick whether autoplay must end, and returns the first reason that
 * holds. What the caller reports goes first, then the pointer, and the timed hold of the button
 * last. The hold clock and the pointer's place of rest are kept between calls, so one object has
 * to see the ticks in sequence.
 */
#include "engine/autoplay_rules.h"

#include "screen/input.h"

namespace {

constexpr std::uint64_t kHoldToStopMs = 3000;
constexpr float kHoldRadius = 15.0f;

} // namespace

StopReason AutoplayRules::ProgressTick(const RuleFacts& facts, int cycles) {
    if (facts.userPressed)
        return StopReason::UserPressed;
    if (cycles > 0 && facts.gameFinished && !facts.playsAgain && !facts.gameOverHandled)
        return StopReason::GameEnded;
    if (cycles > 0 && !facts.gameWindowShown)
        return StopReason::WindowLost;
    if (facts.unansweredClicks >= kUnansweredClicksToStop)
        return StopReason::ClicksUnanswered;
    if (PointerMoved(facts))
        return StopReason::MouseMoved;
    const std::uint64_t now = m_desktop.NowMs();
    // Without this, a button already down on the first tick could be timed from 0 and end autoplay
    // at once.
    if (!m_holdStarted) {
        m_holdSince = now;
        m_holdStarted = true;
    }
    if (facts.ourPressDown || facts.ownWindowOpen || !m_desktop.IsButtonDown(MouseButton::Primary)) {
        m_holdSince = now;
        return StopReason::None;
    }
    const Point cursor = m_desktop.PointerPosition();
    // A press in the program's own window (its menu bar, its buttons) is the user working with it.
    if (m_desktop.IsOwnWindow(m_desktop.WindowFromPoint(cursor).topLevel)) {
        m_holdSince = now;
        return StopReason::None;
    }
    if (PointDistance(m_holdAnchor.x, m_holdAnchor.y, cursor.x, cursor.y) > kHoldRadius) {
        // Drift is measured from the anchor, not from the last tick: two moves of 10 the same way
        // make 20, beyond 15, and the 3000 ms start again.
        m_holdAnchor = cursor;
        m_holdSince = now;
    }
    return now - m_holdSince >= kHoldToStopMs ? StopReason::HeldButton : StopReason::None;
}

bool AutoplayRules::PointerMoved(const RuleFacts& facts) {
    if (!facts.watchPointer)
        return false;
    if (facts.userMoved)
        return true;
    if (facts.ownWindowOpen) {
        m_restAfterOwnWindow = true;
        return false;
    }
    if (!facts.pointer)
        return false;
    const PointerAtRest& p = *facts.pointer;
    // A new click brings its own place of rest, so the way our pointer travelled to it is not
    // taken for a move of the user's.
    if (!m_pointerRest || p.click != m_restClick) {
        m_pointerRest = p.left;
        m_restClick = p.click;
        m_restAfterOwnWindow = false;
    } else if (m_restAfterOwnWindow) {
        m_pointerRest = p.now;
        m_restAfterOwnWindow = false;
    }
    return PointerMovedAway(p.now, *m_pointerRest);
}
