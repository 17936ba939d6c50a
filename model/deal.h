#pragma once

#include "model/position_text.h"

#include <cstdint>

// The seeded random source shared with the practice table (mulberry32).
class Mulberry32 {
public:
    explicit Mulberry32(std::uint32_t seed) : m_state(seed) {}
    std::uint32_t Next();

private:
    std::uint32_t m_state;
};

// Deals the game of `seed`: a shuffled deck to the eight piles (6, 5, 5, 5, 5, 5, 5, 6 cards in
// element order) and the remaining ten to the stock. With one available cell, cell 1 is the absent one.
Position Deal(std::uint32_t seed, int availableCells = 2);
