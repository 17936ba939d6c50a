#pragma once

#include "model/card.h"
#include "model/move.h"

#include <string>

// A move as a person would say it, for the position it is made in, e.g.
// "pair the 5 on the left pile of row 1 with the 8 on the right pile of row 4".
std::string DescribeMove(const Move& move, const BoardState& before);

// The five integers of a move, "fromStock fromSide fromRow toSide toRow", as the command line prints it.
std::string FormatMove(const Move& move);

// Rank names: "Ace", "2" .. "10", "Jack", "Queen", "King".
std::string RankName(int rank);
