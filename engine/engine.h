#pragma once

#include "base/pixel_image.h"
#include "engine/brain.h"
#include "engine/game_screens.h"
#include "engine/hands.h"
#include "engine/screen_answers.h"
#include "engine/status_text.h"
#include "engine/stop_event.h"
#include "engine/table_reader.h"
#include "engine/worker_exit_guard.h"
#include "model/card.h"
#include "model/position_text.h"
#include "platform/desktop.h"
#include "screen/game_screen.h"
#include "solver/twinfold_solver.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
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

class Engine;

// How the engine waits: every pause of a step goes through its pacer. The engine's own waits on the stop
// request, so that a stop ends the worker within one click's length; a test's may run on a fake clock.
class Pacer {
public:
    virtual ~Pacer() = default;
    // Waits `ms` unless `stop` is requested meanwhile; true when it is.
    virtual bool Pause(int ms, StopEvent& stop) = 0;
};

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

// The engine that watches and plays one game of Twinfold Solitaire: it finds the game window, runs the
// scan cycle that reads the table and answers the game's other screens, keeps the recognised position
// and its copies, the template bitmaps, the hint markers, the solver with its plan, the status text and
// the timing of autoplay, and owns the worker thread that plays step by step.
//
// Threads: the worker and the user-interface thread both use an engine. Every flag and value they share
// is atomic; the recognised position, its snapshot, the hint points and the screen picture are guarded
// by the re-entrant `m_lock`. The game locator and its window capture take no lock of their own,
// so CheckGameWindow and ScanCycle take the engine's locator lock: whichever of its threads locates,
// scans and answers game screens, the other waits for it.
class Engine {
public:
    // The engine watches and plays on `desktop`, which outlives it.
    explicit Engine(Desktop& desktop, EngineParts parts = {});
    // Where the game is and at what scale it is shown. Locating and capturing through it are for the
    // front end's thread while autoplay is off: the worker moves the origin.
    const GameScreen& Locator() const { return m_screen; }
    GameScreen& Locator() { return m_screen; }
    // Virtual for the tests' engines, which a session owns as engines.
    virtual ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The ending of the game window's title.
    std::string GetGameTitle() const;
    // Starts a new session: the model, the plan and the hint.
    void ResetSession();
    // Captures the game area (screen coordinates) and reads it; called under `m_lock`.
    bool ScanBoard(const Rect* gameRect);
    // Recognises and answers a screen other than the card table; true when one was handled.
    bool HandleScreens(const PixelImage& picture);
    // The engine's own step of play: refresh (with `refresh`), plan, and show or click one move.
    bool PlayStep(bool refresh);
    // One step as the worker and the session take it: the step the engine was built with, or PlayStep.
    bool NextStep(bool refresh);
    void ClearHint();
    void ResetCounters();
    void SaveSnapshot();
    bool IsBoardUnchanged();
    // The 500 x 490 game area in screen coordinates (the window rectangle while not located).
    Rect GameArea() const;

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

    // What clicks: a board point to the screen, and the checks around every press.
    const Hands& GetHands() const { return m_hands; }

    // Waits `ms` unless a stop of the worker is requested; true when one is. Every pause of a step goes
    // through the engine's pacer, so a stop ends the worker within one click's length.
    bool Pause(int ms);
    // The worker's wait before its next cycle, from the nominal period and the cycle's own duration.
    static int NextCycleWait(int period, std::uint64_t elapsed);

    // The desktop the engine watches and plays on.
    Desktop& GetDesktop() const { return m_desktop; }

    // Called on the worker's thread at the end of every cycle (set before StartWorker).
    void SetCycleObserver(std::function<void()> observer) { m_cycleObserver = std::move(observer); }

    void SetStatus(StatusText text, bool lowerCase = false);
    StatusText GetStatus() const { return static_cast<StatusText>(m_status.load() & 0xFFFF); }

    // A game that ends is followed by the next one (the play-again option).
    bool PlaysAgain() const { return m_playAgain != 0; }

    // --- recognition ---
    // Reads the game area's picture (capture coordinates) as the scan does after taking it: the colour
    // depth check, the game screens, then the cards. Always true; the outcome is in `m_boardFound`,
    // the status text and `m_current`.
    bool ScanPicture(const PixelImage& picture, int bitsPerPixel);
    // What reads the cards and the game's pictures from a capture.
    const TableReader& Reader() const { return m_reader; }

