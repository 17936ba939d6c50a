#pragma once

#include "support/engine_fixture.h"

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// The screenshots of the practice table under tests/fixtures and their manifest, fixtures.txt:
// one line per picture with the screen shown (0 = the card table), the top-left of the game area in
// the picture and the position the table itself reported.
struct Fixture {
    std::string file; // relative to tests/fixtures
    int screen = 0;
    Point area;
    std::string position;

    bool IsWindow() const { return file.rfind("window/", 0) == 0; }
    bool IsRankSheet() const { return file.rfind("ranks/", 0) == 0; }
    std::string Path() const { return std::string(TWINFOLD_SOURCE_DIR) + "/tests/fixtures/" + file; }
};

inline std::vector<Fixture> LoadFixtures() {
    std::vector<Fixture> out;
    std::ifstream in(std::string(TWINFOLD_SOURCE_DIR) + "/tests/fixtures/fixtures.txt");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        Fixture f;
        std::string screen, area;
        std::getline(fields, f.file, '\t');
        std::getline(fields, screen, '\t');
        std::getline(fields, area, '\t');
        std::getline(fields, f.position);
        f.screen = std::stoi(screen);
        const auto comma = area.find(',');
        f.area = {std::stoi(area.substr(0, comma)), std::stoi(area.substr(comma + 1))};
        out.push_back(f);
    }
    return out;
}

// The screenshots of the practice table shown at a scale above 1, from tests/fixtures/scaled/scaled.txt:
// the file, the browser, the scale, the screen shown (0 = the card table) and the position the table
// shows.
struct ScaledFixture {
    std::string file; // relative to tests/fixtures
    std::string browser;
    double scale = 1;
    int screen = 0;
    std::string position;

    std::string Path() const { return std::string(TWINFOLD_SOURCE_DIR) + "/tests/fixtures/" + file; }
};

// How far the scale the program measures may lie from the one the browser was set to: where the browser
// gives a pixel on a game line's edge now to one line and now to the other, a scale a little off
// explains the picture as well, and leaves every game pixel where it is (half a pixel across the game).
inline constexpr double kMeasuredScaleLeeway = 0.001;

inline std::vector<ScaledFixture> LoadScaledFixtures() {
    std::vector<ScaledFixture> out;
    std::ifstream in(std::string(TWINFOLD_SOURCE_DIR) + "/tests/fixtures/scaled/scaled.txt");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        ScaledFixture f;
        std::string scale, screen;
        std::getline(fields, f.file, '\t');
        std::getline(fields, f.browser, '\t');
        std::getline(fields, scale, '\t');
        std::getline(fields, screen, '\t');
        std::getline(fields, f.position);
        f.scale = std::stod(scale);
        f.screen = std::stoi(screen);
        out.push_back(f);
    }
    return out;
}

inline std::vector<Fixture> FixturesWhere(bool (*keep)(const Fixture&)) {
    std::vector<Fixture> out;
    for (const Fixture& f : LoadFixtures())
        if (keep(f))
            out.push_back(f);
    return out;
}

inline const Fixture& FixtureNamed(const std::string& file) {
    static const std::vector<Fixture> s_all = LoadFixtures();
    for (const Fixture& f : s_all)
        if (f.file == file)
            return f;
    ADD_FAILURE() << "no fixture " << file;
    static const Fixture s_none;
    return s_none;
}

inline PixelImage LoadPicture(const std::string& path) {
    PixelImage picture;
    EXPECT_TRUE(picture.LoadPng(path)) << path;
    return picture;
}

// What the scan cannot know: it never marks a stock card as raised.
inline Position AsTheScanSeesIt(Position p) {
    for (int i = 0; i < p.state.stock.GetSize(); ++i)
        p.state.stock.GetAt(i).selected = false;
    return p;
}

