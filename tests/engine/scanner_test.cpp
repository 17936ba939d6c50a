// The scanner on its own: what it reads of a capture comes back as a value, and of the engine's state
// it knows only the facts it is given. Then the scanner as the engine runs it: what each failure leaves
// in the engine's state, the wait for an anchor not located, the window the scan follows.
#include "engine/scanner.h"
#include "screen/screen_capture.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

namespace {

// A scanner of its own that has found and located the game on the desktop of `game`, and the game
// area's picture as a scan captures it.
struct LocatedScanner {
    explicit LocatedScanner(GameOnDesktop& game) : scanner(game.desktop) {
        const WindowCheck check = scanner.CheckGameWindow(kNoWindow, kNoWindow);
        found = check.found;
        for (int cycle = 0; cycle < 6 && !located; ++cycle)
            located = scanner.Locator().Locate().has_value();
        Rect window;
        game.desktop.GetWindowRect(found, window);
        captured =
            CaptureScreen(game.desktop, scanner.Locator().Location().GameAreaOnScreen(window), picture, bits);
    }

    Scanner scanner;
    WindowId found = kNoWindow;
    bool located = false;
    bool captured = false;
    PixelImage picture;
    int bits = 0;
};

TEST(Scanner, ATableIsReadIntoTheResultNotIntoAnyState) {
    GameOnDesktop game(FixtureNamed("window/seed-1.png"));
    LocatedScanner s(game);
    ASSERT_EQ(s.found, game.window);
    ASSERT_TRUE(s.located && s.captured);

    const struct {
        const char* name;
        bool autoplay;
        bool gameFinished;
        StatusText status;
    } cases[] = {
        {"watching", false, false, StatusText::Monitoring},
        {"playing", true, false, StatusText::Playing},
        {"a game ended while playing", true, true, StatusText::Monitoring},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScanFacts facts;
        facts.autoplay = c.autoplay;
        facts.gameFinished = c.gameFinished;
        const ScanResult r = s.scanner.ScanPicture(s.picture, s.bits, facts);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.boardFound, true);
        EXPECT_EQ(r.drawBoard, true);
        EXPECT_EQ(r.screenInView, GameScreen::None);
        ASSERT_TRUE(r.current.has_value());
        EXPECT_GT(r.current->CountCards(), 0);
        EXPECT_FALSE(r.click || r.newGame || r.dropGameWindow || r.clearHint);
    }
}

TEST(Scanner, APaletteCaptureDropsTheWindowAndSaysWhy) {
    GameOnDesktop game(FixtureNamed("window/seed-1.png"));
    LocatedScanner s(game);
    ASSERT_TRUE(s.located && s.captured);
    const struct {
        WindowId last;
        StatusText status;
    } cases[] = {{game.window, StatusText::NoColourMode}, {kNoWindow, StatusText::GameNotFound}};
    for (const auto& c : cases) {
        ScanFacts facts;
        facts.lastGameWindow = c.last;
        const ScanResult r = s.scanner.ScanPicture(s.picture, 8, facts);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.boardFound, false);
        EXPECT_TRUE(r.dropGameWindow);
        EXPECT_FALSE(r.current.has_value()) << "nothing is read at 256 colours";
    }
}

TEST(Scanner, AScreensAnswerIsAClickForTheEngineToMake) {
    GameOnDesktop game(FixtureNamed("window/screen-01-table-cleared.png"));
    LocatedScanner s(game);
    ASSERT_TRUE(s.located && s.captured);
    ScanFacts facts;
    facts.clicksAllowed = true;
    const ScanResult r = s.scanner.ScanPicture(s.picture, s.bits, facts);
    EXPECT_EQ(r.screenInView, GameScreen::TableCleared);
    EXPECT_EQ(r.click, (Point{260, 295}));
    EXPECT_EQ(r.showScreenPicture, true);
    EXPECT_EQ(r.screenPicture, 5094);
    EXPECT_EQ(r.boardFound, false);
    EXPECT_TRUE(r.clearHint);
    EXPECT_TRUE(game.desktop.Events().empty()) << "the scanner itself clicks nothing";
}

