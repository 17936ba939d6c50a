#pragma once

#include "engine/engine.h"

// The engine's inside as the tests see it: the state, counters and plan that a test sets to reach a
// state the game would take many steps to reach, or reads where no front end looks. Only tests use it,
// and only while the engine's worker waits or is not running.
class EngineProbe {
public:
    explicit EngineProbe(Engine& engine)
        : clicksAllowed(engine.m_state.clicksAllowed), autoPlay(engine.m_state.autoplay),
          period(engine.m_state.periodMs), gameFinished(engine.m_state.gameFinished),
          gameOverHandled(engine.m_state.gameOverHandled), tableSeen(engine.m_state.tableSeen),
          userPressed(engine.m_hands.m_userPressed), boardFound(engine.m_state.boardFound),
          screenInView(engine.m_state.screenInView), drawBoard(engine.m_state.drawBoard),
          showScreenPicture(engine.m_state.showScreenPicture), screenPicture(engine.m_state.screenPicture),
          actionDelay(engine.m_state.actionDelayMs), cycleCount(engine.m_worker.m_cycles),
          missCount(engine.m_player.m_missCount), waitCount(engine.m_state.waitCount),
          movesPlayed(engine.m_state.movesPlayed), lastGameWnd(engine.m_state.lastGameWindow),
          hintMove(engine.m_state.hint), plannedMoves(engine.m_player.m_plannedMoves),
          solver(engine.m_player.m_solver), stop(engine.m_worker.m_stop), hands(engine.m_hands) {}

    bool& clicksAllowed; // clicks allowed (autoplay, Play Hint), rather than hint markers
    bool& autoPlay;
    int& period;
    bool& gameFinished;
    bool& gameOverHandled;
    bool& tableSeen;
    std::atomic<bool>& userPressed;
    bool& boardFound;
    GameScreen& screenInView;
    bool& drawBoard;
    bool& showScreenPicture;
    PixelImage& screenPicture;
    int& actionDelay;
    std::atomic<int>& cycleCount;
    int& missCount;
    int& waitCount;
    int& movesPlayed;
    WindowId& lastGameWnd;
    std::optional<Move>& hintMove;
    std::vector<MoveData>& plannedMoves;
    TwinfoldSolver& solver;
    StopEvent& stop;
    Hands& hands;
};
