#pragma once

#include "history/history_store.h"
#include "solver/strong_solver.h"

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

// Gives every recorded deal the strong solver's verdict: winnable, not winnable, or undecided when the
// solver's budget runs out first. It works on a thread of its own at the lowest priority, with its own
// connection to the history, the newest deals first, and looks for new ones now and then; so the
// figures can say how many of the deals that could be won were won, without slowing play.
class VerdictJudge {
public:
    // A dealt game is solved in well under a millisecond; the node budget is the one the solver plays a
    // lost table out with, and the time bounds a deal that runs into it on a slow machine.
    static constexpr SolveLimits kLimits{StrongSolver::kRemoveMostNodes, 2000};
    static constexpr int kTableBits = 18; // 2^18 entries (6 MB) hold the biggest searches of dealt games

    // Starts judging the history at `historyPath`; nothing happens when it cannot be opened.
    explicit VerdictJudge(std::string historyPath);
    // Stops after the deal being judged.
    ~VerdictJudge();
    VerdictJudge(const VerdictJudge&) = delete;
    VerdictJudge& operator=(const VerdictJudge&) = delete;

    // Judges up to `count` of the deals in `store` that have no verdict yet; how many it judged.
    static int JudgeWaiting(HistoryStore& store, StrongSolver& solver, int count,
                            const SolveLimits& limits = kLimits);

private:
    void Run();

    std::string m_path;
    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::thread m_thread;
};
