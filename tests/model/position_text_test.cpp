/*
 * Checks the one-line text form of a position and the deals, which are compared in that form. A
 * position reads as eight piles split by '/', two free cells, the stock and the meter; '*' marks
 * the card before it as selected, '-' is an empty pile or stock, '.' an empty cell and 'x' a cell
 * that is not available. The parser and formatter must be exact inverses on such text, since other
 * tests state their boards in it.
 */
#include "model/deal.h"
#include "model/position_text.h"

#include <gtest/gtest.h>

TEST(PositionText, RoundTrip) {
    const char* cases[] = {
        "A23456/789TJ/QK234/56789/TJQKA/23456/789TJ/QKA234 .x 56789TJQKA 0",
        "-/-/-/-/-/-/-/- .. - 0",
        "K*/-/-/-/-/-/-/Q xx - 3",
        "A/2/3/4/5/6/7/8 9*T 4J*Q 1",
        "-/-/-/-/-/-/-/- x5 A 2",
    };
    for (const char* text : cases) {
        std::string error;
        const auto p = ParsePosition(text, &error);
        ASSERT_TRUE(p) << text << ": " << error;
        EXPECT_EQ(FormatPosition(*p), text);
    }
}

// The last card written is the top: pile 0 holds A then a selected 2, and the stock ends on T,
// rank 10.
TEST(PositionText, ReadsEveryField) {
    const auto p = ParsePosition("A2*/-/-/-/-/-/-/K .x 9T 2");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->state.piles[0].GetSize(), 2);
    EXPECT_TRUE(p->state.piles[0].Top().selected);
    EXPECT_FALSE(p->state.piles[0].GetAt(0).selected);
    EXPECT_EQ(p->state.piles[7].Top().rank, 13);
    EXPECT_TRUE(p->cellAvailable[0]);
    EXPECT_FALSE(p->cellAvailable[1]);
    EXPECT_EQ(p->state.stock.Top().rank, 10);
    EXPECT_EQ(p->state.meter, 2);
}

// Characters count from 1 but piles and cells from 0. Text that ends too soon is reported one past
// its end: "A2/3" has four characters and fails at 5. The digit 1 is no rank, as an ace is written
// A.
TEST(PositionText, RejectsWithWhatAndWhere) {
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"A2/3", "at character 5: expected 8 piles separated by '/'"},
        {"A/2/3/4/5/6/7/8/9 .. - 0", "at character 16: expected exactly 8 piles"},
        {"A/2/3/4/5/6/7/1 .. - 0", "at character 15: expected a rank (A23456789TJQK) or '-' for pile 7"},
        {"A/2/3/4/5/6/7/8 .? - 0", "at character 18: expected a rank, '.' or 'x' for cell 1"},
        {"A/2/3/4/5/6/7/8 ... - 0", "at character 19: expected a blank after the two free cells"},
        {"A/2/3/4/5/6/7/8 .. - 4", "at character 22: expected the meter, a digit 0..3"},
        {"A/2/3/4/5/6/7/8 .. - 0 ", "at character 23: unexpected text after the meter"},
        {"A/2/3/4/5/6/7/8 .. ", "at character 20: expected a rank (A23456789TJQK) or '-' for the stock"},
        {"", "at character 1: expected a rank (A23456789TJQK) or '-' for pile 0"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(ParsePosition(c.text, &error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

// Any change to the order in which Deal draws or lays out cards breaks these strings, even if the
// deals stay valid.
TEST(Deal, GoldenSeeds) {
    // The practice table deals the same games from the same seeds.
    EXPECT_EQ(FormatPosition(Deal(1)), "Q6JJ56/Q374T/T29Q4/J8925/27K58/94K2J/QK935/AT3687 .. 46K3A8TAA7 0");
    EXPECT_EQ(FormatPosition(Deal(2)), "732689/T65Q9/AJA5T/27T58/J3J3Q/KAJ4K/823KQ/677698 .. 59QT44A24K 0");
    EXPECT_EQ(FormatPosition(Deal(3)), "3T9QK3/65957/84K8A/AKA26/24J72/39A6K/47TQ5/7563T9 .. JQ88JJ4T2Q 0");
}

// Four cards of 13 ranks make 52: 42 in the piles and 10 in the stock. The second argument of Deal
// is the number of available cells, given out from cell 0.
TEST(Deal, EveryRankFourTimesAndCellsByCount) {
    for (std::uint32_t seed : {0u, 7u, 4294967295u}) {
        const Position p = Deal(seed, 1);
        int counts[14] = {};
        for (const auto& pile : p.state.piles)
            for (const Card& c : pile)
                ++counts[c.rank];
        for (const Card& c : p.state.stock)
            ++counts[c.rank];
        for (int r = 1; r <= 13; ++r)
            EXPECT_EQ(counts[r], 4) << "seed " << seed << " rank " << r;
        EXPECT_EQ(p.state.stock.GetSize(), 10);
        EXPECT_TRUE(p.cellAvailable[0]);
        EXPECT_FALSE(p.cellAvailable[1]);
    }
    // Piles hold no blank, so the first blank comes just before the cells. Dealing twice is fine
    // because one seed gives one deal.
    EXPECT_EQ(FormatPosition(Deal(5, 0)).substr(FormatPosition(Deal(5, 0)).find(' '), 4), " xx ");
}
