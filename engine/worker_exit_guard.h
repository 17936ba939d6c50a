#pragma once

#include <memory>
#include <mutex>
#include <vector>

struct WorkerThread;

// The running workers of the engines that list themselves here, stopped and joined by EndAll. The
// program's start keeps one and calls EndAll when the process ends: the toolkit calls exit() when it
// loses the display, and then the engines are never destroyed, while a running thread must not outlive
// its record.
class WorkerExitGuard {
public:
    WorkerExitGuard() = default;
    ~WorkerExitGuard();
    WorkerExitGuard(const WorkerExitGuard&) = delete;
    WorkerExitGuard& operator=(const WorkerExitGuard&) = delete;

    // Stops every listed worker; the engines find their workers gone.
    void EndAll();

private:
    friend class Worker;
    void Add(std::unique_ptr<WorkerThread>* slot);
    // Takes the engine's worker out of the list and out of the engine, unless EndAll has already.
    std::unique_ptr<WorkerThread> Remove(std::unique_ptr<WorkerThread>* slot);

    std::mutex m_lock;
    std::vector<std::unique_ptr<WorkerThread>*> m_workers; // each a worker's own thread
};
