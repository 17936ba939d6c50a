/*
 * Holds the state of a game session behind m_lock and joins the parts that watch, decide and
 * click. In a play step the window is checked, the scanner reads the board and the player acts on
 * it; scanner and player work from facts gathered under the lock, and the Take methods write their
 * results back into the state. A single hint, a single move and autoplay's worker all go through
 * the same step. A thread that holds m_lock locks it again, as when Take calls SetStatus, so the
 * mutex has to be recursive. Where the locator's lock is needed too, it is taken before m_lock.
 */
#include "engine/engine.h"

#include "engine/stop_reason.h"

#include <cctype>
#include <utility>

namespace {

// At a cycle this long the worker scans once more after the step, which scans by itself otherwise.
constexpr int kLongPeriodMs = 15000;

// A part of a result that was left empty leaves its field as it was.
template <class T>
void TakeIf(T& field, const std::optional<T>& value) {
    if (value)
        field = *value;
}

} // namespace

// Members are built in the order of their declaration, not of this list. m_scanner has to be
// declared before m_hands, whose construction already calls into it.
Engine::Engine(Desktop& desktop, EngineParts parts)
    : m_desktop(desktop), m_worker(desktop, std::move(parts.pacer), parts.exitGuard), m_scanner(desktop),
      m_hands(
          desktop, m_scanner.Locator().Location(), [this](int ms) { return Pause(ms); },
          [this] { SetStatus(StatusText::Waiting); }),
      m_player(desktop, m_hands, [this](int ms) { return Pause(ms); }), m_step(std::move(parts.step)) {
    m_state.lastActionMs = m_desktop.NowMs();
    ResetSession();
}

Engine::~Engine() {
    // The worker calls the engine's operations: it must end before any of it is destroyed.
    m_worker.Stop();
}

std::string Engine::GetGameTitle() const {
    return " in Twinfold Solitaire";
}

// --- the state ---

EngineState Engine::State() const {
    std::lock_guard lock(m_lock);
    return m_state;
}

void Engine::SetStatus(StatusText text) {
    // In a Wayland session a game window that is nowhere is most likely in a browser running natively
    // there; saying so helps more than "Game Not Found". Nothing is anywhere while the screen share is
    // opened again.
    if (text == StatusText::GameNotFound && m_desktop.DisplayAway())
        text = StatusText::ShareReopening;
    else if (text == StatusText::GameNotFound && m_desktop.WaylandSession())
        text = StatusText::BrowserOnWayland;
    std::lock_guard lock(m_lock);
    m_state.status = text;
}

StatusText Engine::GetStatus() const {
    return Read(&EngineState::status);
}

std::string Engine::GetStatusText() const {
    return StatusString(GetStatus());
}

// Board and free cells are read under one lock, so they belong to the same scan. `cellAvailable`
// may be null when the caller wants the board alone.
BoardState Engine::GetCurrent(std::array<int, 2>* cellAvailable) const {
    std::lock_guard lock(m_lock);
    if (cellAvailable)
        *cellAvailable = m_state.cellAvailable;
    return m_state.current;
}

Position Engine::CurrentPosition() const {
    std::lock_guard lock(m_lock);
    return {m_state.current, {m_state.cellAvailable[0] != 0, m_state.cellAvailable[1] != 0}};
}

std::optional<Move> Engine::GetHint() const {
    return Read(&EngineState::hint);
}

// The flag decides, not the picture: one that was shown earlier stays loaded after the flag is
// cleared, but is no longer handed out.
std::optional<PixelImage> Engine::ScreenPicture() const {
    std::lock_guard lock(m_lock);
    if (!m_state.showScreenPicture)
        return std::nullopt;
    return m_state.screenPicture;
}

// Reading and emptying happen under one lock, so a move is handed out once and none that is added
// meanwhile gets lost.
std::vector<Move> Engine::TakeExecutedMoves() {
    std::lock_guard lock(m_lock);
    return std::exchange(m_state.executed, {});
}

std::vector<std::string> Engine::TakeNotes() {
    std::lock_guard lock(m_lock);
    return std::exchange(m_state.notes, {});
}

EngineOptions Engine::Options() const {
    return Read(&EngineState::options);
}

bool Engine::Rescued() const {
    return Read(&EngineState::rescued);
}

bool Engine::AutoplayOn() const {
    return Read(&EngineState::autoplay);
}

WindowId Engine::GameWindow() const {
    return Read(&EngineState::gameWindow);
}

