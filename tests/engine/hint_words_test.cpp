// The hint in words from what a look at the game left in the snapshot: the words `play --hint` prints
// and the board view gives a screen reader.
#include "engine/hint_words.h"
#include "support/positions.h"

#include <gtest/gtest.h>

namespace {

struct SnapshotCase {
    const char* what;
    bool boardFound;
    StatusText status;
    std::optional<Move> hint;
    const char* expected;
};

TEST(HintWords, SaysTheMoveTheSnapshotPlanned) {
    // A King alone on the left pile of row 1, a 5 on the right pile of row 4, an 8 on the stock, a 9 and
    // a 4 in the cells.
    const Position position = ParseOrFail("K/-/-/-/-/-/-/5 94 8 0");
    const SnapshotCase cases[] = {
        {"a move", true, StatusText::Monitoring, Move{0, 0, 0, 0, 0},
         "0 0 0 0 0  (remove the King on the left pile of row 1)"},
        {"the stock's card", true, StatusText::Monitoring, Move{1, 0, 0, 1, 3},
         "1 0 0 1 3  (pair the stock's 8 with the 5 on the right pile of row 4)"},
        {"the two cells paired", true, StatusText::Monitoring, Move{0, 1, -1, 0, -1},
         "0 1 -1 0 -1  (pair the two free-cell cards)"},
        {"no move left, whatever the hint held", true, StatusText::NoMovesLeft, Move{0, 0, 0, 0, 0},
         "No moves left"},
        {"no move planned", true, StatusText::Monitoring, std::nullopt, ""},
        {"no table read: a hint from an earlier look is not said", false, StatusText::Waiting,
         Move{0, 0, 0, 0, 0}, ""},
    };
    for (const SnapshotCase& c : cases) {
        SCOPED_TRACE(c.what);
        SessionSnapshot s;
        s.boardFound = c.boardFound;
        s.status = c.status;
        s.position = position;
        s.hint = c.hint;
        EXPECT_EQ(HintWords(s), c.expected);
    }
}

} // namespace
