#pragma once

// What the play step does next for a position.
enum class NextAction { None, Move, CellPair, NoMoves };
