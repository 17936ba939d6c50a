#pragma once

#include "board/move_text.h"
#include "board/position_text.h"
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

inline TwinfoldSolver SolverFor(const Position& p) {
    TwinfoldSolver solver;
    solver.SetCellsAvailable(p.cellAvailable);
    return solver;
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
