// The scanner on its own: what it reads of a capture comes back as a value, and of the engine's state
// it knows only the facts it is given.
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

} // namespace
