// The game shown at a display scale above 1: the first locate at an unknown scale in a 1920 x 1080
// window (every region searched at 1:1 and at the other scales until the anchor is found), the steady
// state once the scale is known, one capture read back at 1:1 plus its scan, and the scan alone, on
// screenshots of the practice table in Chromium at that scale.
#include "app/screenshot_game.h"
#include "bench/scan_screenshot.h"
#include "platform/fake/fake_desktop.h"
#include "screen/game_locator.h"
#include "tests/support/session_probe.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <string>

namespace {

constexpr int kScreenWidth = 1920;
constexpr int kScreenHeight = 1080;

std::string FixtureOf(const std::string& scale) {
    return std::string(TWINFOLD_SOURCE_DIR) + "/tests/fixtures/" +
           (scale == "1" ? std::string("window/seed-1.png") : "scaled/seed-1-" + scale + ".png");
}

// The screenshot in a window that fills a 1920 x 1080 screen, cut to the screen with the game area
// whole (at scale 2 the page is 1400 pixels high: its top is cut off).
struct ScaledWindow {
    FakeDesktop desktop{kScreenWidth, kScreenHeight};
    WindowId window = kNoWindow;

    bool Load(const std::string& scale) {
        PixelImage shot;
        if (!shot.LoadPng(FixtureOf(scale)))
            return false;
        const int top = std::max(0, std::min(150, shot.Height() - kScreenHeight));
        const PixelImage cut = shot.Crop(
            {0, top, std::min(shot.Width(), kScreenWidth), std::min(shot.Height(), top + kScreenHeight)});
        window = desktop.AddWindow(FakeDesktop::WindowSetup{.rect = {0, 0, kScreenWidth, kScreenHeight}});
        desktop.Draw(window, cut, {0, 0});
        return true;
    }
};

int LocateUntilFound(GameLocator& locator) {
    for (int cycle = 1; cycle <= 7; ++cycle)
        if (locator.Locate())
            return cycle;
    return 0;
}

void FirstLocate(benchmark::State& state, const std::string& scale) {
    ScaledWindow shown;
    if (!shown.Load(scale)) {
        state.SkipWithError("fixture missing");
        return;
    }
    int cycles = 0;
    for (auto _ : state) {
        GameLocator locator(shown.desktop);
        cycles = LocateUntilFound(locator);
        if (cycles == 0) {
            state.SkipWithError("game not located");
            return;
        }
    }
    state.counters["cycles"] = cycles;
}

void SteadyLocate(benchmark::State& state, const std::string& scale) {
    ScaledWindow shown;
    GameLocator locator(shown.desktop);
    if (!shown.Load(scale) || LocateUntilFound(locator) == 0) {
        state.SkipWithError("game not located");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(locator.Locate());
    state.counters["scale"] = locator.Location().scale;
}

void CaptureAndScan(benchmark::State& state, const std::string& scale) {
    PixelImage shot;
    if (!shot.LoadPng(FixtureOf(scale))) {
        state.SkipWithError("fixture missing");
        return;
    }
    ScreenshotGame game(shot);
    if (!game.Locate()) {
        state.SkipWithError("game not located");
        return;
    }
    Engine& engine = SessionProbe::EngineOf(game.Session());
    PixelImage picture;
    int bits = 0;
    for (auto _ : state) {
        game.CaptureGameArea(picture, bits);
        benchmark::DoNotOptimize(engine.ScanPicture(picture, bits));
    }
    state.counters["cards"] = engine.GetCurrent().CountCards();
}

// The scan alone, on a game area already read back at 1:1: what recognition costs once the capture is in.
void ScanOnly(benchmark::State& state, const std::string& scale) {
    ScanScreenshot(state, FixtureOf(scale));
}

} // namespace

BENCHMARK_CAPTURE(FirstLocate, scale_1, std::string("1"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FirstLocate, scale_1_5, std::string("1.5"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FirstLocate, scale_2, std::string("2"))->Unit(benchmark::kMillisecond);
// At scales that are none of the common ones: found by the rough search and measured over the game area.
BENCHMARK_CAPTURE(FirstLocate, scale_1_1, std::string("1.1"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FirstLocate, scale_1_2, std::string("1.2"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FirstLocate, scale_1_33, std::string("1.33"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FirstLocate, scale_3, std::string("3"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SteadyLocate, scale_1, std::string("1"))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(SteadyLocate, scale_2, std::string("2"))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(SteadyLocate, scale_1_33, std::string("1.33"))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(CaptureAndScan, scale_1, std::string("1"))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(CaptureAndScan, scale_2, std::string("2"))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ScanOnly, scale_1, std::string("1"))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ScanOnly, scale_2, std::string("2"))->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
