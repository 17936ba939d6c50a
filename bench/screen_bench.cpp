#include "platform/fake/fake_desktop.h"
#include "platform/x11/x11_desktop.h"
#include "screen/game_locator.h"
#include "screen/template_match.h"
#include "screen/window_search.h"
#include "screen/zoom_reset.h"
#include "tests/test_pictures.h"
#include "tests/xserver/test_window.h"
#include "tests/xserver/xvfb_server.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>
#include <optional>

namespace {

// Smooth gradients with fine noise, like a photograph or a rendered web page: neighbouring pixels are
// close, so a template's first pixels often match and a position costs more than one read.
PixelImage PhotoLike(int width, int height) {
    PixelImage out(width, height);
    std::uint32_t noise = 12345;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            noise = noise * 1664525u + 1013904223u;
            const int n = static_cast<int>(noise >> 28);
            const int r = static_cast<int>(128 + 100 * std::sin(x / 97.0) * std::cos(y / 53.0)) + n;
            const int g = static_cast<int>(128 + 90 * std::sin((x + y) / 71.0)) + n;
            const int b = static_cast<int>(128 + 80 * std::cos(x / 41.0 - y / 89.0)) + n;
            out.Row(y)[x] = static_cast<std::uint32_t>(std::clamp(r, 0, 255) << 16 |
                                                       std::clamp(g, 0, 255) << 8 | std::clamp(b, 0, 255));
        }
    return out;
}

// One Xvfb of 1920 x 1080 for all capture benchmarks, with a window of known pixels on it.
struct XvfbDisplay {
    XvfbServer server{{.width = 1920, .height = 1080, .windowManager = false}};
    std::unique_ptr<X11Desktop> desktop;
    std::unique_ptr<TestWindow> window;

    XvfbDisplay() {
        if (!server.Ok())
            return;
        std::string problem;
        desktop = X11Desktop::Connect(server.Display().c_str(), problem);
        window = std::make_unique<TestWindow>(
            server.Display(), TestWindow::Setup{.x = 0, .y = 0, .width = 1920, .height = 1080});
        window->SetPicture(PhotoLike(1920, 1080));
        window->Map();
    }
};

XvfbDisplay& Display() {
    static XvfbDisplay display;
    return display;
}

// A second Xvfb whose captures are read from the windows' own pictures, as on XWayland.
XvfbDisplay& WindowCopyDisplay() {
    static XvfbDisplay display;
    if (display.desktop)
        display.desktop->CopyWindows();
    return display;
}

void BM_CaptureXvfb(benchmark::State& state) {
    XvfbDisplay& d = Display();
    if (!d.desktop) {
        state.SkipWithError("no Xvfb");
        return;
    }
    const Rect r{100, 80, 100 + static_cast<int>(state.range(0)), 80 + static_cast<int>(state.range(1))};
    PixelImage shot;
    int bpp = 0;
    for (auto _ : state) {
        d.desktop->CaptureScreen(r, shot, bpp);
        benchmark::DoNotOptimize(shot.Pixels().data());
    }
    state.SetLabel(d.desktop->UsesSharedMemory() ? "MIT-SHM" : "GetImage");
    state.SetItemsProcessed(state.iterations() * r.Width() * r.Height());
}
BENCHMARK(BM_CaptureXvfb)->Args({500, 490})->Args({1920, 1080})->Unit(benchmark::kMillisecond);

// The benchmark's own pictures in place of the game's anchor and play-button templates.
class StandInTemplates {
public:
    void PutInto(GameLocator& locator) const {
        for (int i = 0; i < 5; ++i)
            locator.Search().OverrideTemplate(kIds[i], &pictures[i]);
    }

    const PixelImage& Anchor() const { return pictures[0]; }

private:
    static constexpr int kIds[] = {GameLocator::kAnchorFirst, GameLocator::kAnchorSecond,
                                   GameLocator::kAnchorThird, GameLocator::kPlayButtonEdge,
                                   GameLocator::kPlayButtonEdgeSecond};
    const PixelImage pictures[5] = {Pattern(15, 15, 165), Pattern(15, 15, 188), Pattern(11, 11, 187),
                                    Pattern(7, 23, 166), Pattern(8, 23, 167)};
};

