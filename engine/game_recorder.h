#pragma once

#include "engine/game_screens.h"
#include "history/history_store.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

// What the recorder sees of the game after one cycle of autoplay.
struct GameObservation {
    bool boardFound = false;              // a card table was read
    int cards = 0;                        // cards on the table read
    std::string position;                 // the table read, in the position notation
    GameScreen screen = GameScreen::None; // the game screen in view
    int movesPlayed = 0;                  // the engine's running count of moves clicked
    int hintsShown = 0;                   // the engine's running count of hints shown
    int level = 1;                        // the player that decides now
    bool freeCell = true;                 // the player may park cards in the free cells
};

// Turns what autoplay sees, cycle by cycle, into one history row per game and one per session.
//
// A game begins when a table with cards is read and no game is open (and the table is not the one a
// game just ended on). It ends with the first ending seen: the table read empty or the cleared screen
// (cleared), the out-of-moves screen (lost), the time-up prompt (ended by time), the game-over screen
// (lost or cleared, by the cards last read), the start screen or a new deal with more cards
// (abandoned), or the end of the session.
//
// Without a store it writes nothing and only counts the games of each run of autoplay.
//
// A game the user stops is written as stopped at once. When autoplay starts again within
// kResumeWithinMs and the first table read goes on with that deal (no more cards than it was left
// with), the stopped row is taken back and the game goes on as one, from its first start.
class GameRecorder {
public:
    // A Stop and a Start this close together are a pause in one game: the shortest round of the game.
    static constexpr std::int64_t kResumeWithinMs = 3 * 60 * 1000;

    GameRecorder(HistoryStore& store, std::string version);
    GameRecorder();

    void SessionStarted(std::int64_t nowMs);
    void Observe(const GameObservation& seen, std::int64_t nowMs);
    // The session ends; a game still open ends with `open`.
    void SessionStopped(std::int64_t nowMs, const std::string& why, GameResult open);

    bool GameOpen() const { return m_game.has_value(); }
    // The games since the session began that were played to their end (cleared, lost, or ended by
    // the game's time), and those of them cleared.
    int GamesPlayed() const { return m_played; }
    int GamesWon() const { return m_won; }

private:
    void Begin(const GameObservation& seen, std::int64_t nowMs);
    void End(GameResult result, std::int64_t nowMs);

    HistoryStore* m_store = nullptr;
    // The game stopped last, while it may still go on.
    struct Stopped {
        GameRecord game;
        std::int64_t atMs = 0;
    };
    // Takes the stopped game up again when `seen` goes on with its deal; false when it does not.
    bool Resume(const GameObservation& seen);

    std::optional<Stopped> m_stopped;
    bool m_mayResume = false; // the session began soon enough after the stop
    std::string m_version;
    std::int64_t m_session = 0;
    std::optional<GameRecord> m_game;
    std::string m_lastTable;  // the table last read in the open game
    std::string m_endedTable; // the table a game last ended on: not a new deal
    int m_movesAtStart = 0;
    int m_hintsAtStart = 0;
    // Counted on the worker's thread, read on the front end's.
    std::atomic<int> m_played{0};
    std::atomic<int> m_won{0};
};
