/*
 * Puts one engine under the control of a front end: it starts and stops autoplay, takes hints,
 * holds the stop key and reports what happened. Start opens the recorder's session and then the
 * worker, which calls the observer after its cycles to feed the trace and the history. Meanwhile
 * the caller polls ProgressTick, which checks the worker, watches for a stall and applies the stop
 * rules, ending in Stop and Ended. IdleTick reads the table while autoplay is off. The worker and
 * the front end share m_historyProblem under m_historyLock, and the recorder may be replaced only
 * while autoplay is off.
 */
#include "engine/game_session.h"

#include "engine/engine.h"
#include "engine/game_recorder.h"
#include "engine/worker.h"
#include "model/position_text.h"
#include "platform/idle_inhibitor.h"
#include "screen/input.h"
#include "screen/screen_capture.h"

#include <algorithm>
#include <chrono>

namespace {

// Stop keys that common desktops leave free, tried in this order when the chosen one is taken.
const char* const kStopKeyFallbacks[] = {"Ctrl+Alt+Shift+S", "Super+Escape", "Pause"};

} // namespace

GameSession::GameSession(Desktop& desktop, WorkerExitGuard* exitGuard)
    : GameSession(std::make_unique<Engine>(desktop, EngineParts{.exitGuard = exitGuard})) {}

// The parameter is empty once moved from, so the desktop is taken from m_engine. Members are
// initialised in the order the class declares them, so m_engine must be declared before m_desktop,
// and m_desktop before m_rules and m_begin. The recorder made here has no store: it counts games
// but writes no history until RecordTo replaces it.
GameSession::GameSession(std::unique_ptr<Engine> engine)
    : m_engine(std::move(engine)), m_desktop(m_engine->GetDesktop()), m_rules(m_desktop),
      m_begin(m_desktop.NowMs()), m_wallBegin(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                  std::chrono::system_clock::now().time_since_epoch())
                                                  .count()),
      m_recorder(std::make_unique<GameRecorder>()) {
    // Set before any worker exists: the worker reads it without a lock.
    m_engine->SetCycleObserver([this] {
        // The cycle is traced first, so a history problem that Record meets is noted after the
        // cycle it arose in.
        m_trace.Cycle(CycleNow(), ElapsedMs());
        Record();
    });
}

// The system clock is read once, in the constructor, and the desktop's elapsed time is added to
// it: a beginning of 1000000 and 5000 ms elapsed give 1005000. Setting the system clock during a
// session therefore does not stretch or shrink the times between recorded games, on which the
// recorder's resume limit depends.
std::int64_t GameSession::WallMs() const {
    return m_wallBegin + static_cast<std::int64_t>(ElapsedMs());
}

// Only the pointer is kept. The inhibitor must outlive the session, because the destructor's Stop
// reaches Ended, which calls Release on it.
void GameSession::KeepAwakeWith(IdleInhibitor& inhibitor) {
    m_inhibitor = &inhibitor;
}

void GameSession::NotifyStopsWith(StopNotifier& notifier) {
    m_notifier = &notifier;
}

// Does nothing while autoplay runs: the worker uses m_recorder and m_history without a lock, and
// replacing them would pull the recorder from under Record. The store is kept by pointer and must
// outlive its use here. The new recorder starts its game counts from zero.
void GameSession::RecordTo(HistoryStore& store, const std::string& version) {
    if (IsRunning())
        return;
    m_history = &store;
    m_recorder = std::make_unique<GameRecorder>(store, version);
    NoteHistoryProblem();
}

// Runs on the worker through Record and on the front end's thread through RecordTo, Start and
// Stop, hence the lock. The same problem seen again is noted once. When the store reports no
// problem any more, the last one stays in m_historyProblem, so HistoryProblem and Snapshot go on
// showing it.
void GameSession::NoteHistoryProblem() {
    if (!m_history)
        return;
    std::lock_guard lock(m_historyLock);
    if (m_history->Problem().empty() || m_history->Problem() == m_historyProblem)
        return;
    m_historyProblem = m_history->Problem();
    m_trace.Note(ElapsedMs(), m_engine->GetStatusText(), m_historyProblem);
}

