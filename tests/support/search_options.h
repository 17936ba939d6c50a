#pragma once

#include "model/position_text.h"
#include "solver/twinfold_solver.h"

// The search's options for a position's game: its free cells and the two permissions.
inline SearchOptions OptionsFor(const Position& p, bool allowParking, bool allowAnyKing) {
    return {p.cellAvailable, allowParking, allowAnyKing};
}
