#pragma once

#include "engine/stop_event.h"
#include "engine/worker_exit_guard.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>

class Desktop;

// How the engine waits: every pause of a step goes through its pacer. The worker's own waits on the stop
// request, so that a stop ends the worker within one click's length; a test's may run on a fake clock.
class Pacer {
public:
    virtual ~Pacer() = default;
    // Waits `ms` unless `stop` is requested meanwhile; true when it is.
    virtual bool Pause(int ms, StopEvent& stop) = 0;
};

// The system refused the worker its thread: its limit on threads, or on the program's memory, is reached.
class ThreadStartError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What the worker runs: `begin` once, then cycles until it is stopped. Each cycle reads its nominal
// `period` when it starts and runs `cycle`, which returns false when it saw the stop request; after
// each whole cycle the worker counts it and calls `cycleDone`.
struct WorkerJob {
    std::function<void()> begin = nullptr;
    std::function<int()> period = nullptr;
    std::function<bool()> cycle = nullptr;
    std::function<void()> cycleDone = nullptr;
};

// The engine's one worker thread, its pacing and its stop. A cycle is followed by a wait of a third of
// what is left of the nominal period, on the stop request, so the worker never busy-waits and a stop is
// seen within one wait. An error that escapes a cycle ends the worker; its text is kept for the front
// end. Start and Stop come from one thread; the rest may be read from any.
class Worker {
public:
    // Paces on `desktop`'s clock with `pacer` (the stop request's own when null) and lists a running
    // thread in `exitGuard` when given. The desktop and the guard outlive the worker.
    Worker(Desktop& desktop, std::unique_ptr<Pacer> pacer, WorkerExitGuard* exitGuard);
    // A running thread must end before anything it uses does: stops it.
    ~Worker();
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    // Starts a thread running `job` unless one exists (it may have ended on its own); false then.
    // Throws ThreadStartError, with no thread left behind, when the system refuses the thread.
    bool Start(WorkerJob job);
    // Asks the thread to end and waits for it; one still busy after three seconds is stuck in the
    // desktop itself and left to finish alone, and Stop returns after a further short pause. Once the
    // thread has ended, pauses are whole again.
    void Stop();
    // A thread exists (it may have ended on its own; only Stop removes it).
    bool Exists() const;
    // A thread exists and its job has not returned.
    bool Alive() const;
    // Why the last thread ended on its own: the text of the error that escaped a cycle; empty while it
    // runs, after a requested stop, and before any thread.
    std::string Error() const;

    // Waits `ms` unless a stop is requested meanwhile; true when one is.
    bool Pause(int ms);
    bool StopRequested() const { return m_stop.IsRequested(); }
    // The cycles since the last call, and the count itself.
    int TakeCycles() { return m_cycles.exchange(0); }
    void ClearCycles() { m_cycles = 0; }

    // The wait before the next cycle, from the nominal period and the cycle's own duration.
    static int NextCycleWait(int period, std::uint64_t elapsed);

private:
    friend class EngineProbe;

    void Run(const WorkerJob& job);
    void RecordError(const std::string& what);

    Desktop& m_desktop;
    StopEvent m_stop;
    std::unique_ptr<Pacer> m_pacer;
    WorkerExitGuard* m_exitGuard;
    std::atomic<int> m_cycles{0};
    mutable std::mutex m_threadLock; // guards m_thread between Start and Stop
    std::unique_ptr<WorkerThread> m_thread;
    mutable std::mutex m_errorLock;
    std::string m_error; // guarded by m_errorLock
};