WindowId Engine::LastGameWindow() const {
    return Read(&EngineState::lastGameWindow);
}

std::string Engine::MonitorWords() const {
    return Read(&EngineState::monitorWords);
}

bool Engine::BoardFound() const {
    return Read(&EngineState::boardFound);
}

GameScreen Engine::GameScreenInView() const {
    return Read(&EngineState::screenInView);
}

bool Engine::DrawsTable() const {
    return Read(&EngineState::drawBoard);
}

bool Engine::GameFinished() const {
    return Read(&EngineState::gameFinished);
}

bool Engine::GameOverHandled() const {
    return Read(&EngineState::gameOverHandled);
}

std::uint64_t Engine::LastActionMs() const {
    return Read(&EngineState::lastActionMs);
}

int Engine::ActionDelayMs() const {
    return Read(&EngineState::actionDelayMs);
}

int Engine::MovesPlayed() const {
    return Read(&EngineState::movesPlayed);
}

int Engine::HintsShown() const {
    return Read(&EngineState::hintsShown);
}

int Engine::UnansweredClicks() const {
    return Read(&EngineState::unansweredClicks);
}

int Engine::PeriodMs() const {
    return Read(&EngineState::periodMs);
}

void Engine::SetOptions(const EngineOptions& options) {
    EngineOptions taken = options;
    // A level other than 2 becomes 1, so 0 or 3 from a settings file plays as level 1.
    taken.brainLevel = options.brainLevel == 2 ? 2 : 1;
    std::lock_guard lock(m_lock);
    m_state.options = taken;
}

void Engine::ClearHint() {
    std::lock_guard lock(m_lock);
    m_state.hint.reset();
}

void Engine::SaveSnapshot() {
    std::lock_guard lock(m_lock);
    m_state.snapshot.CopyFrom(m_state.current);
}

bool Engine::IsBoardUnchanged() const {
    std::lock_guard lock(m_lock);
    return m_state.snapshot == m_state.current;
}

void Engine::SetPosition(const Position& position) {
    std::lock_guard lock(m_lock);
    m_state.current = position.state;
    m_state.cellAvailable = {position.cellAvailable[0] ? 1 : 0, position.cellAvailable[1] ? 1 : 0};
}

// lastGameWindow is kept on purpose: CheckGameWindow passes it on to the scanner, and StartWorker
// brings that window to the front.
void Engine::ForgetGameWindow() {
    std::lock_guard lock(m_lock);
    m_state.gameWindow = kNoWindow;
}

void Engine::ClearGameFinished() {
    std::lock_guard lock(m_lock);
    m_state.gameFinished = false;
}

// Forgets what belongs to one game: the player's memory, the hint, the board with its meter and
// cells, and the rescue. Windows, options and the counts of moves and hints stay. It runs at
// construction, when the worker begins and when a scan reports a new game.
void Engine::ResetSession() {
    m_player.Forget();
    std::lock_guard lock(m_lock);
    m_state.hint.reset();
    m_state.current.Clear();
    m_state.cellAvailable = {0, 0};
    m_state.current.meter = 0;
    m_state.rescued = false;
}

void Engine::ResetCounters() {
    m_player.ResetMisses();
    m_worker.ClearCycles();
    std::lock_guard lock(m_lock);
    m_state.actionDelayMs = 0;
    m_state.gameOverHandled = false;
    // Together with clearing unansweredClicks this lets autoplay start again: a count still at the
    // limit would make WorkerCycle return without playing.
    m_state.clickedOn.reset();
    m_state.unansweredClicks = 0;
}

void Engine::ForgetPlan() {
    m_player.ForgetPlan();
}

// Gives the whole window's rectangle while the game is not located in it. When the desktop has no
// rectangle for the window, an empty one stands in, so a value half filled by the failed call is
// not used.
Rect Engine::GameArea() const {
    Rect window;
    if (!m_desktop.GetWindowRect(GameWindow(), window))
        window = {};
    const GameLocation& location = m_scanner.Locator().Location();
    if (!location.Located())
        return window;
    return location.GameAreaOnScreen(window);
}

// --- the parts' facts and results ---

ScanFacts Engine::ScanFactsNow() const {
    std::lock_guard lock(m_lock);
    const EngineState& s = m_state;
    // Filled by position, so the order must match the members of ScanFacts; two neighbouring flags
    // swapped here would still compile.
    return {s.boardFound,      s.clicksAllowed,     s.autoplay,       s.gameFinished,
            s.gameOverHandled, s.options.playAgain, s.lastGameWindow, s.waitCount,
            s.current,         s.cellAvailable,     s.tableSeen};
}

