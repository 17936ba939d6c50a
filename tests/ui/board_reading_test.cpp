// What the board view says of a snapshot to a screen reader.
#include "support/positions.h"
#include "ui/board_reading.h"

#include <gtest/gtest.h>

namespace {

TEST(BoardReading, ThePositionAndTheMoveTheMarkersShow) {
    constexpr const char* kPosition = "K/-/-/-/-/-/-/5 94 8 0";
    constexpr const char* kRead = "Position K/-/-/-/-/-/-/5 94 8 0";
    // Rows count from 0 in the move but from 1 in the words, so row 0 is read as row 1. Source and
    // target are the same pile here, which reads as a removal.
    constexpr const char* kWithMove =
        "Position K/-/-/-/-/-/-/5 94 8 0. Next move: 0 0 0 0 0  (remove the King on the left pile of row 1)";
    struct Case {
        const char* what;
        bool drawBoard;
        bool showScreenPicture;
        bool showHint;
        bool autoplay;
        StatusText status;
        bool hint;
        const char* expected;
    };
    // Each row changes what decides the sentence. The answered screen wins although a board and a
    // hint are present, and the lack of moves is said although no hint exists.
    const Case cases[] = {
        {"the hint shown", true, false, true, false, StatusText::Monitoring, true, kWithMove},
        {"the hint hidden", true, false, false, false, StatusText::Monitoring, true, kRead},
        {"autoplay: no markers, no words", true, false, true, true, StatusText::Playing, true, kRead},
        {"nothing planned", true, false, true, false, StatusText::Monitoring, false, kRead},
        {"no moves left", true, false, true, false, StatusText::NoMovesLeft, false,
         "Position K/-/-/-/-/-/-/5 94 8 0. Next move: No moves left"},
        {"the game's screen is answered, over the board", true, true, true, false, StatusText::MonitoringGame,
         true, "The game shows a screen: game over (PLAY AGAIN)"},
        {"nothing read yet", false, false, true, false, StatusText::GameNotFound, false, "No position read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SessionSnapshot s;
        s.boardFound = c.drawBoard;
        s.drawBoard = c.drawBoard;
        s.showScreenPicture = c.showScreenPicture;
        s.screen = c.showScreenPicture ? GameScreen::GameOver : GameScreen::None;
        s.showHint = c.showHint;
        s.autoplay = c.autoplay;
        s.status = c.status;
        // Set in every case, even with no board drawn, so "No position read" must come from the
        // flags and not from a missing position.
        s.position = ParseOrFail(kPosition);
        // Otherwise the hint stays unset, which differs from a move of all zeros: that one is a
        // real move.
        if (c.hint)
            s.hint = Move{0, 0, 0, 0, 0};
        EXPECT_EQ(BoardReading(s), c.expected);
    }
}

} // namespace