void GameSession::Record() {
    // Only the worker calls this, and it runs only between Start and Stop.
    if (!m_recorder)
        return;
    const Position position = m_engine->CurrentPosition();
    GameObservation seen;
    seen.boardFound = m_engine->BoardFound();
    // Counted from the engine's position whether or not a table was read this cycle, so the number
    // means something only together with boardFound.
    seen.cards = position.state.CountCards();
    if (seen.boardFound)
        seen.position = FormatPosition(position);
    seen.screen = m_engine->GameScreenInView();
    seen.movesPlayed = m_engine->MovesPlayed();
    seen.hintsShown = m_engine->HintsShown();
    const EngineOptions options = m_engine->Options();
    // A rescue plays as level 2 even when the chosen level is 1, so the history names the player
    // that really decided.
    seen.level = m_engine->Rescued() ? 2 : options.brainLevel;
    seen.freeCell = options.useFreeCell;
    m_recorder->Observe(seen, WallMs());
    NoteHistoryProblem();
}

// Looks for a stall by the card count alone. Any change of the count restarts the clock, and so
// does a table that is empty or not read (-1), so time spent on pop-ups or other screens is not
// held against the game. After such a gap the full kStallMs must pass again. A stall is only
// reported; it does not stop autoplay here.
void GameSession::WatchProgress() {
    const std::uint64_t now = m_desktop.NowMs();
    const Position position = m_engine->CurrentPosition();
    const int cards = m_engine->BoardFound() ? position.state.CountCards() : -1;
    if (cards != m_progressCards || cards <= 0) {
        m_progressCards = cards;
        m_progressAt = now;
        m_stall.clear();
        return;
    }
    // A stall already reported is not noted again; m_stall is emptied once the count changes, and
    // a later stall can then be told.
    if (!m_stall.empty() || now - m_progressAt < kStallMs)
        return;
    // Whole minutes, rounded down: 150000 ms reads as 2 minutes.
    m_stall = "Stalled: no card removed for " + std::to_string((now - m_progressAt) / 60000) + " minutes";
    m_trace.Note(ElapsedMs(), m_engine->GetStatusText(), m_stall + " in " + FormatPosition(position));
}

// Returns a copy made under the lock, as the worker may be replacing the text at that moment.
std::string GameSession::HistoryProblem() const {
    std::lock_guard lock(m_historyLock);
    return m_historyProblem;
}

// A stall hides the engine's own status here; EngineStatus gives that text regardless.
std::string GameSession::StatusLine() const {
    return m_stall.empty() ? m_engine->GetStatusText() : m_stall;
}

std::string GameSession::EngineStatus() const {
    return m_engine->GetStatusText();
}

std::string GameSession::MonitorWords() const {
    return m_engine->MonitorWords();
}

void GameSession::Note(const std::string& text) {
    m_trace.Note(ElapsedMs(), m_engine->GetStatusText(), text);
}

void GameSession::TraceCycle() {
    m_trace.Cycle(CycleNow(), ElapsedMs());
}

// Stop comes first because the worker reads the observer without a lock, and the observer holds
// `this`. Only with autoplay stopped may it be taken away.
GameSession::~GameSession() {
    Stop();
    m_engine->SetCycleObserver({});
    ReleaseStopKey();
}

std::uint64_t GameSession::ElapsedMs() const {
    return m_desktop.NowMs() - m_begin;
}

std::uint64_t GameSession::NowMs() const {
    return m_desktop.NowMs();
}

void GameSession::SleepMs(int ms) {
    m_desktop.SleepMs(ms);
}

bool GameSession::MouseFree() const {
    return IsMouseFree(m_desktop);
}

