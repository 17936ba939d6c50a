#include "engine/game_recorder.h"

#include <utility>

namespace {

// A table read with a few more cards than before is a misread of the same game, not a new deal.
constexpr int kMisreadCards = 4;

} // namespace

GameRecorder::GameRecorder(HistoryStore& store, std::string version)
    : m_store(&store), m_version(std::move(version)) {}

GameRecorder::GameRecorder() = default;

void GameRecorder::SessionStarted(std::int64_t nowMs) {
    m_session = m_store ? m_store->BeginSession(nowMs) : 0;
    m_endedTable.clear();
    m_played = 0;
    m_won = 0;
    m_mayResume = m_stopped && nowMs - m_stopped->atMs < kResumeWithinMs;
    if (!m_mayResume)
        m_stopped.reset();
}

void GameRecorder::SessionStopped(std::int64_t nowMs, const std::string& why, GameResult open) {
    std::optional<GameRecord> stopped;
    if (open == GameResult::StoppedByUser)
        stopped = m_game;
    End(open, nowMs);
    if (m_store)
        m_store->EndSession(m_session, nowMs, why);
    m_session = 0;
    m_stopped.reset();
    if (stopped)
        m_stopped = Stopped{*stopped, nowMs};
    m_mayResume = false;
}

bool GameRecorder::Resume(const GameObservation& seen) {
    const GameRecord& game = m_stopped->game;
    if (seen.screen != GameScreen::None || !seen.boardFound || seen.cards == 0 ||
        seen.cards > game.cardsLeft + kMisreadCards || !m_store || !m_store->WithdrawLastGame())
        return false;
    m_game = game;
    // The counts go on from the stopped game's, whether or not the engine began its own at 0 again.
    m_movesAtStart = seen.movesPlayed - game.moves;
    m_hintsAtStart = seen.hintsShown - game.hints;
    return true;
}

void GameRecorder::Observe(const GameObservation& seen, std::int64_t nowMs) {
    // The first look after a start that reads something decides whether the stopped game goes on.
    if (m_mayResume && (seen.boardFound || seen.screen != GameScreen::None)) {
        m_mayResume = false;
        Resume(seen);
        m_stopped.reset();
    }
    if (m_game) // the move that ended the game counts, though no table is read after it
        m_game->moves = seen.movesPlayed - m_movesAtStart;
    // The game screens that end a game, and how.
    switch (seen.screen) {
    case GameScreen::TableCleared:
        return End(GameResult::Cleared, nowMs);
    case GameScreen::TimeUp:
        return End(GameResult::EndedByTime, nowMs);
    case GameScreen::OutOfMoves:
        return End(GameResult::Lost, nowMs);
    case GameScreen::GameOver:
        return End(m_game && m_game->cardsLeft == 0 ? GameResult::Cleared : GameResult::Lost, nowMs);
    case GameScreen::Start:
        return End(GameResult::Abandoned, nowMs);
    default:
        break;
    }
    if (!seen.boardFound)
        return;
    if (m_game && seen.cards > m_game->cardsLeft + kMisreadCards)
        End(GameResult::Abandoned, nowMs); // a new deal came without an ending in view
    if (!m_game) {
        if (seen.cards == 0 || seen.position == m_endedTable)
            return;
        Begin(seen, nowMs);
    }
    m_game->cardsLeft = seen.cards;
    m_game->moves = seen.movesPlayed - m_movesAtStart;
    m_game->hints = seen.hintsShown - m_hintsAtStart;
    m_game->level = seen.level;
    m_game->freeCell = seen.freeCell;
    m_lastTable = seen.position;
    if (seen.cards == 0)
        End(GameResult::Cleared, nowMs);
}

void GameRecorder::Begin(const GameObservation& seen, std::int64_t nowMs) {
    GameRecord game;
    game.startMs = nowMs;
    game.deal = seen.position;
    game.version = m_version;
    game.sessionId = m_session;
    m_game = game;
    m_movesAtStart = seen.movesPlayed;
    m_hintsAtStart = seen.hintsShown;
}

void GameRecorder::End(GameResult result, std::int64_t nowMs) {
    if (!m_game)
        return;
    m_game->endMs = nowMs;
    m_game->result = result;
    if (result == GameResult::Cleared)
        m_game->cardsLeft = 0; // the cleared screen can come before a read of the empty table
    if (result == GameResult::Cleared || result == GameResult::Lost || result == GameResult::EndedByTime)
        ++m_played;
    if (result == GameResult::Cleared)
        ++m_won;
    if (m_store)
        m_store->AddGame(*m_game);
    m_endedTable = m_lastTable;
    m_game.reset();
}
