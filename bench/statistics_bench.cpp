// What opening the Statistics window costs on a generated history of 100 000 and 1 000 000 games (ten
// weeks and two years of play around the clock): the figures alone (the sums and the chart's days, as
// the window's loading thread reads them), the window built and painted once on Qt's offscreen platform
// (its table's first page, the figures still on their way), the window until its figures show, and the
// table sorted by a column.
// Run: build/bench/statistics_bench
#include "bench/generated_history.h"
#include "tests/support/temp_folder.h"
#include "ui/games_table_model.h"
#include "ui/statistics_window.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>
#include <string>

namespace {

constexpr std::int64_t kNow = 1797163200000; // 2026-12-13 12:00 UTC

struct History {
    TempFolder folder;
    std::string path;
};

const std::string& PathOf(int games) {
    static std::map<int, std::unique_ptr<History>> made;
    auto& h = made[games];
    if (!h) {
        h = std::make_unique<History>();
        h->path = generated_history::Make(h->folder.Path(), games, kNow);
    }
    return h->path;
}

void BM_ReadAndAddUp(benchmark::State& state) {
    const std::string& path = PathOf(static_cast<int>(state.range(0)));
    StatisticsPage page;
    for (auto _ : state) {
        page.Load(path, kNow);
        benchmark::DoNotOptimize(page.Summary());
        benchmark::DoNotOptimize(page.Chart(Span::Day));
    }
    if (!page.Problem().empty() || page.Summary().back().games != state.range(0))
        state.SkipWithError("the history was not read whole");
}

void BM_FirstPaint(benchmark::State& state) {
    const std::string& path = PathOf(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        StatisticsWindow window(path, [] { return kNow; });
        window.show();
        QApplication::processEvents(); // the first layout and paint
        state.PauseTiming();
        window.WaitForFigures(); // not timed: the next window must not share the processor with it
        state.ResumeTiming();
    }
}

void BM_FiguresShown(benchmark::State& state) {
    const std::string& path = PathOf(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        StatisticsWindow window(path, [] { return kNow; });
        window.show();
        QApplication::processEvents();
        window.WaitForFigures();
        QApplication::processEvents(); // the summary and the chart painted
        if (!window.FiguresShown())
            state.SkipWithError("the figures did not show");
    }
}

// A click on a column's title: the table's first page read again in that order, from the index for the
// start and by a pass over every game for the moves.
void BM_SortTheTable(benchmark::State& state) {
    const std::string& path = PathOf(static_cast<int>(state.range(0)));
    GamesTableModel model;
    model.Open(path);
    const int column = static_cast<int>(state.range(1));
    for (auto _ : state)
        model.sort(column, Qt::AscendingOrder);
    if (model.rowCount() != GamesTableModel::kPageRows)
        state.SkipWithError("the first page was not read");
}

BENCHMARK(BM_SortTheTable)
    ->Args({100000, GamesTableModel::Start})
    ->Args({1000000, GamesTableModel::Start})
    ->Args({100000, GamesTableModel::Moves})
    ->Args({1000000, GamesTableModel::Moves})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadAndAddUp)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstPaint)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FiguresShown)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();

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
