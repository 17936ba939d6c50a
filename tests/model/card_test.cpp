/*
 * Checks the value types under the game rules: a single card, an ordered set of cards and the
 * whole board. Cards are built by MakeCard and boards from position text by Parse, so the board
 * tests also lean on the text parser. Much of it pins down equality: rank, tag, colour and a
 * card's place count, while selection, spares and the meter do not.
 */
#include "model/card.h"
#include "model/position_text.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// Writes the rank field directly, not through SetRank, so tag and colour keep their defaults of 1
// and 0.
Card MakeCard(int rank, bool selected = false) {
    Card c;
    c.rank = rank;
    c.selected = selected;
    return c;
}

// Text that does not parse is recorded as a failure and the test goes on with an empty board. Cell
// availability lies outside BoardState and is dropped.
BoardState Parse(const char* text) {
    std::string error;
    auto p = ParsePosition(text, &error);
    EXPECT_TRUE(p) << error;
    return p ? p->state : BoardState{};
}

} // namespace

TEST(Card, DefaultsAndEmptying) {
    Card c;
    EXPECT_EQ(c.rank, 0);
    EXPECT_EQ(c.tag, 1);
    EXPECT_EQ(c.color, 0u);
    EXPECT_FALSE(c.selected);

    Card five = MakeCard(5);
    five.SetRank(0);
    EXPECT_EQ(five.rank, 0);
    EXPECT_EQ(five.color, 0xADBDDDu);
    EXPECT_FALSE(five == Card{}) << "a cell emptied by the rules differs from one read empty";

    // The colour outlives a refill, so this 7 would still compare unequal to MakeCard(7), whose
    // colour is 0.
    five.SetRank(7);
    EXPECT_EQ(five.color, 0xADBDDDu) << "only rank 0 sets the colour";
}

TEST(Card, EqualityIgnoresSelectionAndSpares) {
    Card a = MakeCard(9, false);
    Card b = MakeCard(9, true);
    b.spare1 = 4;
    b.spare2 = 8;
    EXPECT_TRUE(a == b);
    b.tag = 2;
    EXPECT_FALSE(a == b);
    // The tag goes back to 1 so that the colour alone decides the last comparison.
    b.tag = 1;
    b.color = 1;
    EXPECT_FALSE(a == b);
}

TEST(CardSet, EditingKeepsOrder) {
    CardSet s;
    EXPECT_EQ(s.Add(MakeCard(1)), 0);
    EXPECT_EQ(s.Add(MakeCard(2)), 1);
    s.InsertAt(0, MakeCard(9));
    // The third argument is a count: 9 1 2 becomes 9 7 7 1 2. The top is the last element, here
    // the 2.
    s.InsertAt(1, MakeCard(7), 2);
    ASSERT_EQ(s.GetSize(), 5);
    const int expected[] = {9, 7, 7, 1, 2};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(s.GetAt(i).rank, expected[i]) << i;
    EXPECT_EQ(s.Top().rank, 2);
    s.RemoveAt(1, 2);
    EXPECT_EQ(s.GetSize(), 3);
    EXPECT_EQ(s.GetAt(1).rank, 1);
    s.RemoveTop();
    EXPECT_EQ(s.Top().rank, 1);
    CardSet copy;
    copy.Copy(s);
    EXPECT_TRUE(copy == s);
    copy.GetAt(0).rank = 3;
    EXPECT_FALSE(copy == s);
    s.RemoveAll();
    s.RemoveTop(); // harmless on an empty set
    EXPECT_EQ(s.GetSize(), 0);
}

TEST(CardSet, MisuseIsAnInvalidArgument) {
    CardSet s;
    s.Add(MakeCard(4));
    EXPECT_THROW(s.GetAt(1), std::invalid_argument);
    EXPECT_THROW(s.GetAt(-1), std::invalid_argument);
    EXPECT_THROW(s.RemoveAt(0, 2), std::invalid_argument);
    EXPECT_THROW(s.RemoveAt(0, -1), std::invalid_argument);
    EXPECT_THROW(s.InsertAt(2, MakeCard(1)), std::invalid_argument);
    EXPECT_THROW(s.InsertAt(0, MakeCard(1), -1), std::invalid_argument);
    s.RemoveAll();
    EXPECT_THROW(s.Top(), std::invalid_argument);
    // Filled to the brim, the set must refuse one more card instead of growing.
    for (int i = 0; i < CardSet::kCapacity; ++i)
        s.Add(MakeCard(1));
    EXPECT_THROW(s.Add(MakeCard(1)), std::invalid_argument);
}

// The 5* in cell 0 loses its rank but stays selected, so Clear is not the same as assigning a
// fresh BoardState.
TEST(BoardState, ClearKeepsCellSelection) {
    BoardState b = Parse("A/-/-/-/-/-/-/- 5*. K 2");
    b.Clear();
    EXPECT_EQ(b.cells[0].rank, 0);
    EXPECT_TRUE(b.cells[0].selected);
    EXPECT_EQ(b.meter, 0);
    EXPECT_TRUE(b.piles[0].IsEmpty());
    EXPECT_TRUE(b.stock.IsEmpty());
    EXPECT_TRUE(b.IsCleared());
}

TEST(BoardState, EqualityIgnoresTheMeterAndCopyKeepsIt) {
    const BoardState a = Parse("A2/-/-/-/-/-/-/- .. K 0");
    BoardState b = Parse("A2/-/-/-/-/-/-/- .. K 3");
    EXPECT_TRUE(a == b);
    BoardState c;
    c.CopyFrom(b);
    EXPECT_EQ(c.meter, 3);
    EXPECT_TRUE(c == b);
    EXPECT_FALSE(a == Parse("A2/-/-/-/-/-/-/- .. - 0"));
    EXPECT_FALSE(a == Parse("A/2/-/-/-/-/-/- .. K 0"));
}

TEST(BoardState, IsClearedLooksAtEveryPlace) {
    const struct {
        const char* position;
        bool cleared;
    } cases[] = {
        {"-/-/-/-/-/-/-/- .. - 3", true},  {"-/-/-/-/-/-/-/- xx - 0", true},
        {"-/-/-/-/-/-/-/9 .. - 0", false}, {"-/-/-/-/-/-/-/- .4 - 0", false},
        {"-/-/-/-/-/-/-/- .. K 0", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Parse(c.position).IsCleared(), c.cleared) << c.position;
}

// The element is side + 2 * row, here 1 + 2 * 2 = 5.
TEST(BoardState, PileElementOrder) {
    // Pile (side 1, row 2) is element 5; its last card is the one nearest the middle.
    const BoardState b = Parse("-/-/-/-/-/9T/-/- .. - 0");
    EXPECT_EQ(BoardState::PileIndex(1, 2), 5);
    EXPECT_EQ(b.Pile(1, 2).Top().rank, 10);
}
