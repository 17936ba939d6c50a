// The strong solver's verdict on each recorded deal, stored with its game: on deals whose answers are
// plain to see, a deal that is no position, and one whose budget runs out; and the judge's own thread.
#include "engine/verdict_judge.h"
#include "history/history_summary.h"
#include "model/deal.h"
#include "model/position_text.h"
#include "tests/history/history_folder.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace {

GameRecord GameOn(const std::string& deal, GameResult result, int n) {
    GameRecord g;
    g.startMs = 1765600000000 + n * 60000;
    g.endMs = g.startMs + 30000;
    g.deal = deal;
    g.result = result;
    g.level = 2;
    g.freeCell = true;
    return g;
}

// Oldest first; the judge takes the newest first.
const struct {
    const char* deal;
    GameResult result;
    DealVerdict verdict;
} kDeals[] = {
    {"K/-/-/-/-/-/-/- .. - 0", GameResult::Cleared, DealVerdict::Winnable},       // the King goes
    {"2/3/-/-/-/-/-/- .. - 0", GameResult::Lost, DealVerdict::NotWinnable},       // 2 and 3 never pair
    {"these are not cards", GameResult::Lost, DealVerdict::Undecided},            // nothing to solve
    {"A/Q/-/-/-/-/-/- .. - 0", GameResult::StoppedByUser, DealVerdict::Winnable}, // Ace and Queen pair
};

TEST_F(HistoryTest, EachDealGetsTheSolversVerdict) {
    HistoryStore store;
    ASSERT_TRUE(store.Open(path)) << store.Problem();
    int n = 0;
    for (const auto& d : kDeals)
        ASSERT_TRUE(store.AddGame(GameOn(d.deal, d.result, n++)));
    // The newest game: a real deal, with a budget too small to decide it.
    ASSERT_TRUE(store.AddGame(GameOn(FormatPosition(Deal(1)), GameResult::Cleared, n++)));

    StrongSolver solver(VerdictJudge::kTableBits);
    EXPECT_EQ(VerdictJudge::JudgeWaiting(store, solver, 1, {1, 0}), 1);
    EXPECT_EQ(store.Games().back().verdict, DealVerdict::Undecided) << "the budget ran out";
    EXPECT_EQ(VerdictJudge::JudgeWaiting(store, solver, 10), 4);
    EXPECT_EQ(VerdictJudge::JudgeWaiting(store, solver, 10), 0) << "each deal is judged once";
    const auto games = store.Games();
    for (std::size_t i = 0; i < std::size(kDeals); ++i) {
        SCOPED_TRACE(kDeals[i].deal);
        EXPECT_EQ(games[i].verdict, kDeals[i].verdict);
    }
    // Won: the King's deal only; the stopped game's deal could have been, the lost ones were not.
    EXPECT_EQ(FormatVerdicts(RecordsOf(store, {})),
              "won 1 of 2 winnable deals, 1 not winnable, 2 not decided");
}

// The judge's thread finds the deals recorded before it started and those recorded while it waits.
TEST_F(HistoryTest, TheJudgeWorksOnItsOwn) {
    HistoryStore store;
    ASSERT_TRUE(store.Open(path)) << store.Problem();
    ASSERT_TRUE(store.AddGame(GameOn(kDeals[0].deal, GameResult::Cleared, 0)));
    const VerdictJudge judge(store.Path());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!store.Unjudged(1).empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(store.Unjudged(1).empty());
    EXPECT_EQ(store.Games().front().verdict, DealVerdict::Winnable);
}

} // namespace
