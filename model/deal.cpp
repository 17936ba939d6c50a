/*
 * Turns a seed into a starting position: the ranks are shuffled by a small 32-bit generator, then
 * dealt from the front of the deck to the piles and last to the stock, so one seed gives the same
 * deal every time.
 */
#include "model/deal.h"

#include <array>
#include <utility>

std::uint32_t Mulberry32::Next() {
    m_state += 0x6D2B79F5u;
    std::uint32_t z = m_state;
    z = (z ^ (z >> 15)) * (z | 1u);
    z ^= z + (z ^ (z >> 7)) * (z | 61u);
    return z ^ (z >> 14);
}

Position Deal(std::uint32_t seed, int availableCells) {
    std::array<int, 52> deck{};
    for (int i = 0; i < 52; ++i)
        deck[i] = i % 13 + 1;

    Mulberry32 random(seed);
    for (int i = 51; i >= 1; --i) {
        const std::uint64_t r = random.Next();
        // Scales the 32-bit value to 0..i, which needs a 64-bit product: r = 0x80000000 with i =
        // 51 gives j = 26.
        const int j = static_cast<int>((r * static_cast<std::uint64_t>(i + 1)) >> 32);
        std::swap(deck[i], deck[j]);
    }

    Position position;
    constexpr std::array<int, 8> kPileSizes{6, 5, 5, 5, 5, 5, 5, 6};
    int next = 0;
    for (int p = 0; p < 8; ++p)
        for (int n = 0; n < kPileSizes[p]; ++n) {
            Card card;
            card.rank = deck[next++];
            position.state.piles[p].Add(card);
        }
    while (next < 52) {
        Card card;
        card.rank = deck[next++];
        position.state.stock.Add(card);
    }
    position.cellAvailable = {availableCells >= 1, availableCells >= 2};
    return position;
}
