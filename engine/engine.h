#pragma once

#include "base/pixel_image.h"
#include "engine/engine_state.h"
#include "engine/hands.h"
#include "engine/next_action.h"
#include "engine/player.h"
#include "engine/scanner.h"
#include "engine/worker.h"
#include "model/position_text.h"
#include "platform/desktop.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class Engine;

// One step of play, as the worker and the session's single looks take it.
using StepFunction = std::function<bool(Engine& engine, bool refresh)>;

// What an engine is built with besides its desktop; a part left empty is the engine's own: the pacer
// that waits on the stop request, and Engine::PlayStep.
struct EngineParts {
    std::unique_ptr<Pacer> pacer = nullptr;
    StepFunction step = nullptr;
    // Where the engine lists its running worker for the program's exit (see WorkerExitGuard); none
    // where nothing can end the process past the engine's own destructor.
    WorkerExitGuard* exitGuard = nullptr;
};

// The engine that watches and plays one game of Twinfold Solitaire, made of parts: the scanner finds
// the game and reads it, the player decides and clicks through the hands, the worker runs the steps of
// autoplay. The engine holds what they share, one EngineState under one lock, gives each part the
// facts it needs and takes in what it found or did.
//
// Threads: the worker and the user-interface thread both use an engine. The state is read and written
// under the re-entrant `m_lock`, which a scan holds from the capture to its last write, so that the
// position, the hint and the screen picture read meanwhile belong together (HoldStill). The scanner's
// locator takes no lock of its own: whichever thread locates, scans and answers game screens holds the
// scanner's locator lock, and the other waits for it.
class Engine {
public:
    // The engine watches and plays on `desktop`, which outlives it.
    explicit Engine(Desktop& desktop, EngineParts parts = {});
    // Virtual for the tests' engines, which a session owns as engines.
    virtual ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // Where the game is and at what scale it is shown. Locating and capturing through it are for the
    // front end's thread while autoplay is off: the worker moves the origin.
    const GameLocator& Locator() const { return m_scanner.Locator(); }
    GameLocator& Locator() { return m_scanner.Locator(); }
    // What reads the cards and the game's pictures from a capture.
    const TableReader& Reader() const { return m_scanner.Reader(); }
    // What clicks: a board point to the screen, and the checks around every press.
    const Hands& GetHands() const { return m_hands; }
    // Holds autoplay's clicks back while a menu or window of the program's own is open.
    void HoldBack(bool held) { m_hands.HoldBack(held); }
    // The desktop the engine watches and plays on.
    Desktop& GetDesktop() const { return m_desktop; }
    // The ending of the game window's title.
    std::string GetGameTitle() const;

    // --- the steps ---
    // Makes sure a live game window is known, searching for one when it is not.
    bool CheckGameWindow();
    // One locating cycle (the caller holds the locator lock): where the game is, nothing when it is not
    // found; a reset-zoom chord the cycle found due is typed through the hands.
    std::optional<GameLocation> Locate();
    // The same with the game's place told (`origin`, at `scale`) instead of searched for.
    std::optional<GameLocation> LocateAt(Point origin, double scale);
    // One capture-and-recognise pass. True when a board was recognised.
    bool ScanCycle();
    // Captures the game area (screen coordinates) and reads it, holding the lock throughout.
    bool ScanBoard(const Rect* gameArea);
    // Reads the game area's picture (capture coordinates) as the scan does after taking it: the colour
    // depth check, the game screens, then the cards. Always true; the outcome is in BoardFound, the
    // status text and the position.
    bool ScanPicture(const PixelImage& picture, int bitsPerPixel);
    // Recognises and answers a screen other than the card table; true when one was handled.
    bool HandleScreens(const PixelImage& picture);
    // The engine's own step of play: refresh (with `refresh`), plan, and show or click one move.
    bool PlayStep(bool refresh);
    // One step as the worker and the session take it: the step the engine was built with, or PlayStep.
    bool NextStep(bool refresh);
    // Shows or clicks one move, and removes a King now (see Player).
    bool ExecuteMove(const MoveData& move);
    bool PlayKingNow();
    // What the step would do next for the position read, without acting (see Player::PlanNextMove).
    NextAction PlanNextMove(MoveData& move);
    // The 500 x 490 game area in screen coordinates (the window rectangle while not located).
    Rect GameArea() const;