// Decides whether a pointer moved by the user counts as a wish to stop. The setting cannot
// override a desktop that does not tell the user's pointer: even Always gives false then.
// Automatic falls back on movement only when no stop key is held and the user's buttons cannot be
// read either.
bool GameSession::WatchesPointer(bool stopKeyHeld) const {
    if (!m_desktop.CanReadUserPointer())
        return false;
    switch (m_mouseMoveStop) {
    case MouseMoveStop::Always:
        return true;
    case MouseMoveStop::Never:
        return false;
    case MouseMoveStop::Automatic:
        break;
    }
    return !stopKeyHeld && !m_desktop.CanReadUserButtons();
}

bool GameSession::KeepsSharePermission() const {
    return m_desktop.KeepsSharePermission();
}

void GameSession::ForgetSharePermission() {
    m_desktop.ForgetSharePermission();
}

bool GameSession::CanReadUserButtons() const {
    return m_desktop.CanReadUserButtons();
}

bool GameSession::DisplayClosed() const {
    return m_desktop.DisplayClosed();
}

bool GameSession::DisplayAway() const {
    return m_desktop.DisplayAway();
}

int GameSession::DisplayReturns() const {
    return m_desktop.DisplayReturns();
}

std::string GameSession::ClosedDisplayWords() const {
    return m_desktop.ClosedDisplayWords();
}

bool GameSession::OnWayland() const {
    return m_desktop.WaylandSession();
}

void GameSession::RegisterOwnWindow(std::uint64_t nativeId) {
    m_desktop.RegisterOwnWindow(static_cast<WindowId>(nativeId));
}

// Drops the key held so far before trying a new one, so a failed attempt leaves no stop key at
// all. An empty text means none is wanted and gives an empty result without a report. In the
// result, `setting` is the chord asked for and `grabbed` the one in force, which differ when a
// fallback steps in.
StopKeyGrab GameSession::GrabStopKey(const std::string& text) {
    ReleaseStopKey();
    StopKeyGrab result;
    if (text.empty())
        return result;
    const auto chord = ParseKeyChord(text);
    if (!chord) {
        result.report = "StopKey=" + text + " is not a key chord such as Ctrl+Alt+S: no stop key";
        return result;
    }
    result.setting = chord;
    // Desktops bind some chords for themselves (icewm opens a web page on Ctrl+Alt+S): the first of
    // these that common desktops leave free stands in for a chosen chord that is taken.
    std::vector<KeyChord> tries{*chord};
    const bool desktopBinds = m_desktop.BindsStopKeyItself();
    // A fallback equal to the chosen chord is left out so it is not tried and reported twice: with
    // Pause chosen, the order is Pause, Ctrl+Alt+Shift+S, Super+Escape. A desktop that binds the
    // key itself is asked for the chosen chord only.
    for (const char* fallback : kStopKeyFallbacks)
        if (const auto f = ParseKeyChord(fallback); f && !(*f == *chord) && !desktopBinds)
            tries.push_back(*f);
    std::vector<std::string> refused;
    for (const KeyChord& c : tries) {
        const KeyGrab grab = m_desktop.GrabStopKey(c);
        if (grab == KeyGrab::Unsupported)
            break; // a desktop without key grabs has nothing to report
        if (grab == KeyGrab::Grabbed) {
            result.grabbed = c;
            result.words = m_desktop.StopKeyWords();
            if (result.words.empty())
                result.words = c.Text();
            m_stopKeyGrabbed = true;
            break;
        }
        refused.push_back(c.Text() + (desktopBinds ? " was not bound as a global shortcut of the desktop"
                                      : grab == KeyGrab::Taken ? " is taken by another program"
                                                               : " has no key on this keyboard"));
    }
    // The chosen chord is tried first, so when a fallback was grabbed, the front of `refused` is
    // the chosen one. With Ctrl+Alt+S taken, the report says so and then names the key that stands
    // in.
    if (result.grabbed && !refused.empty()) {
        result.report = refused.front() + ": the stop key is " + result.words;
    } else if (result.grabbed && !m_desktop.StopKeyWords().empty()) {
        result.report = "The stop key is " + result.words + ", a global shortcut of the desktop";
    } else if (!result.grabbed && !refused.empty()) {
        result.report = "No stop key: ";
        for (std::size_t i = 0; i < refused.size(); ++i)
            result.report += (i == 0 ? "" : "; ") + refused[i];
        // Set only when chords were refused and none was grabbed; a text that is no chord gives a
        // report without it.
        result.lasting = true;
    }
    return result;
}

