#pragma once

#include "base/pixel_image.h"
#include "engine/autoplay_rules.h"
#include "engine/game_screens.h"
#include "engine/next_action.h"
#include "engine/session_trace.h"
#include "engine/status_text.h"
#include "engine/stop_notice.h"
#include "engine/stop_reason.h"
#include "model/move.h"
#include "model/position_text.h"
#include "platform/key_chord.h"
#include "settings/settings.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class Desktop;
class Engine;
class GameRecorder;
class HistoryStore;
class IdleInhibitor;
class WorkerExitGuard;
struct BugReportOptions;
struct BugReportResult;

// What a front end shows of the watched game at one moment. Taken under the engine's lock, so the
// position, the hint and the screen picture belong together.
struct SessionSnapshot {
    StatusText status = StatusText::GameNotFound;
    std::string statusText;
    bool located = false;      // a game window is known
    bool boardFound = false;   // the last scan read a card table into `position`
    bool gameFinished = false; // a game ended and the stop rules have not yet looked at it
    int actionDelayMs = 0;     // how long the game needs to settle after the last action
    Position position;
    std::optional<Move> hint; // the move the hint shows (the free-cell pair as cell 1 to cell 0)
    bool showHint = false;
    bool drawBoard = false;
    bool showScreenPicture = false;
    PixelImage screenPicture;             // the button of the game screen answered last, while it shows
    GameScreen screen = GameScreen::None; // the game screen in view
    int gamesEnded = 0;
    bool autoplay = false;
    bool workerAlive = false;
    std::string problem; // why autoplay ended on an error; empty otherwise
    std::string stall;   // what the stall watch saw, while no card has been removed for too long
    std::string history; // what went wrong with the history, or empty
};

// What one progress tick of autoplay saw.
struct ProgressResult {
    int cycles = 0; // worker cycles since the last tick
    StopReason stop = StopReason::None;
};

// What one look at the game while autoplay is off found.
enum class IdleResult {
    NoGame,    // no usable game window (the status says why)
    Settling,  // the game is still settling after the last action: nothing read
    NotRead,   // the window is there, but no card table was read
    Unchanged, // the position is the one read last time
    Changed,   // a new position was read and its hint planned
};

// Where the game was found: its origin in its window ((0, 0) while not located), the 500 x 490 game
// area in window coordinates, and the display scale it is shown at.
struct GameView {
    Point origin;
    Rect area;
    double scale = 1;
};

// What became of the stop key the settings ask for: the chord grabbed desktop-wide (the chosen one,
// or the first free stand-in when it is taken) and the trigger that stops, as the user presses it (the
// desktop's confirmed one where it binds the key itself), the setting read as a chord, and a sentence
// for the user when something did not go as asked or the desktop names the trigger (`lasting` when no
// stop key could be had at all).
struct StopKeyGrab {
    std::optional<KeyChord> grabbed;
    std::string words;
    std::optional<KeyChord> setting;
    std::string report;
    bool lasting = false;
};

// One game watched and played on behalf of a front end: the command line and the main window both
// drive the engine through this class, and nothing else of it. It starts and stops autoplay, applies the
// rules that end it, takes single hints and moves, reports a worker that ended on an error, and keeps the
// trace.
//
// All calls come from one thread (the front end's); the worker is the engine's own.
class GameSession {
public:
    // Watches and plays on `desktop`, which outlives the session. The engine lists its worker in
    // `exitGuard`, when given, for the program's exit.
    explicit GameSession(Desktop& desktop, WorkerExitGuard* exitGuard = nullptr);
    // A session over an engine built with parts of its own (a pacer, a step), on the engine's desktop.
    explicit GameSession(std::unique_ptr<Engine> engine);
    ~GameSession();
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    SessionTrace& Trace() { return m_trace; }

    // Makes sure a game window is known, searching the desktop when none is; the status says why not.
    bool FindGame();

    // Records every game of autoplay from now on in `store` (which outlives the session), with the
    // program's `version`. A problem of the store is said once in the trace and in the snapshot.
    void RecordTo(HistoryStore& store, const std::string& version);

    // While autoplay runs, `inhibitor` (which outlives the session) keeps the screen from blanking or
    // locking: held at every Start, let go at every end of autoplay, however it ends.
    void KeepAwakeWith(IdleInhibitor& inhibitor);
    // When autoplay stops by itself, not by the user, `notifier` (which outlives the session) tells the
    // desktop why, with the games won of those played, unless the settings turn it off.
    void NotifyStopsWith(StopNotifier& notifier);