    // --- play ---
    bool ExecuteMove(const MoveData& move);
    // The move as the game lets it be played: a King cannot be picked up, since the click on it removes
    // it, so parking a King in a free cell is played (and shown) as its removal. Other moves unchanged.
    static MoveData AsPlayed(const MoveData& move);
    bool PlayKingNow();
    // The game point clicked for a position of the table: pile (side, row), cell k (k, -1), stock (-1, -1).
    static Point GetClickPoint(int side, int row);
    // Number of selected cards; `side` and `row` receive the place of the last one found.
    static int FindSelected(const BoardState& state, int& side, int& row);
    void GetMoveCards(const Move& move, Card& source, Card& target) const;
    bool IsFacingPair(const Move& move) const;

    // What the step would do next for the position in `m_current`, without acting: at level 1 a King,
    // the first move of a fresh plan, the free-cell pair, or nothing (no moves left); at level 2 the
    // next move of the winning line when there is one.
    using NextAction = ::NextAction;
    NextAction PlanNextMove(MoveData& move);

    // The move the hint shows, if any (the two free-cell cards paired show as cell 1 to cell 0).
    std::optional<Move> GetHint() const;
    // The moves clicked since the last call (the free-cell pair shows as cell 1 to cell 0).
    std::vector<Move> TakeExecutedMoves();
    // A copy of the recognised position and its free cells, taken under the lock.
    BoardState GetCurrent(std::array<int, 2>* cellAvailable = nullptr) const;

    // Which free cells exist in the current game (set by recognition); guarded by m_lock.
    void SetCellsAvailable(const std::array<bool, 2>& available);

    // What happened in the game that the trace should say once, since the last call.
    std::vector<std::string> TakeNotes();
    // Takes effect at the worker's next step.
    void SetOptions(const EngineOptions& options);
    EngineOptions Options() const;

    // The strong solver plays the rest of this game: level 1 found no move where the table had one.
    bool Rescued() const { return m_rescued; }

    // --- what the session commands ---
    // Autoplay on: the worker starts (with a cycle of `periodMs`) and plays until StopAutoplay.
    void StartAutoplay(int periodMs);
    // Autoplay off: the worker ends and the counters are reset.
    void StopAutoplay();
    // One step that shows the next move as hint markers, and one that clicks it (outside autoplay the
    // clicks are allowed for this step alone). Each reads the game first; false when nothing was read.
    bool ShowNextMove();
    bool PlayNextMove();
    // The plan and the strong solver's line are dropped: the next move is planned afresh.
    void ForgetPlan();
    // Takes `position` as the one read, as recognition would leave it.
    void SetPosition(const Position& position);
    // One scan of the game area where the game was located last, without locating it again.
    bool ScanGameArea();
    // The game window is looked for afresh at the next check.
    void ForgetGameWindow() { m_gameWnd = kNoWindow; }
    // The stop rules have seen the game end.
    void ClearGameFinished() { m_gameFinished = false; }
    // The worker's cycles since the last call.
    int TakeCycles() { return m_cycleCount.exchange(0); }
    // While the returned lock is held, the worker neither scans nor changes the position, the hint or
    // the screen picture, so that what is read meanwhile belongs together.
    std::unique_lock<std::recursive_mutex> HoldStill() const { return std::unique_lock(m_lock); }

    // --- what the session reads ---
    bool AutoplayOn() const { return m_autoPlay != 0; }
    // The game window found by the last check (none when it must be looked for), and the last one ever
    // found, which the stop rules and the front end watch.
    WindowId GameWindow() const { return m_gameWnd; }
    WindowId LastGameWindow() const { return m_lastGameWnd; }
    // The last scan read a card table.
    bool BoardFound() const { return m_boardFound; }
    // The game screen whose probe matched in the last scan.
    Screen ScreenInView() const { return m_screenInView; }
    // The board view draws the table (not while a game screen hides it).
    bool DrawsTable() const { return m_drawBoard; }
    // The picture of the game screen's button answered last, while the view shows it; guarded by the
    // lock of HoldStill.
    std::optional<PixelImage> ScreenPicture() const;
    // A game ended (and the stop rules have not yet seen it); the game's own game over was handled.
    bool GameFinished() const { return m_gameFinished; }
    bool GameOverHandled() const { return m_gameOverHandled != 0; }
    // A button of the user's came down around a press of ours: no more presses until autoplay starts
    // again, and the stop rules end autoplay.
    bool UserPressed() const { return m_hands.UserPressed(); }
    // When the last move was clicked (desktop clock) and how long the game needs to settle after it.
    std::uint64_t LastActionMs() const { return m_lastActionTick; }
    int ActionDelayMs() const { return m_actionDelay; }
    // Running counts for the history and the command line: moves clicked, hints shown (each new hint
    // once), games seen ending (an end-of-game screen appearing).
    int MovesPlayed() const { return m_movesPlayed; }
    int HintsShown() const { return m_hintsShown; }
    int GamesEnded() const { return m_screenAnswers.GamesEnded(); }
    // The worker's cycle period, as the last StartAutoplay set it.
    int PeriodMs() const { return m_period; }

private:
    // The tests' view of the engine's inside, to set up a state the game would take many steps to reach.
    friend class EngineProbe;