// The flag lets this be called with nothing held, as GrabStopKey and the destructor do.
void GameSession::ReleaseStopKey() {
    if (m_stopKeyGrabbed)
        m_desktop.ReleaseStopKey();
    m_stopKeyGrabbed = false;
}

int GameSession::TakeStopKeyPresses() {
    return m_desktop.TakeStopKeyPresses();
}

bool GameSession::FindGame() {
    return m_engine->CheckGameWindow();
}

void GameSession::Apply(const Settings& settings, bool stallRescue) {
    EngineOptions options;
    options.playAgain = settings.alwaysPlayAgain != 0;
    options.useFreeCell = settings.useFreeCell != 0;
    // The worker reads it at its next step; any value but the strong player's is the first level.
    options.brainLevel = settings.brainLevel == 2 ? 2 : 1;
    options.stallRescue = stallRescue;
    m_engine->SetOptions(options);
    m_hintShown = settings.alwaysHint != 0;
    m_notifyOnStop = settings.notifyOnStop != 0;
    // Start hands this to the engine, so a new speed set while autoplay runs waits for the next
    // Start.
    m_periodMs = settings.playSpeed;
}

bool GameSession::IsRunning() const {
    return m_engine->AutoplayOn();
}

// Returns true when autoplay runs afterwards, also when it ran already, and false when there is no
// game window, the mouse is not free or the desktop refuses input. A worker thread that cannot be
// started is thrown on to the caller.
bool GameSession::Start() {
    if (IsRunning())
        return true;
    if (m_engine->GameWindow() == kNoWindow || !IsMouseFree(m_desktop))
        return false;
    if (!InputReady())
        return false;
    m_problem.clear();
    // Makes the first table read count as a change, which starts the stall clock afresh. Otherwise
    // a run that begins with the same 20 cards an earlier run ended on would compare against that
    // run's old time and could be called stalled at its first tick.
    m_progressCards = -1;
    m_stall.clear();
    if (m_recorder) {
        // The session must be open before StartAutoplay, since the worker's first cycle may
        // already call Observe.
        m_recorder->SessionStarted(WallMs());
        NoteHistoryProblem();
    }
    m_engine->WatchUserMoves(WatchesPointer(m_stopKeyGrabbed)); // the ticks keep it up to date
    try {
        m_engine->StartAutoplay(m_periodMs);
    } catch (const ThreadStartError& e) {
        m_trace.Note(ElapsedMs(), m_engine->GetStatusText(), e.what());
        // Closes the session opened above, so the recorder is not left waiting for a run that
        // never began.
        if (m_recorder)
            m_recorder->SessionStopped(WallMs(), e.what(), GameResult::Abandoned);
        throw;
    }
    // Said at every start: the screen saver or the portal may have come or gone since.
    if (m_inhibitor) {
        m_inhibitor->Hold();
        Note(m_inhibitor->Words());
    }
    return true;
}

