/*
 * Puts a move into words by looking up the ranks at its source and target in the position before
 * the move. DescribeMove tells the cases apart by source, in the order stock, free cell, pile, and
 * small helpers name the places and ranks. The position is not changed, and the ranks of a pair
 * are not checked to add up to 13.
 */
#include "model/move_text.h"

namespace {

std::string PileName(int side, int row) {
    return std::string(side == 0 ? "the left" : "the right") + " pile of row " + std::to_string(row + 1);
}

std::string CellName(int k) {
    return k == 0 ? "the right free cell" : "the left free cell";
}

// Rank 0 for an empty list avoids the exception Top() throws; RankName then words it as "card".
int TopRank(const CardSet& cards) {
    return cards.IsEmpty() ? 0 : cards.Top().rank;
}

// A move names places by number; anything outside the table reads as an empty place.
Card CellAt(const BoardState& state, int k) {
    return k == 0 || k == 1 ? state.cells[k] : Card{};
}

const CardSet& PileAt(const BoardState& state, int side, int row) {
    // Static because the function returns a reference, which has to outlive the call.
    static const CardSet s_none;
    return (side == 0 || side == 1) && row >= 0 && row <= 3 ? state.Pile(side, row) : s_none;
}

// `card` going into cell k: parked when the cell is empty, else paired with what it holds.
std::string IntoCell(const std::string& card, const BoardState& before, int k) {
    const Card cell = CellAt(before, k);
    return cell.rank == 0 ? "park " + card + " in " + CellName(k)
                          : "pair " + card + " with the " + RankName(cell.rank) + " in " + CellName(k);
}

} // namespace

std::string FormatMove(const Move& m) {
    return std::to_string(m.fromStock) + ' ' + std::to_string(m.fromSide) + ' ' + std::to_string(m.fromRow) +
           ' ' + std::to_string(m.toSide) + ' ' + std::to_string(m.toRow);
}

std::string RankName(int rank) {
    switch (rank) {
    case 1:
        return "Ace";
    case 11:
        return "Jack";
    case 12:
        return "Queen";
    case 13:
        return "King";
    default:
        return rank >= 2 && rank <= 10 ? std::to_string(rank) : "card";
    }
}

std::string DescribeMove(const Move& m, const BoardState& before) {
    if (m.fromStock) {
        const std::string card = "the stock's " + RankName(TopRank(before.stock));
        if (m.toSide == -1 && m.toRow == -1)
            return "remove " + card;
        // Removal has both target coordinates at -1 and was handled above, so row -1 now means
        // free cell toSide. A stock 5 going to cell 0 that holds an 8 reads "pair the stock's 5
        // with the 8 in the right free cell".
        if (m.toRow == -1)
            return IntoCell(card, before, m.toSide);
        return "pair " + card + " with the " + RankName(TopRank(PileAt(before, m.toSide, m.toRow))) + " on " +
               PileName(m.toSide, m.toRow);
    }
    if (m.fromRow == -1) {
        const std::string card =
            "the " + RankName(CellAt(before, m.fromSide).rank) + " in " + CellName(m.fromSide);
        if (m.toRow == -1)
            return "pair the two free-cell cards";
        const CardSet& target = PileAt(before, m.toSide, m.toRow);
        return target.IsEmpty() ? "move " + card + " onto " + PileName(m.toSide, m.toRow)
                                : "pair " + card + " with the " + RankName(target.Top().rank) + " on " +
                                      PileName(m.toSide, m.toRow);
    }
    const std::string card = "the " + RankName(TopRank(PileAt(before, m.fromSide, m.fromRow))) + " on " +
                             PileName(m.fromSide, m.fromRow);
    // Has to come before the target is looked at, since the code below would describe the card as
    // paired with itself.
    if (m.fromSide == m.toSide && m.fromRow == m.toRow)
        return "remove " + card;
    if (m.toRow == -1)
        return IntoCell(card, before, m.toSide);
    const CardSet& target = PileAt(before, m.toSide, m.toRow);
    if (target.IsEmpty())
        return "move " + card + " onto " + PileName(m.toSide, m.toRow);
    std::string text =
        "pair " + card + " with the " + RankName(target.Top().rank) + " on " + PileName(m.toSide, m.toRow);
    // ApplyMove sets the meter to 0 for such a pair, where other pairs advance it.
    if (m.IsFacingPair())
        text += " (a facing pair)";
    return text;
}
