#pragma once

#include "base/pixel_image.h"
#include "board/status_text.h"
#include "board/stop_event.h"
#include "platform/desktop.h"
#include "screen/game_screen.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

// The game-independent engine that watches one game: it finds the game window, runs the scan cycle,
// keeps the status text and the timing of autoplay, and owns the one worker thread that plays step by
// step. A game-specific subclass supplies recognition and play through the virtual operations below.
//
// Threads: the worker and the user-interface thread both use a board. Every flag and value they share
// is atomic; the recognised position, its snapshot, the hint points and the screen picture are guarded
// by the re-entrant `m_lock`. The game locator and its window capture take no lock of their own,
// so CheckGameWindow and ScanCycle take the engine's locator lock: whichever of its threads locates,
// scans and answers game screens, the other waits for it.
class Engine {
public:
    // The board watches and plays on `desktop`, which outlives it.
    explicit Engine(Desktop& desktop);
    virtual ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // --- operations of the game-specific board, in this order ---
    // The ending of the game window's title.
    virtual std::string GetGameTitle() const = 0;
    // Starts a new session: the counters and the action clock.
    virtual void ResetSession();
    // Captures the game area (screen coordinates) and reads it; called under `m_lock`.
    virtual bool ScanBoard(const Rect* gameRect);
    // Recognises and answers a screen other than the card table; true when one was handled.
    virtual bool HandleScreens(const PixelImage& picture);
    // One step of play: refresh (with `refresh`), plan, and show or click one move.
    virtual bool PlayStep(bool refresh);
    virtual void ClearHint();
    virtual void ResetCounters() = 0;
    virtual void SaveSnapshot() = 0;
    virtual bool IsBoardUnchanged() = 0;
    // The 500 x 490 game area in screen coordinates (the window rectangle while not located).
    virtual void GetGameRect(Rect& r) = 0;

    // Starts the worker unless one exists; brings the game window to the front either way.
    void StartWorker();
    // Ends the worker if one runs, then (with `resetCounters`) ResetCounters.
    void StopWorker(bool resetCounters);
    // A worker exists (it may have ended on its own; only StopWorker removes it).
    bool IsWorkerRunning() const;
    // A worker exists and its routine has not returned.
    bool IsWorkerAlive() const;
    // Why the last worker ended on its own: the text of the error that escaped a step; empty while it
    // runs, after a requested stop, and before any worker.
    std::string WorkerError() const;

    // One capture-and-recognise pass. True when a board was recognised.
    bool ScanCycle();
    // Makes sure `m_gameWnd` names a live game window, searching for one when it does not.
    bool CheckGameWindow();
    std::string GetStatusText() const;

    // Board point (capture x + 20, capture y) to screen point, in place; false when the window is gone.
    bool BoardToScreen(Point& point);
    // One primary click at a board point, pointer put back; only while `m_playHint` is set.
    void ClickAt(Point point);
    // What became of a press of ours.
    enum class PressOutcome {
        Done,
        Covered,     // the point is not the game window's: no press, the status says " Waiting"
        UserPressed, // the user holds a button, or pressed one during ours: see m_userPressed
    };
    // Presses and releases the primary button where the pointer is, `screen`, holding it `holdMs`,
    // unless CheckPress finds the point covered or a button of the user's down; then no press. The
    // buttons are read again just before and after the release. On UserPressed the caller leaves the
    // pointer where it is: moving it with the user's button down would drag.
    PressOutcome PressAt(Point screen, int holdMs, bool& stopRequested);

    // Waits `ms` unless a stop of the worker is requested; true when one is. Every pause of a step goes
    // through here, so a stop ends the worker within one click's length.
    virtual bool Pause(int ms);
    // The worker's wait before its next cycle, from the nominal period and the cycle's own duration.
    static int NextCycleWait(int period, std::uint64_t elapsed);

    // The worker thread of one board (defined with the board's code).
    struct Worker;

    // The desktop the board watches and plays on.
    Desktop& GetDesktop() const { return m_desktop; }

    // Called on the worker's thread at the end of every cycle (set before StartWorker).
    void SetCycleObserver(std::function<void()> observer) { m_cycleObserver = std::move(observer); }

    void SetStatus(StatusText text, bool lowerCase = false);
    StatusText GetStatus() const { return static_cast<StatusText>(m_status.load() & 0xFFFF); }

    GameScreen m_screen;
    std::atomic<std::uint64_t> m_lastActionTick{0};
    PixelImage m_screenPicture; // guarded by m_lock
    std::atomic<bool> m_showScreenPicture{false};
    std::atomic<int> m_gameOverHandled{0};
    std::atomic<int> m_cycleCount{0};
    std::atomic<int> m_actionDelay{0};
    std::atomic<bool> m_drawBoard{false};
    std::atomic<int> m_period{1500};
    std::atomic<bool> m_playHint{false};
    std::atomic<int> m_autoPlay{0};
    std::atomic<bool> m_gameFinished{false};
    std::atomic<int> m_missCount{0};
    std::atomic<WindowId> m_gameWnd{kNoWindow};
    std::atomic<WindowId> m_lastGameWnd{kNoWindow};
    mutable std::recursive_mutex m_lock;
    std::atomic<bool> m_boardFound{false};
    std::atomic<int> m_waitCount{0};
    // Games seen ending (an end-of-game screen appearing); for the command line's game count.
    std::atomic<int> m_gamesEnded{0};
    // A button of the user's came down around a press of ours: no more presses until autoplay starts
    // again, and the stop rules end autoplay.
    std::atomic<bool> m_userPressed{false};

    // A game that ends is followed by the next one (the play-again option).
    bool PlaysAgain() const { return m_playAgain != 0; }

protected:
    Desktop& m_desktop;

    // Brings the last game window to the front, if it still exists.
    void BringGameToFront();
    // The board's stop request, shared by its worker and every pause.
    StopEvent& Stop() { return m_stop; }

    std::atomic<int> m_playAgain{1};
    std::atomic<int> m_captureBitsPerPixel{0};

private:
    void BaseResetSession();

    void WorkerRoutine();
    void RecordWorkerError(const std::string& what);

    StopEvent m_stop;
    std::mutex m_locatorLock;        // one thread at a time locates, scans and answers game screens
    mutable std::mutex m_workerLock; // guards m_worker between StartWorker and StopWorker
    std::unique_ptr<Worker> m_worker;
    std::atomic<std::uint32_t> m_status{static_cast<std::uint32_t>(StatusText::GameNotFound)};
    std::function<void()> m_cycleObserver;
    mutable std::mutex m_workerErrorLock;
    std::string m_workerError; // guarded by m_workerErrorLock
};
