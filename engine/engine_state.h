#pragma once

#include "base/pixel_image.h"
#include "engine/game_screens.h"
#include "engine/status_text.h"
#include "model/card.h"
#include "model/move.h"
#include "platform/desktop.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// How the engine plays, as the front end chose it.
struct EngineOptions {
    bool playAgain = true;   // start the next game when one ends
    bool useFreeCell = true; // the search may park cards in the free cells
    int brainLevel = 1;      // 1: plan a few moves ahead; 2: follow the strong solver's line
    // When level 1 finds nothing where the table still takes a move, the strong solver plays the rest
    // of the game (off: level 1's own "No moves left" stands).
    bool stallRescue = true;
    friend bool operator==(const EngineOptions&, const EngineOptions&) = default;
};

// What the engine knows of the game and of autoplay, shared by its worker and the front end's thread:
// one value, read and written under the engine's one lock.
struct EngineState {
    // The game window found by the last check (none when it must be looked for), and the last one ever
    // found, which tells a window that still exists from no game window at all.
    WindowId gameWindow = kNoWindow;
    WindowId lastGameWindow = kNoWindow;
    StatusText status = StatusText::GameNotFound;

    // What the last scan read: a card table (into `current`), the game screen whose probe matched, the
    // scans that found no anchor, the colour depth of the capture.
    bool boardFound = false;
    GameScreen screenInView = GameScreen::None;
    int waitCount = 0;
    int captureBitsPerPixel = 0;
    BoardState current;
    std::array<int, 2> cellAvailable{0, 0}; // which free cells the game has
    BoardState snapshot;                    // `current` as a look at the game saved it

    // What the board view shows: the move hinted, the table, or the button of the game screen just
    // answered.
    std::optional<Move> hint;
    bool drawBoard = false;
    bool showScreenPicture = false;
    PixelImage screenPicture;

    // Autoplay: on, its nominal cycle, whether this step may click (rather than show hints), a game that
    // ended while we played (until the stop rules have seen it), the game's own game over handled.
    bool autoplay = false;
    int periodMs = 1500;
    bool clicksAllowed = false;
    bool gameFinished = false;
    bool gameOverHandled = false;
    // A card table was read since autoplay started: a start screen before it begins the run, not a
    // game's end.
    bool tableSeen = false;
    // When the engine last acted on the game (desktop clock) and how long the game needs to settle.
    std::uint64_t lastActionMs = 0;
    int actionDelayMs = 0;
    EngineOptions options;
    // The strong solver plays the rest of this game: level 1 found no move where the table had one.
    bool rescued = false;

    // The table the last move of autoplay was clicked on, and how many moves in a row since were clicked
    // on that same table: clicks that reach nothing (input the desktop no longer delivers) show as a
    // count that grows while the table stands still.
    std::optional<BoardState> clickedOn;
    int unansweredClicks = 0;

    // Running counts for the history: moves clicked, hints shown (each new hint once).
    int movesPlayed = 0;
    int hintsShown = 0;
    // The window the game was last located in, and where the desktop's windows are its monitors, which
    // one that is in words (said once in the notes when it changes).
    WindowId locatedWindow = kNoWindow;
    std::string monitorWords;

    // What the trace should say once: the moves clicked and the notes since it last looked.
    std::vector<Move> executed;
    std::vector<std::string> notes;
};
