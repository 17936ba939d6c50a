#pragma once

#include <cstdint>

// A colour as every picture, screen capture and colour constant of the program holds it: 0x00RRGGBB,
// the layout of a 24/32-bit X11 image word (bytes blue, green, red, unused in memory).
using Colour = std::uint32_t;

// The colour part of a stored pixel word, whose top byte may hold anything.
constexpr Colour ColourOf(std::uint32_t pixel) {
    return pixel & 0xFFFFFF;
}
constexpr int RedOf(Colour c) {
    return static_cast<int>(c >> 16 & 0xFF);
}
constexpr int GreenOf(Colour c) {
    return static_cast<int>(c >> 8 & 0xFF);
}
constexpr int BlueOf(Colour c) {
    return static_cast<int>(c & 0xFF);
}
