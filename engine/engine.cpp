#include "engine/engine.h"

#include "screen/input.h"

#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace {

constexpr int kStopGuardMs = 3000;
constexpr int kAfterGuardMs = 300;
constexpr int kLongPeriodMs = 15000;
constexpr int kOverrunWaitBaseMs = 200;

// The engine's own pacer: a pause ends early when a stop of the worker is requested.
class StopPacer final : public Pacer {
public:
    bool Pause(int ms, StopEvent& stop) override { return stop.WaitForRequest(ms); }
};

} // namespace

// An engine's worker thread and whether its routine has returned.
struct WorkerThread {
    std::thread thread;
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    StopEvent* stop = nullptr; // the engine's stop request, which the worker waits on
};

namespace {

// Asks the worker to stop and waits for it; false when it has not ended within the guard time.
bool EndWorker(WorkerThread& worker) {
    worker.stop->Set();
    bool ended;
    {
        std::unique_lock lock(worker.mutex);
        ended =
            worker.ended.wait_for(lock, std::chrono::milliseconds(kStopGuardMs), [&] { return worker.done; });
    }
    if (ended) {
        worker.thread.join();
        return true;
    }
    // Last guard only: every pause of a step waits on the stop request, so a worker that is still busy
    // after this long is stuck in the desktop itself. It is left to finish on its own; the caller keeps
    // its record alive with it.
    worker.thread.detach();
    return false;
}

} // namespace

Engine::Engine(Desktop& desktop, EngineParts parts)
    : m_desktop(desktop), m_screen(desktop),
      m_pacer(parts.pacer ? std::move(parts.pacer) : std::make_unique<StopPacer>()),
      m_step(std::move(parts.step)), m_hands(
                                         desktop, m_screen, [this](int ms) { return Pause(ms); },
                                         [this] { SetStatus(StatusText::Waiting); }),
      m_exitGuard(parts.exitGuard) {
    ResetClock();
    ResetSession();
}

Engine::~Engine() {
    // The worker calls the engine's operations: it must end before any of it is destroyed.
    StopWorker(false);
}

void Engine::ResetClock() {
    m_lastActionTick = m_desktop.NowMs();
    m_missCount = 0;
    m_actionDelay = 0;
    m_cycleCount = 0;
    m_drawBoard = false;
}

void Engine::SetStatus(StatusText text, bool lowerCase) {
    // In a Wayland session a game window that is nowhere is most likely in a browser running natively
    // there; saying so helps more than "Game Not Found".
    if (text == StatusText::GameNotFound && m_desktop.WaylandSession())
        text = StatusText::BrowserOnWayland;
    m_status = static_cast<std::uint32_t>(text) | (lowerCase ? 0x10000u : 0u);
}

