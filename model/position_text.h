#pragma once

#include "model/card.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

// A position together with the free cells that exist in its game.
struct Position {
    BoardState state;
    std::array<bool, 2> cellAvailable{true, true};

    friend bool operator==(const Position&, const Position&) = default;
};

// The one-line notation used by the command line, the tests and the recognition log:
//   P0/P1/P2/P3/P4/P5/P6/P7 C0C1 STOCK METER
// Piles in element order (row 0 left, row 0 right, ... row 3 right), each from the card farthest
// from the middle to the top, '-' when empty; ranks A23456789TJQK, '*' after a selected card.
// C0 and C1 are cell 0 (right) then cell 1 (left): a rank, '.' (empty) or 'x' (absent).
// STOCK from left to right (top last), '-' when empty; METER a digit 0..3.
std::string FormatPosition(const BoardState& state, const std::array<bool, 2>& cellAvailable);
std::string FormatPosition(const Position& position);

// Returns the position, or nothing with `error` saying what is wrong and at which character (1-based).
std::optional<Position> ParsePosition(std::string_view text, std::string* error = nullptr);

char RankLetter(int rank);       // 1..13 -> 'A'..'K'; '?' outside
int RankFromLetter(char letter); // 'A'..'K' -> 1..13; 0 when not a rank