    Desktop& m_desktop;

    // Brings the last game window to the front (Desktop::BringToFront); false when it is gone or
    // minimised.
    bool BringGameToFront();
    // The engine's stop request, shared by its worker and every pause.
    StopEvent& Stop() { return m_stop; }

    GameScreen m_screen;
    std::atomic<std::uint64_t> m_lastActionTick{0};
    PixelImage m_screenPicture; // guarded by m_lock
    std::atomic<bool> m_showScreenPicture{false};
    std::atomic<int> m_gameOverHandled{0};
    std::atomic<int> m_cycleCount{0};
    std::atomic<int> m_actionDelay{0};
    std::atomic<bool> m_drawBoard{false};
    std::atomic<int> m_period{1500};
    std::atomic<bool> m_clicksAllowed{false};
    std::atomic<int> m_autoPlay{0};
    std::atomic<bool> m_gameFinished{false};
    std::atomic<int> m_missCount{0};
    std::atomic<WindowId> m_gameWnd{kNoWindow};
    std::atomic<WindowId> m_lastGameWnd{kNoWindow};
    mutable std::recursive_mutex m_lock;
    std::atomic<bool> m_boardFound{false};
    std::atomic<int> m_waitCount{0};

    // Running counts for the history: moves clicked, and hints shown (each new hint once).
    std::atomic<int> m_movesPlayed{0};
    std::atomic<int> m_hintsShown{0};
    TwinfoldSolver m_solver;
    Brain m_brain;
    std::array<int, 2> m_cellAvailable{0, 0}; // guarded by m_lock
    BoardState m_current;                     // guarded by m_lock
    std::vector<MoveData> m_plannedMoves;
    // The game screen whose probe matched in the last HandleScreens.
    std::atomic<Screen> m_screenInView{Screen::None};

    std::atomic<int> m_playAgain{1};
    std::atomic<int> m_captureBitsPerPixel{0};
    // The action clock and the counters of the worker, as a new engine starts them.
    void ResetClock();
    void SetHint(std::optional<Move> move);
    // One click at a board point of a game screen; only while clicks are allowed (`m_clicksAllowed`).
    void ClickAt(Point point);
    // The clicks of one move: a click that clears a stray selection, the first card, then after a short
    // wait the second; a card already shown raised is not clicked again.
    struct MoveClicks {
        std::optional<Point> deselect;
        Point first;
        bool clickFirst = true;
        Point second;
        bool clickSecond = true;
    };
    // False when the user holds the mouse button (before the first card or between the two) or a stop
    // was requested; the pointer is put back after every click.
    bool PlayClicks(const MoveClicks& clicks);
    // Records a move that was clicked: the action clock and the list the trace reads.
    void Played(const Move& move);
    void ShowScreenPicture(int resourceId);
    // What the brain decides with, for the game's free cells.
    Brain::Setup SetupFor(const std::array<int, 2>& available) const;

    // Hands a position in which level 1 found nothing to the strong solver, when the table still takes
    // a move there and the rescue is on. True when it did (now or earlier in this game).
    bool RescueStall(const BoardState& current, const Brain::Setup& setup);

    // The options, one atomic each: the worker reads them while the front end may change them.
    std::atomic<int> m_useFreeCell{1};
    std::atomic<int> m_brainLevel{1};
    std::atomic<bool> m_stallRescue{true};
    BoardState m_snapshot;          // guarded by m_lock
    std::optional<Move> m_hintMove; // guarded by m_lock: the move the hint shows
    TableReader m_reader;
    std::vector<Move> m_executed;     // guarded by m_lock
    std::vector<std::string> m_notes; // guarded by m_lock
    std::atomic<bool> m_rescued{false};
    // Which game screen is in view and how it is answered; the games seen ending.
    ScreenAnswers m_screenAnswers;

    void WorkerRoutine();
    void RecordWorkerError(const std::string& what);

    StopEvent m_stop;
    std::unique_ptr<Pacer> m_pacer;
    StepFunction m_step;
    Hands m_hands;
    std::mutex m_locatorLock;        // one thread at a time locates, scans and answers game screens
    mutable std::mutex m_workerLock; // guards m_worker between StartWorker and StopWorker
    std::unique_ptr<WorkerThread> m_worker;
    WorkerExitGuard* m_exitGuard;
    std::atomic<std::uint32_t> m_status{static_cast<std::uint32_t>(StatusText::GameNotFound)};
    std::function<void()> m_cycleObserver;
    mutable std::mutex m_workerErrorLock;
    std::string m_workerError; // guarded by m_workerErrorLock
};