PlayFacts Engine::PlayFactsNow() const {
    std::lock_guard lock(m_lock);
    const EngineState& s = m_state;
    return {s.current,  s.cellAvailable, s.options,        s.rescued, s.clicksAllowed,
            s.autoplay, s.gameWindow,    s.lastGameWindow, s.hint};
}

// A failed check sets gameWindow to kNoWindow but leaves lastGameWindow at the last window that
// was really found.
void Engine::Take(const WindowCheck& check) {
    std::lock_guard lock(m_lock);
    if (!check.stillThere) {
        m_state.gameWindow = check.found;
        if (check.found != kNoWindow)
            m_state.lastGameWindow = check.found;
    }
    if (check.status)
        SetStatus(*check.status);
}

// The order of the steps matters. The board is stored before a new game resets the session, so a
// result that carries both leaves the board empty; clicks come after all changes to the state.
void Engine::Take(const ScanResult& r) {
    std::lock_guard lock(m_lock);
    EngineState& s = m_state;
    TakeIf(s.captureBitsPerPixel, r.bitsPerPixel);
    TakeIf(s.screenInView, r.screenInView);
    if (r.showScreenPicture && !*r.showScreenPicture)
        s.showScreenPicture = false;
    if (r.status)
        SetStatus(*r.status);
    if (r.countWait)
        ++s.waitCount;
    TakeIf(s.boardFound, r.boardFound);
    TakeIf(s.drawBoard, r.drawBoard);
    if (r.gameOverHandled)
        s.gameOverHandled = true;
    TakeIf(s.gameFinished, r.gameFinished);
    TakeIf(s.actionDelayMs, r.actionDelayMs);
    if (r.dropGameWindow)
        s.gameWindow = kNoWindow;
    if (r.current) {
        s.current = *r.current;
        s.cellAvailable = r.cellAvailable;
        // Once a board was read during autoplay this stays true, even after autoplay is switched
        // off, until StartWorker clears it.
        s.tableSeen = s.tableSeen || s.autoplay;
    }
    if (r.newGame)
        ResetSession();
    if (r.clearHint)
        s.hint.reset();
    if (r.showScreenPicture && *r.showScreenPicture)
        ShowScreenPicture(r.screenPicture);
    // Last, with the state already saying what the screen is: the click may find the point covered and
    // say " Waiting".
    if (r.click)
        ClickAt(*r.click);
    if (r.playButtonFace)
        m_hands.ClickInWindowRect(m_scanner.Locator().GetWindow(), *r.playButtonFace);
}

void Engine::Take(const PlayResult& r) {
    std::lock_guard lock(m_lock);
    EngineState& s = m_state;
    if (r.clearHint)
        s.hint.reset();
    if (r.hint) {
        // The same hint may come back with a later step; it is stored again but counted once.
        if (r.newHint)
            ++s.hintsShown;
        s.hint = r.hint;
    }
    TakeIf(s.actionDelayMs, r.actionDelayMs);
    if (!r.played.empty()) {
        s.lastActionMs = r.playedAtMs;
        s.movesPlayed += static_cast<int>(r.played.size());
        s.executed.insert(s.executed.end(), r.played.begin(), r.played.end());
        // `current` is still the table the moves were clicked on.
        if (s.autoplay && s.clickedOn && *s.clickedOn == s.current) {
            // Counts results, not moves. The first click on a table sets clickedOn and 0; a second
            // and third result with the table still the same give 1 and 2. A changed table, or a
            // move played outside autoplay, starts again at 0.
            ++s.unansweredClicks;
        } else {
            s.clickedOn = s.current;
            s.unansweredClicks = 0;
        }
    }
    if (r.rescued) {
        s.rescued = true;
        s.notes.push_back(r.note);
    }
    if (r.noMovesLeft) {
        SetStatus(StatusText::NoMovesLeft);
        s.gameOverHandled = true;
        // Without clicks the step was only looking for a hint, and finding none must not be
        // reported as a game that ended while playing.
        if (s.clicksAllowed)
            s.gameFinished = true;
    }
}

void Engine::ShowScreenPicture(int resourceId) {
    std::lock_guard lock(m_lock);
    m_state.showScreenPicture = true;
    m_state.screenPicture.Release();
    m_state.screenPicture.LoadFromResource(resourceId);
}

