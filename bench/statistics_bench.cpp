// What opening the Statistics window costs on a history of a hundred thousand games (about ten weeks
// of play around the clock): reading and adding up the history alone, and the whole window built on
// Qt's offscreen platform (the reading, its summaries, chart and table). Run: build/bench/statistics_bench
#include "tests/support/temp_folder.h"
#include "ui/statistics_window.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <sqlite3.h>
#include <stdexcept>
#include <string>

namespace {

constexpr int kHeldGames = 100000;
constexpr std::int64_t kNow = 1797163200000; // 2026-12-13 12:00 UTC
constexpr std::int64_t kMinute = 60000;

// A history of kHeldGames one-minute games, one a minute up to now, every third one lost. Written in
// one transaction: a game at a time would take minutes and is history_bench's subject.
std::string MakeHistory(const TempFolder& folder) {
    const std::string path = folder.File("history.sqlite");
    {
        HistoryStore store;
        if (!store.Open(path))
            throw std::runtime_error(store.Problem());
    }
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    const std::string fill =
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
        std::to_string(kHeldGames) +
        ") INSERT INTO games(start_ms, end_ms, deal, result, moves, cards_left, hints, level, version)"
        " SELECT " +
        std::to_string(kNow) + " - i * " + std::to_string(kMinute) + ", " + std::to_string(kNow) + " - i * " +
        std::to_string(kMinute) +
        " + 50000,"
        " 'Q6JJ56/Q374T/T29Q4/J8925/27K58/94K2J/QK935/AT3687 .. 46K3A8TAA7 0',"
        " CASE WHEN i % 3 = 0 THEN 'lost' ELSE 'cleared' END, 40, 0, 0, 2, '0.1.0' FROM n";
    const int rc = sqlite3_exec(db, fill.c_str(), nullptr, nullptr, nullptr);
    sqlite3_close(db);
    if (rc != SQLITE_OK)
        throw std::runtime_error("cannot fill the history");
    return path;
}

void BM_ReadAndAddUp(benchmark::State& state) {
    const TempFolder folder;
    const std::string path = MakeHistory(folder);
    StatisticsPage page;
    for (auto _ : state) {
        page.Load(path, kNow);
        benchmark::DoNotOptimize(page.Summary());
        benchmark::DoNotOptimize(page.Chart(Span::Day));
    }
    if (!page.Problem().empty() || page.Summary().back().games != kHeldGames)
        state.SkipWithError("the history was not read whole");
}
BENCHMARK(BM_ReadAndAddUp)->Unit(benchmark::kMillisecond);

void BM_OpenTheWindow(benchmark::State& state) {
    const TempFolder folder;
    const std::string path = MakeHistory(folder);
    for (auto _ : state) {
        StatisticsWindow window(path, [] { return kNow; });
        window.show();
        QApplication::processEvents(); // the first layout and paint
    }
}
BENCHMARK(BM_OpenTheWindow)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
