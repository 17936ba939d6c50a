#pragma once

#include "board/card.h"
#include "solver/move_data.h"

#include <string>

// A move as a person would say it, for the position it is made in, e.g.
// "pair the 5 on the left pile of row 1 with the 8 on the right pile of row 4".
std::string DescribeMove(const Move& move, const BoardState& before);

// Rank names: "Ace", "2" .. "10", "Jack", "Queen", "King".
std::string RankName(int rank);
