// The program's own work in one worker cycle, without the fixed pauses and clicks: reading a captured
// game area and planning the next move, over the practice table's window fixtures that show a table.
// Prints the median and the worst time per cycle.
#include "board/twinfold_board.h"
#include "platform/fake/fake_desktop.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct Fixture {
    std::string name;
    CExtBitmap picture; // the 500 x 490 game area as the scan captures it
    int bits = 0;
};

// Finds the game in a window screenshot with the program's own locator and captures its game area.
bool Prepare(const std::filesystem::path& file, Fixture& out) {
    CExtBitmap shot;
    if (!shot.LoadPng(file.string()))
        return false;
    CFakeDesktop desktop;
    const ScopedDesktop scope(desktop);
    GameScreen::ResetDiscovery();
    const WindowId window = desktop.AddWindow({.rect = {0, 0, shot.Width(), shot.Height()}});
    desktop.Draw(window, shot, {0, 0});
    CTwinfoldBoard board;
    board.CheckGameWindow();
    bool located = false;
    for (int cycle = 0; cycle < 6 && !located; ++cycle)
        located = board.m_screen.Locate();
    Rect area;
    board.GetGameRect(area);
    const bool ok = located && out.picture.CaptureScreen(area, out.bits);
    GameScreen::ResetDiscovery();
    out.name = file.filename().string();
    return ok;
}

} // namespace

int main() {
    const std::filesystem::path folder = std::filesystem::path(TWINFOLD_SOURCE_DIR) / "tests/fixtures/window";
    std::vector<Fixture> fixtures;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() != ".png" || name.rfind("screen-", 0) == 0)
            continue;
        Fixture f;
        if (Prepare(entry.path(), f))
            fixtures.push_back(std::move(f));
    }
    if (fixtures.empty()) {
        std::fprintf(stderr, "cycle_bench: no fixtures under %s\n", folder.c_str());
        return 1;
    }

    // A board with the game located, as in a running cycle: the scan then reads the cards.
    CExtBitmap shot;
    shot.LoadPng((folder / "seed-1.png").string());
    CFakeDesktop desktop;
    const ScopedDesktop scope(desktop);
    GameScreen::ResetDiscovery();
    const WindowId window = desktop.AddWindow({.rect = {0, 0, shot.Width(), shot.Height()}});
    desktop.Draw(window, shot, {0, 0});
    CTwinfoldBoard board;
    board.CheckGameWindow();
    for (int cycle = 0; cycle < 6 && !board.m_screen.Locate(); ++cycle) {
    }
    std::vector<double> times;
    constexpr int kRuns = 40;
    for (int run = 0; run < kRuns; ++run)
        for (const Fixture& f : fixtures) {
            const auto start = std::chrono::steady_clock::now();
            board.ScanPicture(f.picture, f.bits);
            MoveData move;
            board.PlanNextMove(move);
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
