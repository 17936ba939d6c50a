#pragma once

#include "base/pixel_image.h"

#include <cstdint>

// A picture of strong, irregular colours (every channel 0, 120 or 240) that matches nothing else on a
// test screen, not even itself shifted by a pixel. Different seeds give different pictures.
inline PixelImage Pattern(int width, int height, std::uint32_t seed) {
    PixelImage out(width, height);
    std::uint32_t state = seed * 2654435761u + 1;
    for (auto& p : out.Pixels()) {
        state = state * 1664525u + 1013904223u;
        const std::uint32_t bits = state >> 8;
        p = (bits % 3 * 120) << 16 | (bits / 3 % 3 * 120) << 8 | (bits / 9 % 3 * 120);
        if (p == 0xF0F0F0)
            p = 0x780000;
    }
    return out;
}