void GameSession::Stop(StopReason reason, const std::string& why) {
    if (!IsRunning()) {
        Ended(StopReason::None, {}); // nothing to tell, but a hold of an autoplay that ended goes
        return;
    }
    // Must come before the recorder is touched: until autoplay has stopped, the worker may be
    // inside Record.
    m_engine->StopAutoplay();
    m_stall.clear();
    if (m_recorder) {
        // These reasons mean the game was lost sight of or could not be played on, so an open game
        // is written as abandoned. For the others it is written as stopped by the user, the result
        // that the recorder may take back when autoplay starts again soon enough.
        const bool gone = reason == StopReason::WindowLost || reason == StopReason::WorkerFailed ||
                          reason == StopReason::ClicksUnanswered;
        const std::string words = !why.empty()                 ? why
                                  : reason == StopReason::None ? "stopped by the user"
                                                               : StopReasonText(reason);
        m_recorder->SessionStopped(WallMs(), words, gone ? GameResult::Abandoned : GameResult::StoppedByUser);
        NoteHistoryProblem();
    }
    // Passes on the caller's own words, not the ones written to the history, because Ended has
    // more texts to choose from when `why` is empty.
    Ended(reason, why);
}

// The hold is released before anything else is decided, so the screen may sleep again after a stop
// that nobody is told about. It is also called on each ProgressTick while autoplay is off, so
// Release must bear being called without a hold.
void GameSession::Ended(StopReason reason, const std::string& why) {
    if (m_inhibitor)
        m_inhibitor->Release();
    if (!m_notifier || !m_notifyOnStop || StoppedByUser(reason))
        return;
    // Every window seems gone when the display itself went away (a screen share that ended): the
    // display's words say what happened.
    const std::string words =
        !why.empty()                                               ? why
        : reason == StopReason::WorkerFailed && !m_problem.empty() ? m_problem
        : reason == StopReason::WindowLost && (m_desktop.DisplayClosed() || m_desktop.DisplayAway())
            ? m_desktop.ClosedDisplayWords()
            : StopReasonText(reason);
    const StopNotice notice = MakeStopNotice(words, m_recorder->GamesWon(), m_recorder->GamesPlayed());
    std::string problem;
    if (m_notifier->Notify(notice, problem)) {
        Note("notified: " + notice.body);
    } else if (problem != m_notifyProblem) {
        // A desktop without a notification service is said once, not at every stop.
        m_notifyProblem = problem;
        Note(problem);
    }
}

// Not a plain getter: it takes the executed moves and the notes out of the engine, so they go to
// the one trace line built from this result. The position stays empty when no table is found.
CycleLine GameSession::CycleNow() {
    CycleLine cycle;
    const Position position = m_engine->CurrentPosition();
    cycle.moves = m_engine->TakeExecutedMoves();
    cycle.status = m_engine->GetStatusText();
    if (m_engine->BoardFound())
        cycle.position = FormatPosition(position);
    cycle.notes = m_engine->TakeNotes();
    return cycle;
}

// Collects the facts of this tick and lets the rules choose. `cycles` is the number of cycles
// since the last tick; with 0 the window is taken as shown without asking the desktop.
StopReason GameSession::ApplyStopRules(int cycles) {
    RuleFacts facts;
    facts.userPressed = m_engine->UserPressed();
    facts.gameFinished = m_engine->GameFinished();
    facts.playsAgain = m_engine->PlaysAgain();
    facts.gameOverHandled = m_engine->GameOverHandled();
    facts.ourPressDown = m_engine->GetHands().Pressing();
    facts.ownWindowOpen = m_ownWindowOpen;
    facts.unansweredClicks = m_engine->UnansweredClicks();
    facts.watchPointer = WatchesPointer(m_stopKeyGrabbed);
    // Renewed at each tick, since the stop key may have been grabbed or released since Start.
    m_engine->WatchUserMoves(facts.watchPointer);
    facts.userMoved = m_engine->UserMovedThePointer();
    if (facts.watchPointer)
        facts.pointer = m_engine->GetHands().PointerSinceLastClick();
    // Asked of the desktop only when the window rule can apply.
    facts.gameWindowShown = cycles == 0 || m_desktop.IsWindowShown(m_engine->LastGameWindow());
    const StopReason reason = m_rules.ProgressTick(facts, cycles);
    // A rule that fires has seen the game's end, if there was one.
    if (reason != StopReason::None)
        m_engine->ClearGameFinished();
    return reason;
}

