// The rules of the game as changes and queries on a position.
#include "model/card.h"
#include "model/move.h"

namespace {

// The selected flag is cleared separately because SetRank leaves it alone.
void EmptyCell(Card& cell) {
    cell.selected = false;
    cell.SetRank(0);
}

void Advance(int& meter) {
    meter = meter + 1 == 4 ? 0 : meter + 1;
}

// An empty list passes, so CountClearPiles counts empty piles as well.
bool AllKingsOrBlank(const CardSet& cards) {
    for (const Card& c : cards)
        if (c.rank != 0 && c.rank != 13)
            return false;
    return true;
}

} // namespace

// Changes the position in place, choosing the case by source: stock, free cell, then pile. Targets
// with row -1 are dealt with before Pile() is called, because -1 is no pile row. The meter returns
// to 0 for a King removal or a facing pair, advances for other pairs, and stays when a card is
// parked in a cell. A pair whose ranks do not fit leaves the position unchanged, and an empty
// stock as the source makes Top() throw.
void BoardState::ApplyMove(const Move& move) {
    if (move.fromStock == 1) {
        const Card top = stock.Top();
        if (move.toSide == -1 && move.toRow == -1) { // King from the stock
            stock.RemoveTop();
            if (top.IsKing())
                meter = 0;
        } else if (move.toRow == -1) { // stock to cell
            Card& cell = cells[move.toSide];
            if (cell.rank == 0) {
                cell = top;
                stock.RemoveTop();
            } else if (cell.rank + top.rank == 13) {
                EmptyCell(cell);
                stock.RemoveTop();
                Advance(meter);
            }
        } else { // stock with pile
            CardSet& pile = Pile(move.toSide, move.toRow);
            // An empty pile pairs with nothing, so the stock's card is not laid onto one.
            if (pile.TopPairsWith(top)) {
                pile.RemoveTop();
                stock.RemoveTop();
                Advance(meter);
            }
        }
        return;
    }

    if (move.fromRow == -1) { // from a free cell
        Card& cell = cells[move.fromSide];
        if (move.toRow < 0) { // the two free-cell cards paired with each other
            // Turns away targets other than the opposite cell before toSide is used as an index.
            if (move.toRow != -1 || move.toSide == move.fromSide || (move.toSide != 0 && move.toSide != 1))
                return;
            Card& other = cells[move.toSide];
            if (cell.rank != 0 && other.rank != 0 && cell.rank + other.rank == 13) {
                EmptyCell(cell);
                EmptyCell(other);
                Advance(meter);
            }
            return;
        }
        CardSet& target = Pile(move.toSide, move.toRow);
        if (target.IsEmpty()) {
            // Laying a cell's card on an empty pile advances the meter, while the same move from
            // another pile leaves it as it is.
            target.Add(cell);
            EmptyCell(cell);
            Advance(meter);
        } else if (target.TopPairsWith(cell)) {
            target.RemoveTop();
            EmptyCell(cell);
            Advance(meter);
        }
        return;
    }

    CardSet& source = Pile(move.fromSide, move.fromRow);
    if (move.fromSide == move.toSide && move.fromRow == move.toRow) { // King from a pile
        source.RemoveTop();
        meter = 0;
        return;
    }
    const Card top = source.Top();
    if (move.toRow == -1) { // pile to cell
        Card& cell = cells[move.toSide];
        if (cell.rank == 0) {
            cell = top;
            source.RemoveTop();
        } else if (cell.PairsWith(top)) {
            EmptyCell(cell);
            source.RemoveTop();
            Advance(meter);
        }
        return;
    }
    // Equal coordinates have returned above, so source and target are different piles and the add
    // and the removal below act on separate lists.
    CardSet& target = Pile(move.toSide, move.toRow);
    if (target.IsEmpty()) {
        target.Add(top);
        source.RemoveTop();
    } else if (target.TopPairsWith(top)) {
        target.RemoveTop();
        source.RemoveTop();
        if (move.fromRow == move.toRow && move.fromSide != move.toSide)
            meter = 0;
        else
            Advance(meter);
    }
}

int BoardState::CountCards() const {
    int n = 0;
    for (const auto& pile : piles)
        for (const Card& c : pile)
            n += c.rank != 0;
    for (const Card& c : stock)
        n += c.rank != 0;
    for (const Card& c : cells)
        n += c.rank != 0;
    return n;
}

int BoardState::CountRemaining() const {
    // Kings are removed alone and need no partner, so they are left out along with blanks: a 5, a
    // King and a blank count as 1.
    auto counts = [](const Card& c) { return c.rank != 0 && c.rank != 13 ? 1 : 0; };
    int n = 0;
    for (const auto& pile : piles)
        for (const Card& c : pile)
            n += counts(c);
    for (const Card& c : stock)
        n += counts(c);
    for (const Card& c : cells)
        n += counts(c);
    return n;
}

int BoardState::CountClearPiles() const {
    int n = 0;
    for (const auto& pile : piles)
        n += AllKingsOrBlank(pile);
    return n;
}

namespace {

// The pile and stock tops that can take part in a pair or (when `withKings`) a King removal.
int CountPairable(const BoardState& state, bool withKings) {
    // exceptIndex keeps a top from being matched with its own pile; -1 excludes no pile, as the
    // stock's card needs.
    auto fitsSomeOtherPile = [&](const Card& card, int exceptIndex) {
        for (int i = 0; i < 8; ++i)
            if (i != exceptIndex && state.piles[i].TopPairsWith(card))
                return true;
        return false;
    };
    // Both cards of a pair are counted: a 5 and an 8 on two piles, with nothing else to pair, give
    // 2.
    int n = 0;
    for (int i = 0; i < 8; ++i) {
        const CardSet& pile = state.piles[i];
        if (pile.IsEmpty())
            continue;
        if (pile.Top().IsKing())
            n += withKings;
        else
            n += fitsSomeOtherPile(pile.Top(), i);
    }
    if (!state.stock.IsEmpty() && !state.stock.Top().IsKing())
        n += fitsSomeOtherPile(state.stock.Top(), -1);
    return n;
}

} // namespace

int BoardState::CountPairableTops() const {
    return CountPairable(*this, true);
}

int BoardState::CountPairableNonKingTops() const {
    return CountPairable(*this, false);
}

// Seeks a partner for the card outside the given pile. A pile or the stock qualifies with two or
// more cards, so the partner has a card beneath it; the free cells are not searched.
bool BoardState::HasOtherPartner(int side, int row, const Card& card) const {
    const int except = PileIndex(side, row);
    for (int i = 0; i < 8; ++i)
        if (i != except && piles[i].GetSize() >= 2 && piles[i].Top().PairsWith(card))
            return true;
    return stock.GetSize() >= 2 && stock.Top().PairsWith(card);
}
