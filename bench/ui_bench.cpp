// The main window's own costs: one tick of the idle hint loop with the game located (the look at the
// game, the plan, the snapshot the view paints from), on the in-memory desktop showing a screenshot of
// the practice table; and one paint of the board view into an image, on Qt's offscreen platform.
#include "engine/game_session.h"
#include "platform/fake/fake_desktop.h"
#include "ui/board_view.h"
#include "ui/main_controller.h"
#include "ui/toolkit_scaling.h"

#include <QApplication>
#include <QByteArray>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <filesystem>
#include <string>

namespace {

// A window that only takes the snapshot the real one paints from.
class SnapshotHost : public MainWindowHost {
public:
    MainController* controller = nullptr;
    SessionSnapshot shown;
    void StartTimer(TimerId, int) override {}
    void StopTimer(TimerId) override {}
    void RefreshView() override {
        if (controller)
            shown = controller->ViewSnapshot();
    }
    void PutInFront(bool) override {}
    void SetBusy(bool) override {}
    void SettingsApplied(const Settings&, bool) override {}
    bool OwnWindowOpen() const override { return false; }
};

// The table of seed 1 in a browser window on the in-memory desktop, with the window's controller.
struct LocatedGame {
    FakeDesktop desktop;
    GameSession session{desktop};
    Config config{(std::filesystem::temp_directory_path() / "twinfold-ui-bench.ini").string()};
    SnapshotHost host;
    MainController controller{session, config, host, {}};

    bool Open() {
        PixelImage shot;
        if (!shot.LoadPng(std::string(TWINFOLD_SOURCE_DIR) + "/tests/fixtures/window/seed-1.png"))
            return false;
        const WindowId window = desktop.AddWindow({.title = "Twinfold Solitaire - Chromium",
                                                   .rect = {37, 23, 37 + shot.Width(), 23 + shot.Height()}});
        desktop.Draw(window, shot, {0, 0});
        host.controller = &controller;
        controller.Open();
        for (int look = 0; look < 8 && !host.shown.boardFound; ++look)
            Tick();
        return host.shown.boardFound;
    }
    void Tick() {
        desktop.Advance(MainController::kIdleHintMs);
        controller.OnTimer(TimerId::IdleHint);
    }
};

void IdleHintTick(benchmark::State& state) {
    LocatedGame game;
    if (!game.Open()) {
        state.SkipWithError("the game was not located");
        return;
    }
    for (auto _ : state)
        game.Tick();
    state.counters["cards"] = game.host.shown.position.state.CountCards();
}

void BoardViewPaint(benchmark::State& state) {
    LocatedGame game;
    if (!game.Open()) {
        state.SkipWithError("the game was not located");
        return;
    }
    const SessionSnapshot snapshot = game.host.shown;
    QImage image(231, 151, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&image);
        PaintBoardView(painter, image.size(), snapshot);
    }
    benchmark::DoNotOptimize(image.constBits());
}

} // namespace

BENCHMARK(IdleHintTick)->Unit(benchmark::kMicrosecond);
BENCHMARK(BoardViewPaint)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
    DisableToolkitScaling();
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
