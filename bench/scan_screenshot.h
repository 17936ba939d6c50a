#pragma once

#include "app/screenshot_game.h"
#include "tests/support/session_probe.h"

#include <benchmark/benchmark.h>
#include <string>

// One scan of the game area of the screenshot at `path`, with the game located in it as in a running
// cycle (at a scale above 1, on the game area already read back at 1:1): what recognition costs once
// the capture is in.
inline void ScanScreenshot(benchmark::State& state, const std::string& path) {
    PixelImage shot;
    if (!shot.LoadPng(path)) {
        state.SkipWithError("fixture missing");
        return;
    }
    ScreenshotGame game(shot);
    PixelImage picture;
    int bits = 0;
    if (!game.Locate() || !game.CaptureGameArea(picture, bits)) {
        state.SkipWithError("game not located");
        return;
    }
    Engine& engine = SessionProbe::EngineOf(game.Session());
    for (auto _ : state) {
        benchmark::DoNotOptimize(engine.ScanPicture(picture, bits));
    }
    state.counters["cards"] = engine.GetCurrent().CountCards();
}
