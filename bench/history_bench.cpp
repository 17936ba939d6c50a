// What the history costs the worker: one cycle's look that writes nothing, and the look that ends a
// game and writes its row (one transaction in the write-ahead log), on a history that already holds
// ten thousand games. Run: build/bench/history_bench
#include "engine/game_recorder.h"
#include "history/history_store.h"
#include "tests/support/temp_folder.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace {

constexpr int kHeldGames = 10000;

// A deal's table; `meter` tells two deals apart, as a game that just ended is not begun again.
GameObservation Table(int cards, int moves, int meter = 0) {
    GameObservation seen;
    seen.boardFound = true;
    seen.cards = cards;
    seen.position =
        "Q6JJ56/Q374T/T29Q4/J8925/27K58/94K2J/QK935/AT3687 .. 46K3A8TAA7 " + std::to_string(meter);
    seen.movesPlayed = moves;
    seen.level = 2;
    return seen;
}

void FillHistory(HistoryStore& store) {
    GameRecord game;
    game.deal = Table(52, 0).position;
    for (int i = 0; i < kHeldGames; ++i) {
        game.startMs = i * 60000LL;
        game.endMs = game.startMs + 50000;
        store.AddGame(game);
    }
}

void BM_CycleWithoutAnEnding(benchmark::State& state) {
    const TempFolder folder;
    HistoryStore store;
    store.Open(HistoryStore::PathIn(folder.Path().string()));
    GameRecorder recorder(store, "bench");
    recorder.SessionStarted(0);
    std::int64_t now = 0;
    int moves = 0;
    for (auto _ : state)
        recorder.Observe(Table(40, ++moves), ++now);
}
BENCHMARK(BM_CycleWithoutAnEnding);

void BM_RecordAGame(benchmark::State& state) {
    const TempFolder folder;
    HistoryStore store;
    store.Open(HistoryStore::PathIn(folder.Path().string()));
    FillHistory(store);
    GameRecorder recorder(store, "bench");
    recorder.SessionStarted(0);
    std::int64_t now = kHeldGames * 60000LL;
    GameObservation ending;
    ending.screen = GameScreen::OutOfMoves; // the game is written
    int games = 0;
    for (auto _ : state) {
        state.PauseTiming();
        recorder.Observe(Table(52, 0, ++games % 2), ++now);
        state.ResumeTiming();
        recorder.Observe(ending, ++now);
    }
    if (!store.Problem().empty() ||
        store.Games(kHeldGames * 60000LL).size() != static_cast<std::size_t>(games))
        state.SkipWithError("not every game was written");
}
BENCHMARK(BM_RecordAGame)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
