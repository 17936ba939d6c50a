#include "engine/verdict_judge.h"

#include "model/position_text.h"

#include <chrono>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

constexpr int kDealsPerTurn = 20;                   // judged between two looks at the stop flag
constexpr std::chrono::seconds kLookAgainAfter{30}; // for deals recorded since all were judged
constexpr int kLowestPriority = 19;

DealVerdict Judge(StrongSolver& solver, const UnjudgedDeal& deal, const SolveLimits& limits) {
    const auto position = ParsePosition(deal.deal);
    if (!position)
        return DealVerdict::Undecided; // a deal the program did not write, or a damaged one
    switch (solver.Solve(position->state, position->cellAvailable, deal.freeCell.value_or(true), limits)
                .verdict) {
    case Verdict::Won:
        return DealVerdict::Winnable;
    case Verdict::Lost:
        return DealVerdict::NotWinnable;
    case Verdict::Unknown:
        break;
    }
    return DealVerdict::Undecided;
}

} // namespace

VerdictJudge::VerdictJudge(std::string historyPath) : m_path(std::move(historyPath)) {
    if (!m_path.empty())
        m_thread = std::thread([this] { Run(); });
}

VerdictJudge::~VerdictJudge() {
    {
        std::lock_guard lock(m_lock);
        m_stop = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

int VerdictJudge::JudgeWaiting(HistoryStore& store, StrongSolver& solver, int count,
                               const SolveLimits& limits) {
    int judged = 0;
    for (const UnjudgedDeal& deal : store.Unjudged(count)) {
        if (!store.SetVerdict(deal.id, Judge(solver, deal, limits)))
            break; // locked or full for now: the deal waits for the next turn
        ++judged;
    }
    return judged;
}

void VerdictJudge::Run() {
    // On Linux a thread has its own nice value: only this one gives way to everything else.
    setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), kLowestPriority);
    HistoryStore store;
    if (!store.OpenForReading(m_path))
        return;
    StrongSolver solver(kTableBits);
    std::unique_lock lock(m_lock);
    while (!m_stop) {
        lock.unlock();
        const int judged = JudgeWaiting(store, solver, kDealsPerTurn);
        lock.lock();
        if (judged == 0)
            m_wake.wait_for(lock, kLookAgainAfter, [this] { return m_stop; });
    }
}
