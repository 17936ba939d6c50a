// Time of one scan of a captured game area (the colour-depth check, the game screens, every card
// place, the cells, the stock and the meter) on screenshots of the practice table, with the game
// located in its window as in a running cycle.
#include "bench/scan_screenshot.h"

#include <benchmark/benchmark.h>
#include <string>

namespace {

void ScanPicture(benchmark::State& state, const std::string& fixture) {
    ScanScreenshot(state, std::string(TWINFOLD_SOURCE_DIR) + "/tests/fixtures/" + fixture);
}

} // namespace

// A dealt table: 42 pile cards and 10 stock cards.
BENCHMARK_CAPTURE(ScanPicture, full_table, std::string("window/seed-1.png"))->Unit(benchmark::kMicrosecond);
// Every place of every family holds a card.
BENCHMARK_CAPTURE(ScanPicture, rank_sheet_Q, std::string("ranks/Q-plain.png"))->Unit(benchmark::kMicrosecond);
// Nothing matches anywhere: every shape is tried at every place, the stock at every height.
BENCHMARK_CAPTURE(ScanPicture, empty_table, std::string("window/no-card.png"))->Unit(benchmark::kMicrosecond);
// A game screen: answered by its probe before any card is looked at.
BENCHMARK_CAPTURE(ScanPicture, game_over_screen, std::string("window/screen-12-game-over.png"))
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