    // The one place where the settings reach the engine: how it plays (brain, free cells, play again,
    // the stall rescue), whether hints show, whether a stop by itself is notified, and the worker's
    // period from the next Start on. The stall
    // rescue is a key of its own, read apart from the record. The front end holds PlaySpeed to its
    // minimum first.
    void Apply(const Settings& settings, bool stallRescue = true);
    // When a move of the user's mouse between autoplay's clicks stops autoplay (see WatchesPointer).
    void SetMouseMoveStop(MouseMoveStop when) { m_mouseMoveStop = when; }
    // Whether it does with the stop key held or not: the desktop shows the user's pointer, and the
    // setting asks for it always, or (automatic) nothing else can stop autoplay from outside the window:
    // no stop key and no held button, as the desktop shows no program the user's buttons.
    bool WatchesPointer(bool stopKeyHeld) const;

    // Starts autoplay with a worker cycle of the applied play speed. Refused (false, nothing changed)
    // while no game window is known, while the user holds the primary button, or when the desktop
    // cannot give the input it needs (InputProblem says why). Throws ThreadStartError when the system
    // refuses autoplay its thread; autoplay is off then.
    bool Start();
    // Why the last Start or PlayHint could not have the desktop's input (a declined remote-control
    // dialog, say), in one sentence; empty when it could.
    const std::string& InputProblem() const { return m_inputProblem; }
    // Whether the desktop keeps the user's permission to share the screen, and dropping it: the next
    // start of the program asks again.
    bool KeepsSharePermission() const;
    void ForgetSharePermission();
    // Ends autoplay: the worker stops and the engine's counters are reset. Nothing happens when it is off.
    // `reason` is why, for the history: a game in progress is recorded as stopped by the user, or as
    // abandoned when the window went away or the worker failed. `why`, when given, is the history's
    // words for it instead of the reason's.
    void Stop(StopReason reason = StopReason::None, const std::string& why = {});
    // Autoplay is on: the engine's own flag, which its worker reads.
    bool IsRunning() const;

    // One progress tick of autoplay (every 200 ms): takes the worker's cycles and applies the stop rules
    // after a tick that followed a cycle. A worker that ended on an error stops autoplay at once. When
    // a rule fires, autoplay is already stopped on return.
    ProgressResult ProgressTick();

    // One look at the game while autoplay is off: unless the engine acted on the game too recently,
    // reads it and plans the next move as a hint (markers, not clicks).
    IdleResult IdleTick();
    // The window-lost and held-button rules for a front end that only shows hints.
    StopReason HintStopRules();

    // A single hint: reads the game and shows the next move, planned afresh for the position read (the
    // move `hint` prints for it), not the rest of a plan made for an earlier one. False when nothing
    // could be read.
    bool ShowHint();
    // A single move with the mouse. False when nothing could be read or played, or the desktop could not
    // give the input (InputProblem says why).
    bool PlayHint();
    // Another look after a move has settled: locates and reads the game without planning. True when a
    // card table was read.
    bool Rescan();
    // A game window is known and the game has been located in it. Only while autoplay is off: the
    // worker moves the origin.
    bool GameLocated() const;
    // The game's origin in its window, (0, 0) while not located; only while autoplay is off, as above.
    Point Origin() const;
    // Where the game was found; only while autoplay is off, as above.
    GameView View() const;
    // Looks for the game's anchor in the known window once more, or takes `origin` as the game's
    // origin there, in a game shown at `scale`. True when the game is located.
    bool Locate(std::optional<Point> origin = std::nullopt, double scale = 1);
    // The located game area as the scan captures it; false while the game is not located.
    bool CaptureGameArea(PixelImage& picture, int& bitsPerPixel);
    // One scan of the located game area, without locating it again.
    bool Scan();
    // What the engine would do next for `position`, without acting (the move `hint` prints).
    NextAction PlanFor(const Position& position, MoveData& move);

    // Whether the board view shows the hint markers (Show Hint and the hint loop turn them on).
    void SetHintShown(bool shown);
    // Takes the hint markers off the board.
    void ClearHint();
    // During autoplay, while the mouse is free: makes the game window active unless the user has
    // minimised or hidden it.
    void KeepGameInFront();
    // A menu, dialog or window of the program's own is open (or no longer): autoplay holds its next
    // move meanwhile, presses there are no press against autoplay, and the game is not brought to the
    // front over it.
    void HoldForOwnWindow(bool open);
    // The game window last known is there, shown and not minimised.
    bool GameWindowShown() const;
    // A line for the trace, with the engine's status at this moment.
    void Note(const std::string& text);
    // The trace's line for what the engine shows now, as after a cycle.
    void TraceCycle();

