#pragma once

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
    solver.m_cellAvailable = {p.cellAvailable[0] ? 1 : 0, p.cellAvailable[1] ? 1 : 0};
    return solver;
}

inline std::string FormatMove(const Move& m) {
    return std::to_string(m.fromStock) + ' ' + std::to_string(m.fromSide) + ' ' + std::to_string(m.fromRow) +
           ' ' + std::to_string(m.toSide) + ' ' + std::to_string(m.toRow);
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
