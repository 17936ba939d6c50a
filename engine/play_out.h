#pragma once

#include "engine/brain.h"
#include "model/position_text.h"

#include <vector>

// A game played to its end without a screen.
struct PlayOutResult {
    bool won = false;
    std::vector<Move> moves;        // as the table took them
    std::vector<double> decisionMs; // each decision's processor time, in milliseconds
};

// Plays `start` as the play step plays the table, with the same decisions: each decided move is made as
// its clicks make it (a King that a plan parks is removed), and the next decision sees the position as
// recognition reads it. Ends when the table is cleared, nothing can be played, or after `maxMoves`.
PlayOutResult PlayOut(Brain& brain, const Position& start, int level, bool useFreeCell, int maxMoves = 500);

// The position as recognition reads it from the table: the ranks in their places and the meter;
// nothing raised, every card as freshly read.
BoardState AsRecognised(const BoardState& state);
