#pragma once

#include "engine/game_session.h"
#include "engine/next_action.h"
#include "model/card.h"
#include "model/move.h"

#include <string>

// The next move as the program says it, wherever it says it (the `hint` command, `play --hint` and the
// board view read by a screen reader): the five integers, then the move in words for the position it
// is made in, e.g. "0 0 0 0 0  (remove the King on the left pile of row 1)". "No moves left" and
// "nothing to play" when there is no move.
std::string HintWords(NextAction action, const Move& move, const BoardState& position);

// The hint the last look at the game planned, in those words: "No moves left" when the status says so,
// empty while no card table was read or no move is planned.
std::string HintWords(const SessionSnapshot& snapshot);
