#include "platform/wayland/stream_pointer.h"

#include <cstdlib>

namespace {

constexpr int kRounding = 1;

} // namespace

void StreamPointer::Moved(Point p, std::uint64_t nowMs) {
    m_placed = p;
    m_movedAt = nowMs;
    m_awaitingMove = true;
    m_shown.reset(); // a place shown before the move is out of date
}

void StreamPointer::Shown(Point p, std::uint64_t nowMs) {
    // What came before the move shows the pointer before it.
    if (m_awaitingMove && nowMs < m_movedAt)
        return;
    // The stream rounds the pointer's place, which this program sets to a pixel's middle: a pixel off
    // is where it was put.
    if (std::abs(p.x - m_placed.x) <= kRounding && std::abs(p.y - m_placed.y) <= kRounding) {
        m_awaitingMove = false;
        m_shown = m_placed;
        return;
    }
    m_shown = p;
}

Point StreamPointer::Position(std::uint64_t nowMs) const {
    if (m_awaitingMove && nowMs - m_movedAt < kShownWithinMs)
        return m_placed;
    return m_shown.value_or(m_placed);
}
