#pragma once

#include "model/move_text.h"
#include "model/position_text.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <vector>

// Helpers shared by the tests that state positions and moves in the one-line notation; model only, so
// that the tests of every layer may use them.
inline Position ParseOrFail(const std::string& text) {
    std::string error;
    auto p = ParsePosition(text, &error);
    if (!p) {
        ADD_FAILURE() << "bad test position \"" << text << "\": " << error;
        return {};
    }
    return *p;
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
