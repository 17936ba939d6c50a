#pragma once

#include "base/geometry.h"
#include "model/move.h"

#include <optional>

// Where a move shows its hint in the board view: source and target markers (-1 where none shows), and
// the move itself (the two free-cell cards paired show as cell 1 to cell 0).
struct HintPoints {
    Point from{-1, -1};
    Point to{-1, -1};
    std::optional<Move> move;
};
