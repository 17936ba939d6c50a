#pragma once

#include "model/card.h"

#include <array>
#include <stdexcept>

// One move in table coordinates: a pile is (side 0..1, row 0..3), free cell k is (k, -1), the stock
// is (-1, -1). A King's removal names its place as both source and target; the two free-cell cards
// paired with each other are written as cell 1 to cell 0.
struct Move {
    int fromStock = 0; // 1 when the moving card is the stock's top card
    int fromSide = 0;
    int fromRow = 0;
    int toSide = 0;
    int toRow = 0;

    // Two pile tops of the same row, one from each group.
    bool IsFacingPair() const { return fromStock == 0 && fromRow == toRow && fromSide != toSide; }
    // A King removed from a pile top or the stock top.
    bool IsKingRemoval() const {
        return fromStock ? toSide == -1 && toRow == -1
                         : fromRow >= 0 && fromSide == toSide && fromRow == toRow;
    }

    friend bool operator==(const Move&, const Move&) = default;
};

// A move together with the position it is made in and the position it leads to.
struct MoveData : Move {
    BoardState before;
    BoardState after;
};

// The moves of one position. A position offers fewer than a hundred, so they live inline.
class MoveList {
public:
    static constexpr int kCapacity = 128;

    void Add(const Move& move) {
        if (m_size == kCapacity)
            throw std::invalid_argument("MoveList: too many moves");
        m_store.moves[m_size++] = move;
    }
    int GetSize() const { return m_size; }
    const Move& operator[](int i) const { return m_store.moves[i]; }
    const Move* begin() const { return m_store.moves; }
    const Move* end() const { return m_store.moves + m_size; }

private:
    // Built at every node of the search: unused slots stay uninitialised.
    union Store {
        Store() {}
        Move moves[kCapacity];
    };
    Store m_store;
    int m_size = 0;
};
