#pragma once

#include "engine/engine.h"

// The engine's inside as the tests see it: the flags, counters and plan that a test sets to reach a
// state the game would take many steps to reach, or reads where no front end looks. Only tests use it.
class EngineProbe {
public:
    explicit EngineProbe(Engine& engine)
        : clicksAllowed(engine.m_clicksAllowed), autoPlay(engine.m_autoPlay), period(engine.m_period),
          gameFinished(engine.m_gameFinished), gameOverHandled(engine.m_gameOverHandled),
          userPressed(engine.m_hands.m_userPressed), boardFound(engine.m_boardFound),
          screenInView(engine.m_screenInView), drawBoard(engine.m_drawBoard),
          showScreenPicture(engine.m_showScreenPicture), screenPicture(engine.m_screenPicture),
          actionDelay(engine.m_actionDelay), cycleCount(engine.m_cycleCount), missCount(engine.m_missCount),
          waitCount(engine.m_waitCount), movesPlayed(engine.m_movesPlayed), lastGameWnd(engine.m_lastGameWnd),
          hintMove(engine.m_hintMove), plannedMoves(engine.m_plannedMoves), solver(engine.m_solver),
          stop(engine.m_stop) {}

    std::atomic<bool>& clicksAllowed; // clicks allowed (autoplay, Play Hint), rather than hint markers
    std::atomic<int>& autoPlay;
    std::atomic<int>& period;
    std::atomic<bool>& gameFinished;
    std::atomic<int>& gameOverHandled;
    std::atomic<bool>& userPressed;
    std::atomic<bool>& boardFound;
    std::atomic<Screen>& screenInView;
    std::atomic<bool>& drawBoard;
    std::atomic<bool>& showScreenPicture;
    PixelImage& screenPicture; // under the engine's HoldStill
    std::atomic<int>& actionDelay;
    std::atomic<int>& cycleCount;
    std::atomic<int>& missCount;
    std::atomic<int>& waitCount;
    std::atomic<int>& movesPlayed;
    std::atomic<WindowId>& lastGameWnd;
    std::optional<Move>& hintMove; // under the engine's HoldStill
    std::vector<MoveData>& plannedMoves;
    TwinfoldSolver& solver;
    StopEvent& stop;
};