// Times the locating cycle that searches region `step`. Steps 1 to 6 search a region without the game
// (every form is tried and fails), so the cycles before it are run, untimed, for each measurement; step
// 7 is the steady state around the last match, which the caller has found first. A new locator on the
// same desktop starts each measurement of steps 1 to 6.
void TimeLocateStep(benchmark::State& state, Desktop& desktop, const StandInTemplates& templates,
                    GameLocator& locator, int step) {
    std::optional<GameLocator> fresh;
    for (auto _ : state) {
        GameLocator* timed = &locator;
        if (step < 7) {
            state.PauseTiming();
            fresh.emplace(desktop);
            templates.PutInto(*fresh);
            for (int i = 1; i < step; ++i)
                fresh->Locate();
            timed = &*fresh;
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(timed->Locate());
    }
}

// The locator on a 1920 x 1080 browser window of an in-memory desktop.
void BM_LocateStep(benchmark::State& state) {
    const int step = static_cast<int>(state.range(0));
    FakeDesktop desktop(1940, 1100);
    const WindowId w = desktop.AddWindow(FakeDesktop::WindowSetup{.rect = {0, 0, 1920, 1080}});
    desktop.Draw(w, PhotoLike(1920, 1080), {0, 0});
    const StandInTemplates templates;
    if (step == 7)
        desktop.Draw(w, templates.Anchor(), {1400, 900});
    GameLocator locator(desktop);
    templates.PutInto(locator);
    if (step == 7)
        while (!locator.Locate()) {
        }
    TimeLocateStep(state, desktop, templates, locator, step);
}
BENCHMARK(BM_LocateStep)->DenseRange(1, 7)->Unit(benchmark::kMillisecond);

// Locating cycles, one region step after another, in a 1920 x 1080 browser window that shows no game and
// does not change: the idle cost of a program left running beside a browser on another page.
void BM_LocateUnchanged(benchmark::State& state) {
    FakeDesktop desktop(1940, 1100);
    const WindowId w = desktop.AddWindow(FakeDesktop::WindowSetup{.rect = {0, 0, 1920, 1080}});
    desktop.Draw(w, PhotoLike(1920, 1080), {0, 0});
    const StandInTemplates templates;
    GameLocator locator(desktop);
    templates.PutInto(locator);
    for (auto _ : state)
        benchmark::DoNotOptimize(locator.Locate());
}
BENCHMARK(BM_LocateUnchanged)->Unit(benchmark::kMillisecond);

// The same locating cycles on the real X server, in a 1920 x 1080 window: each cycle copies (MIT-SHM)
// only the region it searches, and once found the neighbourhood of the last match, as the running
// program does.
void BM_LocateStepXvfb(benchmark::State& state) {
    const int step = static_cast<int>(state.range(0));
    XvfbDisplay& d = Display();
    if (!d.desktop) {
        state.SkipWithError("no Xvfb");
        return;
    }
    const StandInTemplates templates;
    PixelImage picture = PhotoLike(1920, 1080);
    if (step == 7)
        for (int y = 0; y < 15; ++y)
            for (int x = 0; x < 15; ++x)
                picture.Row(900 + y)[1400 + x] = templates.Anchor().Row(y)[x];
    d.window->SetPicture(picture);
    GameLocator locator(*d.desktop);
    templates.PutInto(locator);
    if (step == 7 && !Eventually([&] { return locator.Locate().has_value(); })) {
        state.SkipWithError("the anchor was not found on the X server");
        return;
    }
    TimeLocateStep(state, *d.desktop, templates, locator, step);
    d.window->SetPicture(PhotoLike(1920, 1080));
}
BENCHMARK(BM_LocateStepXvfb)->DenseRange(1, 7)->Unit(benchmark::kMillisecond);

// What a worker cycle costs the screen once the game is found, on the real X server: a locating cycle
// around the last match, the play-button search that answers game screens, and the capture of the
// 500 x 490 game area that recognition reads. Argument 1: every copy is read from the window's own
// picture, as on XWayland.
void BM_SteadyCycleXvfb(benchmark::State& state) {
    XvfbDisplay& d = state.range(0) ? WindowCopyDisplay() : Display();
    if (!d.desktop) {
        state.SkipWithError("no Xvfb");
        return;
    }
    const StandInTemplates templates;
    PixelImage picture = PhotoLike(1920, 1080);
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 15; ++x)
            picture.Row(300 + y)[700 + x] = templates.Anchor().Row(y)[x];
    d.window->SetPicture(picture);
    GameLocator locator(*d.desktop);
    templates.PutInto(locator);
    if (!Eventually([&] { return locator.Locate().has_value(); })) {
        state.SkipWithError("the anchor was not found on the X server");
        return;
    }
    // The browser in the foreground has had its zoom chord after three seconds, as in a running game;
    // until then every cycle asks which window is active.
    d.desktop->Activate(d.window->Id());
    Eventually(
        [&] {
            const bool located = locator.Locate().has_value();
            if (locator.ZoomChordDue()) {
                d.desktop->TypeChord(ZoomReset::kChord);
                locator.ZoomChordSent();
            }
            return located && !locator.ZoomResetPending();
        },
        std::chrono::seconds(5));
    const Point origin = locator.Location().origin;
    const Rect area{origin.x - 89, origin.y - 19, origin.x - 89 + 500, origin.y - 19 + 490};
    PixelImage game;
    int bpp = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(locator.Locate());
        benchmark::DoNotOptimize(locator.FindPlayButton());
        d.desktop->CaptureScreen(area, game, bpp);
        benchmark::DoNotOptimize(game.Pixels().data());
    }
    d.window->SetPicture(PhotoLike(1920, 1080));
}
BENCHMARK(BM_SteadyCycleXvfb)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_MatchTemplatePhoto(benchmark::State& state) {
    const PixelImage region = PhotoLike(960, 540);
    PixelImage tpl = region.Crop({300, 200, 315, 215});
    tpl.Row(7)[7] ^= 0x00FFFFFF; // a template that is almost in the picture, but not quite
    Point centre;
    for (auto _ : state)
        benchmark::DoNotOptimize(MatchTemplate(region, tpl, 25, centre));
}
BENCHMARK(BM_MatchTemplatePhoto)->Unit(benchmark::kMillisecond);

void BM_MatchTemplateFlat(benchmark::State& state) {
    const PixelImage region(960, 540, 0x00C0C0C0);
    PixelImage tpl(15, 15, 0x00C0C0C0);
    tpl.Row(14)[14] = 0x00000000; // every template pixel matches everywhere but this one
    Point centre;
    for (auto _ : state)
        benchmark::DoNotOptimize(MatchTemplate(region, tpl, 25, centre));
}
BENCHMARK(BM_MatchTemplateFlat)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
