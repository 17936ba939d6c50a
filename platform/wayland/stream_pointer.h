#pragma once

#include "base/geometry.h"

#include <cstdint>
#include <optional>

// Where the pointer is, from what a stream of the screen shows of it (the cursor's place that comes
// with its pictures) and from where this program last put it. The stream shows the pointer late: after
// a move of this program's own, the pointer is taken to be where it was put until the stream shows it
// there, or for a while at most, so that pictures of the pointer from before the move are not taken
// for the user's hand.
class StreamPointer {
public:
    // Longer than the stream's pictures ever came late in practice.
    static constexpr std::uint64_t kShownWithinMs = 1000;

    // This program put the pointer at `p` at time `nowMs`.
    void Moved(Point p, std::uint64_t nowMs);
    // The stream, at time `nowMs`, showed the pointer at `p`.
    void Shown(Point p, std::uint64_t nowMs);
    // Where the pointer is, as far as is known at `nowMs`.
    Point Position(std::uint64_t nowMs) const;

private:
    Point m_placed;
    std::uint64_t m_movedAt = 0;
    bool m_awaitingMove = false; // the stream has not shown the pointer where it was put yet
    std::optional<Point> m_shown;
};
