// The program's own work in one worker cycle, without the fixed pauses and clicks: reading a captured
// game area and planning the next move, over the practice table's window fixtures that show a table.
// Prints the median and the worst time per cycle.
#include "app/screenshot_game.h"
#include "tests/support/session_probe.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct Fixture {
    std::string name;
    PixelImage picture; // the 500 x 490 game area as the scan captures it
    int bits = 0;
};

} // namespace

int main() {
    const std::filesystem::path folder = std::filesystem::path(TWINFOLD_SOURCE_DIR) / "tests/fixtures/window";
    std::vector<Fixture> fixtures;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() != ".png" || name.rfind("screen-", 0) == 0)
            continue;
        PixelImage shot;
        if (!shot.LoadPng(entry.path().string()))
            continue;
        ScreenshotGame game(shot);
        Fixture f{name, {}, 0};
        if (game.Locate() && game.CaptureGameArea(f.picture, f.bits))
            fixtures.push_back(std::move(f));
    }
    if (fixtures.empty()) {
        std::fprintf(stderr, "cycle_bench: no fixtures under %s\n", folder.c_str());
        return 1;
    }

    // An engine with the game located, as in a running cycle: the scan then reads the cards.
    PixelImage shot;
    shot.LoadPng((folder / "seed-1.png").string());
    ScreenshotGame game(shot);
    game.Locate();
    Engine& engine = SessionProbe::EngineOf(game.Session());
    std::vector<double> times;
    constexpr int kRuns = 40;
    for (int run = 0; run < kRuns; ++run)
        for (const Fixture& f : fixtures) {
            const auto start = std::chrono::steady_clock::now();
            engine.ScanPicture(f.picture, f.bits);
            MoveData move;
            engine.PlanNextMove(move);
            const std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
            times.push_back(took.count());
        }
    std::sort(times.begin(), times.end());
    std::printf("One cycle's own work (scan + plan) over %zu table fixtures x %d runs\n", fixtures.size(),
                kRuns);
    std::printf("median %.0f us, p90 %.0f us, worst %.0f us\n", times[times.size() / 2],
                times[times.size() * 9 / 10], times.back());
    return 0;
}
