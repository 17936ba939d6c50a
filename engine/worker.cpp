#include "engine/worker.h"

#include "platform/desktop.h"

#include <chrono>
#include <condition_variable>
#include <exception>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace {

constexpr int kStopGuardMs = 3000;
constexpr int kAfterGuardMs = 300;
constexpr int kOverrunWaitBaseMs = 200;
constexpr int kWaitShare = 3; // the wait is this share of what is left of the period

// The worker's own pacer: a pause ends early when a stop is requested.
class StopPacer final : public Pacer {
public:
    bool Pause(int ms, StopEvent& stop) override { return stop.WaitForRequest(ms); }
};

} // namespace

// A worker's thread and whether its job has returned.
struct WorkerThread {
    std::thread thread;
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    StopEvent* stop = nullptr; // the worker's stop request, which the thread waits on
};

namespace {

// Asks the thread to stop and waits for it; false when it has not ended within the guard time.
bool EndThread(WorkerThread& worker) {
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
    // Last guard only: every pause of a cycle waits on the stop request, so a thread that is still busy
    // after this long is stuck in the desktop itself. It is left to finish on its own; the caller keeps
    // its record alive with it.
    worker.thread.detach();
    return false;
}

} // namespace

Worker::Worker(Desktop& desktop, std::unique_ptr<Pacer> pacer, WorkerExitGuard* exitGuard)
    : m_desktop(desktop), m_pacer(pacer ? std::move(pacer) : std::make_unique<StopPacer>()),
      m_exitGuard(exitGuard) {}

Worker::~Worker() {
    Stop();
}

bool Worker::Start(WorkerJob job) {
    std::lock_guard lock(m_threadLock);
    if (m_thread)
        return false;
    m_stop.Reset();
    {
        std::lock_guard error(m_errorLock);
        m_error.clear();
    }
    auto thread = std::make_unique<WorkerThread>();
    thread->stop = &m_stop;
    WorkerThread* started = thread.get();
    m_thread = std::move(thread);
    if (m_exitGuard)
        m_exitGuard->Add(&m_thread);
    try {
        started->thread = std::thread([this, started, job = std::move(job)] {
            Run(job);
            std::lock_guard done(started->mutex);
            started->done = true;
            started->ended.notify_all();
        });
    } catch (const std::system_error& e) {
        // A record without a thread would wait out the stop guard and then fail to detach.
        if (m_exitGuard)
            m_exitGuard->Remove(&m_thread);
        m_thread.reset();
        throw ThreadStartError("cannot start the thread that plays: " + e.code().message());
    }
    return true;
}

void Worker::Stop() {
    std::unique_ptr<WorkerThread> thread;
    {
        std::lock_guard lock(m_threadLock);
        thread = m_exitGuard ? m_exitGuard->Remove(&m_thread) : std::move(m_thread);
    }
    if (!thread)
        return;
    if (!EndThread(*thread)) {
        // The request stays, so that the thread left to finish alone ends when it comes back.
        (void)thread.release();
        std::this_thread::sleep_for(std::chrono::milliseconds(kAfterGuardMs));
        return;
    }
    // The pauses of single moves outside autoplay go through the same request: once the thread has
    // ended, it is withdrawn, or every later pause would end at once and a move stop after one card.
    m_stop.Reset();
}

bool Worker::Exists() const {
    std::lock_guard lock(m_threadLock);
    return m_thread != nullptr;
}

bool Worker::Alive() const {
    std::lock_guard lock(m_threadLock);
    if (!m_thread)
        return false;
    std::lock_guard done(m_thread->mutex);
    return !m_thread->done;
}

std::string Worker::Error() const {
    std::lock_guard lock(m_errorLock);
    return m_error;
}

bool Worker::Pause(int ms) {
    return m_pacer->Pause(ms, m_stop);
}

int Worker::NextCycleWait(int period, std::uint64_t elapsed) {
    long long rest = static_cast<long long>(period) - static_cast<long long>(elapsed);
    if (rest <= 0)
        rest = kOverrunWaitBaseMs;
    return static_cast<int>(rest / kWaitShare);
}

void Worker::Run(const WorkerJob& job) {
    try {
        if (job.begin)
            job.begin();
        int wait = 0;
        for (;;) {
            if (m_stop.Wait(wait))
                break;
            const std::uint64_t start = m_desktop.NowMs();
            const int period = job.period ? job.period() : 0;
            if (m_stop.IsRequested())
                break;
            if (!job.cycle())
                break;
            ++m_cycles;
            if (job.cycleDone)
                job.cycleDone();
            wait = NextCycleWait(period, m_desktop.NowMs() - start);
        }
    } catch (const std::exception& e) {
        RecordError(e.what());
    } catch (...) {
        RecordError("an unknown error");
    }
    // Every press of a cycle is released by the click that made it, on the error paths too.
}

void Worker::RecordError(const std::string& what) {
    std::lock_guard lock(m_errorLock);
    m_error = what.empty() ? std::string("an unknown error") : what;
}

WorkerExitGuard::~WorkerExitGuard() = default;

void WorkerExitGuard::EndAll() {
    std::lock_guard lock(m_lock);
    for (std::unique_ptr<WorkerThread>* slot : m_workers) {
        std::unique_ptr<WorkerThread> worker = std::move(*slot);
        if (worker && !EndThread(*worker))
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
