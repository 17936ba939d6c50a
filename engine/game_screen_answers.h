#pragma once

#include "base/pixel_image.h"
#include "engine/game_screens.h"
#include "engine/status_text.h"
#include "engine/table_reader.h"
#include "screen/game_locator.h"

#include <atomic>
#include <optional>

// How a game screen in view is answered, as GameScreenAnswers decides it; the engine applies it.
struct GameScreenAnswer {
    enum class Kind {
        Click,   // click its button and show the button's picture
        Wait,    // nothing to click: the screen passes by itself
        NewGame, // an end of game: with play-again on, a new game (model reset, button clicked, picture)
        // The start screen: answered like an end of game, its play button clicked by the locator and
        // only in autoplay; it shows before the first game too, so it does not count as a game's end.
        PlayButton,
    };
    GameScreen screen = GameScreen::None;
    Kind kind = Kind::Click;
    // The screen's button has appeared; until it has, only the status, the flags and the pause apply.
    bool ready = true;
    std::optional<StatusText> status; // none: the status text is left as it was
    Point click{};                    // the button, a board point
    int picture = 0;                  // shown in the view instead of the table while the screen is answered
    int pause = 0;                    // milliseconds before the next cycle
    int nextGamePause = 0;            // instead of `pause`, once a new game has been started
    bool hidesTable = false;          // the view draws no table behind it
    bool handlesGameOver = false;     // the game's own game over: a later end screen does not flag it again
    bool flagsFinished = false;       // with the mouse ours and no game over handled, the game ends
};

// The game's screens other than the card table: which one is in view, how it is answered, and how many
// games were seen ending. One thread at a time looks (the engine's locator lock); GamesEnded may be
// read from any.
class GameScreenAnswers {
public:
    // The first screen of the table in view in the game area's `picture` (capture coordinates); none
    // for the card table or a screen the program does not know. The start screen is found by the
    // `locator`'s edge pictures of its play button.
    std::optional<GameScreenAnswer> Look(const PixelImage& picture, const TableReader& reader,
                                         GameLocator& locator) const;
    // Counts an end-of-game screen once per appearance, however many cycles it stays in view.
    void EndScreenInView(bool inView);
    // Games seen ending (an end-of-game screen appearing).
    int GamesEnded() const { return m_gamesEnded; }

private:
    bool m_onEndScreen = false;
    std::atomic<int> m_gamesEnded{0};
};