// The failure table of the scan: what each failure leaves in the flags, the status and the window.
TEST(Recognition, ScanFailures) {
    const PixelImage table = LoadPicture(FixtureNamed("window/seed-1.png").Path());
    const PixelImage gameOver = LoadPicture(FixtureNamed("window/screen-12-game-over.png").Path());
    const PixelImage popup = LoadPicture(FixtureNamed("window/screen-03-special-offer.png").Path());
    const PixelImage noCard = LoadPicture(FixtureNamed("window/no-card.png").Path());
    enum class LastWindow { Live, Closed, None };
    struct Case {
        const char* name;
        const PixelImage& picture;
        bool holdButton = false;
        bool captureFails = false;
        int bitsPerPixel = 32;
        LastWindow last = LastWindow::Live;
        const char* status;
        bool windowCleared;
        bool positionKept; // nothing read: the position of the last scan stays
    };
    const Case cases[] = {
        {"mouse held", table, true, false, 32, LastWindow::Live, " Waiting", false, true},
        {"capture fails, last window gone", table, false, true, 32, LastWindow::Closed, "Game Not Found",
         true, true},
        {"capture fails, never a window", table, false, true, 32, LastWindow::None, "Game Not Found", true,
         true},
        {"capture fails, last window there", table, false, true, 32, LastWindow::Live, " Waiting", true,
         true},
        {"8-bit screen, last window gone", gameOver, false, false, 8, LastWindow::Closed, "Game Not Found",
         true, true},
        {"8-bit screen", gameOver, false, false, 8, LastWindow::Live, "256 color mode is not supported", true,
         true},
        {"a game screen handled", popup, false, false, 32, LastWindow::Live, "Monitoring game...", false,
         true},
        {"table in view, no card read", noCard, false, false, 32, LastWindow::Live, "Monitoring game...",
         false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameOnDesktop game(c.picture);
        ASSERT_TRUE(game.Locate());
        TestEngine& engine = game.engine;
        engine.SetPosition("K/-/-/-/-/-/-/- 5. 3 2");
        engine.inside.hintMove = Move{0, 0, 0, 1, 3};
        engine.inside.boardFound = true;
        engine.inside.screenInView = static_cast<GameScreen>(99);
        if (c.last == LastWindow::Closed) {
            engine.inside.lastGameWnd = game.desktop.AddWindow();
            game.desktop.CloseWindow(engine.LastGameWindow());
        } else if (c.last == LastWindow::None) {
            engine.inside.lastGameWnd = kNoWindow;
        }
        game.desktop.HoldButton(FakeDesktop::Button::Left, c.holdButton);
        {
            const auto still = engine.HoldStill();
            const Rect area = c.captureFails ? Rect{} : game.GameArea();
            if (c.bitsPerPixel == 32) {
                EXPECT_TRUE(engine.ScanBoard(&area));
            } else {
                PixelImage picture;
                int bits = 0;
                ASSERT_TRUE(CaptureScreen(game.desktop, area, picture, bits));
                EXPECT_TRUE(engine.ScanPicture(picture, c.bitsPerPixel));
            }
        }
        EXPECT_FALSE(engine.BoardFound());
        EXPECT_EQ(engine.GetStatusText(), c.status);
        EXPECT_EQ(engine.GameWindow() == kNoWindow, c.windowCleared);
        const std::string position = FormatPosition(CurrentPosition(engine));
        EXPECT_EQ(position, c.positionKept ? "K/-/-/-/-/-/-/- 5. 3 2" : "-/-/-/-/-/-/-/- .. - 0");
        const bool screenHandled = std::string(c.name) == "a game screen handled";
        EXPECT_EQ(GameScreenNumber(engine.GameScreenInView()),
                  screenHandled                                             ? 3
                  : (c.holdButton || c.captureFails || c.bitsPerPixel == 8) ? 99
                                                                            : 0)
            << "the game screens are looked at only after the capture and the colour depth";
        EXPECT_EQ(engine.GetHint().has_value(), !screenHandled) << "a handled screen clears the hint";
    }
}

// Without a located anchor the table is not read, and after more than ten such cycles the game
// window is dropped so that it is searched for again.
TEST(Recognition, AnAnchorNotLocatedWaitsAndAfterTenCyclesDropsTheWindow) {
    GameOnDesktop game(LoadPicture(FixtureNamed("window/seed-1.png").Path()));
    ASSERT_TRUE(game.engine.CheckGameWindow());
    ASSERT_EQ(game.engine.Locator().Location().origin, (Point{0, 0}));
    const PixelImage picture = LoadPicture(FixtureNamed("area-seed-2024.png").Path());
    for (int cycle = 1; cycle <= 11; ++cycle) {
        SCOPED_TRACE(cycle);
        EXPECT_TRUE(game.engine.ScanPicture(picture, 32));
        EXPECT_FALSE(game.engine.BoardFound());
        EXPECT_EQ(game.engine.GetStatusText(), " Waiting");
        EXPECT_EQ(game.engine.inside.waitCount, cycle);
        EXPECT_EQ(game.engine.GameWindow() == kNoWindow, cycle > 10);
        EXPECT_EQ(game.engine.GetCurrent().CountCards(), 0);
    }
}

// The engine follows the game into the window it was found in, below a plain window that was the
// top-most candidate when the engine first looked; while a window covers the game it waits.
TEST(Recognition, TheBoardReadsTheGameBelowALargePlainWindow) {
    const Fixture& f = FixtureNamed("window/seed-1.png");
    GameOnDesktop game(f);
    const WindowId terminal = game.desktop.AddWindow(
        {.title = "Terminal", .classInstance = "xterm", .className = "XTerm", .rect = {1000, 30, 1600, 620}});
    ASSERT_TRUE(game.engine.CheckGameWindow());
    EXPECT_EQ(game.engine.GameWindow(), terminal) << "the top-most candidate, until the game is found";

    EXPECT_TRUE(game.engine.ScanCycle());
    EXPECT_EQ(game.engine.GameWindow(), game.window);
    EXPECT_EQ(game.engine.LastGameWindow(), game.window);
    EXPECT_TRUE(Differences(CurrentPosition(game.engine), AsTheScanSeesIt(ParseOrFail(f.position))).empty());

    GameOnDesktop covered(f);
    covered.desktop.AddWindow({.title = "Terminal", .rect = {400, 300, 1000, 890}});
    ASSERT_TRUE(covered.engine.CheckGameWindow());
    for (int cycle = 0; cycle < 6; ++cycle)
        EXPECT_FALSE(covered.engine.ScanCycle()) << cycle;
    EXPECT_EQ(covered.engine.GetStatus(), StatusText::Waiting);
}

// A browser whose zoom is below 100 % shows the game smaller than its own pixels, some left out: it is not
// read, and the status says why and what to do, instead of " Waiting".
TEST(Recognition, AGameShownSmallerThanOneToOneIsSaidSo) {
    const Fixture& f = FixtureNamed("window/seed-1.png");
    const PixelImage full = LoadPicture(f.Path());
    constexpr double kZoom = 0.8;
    PixelImage smaller(static_cast<int>(full.Width() * kZoom), static_cast<int>(full.Height() * kZoom));
    for (int y = 0; y < smaller.Height(); ++y)
        for (int x = 0; x < smaller.Width(); ++x)
            smaller.Row(y)[x] =
                full.Row(static_cast<int>((y + 0.5) / kZoom))[static_cast<int>((x + 0.5) / kZoom)];
    GameOnDesktop game(smaller);
    ASSERT_TRUE(game.engine.CheckGameWindow());
    for (int cycle = 0; cycle < 6; ++cycle)
        EXPECT_FALSE(game.engine.ScanCycle()) << cycle;
    EXPECT_EQ(game.engine.GetStatus(), StatusText::ShownTooSmall);

    GameOnDesktop shown(f);
    ASSERT_TRUE(shown.engine.CheckGameWindow());
    EXPECT_TRUE(shown.engine.ScanCycle());
    EXPECT_NE(shown.engine.GetStatus(), StatusText::ShownTooSmall);
}

} // namespace

