#pragma once

#include "model/move_text.h"
#include "model/position_text.h"
#include "solver/twinfold_solver.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

// Helpers shared by the tests that state positions in the one-line notation.
inline Position ParseOrFail(const std::string& text) {
    std::string error;
    auto p = ParsePosition(text, &error);
    if (!p) {
        ADD_FAILURE() << "bad test position \"" << text << "\": " << error;
        return {};
    }
    return *p;
}

// The search's options for a position's game: its free cells and the two permissions.
inline SearchOptions OptionsFor(const Position& p, bool allowParking, bool allowAnyKing) {
    return {p.cellAvailable, allowParking, allowAnyKing};
}

// Moves as "a b c d e;a b c d e".
template <class Moves>
std::string FormatMoves(const Moves& moves) {
    std::string out;
    for (const auto& m : moves) {
        if (!out.empty())
            out += ';';
        out += FormatMove(m);
    }
    return out;
}

inline Move ParseMove(const std::string& text) {
    Move m;
    std::sscanf(text.c_str(), "%d %d %d %d %d", &m.fromStock, &m.fromSide, &m.fromRow, &m.toSide, &m.toRow);
    return m;
}
