#pragma once

#include "engine/game_session.h"

#include <string>

// What the board view says of a snapshot to a screen reader, in place of its picture: the position
// in the notation the command line prints and, while the markers show a hint, the move in the words
// `hint` prints for it; or the game screen whose button the program answers; or that no position has
// been read yet.
std::string BoardReading(const SessionSnapshot& snapshot);
