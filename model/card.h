#pragma once

#include <array>
#include <cstdint>

// One card of the game. Suits play no part; only the rank is read from the screen.
struct Card {
    static constexpr std::uint32_t kEmptyCellColor = 0xADBDDD; // left behind when the rules empty a cell

    std::uint32_t color = 0; // 0x00RRGGBB as pixels are; carried along and compared, never interpreted
    int rank = 0;            // 0 = no card, 1..13 = Ace..King
    int tag = 1;
    int spare1 = 0;
    int spare2 = 0;
    bool selected = false; // drawn raised in the game picture

    void SetRank(int newRank);
    bool PairsWith(const Card& other) const { return rank == 0 || rank + other.rank == 13; }
    bool IsKing() const { return rank == 13; }

    // `selected` and the spare fields take no part in equality.
    friend bool operator==(const Card& a, const Card& b) {
        return a.color == b.color && a.rank == b.rank && a.tag == b.tag;
    }
};

// An ordered list of cards; the last one is the exposed card (the top). A pile never holds more than
// the 52 cards of the deck, so the cards live inline and copying a position never allocates.
class CardSet {
public:
    static constexpr int kCapacity = 52;

    CardSet() = default;
    CardSet(const CardSet& other) { Copy(other); }
    CardSet& operator=(const CardSet& other) {
        Copy(other);
        return *this;
    }

    int GetSize() const { return m_size; }
    bool IsEmpty() const { return m_size == 0; }
    const Card& GetAt(int index) const;
    Card& GetAt(int index);
    const Card& Top() const;
    Card& Top();

    int Add(const Card& card);
    void InsertAt(int index, const Card& card, int count = 1);
    void RemoveAt(int index, int count = 1);
    void RemoveTop();
    void RemoveAll() { m_size = 0; }
    void Copy(const CardSet& other);

    bool TopPairsWith(const Card& card) const { return m_size > 0 && Top().PairsWith(card); }

    const Card* begin() const { return m_store.cards; }
    const Card* end() const { return m_store.cards + m_size; }

    friend bool operator==(const CardSet& a, const CardSet& b);

private:
    // Slots beyond m_size are never read, so they are left uninitialised: a copy touches only the
    // cards in use.
    union Store {
        Store() {}
        Card cards[kCapacity];
    };
    Store m_store;
    int m_size = 0;
};

struct Move;

// One position of the game: eight piles, two free cells, the stock and the meter.
struct BoardState {
    // Pile of side s (0 = left group, 1 = right group) and row r (0..3) is element r * 2 + s.
    std::array<CardSet, 8> piles;
    // Cell 0 is the right one, cell 1 the left one; rank 0 = empty.
    std::array<Card, 2> cells;
    // The bottom row; the top (last) card is the playable rightmost one.
    CardSet stock;
    int meter = 0;

    static constexpr int PileIndex(int side, int row) { return row * 2 + side; }
    CardSet& Pile(int side, int row) { return piles[PileIndex(side, row)]; }
    const CardSet& Pile(int side, int row) const { return piles[PileIndex(side, row)]; }

    void Clear();
    void CopyFrom(const BoardState& other) { *this = other; }
    bool IsCleared() const;

    // Rules (implemented with the solver).
    void ApplyMove(const Move& move);
    int CountCards() const;
    int CountRemaining() const;
    int CountClearPiles() const;
    int CountPairableTops() const;
    int CountPairableNonKingTops() const;
    bool HasOtherPartner(int side, int row, const Card& card) const;

    // The meter is not part of a position's identity.
    friend bool operator==(const BoardState& a, const BoardState& b) {
        return a.cells == b.cells && a.piles == b.piles && a.stock == b.stock;
    }
};