    SessionSnapshot Snapshot() const;
    // The status line: the engine's status, or the stall in words while one lasts.
    std::string StatusLine() const;
    // The engine's status text alone, without the stall.
    std::string EngineStatus() const;
    // Which monitor the game was last located on, in words, where the desktop's windows are its
    // monitors (Wayland outputs); empty elsewhere. The trace says it once, when it changes.
    std::string MonitorWords() const;
    // What went wrong with the history last, or empty.
    std::string HistoryProblem() const;
    // Why autoplay ended on an error, or empty.
    const std::string& Problem() const { return m_problem; }
    // Milliseconds since the session began, on the desktop's clock.
    std::uint64_t ElapsedMs() const;
    // The desktop's clock, and a sleep on it.
    std::uint64_t NowMs() const;
    void SleepMs(int ms);

    // --- the desktop, as far as the front ends need it ---
    // No button of the user's is down (autoplay may start, a move may be clicked).
    bool MouseFree() const;
    // The desktop shows the user's buttons to this program, so that holding one can stop autoplay.
    bool CanReadUserButtons() const;
    // The display went away, and what was lost, in words for the user. Away: gone for now, while the
    // desktop opens it again; Returns: how many times it came back.
    bool DisplayClosed() const;
    bool DisplayAway() const;
    int DisplayReturns() const;
    std::string ClosedDisplayWords() const;
    // A Wayland session, where a browser running natively there cannot be seen.
    bool OnWayland() const;

    // A top-level window of this program, by its native id: never taken for the game's window, however
    // large or high in the stacking order.
    void RegisterOwnWindow(std::uint64_t nativeId);

    // Grabs the chord `text` names as the desktop-wide stop key, releasing the one grabbed before; when
    // the desktop has that chord taken, the first of a few that common desktops leave free stands in.
    // Empty `text`: no stop key.
    StopKeyGrab GrabStopKey(const std::string& text);
    void ReleaseStopKey();
    // Presses of the stop key since the last call.
    int TakeStopKeyPresses();

    // No card removed for this long while a table is read in autoplay is a stall.
    static constexpr std::uint64_t kStallMs = 120000;

private:
    static constexpr int kSettleFloorMs = 900;
    static constexpr int kDefaultPeriodMs = 1500;

    // The trace's line of what the engine shows now, with the moves and notes since the last one.
    CycleLine CycleNow();
    // The rules that end autoplay, on what the engine and the desktop say now.
    StopReason ApplyStopRules(int cycles);
    // After each cycle of autoplay: the game's record. On the worker's thread.
    void Record();
    // Every progress tick: a table read whose card count has not changed for kStallMs is a stall.
    void WatchProgress();
    void NoteHistoryProblem();
    // Asks the desktop for the input the next clicks need; false, with InputProblem set, when refused.
    bool InputReady();
    // Autoplay has ended (by `reason`, `why` its words when given): the screen may sleep again, and a
    // user who did not stop it is told.
    void Ended(StopReason reason, const std::string& why);
    // Milliseconds since the Unix epoch, moving with the desktop's clock.
    std::int64_t WallMs() const;

    friend class SessionProbe; // the tests' view of the engine inside
    friend BugReportResult WriteBugReport(GameSession& session, const BugReportOptions& options);

    std::unique_ptr<Engine> m_engine;
    Desktop& m_desktop;
    bool m_stopKeyGrabbed = false;
    MouseMoveStop m_mouseMoveStop = MouseMoveStop::Automatic;
    SessionTrace m_trace;
    AutoplayRules m_rules;
    std::uint64_t m_begin = 0;
    int m_periodMs = kDefaultPeriodMs;
    bool m_hintShown = false;
    int m_displayReturns = 0; // the display's returns the trace has told
    bool m_ownWindowOpen = false;
    std::string m_problem;
    std::string m_inputProblem;
    std::int64_t m_wallBegin = 0;

    IdleInhibitor* m_inhibitor = nullptr;
    StopNotifier* m_notifier = nullptr;
    bool m_notifyOnStop = true;
    std::string m_notifyProblem; // the notifier's problem said last

    HistoryStore* m_history = nullptr;
    // Used by the worker while autoplay runs; without a history it only counts the games won.
    std::unique_ptr<GameRecorder> m_recorder;
    mutable std::mutex m_historyLock;
    std::string m_historyProblem; // guarded by m_historyLock: the store's problem last said

    int m_progressCards = -1;
    std::uint64_t m_progressAt = 0;
    std::string m_stall; // guarded by nothing: the front end's thread only
};