    // --- what the session commands ---
    // Autoplay on: the worker starts (with a cycle of `periodMs`) and plays until StopAutoplay.
    void StartAutoplay(int periodMs);
    // Autoplay off: the worker ends and the counters are reset.
    void StopAutoplay();
    // Starts the worker unless one exists; brings the game window to the front either way.
    void StartWorker();
    // Ends the worker if one runs, then (with `resetCounters`) ResetCounters.
    void StopWorker(bool resetCounters);
    // One step that shows the next move as a hint, and one that clicks it (outside autoplay the clicks
    // are allowed for this step alone). Each reads the game first; false when nothing was read.
    bool ShowNextMove();
    bool PlayNextMove();
    // Starts a new session: the model, the plan and the hint.
    void ResetSession();
    void ResetCounters();
    // The plan and the strong solver's line are dropped: the next move is planned afresh.
    void ForgetPlan();
    void ClearHint();
    void SaveSnapshot();
    bool IsBoardUnchanged() const;
    // Takes `position` as the one read, as recognition would leave it.
    void SetPosition(const Position& position);
    // One scan of the game area where the game was located last, without locating it again.
    bool ScanGameArea();
    // The game window is looked for afresh at the next check.
    void ForgetGameWindow();
    // The stop rules have seen the game end.
    void ClearGameFinished();
    // Takes effect at the worker's next step.
    void SetOptions(const EngineOptions& options);
    void SetStatus(StatusText text);
    // Called on the worker's thread at the end of every cycle (set before StartWorker).
    void SetCycleObserver(std::function<void()> observer) { m_cycleObserver = std::move(observer); }
    // Waits `ms` unless a stop of the worker is requested; true when one is.
    bool Pause(int ms) { return m_worker.Pause(ms); }

    // --- what the session reads ---
    // A copy of the whole state, taken under the lock.
    EngineState State() const;
    // While the returned lock is held, the worker neither scans nor changes the state, so that what is
    // read meanwhile belongs together.
    std::unique_lock<std::recursive_mutex> HoldStill() const { return std::unique_lock(m_lock); }
    std::string GetStatusText() const;
    StatusText GetStatus() const;
    // A copy of the recognised position and its free cells, taken under the lock.
    BoardState GetCurrent(std::array<int, 2>* cellAvailable = nullptr) const;
    // The same as one position with the game's free cells.
    Position CurrentPosition() const;
    // The move the hint shows, if any (the two free-cell cards paired show as cell 1 to cell 0).
    std::optional<Move> GetHint() const;
    // The picture of the game screen's button answered last, while the view shows it.
    std::optional<PixelImage> ScreenPicture() const;
    // The moves clicked and the notes for the trace since the last call.
    std::vector<Move> TakeExecutedMoves();
    std::vector<std::string> TakeNotes();
    // The worker's cycles since the last call.
    int TakeCycles() { return m_worker.TakeCycles(); }
    EngineOptions Options() const;
    bool PlaysAgain() const { return Options().playAgain; }
    bool Rescued() const;
    bool AutoplayOn() const;
    WindowId GameWindow() const;
    WindowId LastGameWindow() const;
    // Which monitor the game was last located on, in words, where the desktop's windows are monitors
    // (Wayland outputs); empty elsewhere and before the game is located.
    std::string MonitorWords() const;
    bool BoardFound() const;
    GameScreen GameScreenInView() const;
    bool DrawsTable() const;
    bool GameFinished() const;
    bool GameOverHandled() const;
    // A button of the user's came down around a press of ours: no more presses until autoplay starts
    // again, and the stop rules end autoplay.
    bool UserPressed() const { return m_hands.UserPressed(); }
    // The user moved the pointer while a click of ours had it, where such moves are watched.
    bool UserMovedThePointer() const { return m_hands.UserMoved(); }
    void WatchUserMoves(bool watch) { m_hands.WatchUserMoves(watch); }
    std::uint64_t LastActionMs() const;
    int ActionDelayMs() const;
    int MovesPlayed() const;
    int HintsShown() const;
    // Moves of autoplay clicked in a row on a table that did not change after the first of them.
    int UnansweredClicks() const;
    int GamesEnded() const { return m_scanner.GamesEnded(); }
    int PeriodMs() const;
    // A worker exists (it may have ended on its own; only StopWorker removes it), and one whose job has
    // not returned; why the last one ended on its own.
    bool IsWorkerRunning() const { return m_worker.Exists(); }
    bool IsWorkerAlive() const { return m_worker.Alive(); }
    std::string WorkerError() const { return m_worker.Error(); }

private:
    // The tests' view of the engine's inside, to set up a state the game would take many steps to reach.
    friend class EngineProbe;

    // A field of the state, read under the lock.
    template <class T>
    T Read(T EngineState::*field) const {
        std::lock_guard lock(m_lock);
        return m_state.*field;
    }
    ScanFacts ScanFactsNow() const;
    PlayFacts PlayFactsNow() const;
    // Takes what a part found or did into the state, and makes a screen answer's click.
    void Take(const WindowCheck& check);
    void Take(const ScanResult& result);
    void Take(const PlayResult& result);
    void ShowScreenPicture(int resourceId);
    // One click at a board point of a game screen; only while clicks are allowed.
    void ClickAt(Point point);
    // One cycle of the worker; false when it saw the stop request.
    bool WorkerCycle();

    Desktop& m_desktop;
    mutable std::recursive_mutex m_lock;
    EngineState m_state; // guarded by m_lock
    Worker m_worker;
    Scanner m_scanner;
    Hands m_hands;
    Player m_player;
    StepFunction m_step;
    std::function<void()> m_cycleObserver;
};