std::string Engine::GetStatusText() const {
    const std::uint32_t status = m_status.load();
    std::string text = StatusString(static_cast<StatusText>(status & 0xFFFF));
    if (status & 0x10000u)
        for (char& c : text)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

int Engine::NextCycleWait(int period, std::uint64_t elapsed) {
    long long rest = static_cast<long long>(period) - static_cast<long long>(elapsed);
    if (rest <= 0)
        rest = kOverrunWaitBaseMs;
    return static_cast<int>(rest / 3);
}

bool Engine::Pause(int ms) {
    return m_pacer->Pause(ms, m_stop);
}

bool Engine::NextStep(bool refresh) {
    return m_step ? m_step(*this, refresh) : PlayStep(refresh);
}

bool Engine::BringGameToFront() {
    return m_desktop.BringToFront(m_lastGameWnd);
}

void Engine::StartWorker() {
    BringGameToFront();
    std::lock_guard lock(m_workerLock);
    if (m_worker)
        return;
    Stop().Reset();
    m_gameFinished = false;
    m_hands.ForgetUserPress();
    {
        std::lock_guard error(m_workerErrorLock);
        m_workerError.clear();
    }
    auto worker = std::make_unique<WorkerThread>();
    worker->stop = &Stop();
    WorkerThread* started = worker.get();
    m_worker = std::move(worker);
    if (m_exitGuard)
        m_exitGuard->Add(&m_worker);
    started->thread = std::thread([this, started] {
        WorkerRoutine();
        std::lock_guard done(started->mutex);
        started->done = true;
        started->ended.notify_all();
    });
}

bool Engine::IsWorkerRunning() const {
    std::lock_guard lock(m_workerLock);
    return m_worker != nullptr;
}

bool Engine::IsWorkerAlive() const {
    std::lock_guard lock(m_workerLock);
    if (!m_worker)
        return false;
    std::lock_guard done(m_worker->mutex);
    return !m_worker->done;
}

std::string Engine::WorkerError() const {
    std::lock_guard lock(m_workerErrorLock);
    return m_workerError;
}

void Engine::StopWorker(bool resetCounters) {
    std::unique_ptr<WorkerThread> worker;
    {
        std::lock_guard lock(m_workerLock);
        worker = m_exitGuard ? m_exitGuard->Remove(&m_worker) : std::move(m_worker);
    }
    if (worker && !EndWorker(*worker)) {
        (void)worker.release();
        std::this_thread::sleep_for(std::chrono::milliseconds(kAfterGuardMs));
    }
    if (resetCounters)
        ResetCounters();
}

void Engine::WorkerRoutine() {
    try {
        ResetSession();
        int wait = 0;
        for (;;) {
            if (Stop().Wait(wait))
                break;
            const std::uint64_t start = m_desktop.NowMs();
            const int period = m_period;
            if (Stop().IsRequested())
                break;
            m_clicksAllowed = true;
            NextStep(true);
            if (Pause(m_actionDelay))
                break;
            if (period >= kLongPeriodMs)
                ScanCycle();
            ++m_cycleCount;
            if (m_cycleObserver)
                m_cycleObserver();
            wait = NextCycleWait(period, m_desktop.NowMs() - start);
        }
    } catch (const std::exception& e) {
        RecordWorkerError(e.what());
    } catch (...) {
        RecordWorkerError("an unknown error");
    }
    // Every press of the worker is released by the click that made it, on the error paths too.
}

void Engine::RecordWorkerError(const std::string& what) {
    std::lock_guard lock(m_workerErrorLock);
    m_workerError = what.empty() ? std::string("an unknown error") : what;
}

bool Engine::ScanCycle() {
    std::lock_guard locator(m_locatorLock);
    if (!m_screen.Locate()) {
        SetStatus(StatusText::Waiting, m_screen.ZoomResetPending());
        return false;
    }
    // The locator may have found the game in another window than the one last checked.
    if (m_gameWnd != kNoWindow && m_screen.GetWindow() != m_gameWnd)
        m_gameWnd = m_lastGameWnd = m_screen.GetWindow();
    bool scanned = false;
    {
        std::lock_guard lock(m_lock);
        if (m_gameWnd != kNoWindow) {
            const Rect area = GameArea();
            scanned = ScanBoard(&area);
        }
    }
    return m_boardFound && scanned;
}

bool Engine::CheckGameWindow() {
    std::lock_guard locator(m_locatorLock);
    if (m_gameWnd != kNoWindow && m_desktop.IsWindow(m_gameWnd))
        return true;
    m_gameWnd = kNoWindow;
    if (m_screen.FindGameWindow()) {
        m_gameWnd = m_screen.GetWindow();
        m_lastGameWnd = m_screen.GetWindow();
    }
    if (m_gameWnd == kNoWindow) {
        const WindowId last = m_lastGameWnd;
        SetStatus(last != kNoWindow && m_desktop.IsWindow(last) ? StatusText::Waiting
                                                                : StatusText::GameNotFound);
        return false;
    }
    if (m_screen.GetOrigin() == Point{0, 0})
        SetStatus(StatusText::Waiting, m_screen.ZoomResetPending());
    return true;
}

void Engine::ClickAt(Point point) {
    if (!m_clicksAllowed)
        return;
    m_hands.ClickAt(m_gameWnd, point);
}

std::string Engine::GetGameTitle() const {
    return " in Twinfold Solitaire";
}

void Engine::ResetSession() {
    ClearHint();
    std::lock_guard lock(m_lock);
    m_solver.ForgetRetry();
    m_current.Clear();
    m_cellAvailable = {0, 0};
    m_current.meter = 0;
    m_brain.Forget();
    m_rescued = false;
}

void Engine::SetCellsAvailable(const std::array<bool, 2>& available) {
    std::lock_guard lock(m_lock);
    m_cellAvailable = {available[0] ? 1 : 0, available[1] ? 1 : 0};
}

void Engine::SetOptions(const EngineOptions& options) {
    m_playAgain = options.playAgain ? 1 : 0;
    m_useFreeCell = options.useFreeCell ? 1 : 0;
    m_brainLevel = options.brainLevel == 2 ? 2 : 1;
    m_stallRescue = options.stallRescue;
}

EngineOptions Engine::Options() const {
    return {m_playAgain != 0, m_useFreeCell != 0, m_brainLevel, m_stallRescue};
}

void Engine::ClearHint() {
    SetHint(std::nullopt);
}

void Engine::SetHint(std::optional<Move> move) {
    std::lock_guard lock(m_lock);
    m_hintMove = move;
}

std::optional<Move> Engine::GetHint() const {
    std::lock_guard lock(m_lock);
    return m_hintMove;
}

std::vector<Move> Engine::TakeExecutedMoves() {
    std::lock_guard lock(m_lock);
    return std::exchange(m_executed, {});
}

std::vector<std::string> Engine::TakeNotes() {
    std::lock_guard lock(m_lock);
    return std::exchange(m_notes, {});
}

BoardState Engine::GetCurrent(std::array<int, 2>* cellAvailable) const {
    std::lock_guard lock(m_lock);
    if (cellAvailable)
        *cellAvailable = m_cellAvailable;
    return m_current;
}

void Engine::ResetCounters() {
    m_missCount = 0;
    m_actionDelay = 0;
    m_cycleCount = 0;
    m_gameOverHandled = 0;
}

void Engine::SaveSnapshot() {
    std::lock_guard lock(m_lock);
    m_snapshot.CopyFrom(m_current);
}

bool Engine::IsBoardUnchanged() {
    std::lock_guard lock(m_lock);
    return m_snapshot == m_current;
}

Rect Engine::GameArea() const {
    Rect window;
    if (!m_desktop.GetWindowRect(m_gameWnd, window))
        window = {};
    if (m_screen.GetOrigin() == Point{0, 0})
        return window;
    return m_screen.GameAreaOnScreen(window);
}

void Engine::StartAutoplay(int periodMs) {
    m_period = periodMs;
    m_gameOverHandled = 0;
    m_autoPlay = 1;
    StartWorker();
}

void Engine::StopAutoplay() {
    m_autoPlay = 0;
    StopWorker(true);
}

bool Engine::ShowNextMove() {
    m_clicksAllowed = false;
    return NextStep(true);
}

bool Engine::PlayNextMove() {
    m_clicksAllowed = true;
    const bool played = NextStep(true);
    if (!m_autoPlay)
        m_clicksAllowed = false;
    return played;
}

void Engine::ForgetPlan() {
    m_plannedMoves.clear();
    m_brain.Forget();
}

void Engine::SetPosition(const Position& position) {
    std::lock_guard lock(m_lock);
    m_current = position.state;
    SetCellsAvailable(position.cellAvailable);
}

bool Engine::ScanGameArea() {
    std::lock_guard lock(m_lock);
    const Rect area = GameArea();
    return ScanBoard(&area);
}

std::optional<PixelImage> Engine::ScreenPicture() const {
    std::lock_guard lock(m_lock);
    if (!m_showScreenPicture)
        return std::nullopt;
    return m_screenPicture;
}

WorkerExitGuard::~WorkerExitGuard() = default;

void WorkerExitGuard::EndAll() {
    std::lock_guard lock(m_lock);
    for (std::unique_ptr<WorkerThread>* slot : m_workers) {
        std::unique_ptr<WorkerThread> worker = std::move(*slot);
        if (worker && !EndWorker(*worker))
            (void)worker.release();
    }
    m_workers.clear();
}

void WorkerExitGuard::Add(std::unique_ptr<WorkerThread>* slot) {
    std::lock_guard lock(m_lock);
    m_workers.push_back(slot);
}

std::unique_ptr<WorkerThread> WorkerExitGuard::Remove(std::unique_ptr<WorkerThread>* slot) {
    std::lock_guard lock(m_lock);
    std::erase(m_workers, slot);
    return std::move(*slot);
}