ProgressResult GameSession::ProgressTick() {
    ProgressResult result;
    // Taken even when autoplay is off, so cycles left from a run that ended are not counted in the
    // next one.
    result.cycles = m_engine->TakeCycles();
    if (!IsRunning()) {
        Ended(StopReason::None, {});
        return result;
    }
    if (!m_engine->IsWorkerAlive()) {
        // The worker only ends on its own when an error escaped a step: autoplay would otherwise stay
        // on with nothing playing.
        const std::string error = m_engine->WorkerError();
        // Set before Stop, because Ended shows m_problem for a failed worker when no `why` is
        // given. The history gets the general text of the stop reason instead.
        m_problem =
            "autoplay stopped after an error: " + (error.empty() ? std::string("the worker ended") : error);
        m_trace.Note(ElapsedMs(), m_engine->GetStatusText(), m_problem);
        Stop(StopReason::WorkerFailed);
        result.stop = StopReason::WorkerFailed;
        return result;
    }
    WatchProgress();
    result.stop = ApplyStopRules(result.cycles);
    if (result.stop != StopReason::None)
        Stop(result.stop);
    return result;
}

IdleResult GameSession::IdleTick() {
    // Only a changed count matters: two returns between ticks give one note.
    if (const int returns = m_desktop.DisplayReturns(); returns != m_displayReturns) {
        m_displayReturns = returns;
        Note("the screen share is open again");
    }
    if (!m_engine->CheckGameWindow())
        return IdleResult::NoGame;
    // Reading waits until the longer of the action delay and kSettleFloorMs has passed since the
    // last action, so cards still moving are not taken for a new table. A time exactly equal to
    // the limit still counts as settling.
    const std::uint64_t sinceAction = m_desktop.NowMs() - m_engine->LastActionMs();
    if (sinceAction <= static_cast<std::uint64_t>(std::max(m_engine->ActionDelayMs(), kSettleFloorMs)))
        return IdleResult::Settling;
    // Must precede ShowNextMove, which reads the table anew: the comparison in IsBoardUnchanged
    // needs the state from before that read.
    m_engine->SaveSnapshot();
    const bool read = m_engine->ShowNextMove();
    m_trace.Cycle(CycleNow(), ElapsedMs());
    if (!read)
        return IdleResult::NotRead;
    return m_engine->IsBoardUnchanged() ? IdleResult::Unchanged : IdleResult::Changed;
}

// The cycle count of 1 makes ApplyStopRules ask whether the window is still shown. The engine's
// finished flag is cleared even when GameEnded is turned into None here.
StopReason GameSession::HintStopRules() {
    // Nothing is played here, so a game can only end on its own; that is no reason to stop watching.
    const StopReason reason = ApplyStopRules(1);
    return reason == StopReason::GameEnded ? StopReason::None : reason;
}

bool GameSession::ShowHint() {
    m_hintShown = true;
    if (!IsRunning()) // the plan and the line are the worker's while autoplay runs
        m_engine->ForgetPlan();
    return m_engine->ShowNextMove();
}

// After a false return m_inputProblem is never empty: a refusal without words gets a general text.
bool GameSession::InputReady() {
    m_inputProblem.clear();
    if (m_desktop.PrepareInput(m_inputProblem))
        return true;
    if (m_inputProblem.empty())
        m_inputProblem = "The desktop refused remote control.";
    m_trace.Note(ElapsedMs(), m_engine->GetStatusText(), m_inputProblem);
    return false;
}

// False means either that input was refused or that no move was played. Unlike the autoplay path,
// nothing reaches the recorder from here directly.
bool GameSession::PlayHint() {
    if (!InputReady())
        return false;
    if (!m_engine->BoardFound())
        m_engine->ForgetGameWindow(); // look for the game window again
    const bool played = m_engine->PlayNextMove();
    m_trace.Cycle(CycleNow(), ElapsedMs());
    return played;
}

bool GameSession::Rescan() {
    const bool read = m_engine->ScanCycle();
    m_trace.Cycle(CycleNow(), ElapsedMs());
    return read;
}