// Once found, a game shown at a scale stays found cycle after cycle on every screen, the start screen
// (found by its play button) too: the search around the last match must hold the whole picture that
// matched, at its scale. Losing it every other cycle turned the status to " Waiting" at every other look.
TEST(ScannerAtAScale, TheGameStaysFoundCycleAfterCycleOnEveryScreen) {
    constexpr int kCycles = 8;
    for (const ScaledFixture& f : LoadScaledFixtures()) {
        SCOPED_TRACE(f.file);
        GameOnDesktop game(LoadPicture(f.Path()));
        ASSERT_TRUE(game.Locate());
        const GameLocation first = game.engine.Locator().Location();
        for (int cycle = 0; cycle < kCycles; ++cycle) {
            const std::optional<GameLocation> again = game.engine.Locate();
            ASSERT_TRUE(again.has_value()) << "cycle " << cycle;
            EXPECT_EQ(again->origin, first.origin) << "cycle " << cycle;
            EXPECT_NEAR(again->scale, f.scale, kMeasuredScaleLeeway);
        }
    }
}

// The start screen at a scale, found by its play button, gives way to the dealt table at the same place:
// the table's anchor is found at once where the button's edge was, with no cycle lost.
TEST(ScannerAtAScale, TheDealtTableIsFoundWhereTheStartScreensButtonWas) {
    for (const char* scale : {"1.25", "1.5", "2"}) {
        SCOPED_TRACE(scale);
        const auto scaled = [&](const std::string& name) {
            return LoadPicture(std::string(TWINFOLD_SOURCE_DIR) + "/tests/fixtures/scaled/" + name + scale +
                               ".png");
        };
        GameOnDesktop game(scaled("screen-13-start-"));
        ASSERT_TRUE(game.Locate());
        const GameLocation start = game.engine.Locator().Location();
        game.desktop.Draw(game.window, scaled("no-cell-"), {0, 0});
        for (int cycle = 0; cycle < 4; ++cycle) {
            const std::optional<GameLocation> dealt = game.engine.Locate();
            ASSERT_TRUE(dealt.has_value()) << "cycle " << cycle;
            EXPECT_EQ(dealt->origin, start.origin);
        }
    }
}
