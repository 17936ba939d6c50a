#pragma once

#include <span>

// The picture resources compiled into the program (resources/bitmaps/<id>.png), by id.
// Empty when the program carries no resource of that id.
std::span<const unsigned char> FindResourceData(int id);
