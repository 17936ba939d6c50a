#include "ui/board_reading.h"

#include "engine/game_screens.h"
#include "engine/hint_words.h"
#include "model/position_text.h"

std::string BoardReading(const SessionSnapshot& s) {
    // The same choice as the painting's: the screen's button over the board, the board over nothing.
    if (s.showScreenPicture)
        return std::string("The game shows a screen: ") + GameScreenName(s.screen);
    if (!s.drawBoard)
        return "No position read";
    std::string text = "Position " + FormatPosition(s.position);
    // The words stand for the markers, which show only while autoplay is off.
    if (const std::string move = s.autoplay || !s.showHint ? std::string() : HintWords(s); !move.empty())
        text += ". Next move: " + move;
    return text;
}