void Engine::ClickAt(Point point) {
    WindowId window = kNoWindow;
    {
        std::lock_guard lock(m_lock);
        // Clicks are off while a hint is looked up, so a screen that asks for a click is then left
        // alone.
        if (!m_state.clicksAllowed)
            return;
        window = m_state.gameWindow;
    }
    m_hands.ClickAt(window, point);
}

// --- the steps ---

bool Engine::CheckGameWindow() {
    std::lock_guard one(m_scanner.LocatorLock());
    const WindowCheck check = m_scanner.CheckGameWindow(GameWindow(), LastGameWindow());
    Take(check);
    return check.Known();
}

std::optional<GameLocation> Engine::Locate() {
    GameLocator& locator = m_scanner.Locator();
    const std::optional<GameLocation> located =
        locator.Locate(AutoplayOn() ? ZoomLeeway::Playing : ZoomLeeway::Watching);
    if (locator.ZoomChordDue()) {
        m_hands.TypeZoomReset();
        locator.ZoomChordSent();
    }
    // The monitor is asked for only when the game turns up in another window, and outside m_lock.
    // A second window with the same words as the first adds no note, and empty words leave the
    // earlier ones in place.
    if (located && located->window != Read(&EngineState::locatedWindow)) {
        std::string words = m_desktop.MonitorWords(located->window);
        std::lock_guard lock(m_lock);
        m_state.locatedWindow = located->window;
        if (!words.empty() && words != m_state.monitorWords)
            m_state.notes.push_back(words);
        if (!words.empty())
            m_state.monitorWords = std::move(words);
    }
    return located;
}

std::optional<GameLocation> Engine::LocateAt(Point origin, double scale) {
    return m_scanner.Locator().LocateAt(origin, scale);
}

bool Engine::ScanCycle() {
    std::lock_guard one(m_scanner.LocatorLock());
    const std::optional<GameLocation> located = Locate();
    if (!located) {
        SetStatus(m_scanner.Locator().ShownTooSmall() ? StatusText::ShownTooSmall : StatusText::Waiting);
        return false;
    }
    std::lock_guard lock(m_lock);
    // The locator may have found the game in another window than the one last checked.
    if (m_state.gameWindow != kNoWindow && located->window != m_state.gameWindow)
        m_state.gameWindow = m_state.lastGameWindow = located->window;
    // A window that was forgotten is not taken up again here, even if the locator found the game.
    // CheckGameWindow does that, which is why PlayStep calls it before the scan.
    if (m_state.gameWindow == kNoWindow)
        return false;
    const Rect area = GameArea();
    ScanBoard(&area);
    return m_state.boardFound;
}

bool Engine::ScanBoard(const Rect* gameArea) {
    std::lock_guard lock(m_lock);
    // m_lock is held from gathering the facts to storing the result, so nothing can change the
    // state in between. Whether a board was found is read from the state, not from the return
    // value.
    Take(m_scanner.Scan(gameArea, ScanFactsNow()));
    return true;
}

bool Engine::ScanPicture(const PixelImage& picture, int bitsPerPixel) {
    std::lock_guard lock(m_lock);
    Take(m_scanner.ScanPicture(picture, bitsPerPixel, ScanFactsNow()));
    return true;
}

bool Engine::HandleScreens(const PixelImage& picture) {
    std::lock_guard lock(m_lock);
    ScanResult result;
    const bool handled = m_scanner.HandleScreens(picture, ScanFactsNow(), result);
    // Taken even when no screen was handled, since the result may still carry changes to the
    // state.
    Take(result);
    return handled;
}

bool Engine::ScanGameArea() {
    std::lock_guard lock(m_lock);
    const Rect area = GameArea();
    return ScanBoard(&area);
}

bool Engine::NextStep(bool refresh) {
    // A step given at construction replaces PlayStep everywhere, also when PlayStep itself asks
    // for another look.
    return m_step ? m_step(*this, refresh) : PlayStep(refresh);
}

bool Engine::PlayStep(bool refresh) {
    {
        std::lock_guard lock(m_lock);
        // A result without a delay leaves the field as it is, so the last step's delay would
        // otherwise be waited out a second time by WorkerCycle.
        m_state.actionDelayMs = 0;
    }
    if (refresh && (!CheckGameWindow() || !ScanCycle()))
        return false;
    // The player works without m_lock, so the state can be read by others while it searches and
    // clicks.
    const PlayResult result = m_player.Step(PlayFactsNow());
    // Has to come before the second look, which gathers its facts from the state anew.
    Take(result);
    if (result.lookAgain)
        return NextStep(true);
    return result.done;
}