// Card-by-card differences between a position read and the one shown, in words; empty when equal.
inline std::vector<std::string> Differences(const Position& read, const Position& shown) {
    std::vector<std::string> out;
    auto card = [](const Card& c) {
        return c.rank == 0 ? std::string("none")
                           : std::string(1, RankLetter(c.rank)) + (c.selected ? "*" : "");
    };
    auto compare = [&](const std::string& where, const CardSet& a, const CardSet& b) {
        for (int i = 0; i < std::max(a.GetSize(), b.GetSize()); ++i) {
            const std::string x = i < a.GetSize() ? card(a.GetAt(i)) : "none";
            const std::string y = i < b.GetSize() ? card(b.GetAt(i)) : "none";
            if (x != y)
                out.push_back(where + " card " + std::to_string(i) + ": read " + x + ", shows " + y);
        }
    };
    for (int row = 0; row < 4; ++row)
        for (int side = 0; side < 2; ++side)
            compare("pile (" + std::to_string(side) + ", " + std::to_string(row) + ")",
                    read.state.Pile(side, row), shown.state.Pile(side, row));
    compare("stock", read.state.stock, shown.state.stock);
    for (int k = 0; k < 2; ++k) {
        const std::string x = read.cellAvailable[k] ? card(read.state.cells[k]) : "absent";
        const std::string y = shown.cellAvailable[k] ? card(shown.state.cells[k]) : "absent";
        if (x != y)
            out.push_back("cell " + std::to_string(k) + ": read " + x + ", shows " + y);
    }
    if (read.state.meter != shown.state.meter)
        out.push_back("meter: read " + std::to_string(read.state.meter) + ", shows " +
                      std::to_string(shown.state.meter));
    return out;
}

inline Position CurrentPosition(const Engine& engine) {
    return engine.CurrentPosition();
}

// A browser window with the game's title at screen (100, 50), 1000 x 800, showing `anchor` with its
// top-left at window (293, 143), where the tests that stand the anchor in for the game look for it.
inline WindowId AddGameWindowWithAnchor(FakeDesktop& desktop, const PixelImage& anchor) {
    const WindowId window = desktop.AddWindow(
        FakeDesktop::WindowSetup{.title = "Twinfold Solitaire - Chromium", .rect = {100, 50, 1100, 850}});
    desktop.Draw(window, anchor, {293, 143});
    return window;
}

// A browser window on the in-memory desktop showing a picture, with an engine whose pauses are recorded.
// The window's top-left lies at screen (37, 23).
class GameOnDesktop {
public:
    static constexpr Point kWindowTopLeft{37, 23};

    // The screen is 1920 x 1080, or larger where the picture needs it (a page shown at a scale above 1).
    explicit GameOnDesktop(const PixelImage& picture)
        : desktop(std::max(1920, kWindowTopLeft.x + picture.Width()),
                  std::max(1080, kWindowTopLeft.y + picture.Height())) {
        window = desktop.AddWindow(
            {.title = "Twinfold Solitaire - Chromium",
             .rect = {kWindowTopLeft.x, kWindowTopLeft.y, kWindowTopLeft.x + picture.Width(),
                      kWindowTopLeft.y + picture.Height()}});
        desktop.Draw(window, picture, {0, 0});
    }
    explicit GameOnDesktop(const Fixture& f) : GameOnDesktop(LoadPicture(f.Path())) {}
    GameOnDesktop(const GameOnDesktop&) = delete;
    GameOnDesktop& operator=(const GameOnDesktop&) = delete;

    // Finds the window and runs locating cycles with the program's own anchor pictures until the game
    // is found (six cycles search the whole window). False when it is not found.
    bool Locate() {
        if (!engine.CheckGameWindow())
            return false;
        for (int cycle = 0; cycle < 6; ++cycle)
            if (engine.Locator().Locate())
                return true;
        return false;
    }

    // The game area in screen coordinates, as the scan cycle computes it.
    Rect GameArea() const { return engine.GameArea(); }

    // Captures the game area and reads it, as a scan cycle does once the game is located.
    bool Scan() {
        const auto still = engine.HoldStill();
        const Rect area = GameArea();
        return engine.ScanBoard(&area);
    }

    // The screen point of a board point, for this window and the located origin.
    Point ScreenOf(Point boardPoint) const {
        const Point origin = engine.Locator().Location().origin;
        return {kWindowTopLeft.x + origin.x - 109 + boardPoint.x,
                kWindowTopLeft.y + origin.y - 19 + boardPoint.y};
    }

    // Primary presses as screen points, in order.
    std::vector<Point> Presses() const {
        std::vector<Point> out;
        for (const auto& e : desktop.Events())
            if (e.kind == FakeDesktop::Event::Kind::Press)
                out.push_back(e.point);
        return out;
    }

    // The engine handed to a session, which owns it from then on; `engine` still reaches it.
    std::unique_ptr<TestEngine> TakeEngine() { return std::move(m_engine); }

    FakeDesktop desktop;
    WindowId window = kNoWindow;

private:
    std::unique_ptr<TestEngine> m_engine = std::make_unique<TestEngine>(desktop);

public:
    TestEngine& engine = *m_engine;
};
