#pragma once

#include "base/pixel_image.h"
#include "engine/game_screen_answers.h"
#include "engine/game_screens.h"
#include "engine/status_text.h"
#include "engine/table_reader.h"
#include "model/card.h"
#include "platform/desktop.h"
#include "screen/game_locator.h"

#include <array>
#include <mutex>
#include <optional>

// What a scan needs to know of the engine's state.
struct ScanFacts {
    bool boardFound = false; // the scan before read a card table
    bool clicksAllowed = false;
    bool autoplay = false;
    bool gameFinished = false;
    bool gameOverHandled = false;
    bool playAgain = true;
    WindowId lastGameWindow = kNoWindow;
    int waitCount = 0;
    BoardState current; // the position read last, which a new reading replaces
    std::array<int, 2> cellAvailable{0, 0};
    bool tableSeen = false; // a card table was read since autoplay started
};

// What one scan found, for the engine to take into its state; a part left empty leaves that part of
// the state as it was. A screen's answer may also ask for a new game and a click.
struct ScanResult {
    std::optional<StatusText> status;
    std::optional<bool> boardFound;
    bool dropGameWindow = false; // the game window is looked for afresh at the next check
    std::optional<int> bitsPerPixel;
    std::optional<GameScreen> screenInView;
    // Whether the view shows a game screen's button instead of the table, and which picture.
    std::optional<bool> showScreenPicture;
    int screenPicture = 0;
    bool clearHint = false;
    std::optional<bool> drawBoard;
    bool gameOverHandled = false; // the game's own game over was handled
    std::optional<bool> gameFinished;
    std::optional<int> actionDelayMs;
    bool countWait = false;     // one more scan without the anchor
    bool newGame = false;       // a new game begins: the model, the plan and the hint start afresh
    std::optional<Point> click; // the screen's button, a board point, clicked when clicks are allowed
    // The start screen's play button: its face in the game window's coordinates, pressed in autoplay.
    std::optional<Rect> playButtonFace;
    // The table read: the position, its free cells and the meter.
    std::optional<BoardState> current;
    std::array<int, 2> cellAvailable{0, 0};
};

// What a check of the game window found: the known window is still there (nothing changes), or the
// window found afresh (none when there is none), and the status to show.
struct WindowCheck {
    bool stillThere = false;
    WindowId found = kNoWindow;
    std::optional<StatusText> status;
    bool Known() const { return stillThere || found != kNoWindow; }
};

// The engine's eyes: finds the game window and the game in it, captures the game area, answers the
// game's other screens and reads the cards. It reads the engine's state only as the ScanFacts it is
// given and tells what it found as a ScanResult. The locator, the reader's templates and the screens'
// answers are its own; one thread at a time may use it (LocatorLock).
class Scanner {
public:
    explicit Scanner(Desktop& desktop);

    // Where the game is and at what scale it is shown.
    GameLocator& Locator() { return m_locator; }
    const GameLocator& Locator() const { return m_locator; }
    // What reads the cards and the game's pictures from a capture.
    const TableReader& Reader() const { return m_reader; }
    // Games seen ending (an end-of-game screen appearing).
    int GamesEnded() const { return m_answers.GamesEnded(); }
    // Held by whichever thread locates, scans and answers game screens; the other waits.
    std::mutex& LocatorLock() { return m_locatorLock; }

    // Makes sure `known` is a live game window, searching for one when it is not.
    WindowCheck CheckGameWindow(WindowId known, WindowId last);
    // Captures `gameArea` (screen coordinates) and reads it, unless the user's button is down.
    ScanResult Scan(const Rect* gameArea, const ScanFacts& facts);
    // Reads the game area's picture (capture coordinates) as Scan does after taking it: the colour
    // depth check, the game screens, then the cards.
    ScanResult ScanPicture(const PixelImage& picture, int bitsPerPixel, const ScanFacts& facts);
    // Recognises a screen other than the card table and says how to answer it, into `result`; true
    // when one was handled.
    bool HandleScreens(const PixelImage& picture, const ScanFacts& facts, ScanResult& result);

private:
    // The status of a game window that went away: still " Waiting" while the last one is there.
    StatusText LostWindowStatus(WindowId last, StatusText whileThere) const;

    Desktop& m_desktop;
    GameLocator m_locator;
    TableReader m_reader;
    GameScreenAnswers m_answers;
    std::mutex m_locatorLock;
};
