/*
 * Edits and compares card lists held in fixed inline storage, and resets or tests a whole board
 * built from them. A list is the first m_size slots; later slots may be uninitialised, so reads
 * must stay below m_size. Bad indexes and overfull lists throw std::invalid_argument, while
 * removing the top of an empty list does nothing.
 */
#include "model/card.h"

#include <stdexcept>
#include <utility>

void Card::SetRank(int newRank) {
    rank = newRank;
    // The colour takes part in equality, so that of a card that has left must not linger in the
    // empty place.
    if (newRank == 0)
        color = kEmptyCellColor;
}

const Card& CardSet::GetAt(int index) const {
    if (index < 0 || index >= m_size)
        throw std::invalid_argument("CardSet::GetAt: index out of range");
    return m_store.cards[index];
}

Card& CardSet::GetAt(int index) {
    // std::as_const selects the checked const overload instead of calling this one again; the cast
    // is valid because the set itself is not const here.
    return const_cast<Card&>(std::as_const(*this).GetAt(index));
}

const Card& CardSet::Top() const {
    if (m_size == 0)
        throw std::invalid_argument("CardSet::Top: empty set");
    return m_store.cards[m_size - 1];
}

Card& CardSet::Top() {
    return const_cast<Card&>(std::as_const(*this).Top());
}

int CardSet::Add(const Card& card) {
    if (m_size >= kCapacity)
        throw std::invalid_argument("CardSet::Add: more cards than a deck holds");
    m_store.cards[m_size] = card;
    return m_size++;
}

void CardSet::InsertAt(int index, const Card& card, int count) {
    if (index < 0 || index > m_size || count < 0 || m_size + count > kCapacity)
        throw std::invalid_argument("CardSet::InsertAt: index or count out of range");
    // Runs from the last card down so that no card is overwritten before it has moved. With 5
    // cards, index 2 and count 1, slot 4 goes to 5, 3 to 4, then 2 to 3.
    for (int i = m_size - 1; i >= index; --i)
        m_store.cards[i + count] = m_store.cards[i];
    for (int i = 0; i < count; ++i)
        m_store.cards[index + i] = card;
    m_size += count;
}

void CardSet::RemoveAt(int index, int count) {
    if (index < 0 || count < 0 || index + count > m_size)
        throw std::invalid_argument("CardSet::RemoveAt: index or count out of range");
    for (int i = index + count; i < m_size; ++i)
        m_store.cards[i - count] = m_store.cards[i];
    m_size -= count;
}

void CardSet::RemoveTop() {
    if (m_size > 0)
        --m_size;
}

void CardSet::Copy(const CardSet& other) {
    // Only the used part is copied: positions are copied at every node of the search.
    for (int i = 0; i < other.m_size; ++i)
        m_store.cards[i] = other.m_store.cards[i];
    m_size = other.m_size;
}

bool operator==(const CardSet& a, const CardSet& b) {
    if (a.m_size != b.m_size)
        return false;
    for (int i = 0; i < a.m_size; ++i)
        if (!(a.m_store.cards[i] == b.m_store.cards[i]))
            return false;
    return true;
}

void BoardState::Clear() {
    for (auto& pile : piles)
        pile.RemoveAll();
    stock.RemoveAll();
    for (auto& cell : cells)
        cell.rank = 0;
    meter = 0;
}

bool BoardState::IsCleared() const {
    for (const auto& pile : piles)
        if (!pile.IsEmpty())
            return false;
    return stock.IsEmpty() && cells[0].rank == 0 && cells[1].rank == 0;
}
