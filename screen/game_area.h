#pragma once

#include "base/geometry.h"

// Where the game's parts lie relative to its origin, the anchor picture that the locator finds, in
// window coordinates at 1:1 (a game shown larger is read back at this size). The recognised area is
// captured from kGameAreaFromOrigin; click points are given in board coordinates, whose zero lies
// kBoardFromOrigin from the origin, so a board x is 20 more than the capture x of the same pixel.
constexpr Point kGameAreaFromOrigin{-89, -19};
constexpr Point kBoardFromOrigin{-109, -19};
// The origin's place in the game area.
constexpr Point kOriginInGameArea{-kGameAreaFromOrigin.x, -kGameAreaFromOrigin.y};
constexpr int kGameAreaWidth = 500;
constexpr int kGameAreaHeight = 490;