bool Engine::ExecuteMove(const MoveData& move) {
    const PlayResult result = m_player.ExecuteMove(move, PlayFactsNow());
    Take(result);
    return result.done;
}

bool Engine::PlayKingNow() {
    const PlayResult result = m_player.PlayKingNow(PlayFactsNow());
    Take(result);
    return result.done;
}

// Only asks the player: no result is taken, so hint, counters and status stay as they were.
NextAction Engine::PlanNextMove(MoveData& move) {
    return m_player.PlanNextMove(PlayFactsNow(), move);
}

bool Engine::ShowNextMove() {
    {
        std::lock_guard lock(m_lock);
        // Stays off after the hint. During autoplay the next WorkerCycle switches clicks on again.
        m_state.clicksAllowed = false;
    }
    return NextStep(true);
}

bool Engine::PlayNextMove() {
    {
        std::lock_guard lock(m_lock);
        m_state.clicksAllowed = true;
    }
    const bool played = NextStep(true);
    std::lock_guard lock(m_lock);
    // A single move must not leave clicks on, but a running autoplay still needs them.
    if (!m_state.autoplay)
        m_state.clicksAllowed = false;
    return played;
}

// --- autoplay ---

void Engine::StartAutoplay(int periodMs) {
    {
        std::lock_guard lock(m_lock);
        m_state.periodMs = periodMs;
        m_state.gameOverHandled = false;
        // Set before the worker starts, so that its first cycle already finds autoplay on. With a
        // worker already running, a call here changes the period and brings the window to the
        // front.
        m_state.autoplay = true;
    }
    try {
        StartWorker();
    } catch (const ThreadStartError&) {
        // No thread came up, so the flag set above is taken back before the caller hears of it;
        // otherwise the state would show an autoplay that nobody runs.
        std::lock_guard lock(m_lock);
        m_state.autoplay = false;
        throw;
    }
}

void Engine::StopAutoplay() {
    {
        std::lock_guard lock(m_lock);
        m_state.autoplay = false;
    }
    StopWorker(true);
}

void Engine::StartWorker() {
    m_desktop.BringToFront(LastGameWindow());
    if (m_worker.Exists())
        return;
    {
        std::lock_guard lock(m_lock);
        // An end left over from the last run would stop the new one: AutoplayRules gives GameEnded
        // once a cycle has passed with this flag set and no next game to come.
        m_state.gameFinished = false;
        m_state.tableSeen = false;
    }
    // A press or a pointer place remembered from before this run must not count as the user's
    // stepping in now.
    m_hands.ForgetUserPress();
    m_hands.ForgetPointerRest();
    // The period is passed as a call rather than a number, so that StartAutoplay can change it for
    // a worker that already exists.
    m_worker.Start({.begin = [this] { ResetSession(); },
                    .period = [this] { return PeriodMs(); },
                    .cycle = [this] { return WorkerCycle(); },
                    .cycleDone =
                        [this] {
                            if (m_cycleObserver)
                                m_cycleObserver();
                        }});
}

bool Engine::WorkerCycle() {
    // The stop rule ends autoplay at its next tick; no more clicks go nowhere meanwhile.
    if (UnansweredClicks() >= kUnansweredClicksToStop)
        return true;
    if (m_hands.HeldBack()) {
        // The next move waits until the program's own menu or window is closed.
        SetStatus(StatusText::PausedForOwnWindow);
        return true;
    }
    // Only the pause's own text is replaced; another status set in the meantime is left as it is.
    if (GetStatus() == StatusText::PausedForOwnWindow)
        SetStatus(StatusText::Playing);
    {
        std::lock_guard lock(m_lock);
        // Repeated in each cycle that plays, because ShowNextMove may have switched clicks off
        // since the last one.
        m_state.clicksAllowed = true;
    }
    NextStep(true);
    if (Pause(ActionDelayMs()))
        return false;
    // With a long wait ahead, the board after the move would stay unread until the next step. At
    // 15000 ms the extra scan runs, at 14999 it does not.
    if (PeriodMs() >= kLongPeriodMs)
        ScanCycle();
    return true;
}

void Engine::StopWorker(bool resetCounters) {
    // The worker ends first; a step still running could otherwise write new counts after the
    // reset.
    m_worker.Stop();
    if (resetCounters)
        ResetCounters();
}