bool GameSession::GameLocated() const {
    return m_engine->GameWindow() != kNoWindow && m_engine->Locator().Location().Located();
}

Point GameSession::Origin() const {
    return m_engine->Locator().Location().origin;
}

GameView GameSession::View() const {
    const GameLocation& located = m_engine->Locator().Location();
    return {located.origin, located.GameAreaOnScreen({}), located.scale};
}

// The scale counts only together with an origin; without one the engine searches for the game
// itself and `scale` is ignored.
bool GameSession::Locate(std::optional<Point> origin, double scale) {
    if (origin)
        return m_engine->LocateAt(*origin, scale).has_value();
    return m_engine->Locate().has_value();
}

bool GameSession::CaptureGameArea(PixelImage& picture, int& bitsPerPixel) {
    const GameLocation& location = m_engine->Locator().Location();
    if (!location.Located())
        return false;
    // The leading :: is needed: without it the name would find this member function and not the
    // free one that takes the desktop.
    return ::CaptureGameArea(m_engine->GetDesktop(), location, m_engine->GameArea(), picture, bitsPerPixel);
}

bool GameSession::Scan() {
    return m_engine->ScanGameArea();
}

// Overwrites the engine's current position with the given one, so it is no side-effect-free
// question to ask during a game.
NextAction GameSession::PlanFor(const Position& position, MoveData& move) {
    m_engine->SetPosition(position);
    return m_engine->PlanNextMove(move);
}

void GameSession::SetHintShown(bool shown) {
    m_hintShown = shown;
}

void GameSession::ClearHint() {
    m_engine->ClearHint();
}

// Notes only a change, and only while autoplay runs, but passes the state to the engine at every
// call. The flag also feeds the stop rules and keeps KeepGameInFront from raising the game over
// the open window.
void GameSession::HoldForOwnWindow(bool open) {
    if (open != m_ownWindowOpen && IsRunning())
        Note(open ? "autoplay waits: a menu or window of Twinfold Aide is open" : "autoplay goes on");
    m_ownWindowOpen = open;
    m_engine->HoldBack(open);
}

void GameSession::KeepGameInFront() {
    if (!IsRunning() || !IsMouseFree(m_desktop) || m_ownWindowOpen)
        return;
    // A game window the user has minimised stays so: asking for it to be active would bring it back on
    // most window managers, before the window rule has seen it minimised and stopped autoplay.
    m_desktop.BringToFront(m_engine->LastGameWindow());
}

bool GameSession::GameWindowShown() const {
    return m_desktop.IsWindowShown(m_engine->LastGameWindow());
}

SessionSnapshot GameSession::Snapshot() const {
    SessionSnapshot s;
    // Never read, but it has to live until the return: it holds the engine still so that the
    // values below belong together.
    const auto still = m_engine->HoldStill();
    s.status = m_engine->GetStatus();
    s.statusText = m_engine->GetStatusText();
    s.located = m_engine->GameWindow() != kNoWindow;
    s.boardFound = m_engine->BoardFound();
    s.gameFinished = m_engine->GameFinished();
    s.actionDelayMs = m_engine->ActionDelayMs();
    s.position = m_engine->CurrentPosition();
    s.hint = m_engine->GetHint();
    s.showHint = m_hintShown;
    s.drawBoard = m_engine->DrawsTable();
    if (std::optional<PixelImage> picture = m_engine->ScreenPicture()) {
        s.showScreenPicture = true;
        s.screenPicture = std::move(*picture);
    }
    s.screen = m_engine->GameScreenInView();
    s.gamesEnded = m_engine->GamesEnded();
    s.autoplay = m_engine->AutoplayOn();
    s.workerAlive = m_engine->IsWorkerAlive();
    s.problem = m_problem;
    s.stall = m_stall;
    if (!m_stall.empty())
        s.statusText = m_stall;
    std::lock_guard historyLock(m_historyLock);
    s.history = m_historyProblem;
    return s;
}
