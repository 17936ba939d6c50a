// The game's other screens, from screenshots of the practice table: which row recognises each, and
// what it sets, shows and clicks.
#include "screen/screen_capture.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>
#include <optional>
#include <set>
#include <utility>

namespace {

const char* const kScreenFixtures[] = {"",
                                       "window/screen-01-table-cleared.png",
                                       "window/screen-02-time-is-up.png",
                                       "window/screen-03-special-offer.png",
                                       "window/screen-04-rate-the-game.png",
                                       "window/screen-05-new-feature.png",
                                       "window/screen-06-tournament.png",
                                       "window/screen-07-new-game.png",
                                       "window/screen-08-out-of-moves.png",
                                       "window/screen-09-daily-bonus.png",
                                       "window/screen-10-tip.png",
                                       "window/screen-11-dealing.png",
                                       "window/screen-12-game-over.png",
                                       "window/screen-13-start.png"};

constexpr const char* kPosition = "K/-/-/-/-/-/-/- 5. 3 2";
// After ResetSession: nothing read, no free cell known.
constexpr const char* kEmpty = "-/-/-/-/-/-/-/- xx - 0";

bool SamePicture(const PixelImage& shown, int id) {
    PixelImage expected;
    return expected.LoadFromResource(id) && shown.GetSize() == expected.GetSize() &&
           shown.Pixels() == expected.Pixels();
}

// Copies the game-area rectangle r of `from` onto `onto` (both window pictures of the same layout).
void CopyArea(PixelImage& onto, const PixelImage& from, Point area, const Rect& r) {
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            onto.SetPixel(area.x + x, area.y + y, from.GetPixel(area.x + x, area.y + y));
}

struct Flags {
    bool playAgain = true;
    bool clicksAllowed = true;
    bool autoPlay = false;
};

struct Expected {
    int row;
    bool handled;
    const char* status;
    int delay;
    int picture; // 0: none shown
    std::optional<Point> click;
    bool drawBoard;
    bool reset;
    bool gameFinished;
    int gameOverHandled = 0;
    bool checkPresses = true; // the play button is clicked at a random point of its face
};

struct RowCase {
    const char* name;
    int screen;
    Flags flags;
    Expected expect;
};

// Before each case: a position in the model, the board drawn, a status that no row leaves as it is
// unless it sets none, and a game not yet flagged finished.
void Prepare(TestEngine& engine, const Flags& flags) {
    engine.SetPosition(kPosition);
    engine.inside.solver.StartRetry();
    engine.inside.drawBoard = true;
    engine.inside.gameFinished = false;
    engine.inside.gameOverHandled = 0;
    engine.inside.actionDelay = -1;
    engine.inside.boardFound = false;
    engine.SetStatus(StatusText::GameNotFound);
    engine.SetOption(&EngineOptions::playAgain, flags.playAgain);
    engine.inside.clicksAllowed = flags.clicksAllowed;
    engine.inside.autoPlay = flags.autoPlay;
}

void Check(GameOnDesktop& game, const Expected& e) {
    TestEngine& engine = game.engine;
    EXPECT_EQ(GameScreenNumber(engine.GameScreenInView()), e.row);
    EXPECT_EQ(engine.BoardFound(), !e.handled);
    EXPECT_EQ(engine.GetStatusText(), e.status);
    EXPECT_EQ(engine.ActionDelayMs(), e.delay);
    EXPECT_EQ(engine.inside.showScreenPicture, e.picture != 0);
    if (e.picture) {
        EXPECT_TRUE(SamePicture(engine.inside.screenPicture, e.picture)) << "picture " << e.picture;
    }
    const auto presses = game.Presses();
    if (e.click) {
        EXPECT_EQ(presses, std::vector<Point>{game.ScreenOf(*e.click)});
    } else if (e.checkPresses) {
        EXPECT_TRUE(presses.empty());
    }
    EXPECT_EQ(engine.DrawsTable(), e.drawBoard);
    EXPECT_EQ(FormatPosition(CurrentPosition(engine)) == kEmpty, e.reset);
    EXPECT_EQ(!engine.inside.solver.RetryOn(), e.reset);
    EXPECT_EQ(engine.GameFinished(), e.gameFinished);
    EXPECT_EQ(engine.inside.gameOverHandled, e.gameOverHandled);
}

// The end screen `f` as it shows before its Play Again button appears: the button painted over with the
// panel's colour.
PixelImage EndScreenWithoutItsButton(const Fixture& f) {
    PixelImage picture = LoadPicture(f.Path());
    const Colour panel = picture.GetPixel(f.area.x + 120, f.area.y + 255);
    for (int y = 262; y < 300; ++y)
        for (int x = 165; x < 335; ++x)
            picture.SetPixel(f.area.x + x, f.area.y + y, panel);
    return picture;
}

TEST(GameScreens, EachRowOnItsScreen) {
    const char* monitoring = "Monitoring game...";
    const char* untouched = "Game Not Found";
    const Flags off{false, true, false};
    const Flags noMouse{true, false, false};
    const RowCase cases[] = {
        {"1 table cleared", 1, {}, {1, true, monitoring, 1000, 5094, Point{260, 295}, true, false, false}},
        {"1 without the mouse", 1, noMouse, {1, true, monitoring, 1000, 5094, {}, true, false, false}},
        {"2 new game", 2, {}, {2, true, monitoring, 7000, 5092, Point{258, 303}, true, true, false}},
        {"2 play-again off", 2, off, {2, true, monitoring, 1500, 0, {}, true, false, false}},
        {"3 close box", 3, {}, {3, true, monitoring, 1000, 5090, Point{423, 179}, true, false, false}},
        {"4 close disc", 4, {}, {4, true, monitoring, 1000, 5090, Point{415, 200}, true, false, false}},
        {"5 close pill", 5, {}, {5, true, monitoring, 1000, 5090, Point{415, 197}, true, false, false}},
        {"6 close text", 6, {}, {6, true, monitoring, 1000, 5090, Point{410, 185}, true, false, false}},
        {"7 new game?", 7, {}, {7, true, monitoring, 1000, 5092, Point{205, 278}, true, false, false}},
        {"8 out of moves", 8, {}, {8, true, untouched, 1000, 5092, Point{330, 300}, true, true, false, 1}},
        {"8 play-again off", 8, off, {8, true, monitoring, 200, 0, {}, true, false, false, 1}},
        {"9 daily bonus", 9, {}, {9, true, monitoring, 200, 5094, Point{260, 230}, false, false, false}},
        {"10 tip", 10, {}, {10, true, monitoring, 200, 5094, Point{302, 160}, false, false, false}},
        {"11 dealing", 11, {}, {11, true, monitoring, 200, 0, {}, false, false, false}},
        {"12 play again", 12, {}, {12, true, monitoring, 1000, 5093, Point{250, 280}, false, true, false}},
        {"12 play-again off", 12, off, {12, true, monitoring, 500, 0, {}, false, false, true}},
        {"12 without the mouse", 12, noMouse, {12, true, monitoring, 1000, 5093, {}, false, true, false}},
        {"13 play-again off", 13, off, {13, true, monitoring, 500, 0, {}, false, false, true}},
        {"13 not in autoplay", 13, {}, {13, true, monitoring, 1000, 5097, {}, false, true, false}},
    };
    for (const RowCase& c : cases) {
        SCOPED_TRACE(c.name);
        GameOnDesktop game(FixtureNamed(kScreenFixtures[c.screen]));
        ASSERT_TRUE(game.Locate());
        Prepare(game.engine, c.flags);
        game.desktop.ClearEvents();
        EXPECT_TRUE(game.Scan());
        Check(game, c.expect);
    }
}

// In autoplay the start screen's play button, found by the locator's edge pictures, is clicked
// somewhere on its face; then a new game begins in the model.
TEST(GameScreens, Row13ClicksThePlayButtonTheLocatorFinds) {
    const Fixture& f = FixtureNamed(kScreenFixtures[13]);
    for (int attempt = 0; attempt < 5; ++attempt) {
        GameOnDesktop game(f);
        ASSERT_TRUE(game.Locate());
        const Point edge = game.engine.Locator().Location().origin;
        EXPECT_EQ(edge, (Point{f.area.x + 89, f.area.y + 19})) << "found by the play button's left edge";
        Prepare(game.engine, {true, true, true});
        game.desktop.ClearEvents();
        EXPECT_TRUE(game.Scan());
        Check(game, {13, true, "Monitoring game...", 1000, 5097, {}, false, true, false, 0, false});
        ASSERT_EQ(game.desktop.Events().size(), 4u) << "move, press, release, pointer back";
        const Point press = game.desktop.Events()[1].point;
        const Point topLeft{GameOnDesktop::kWindowTopLeft.x + edge.x,
                            GameOnDesktop::kWindowTopLeft.y + edge.y};
        EXPECT_GE(press.x, topLeft.x + 11);
        EXPECT_LT(press.x, topLeft.x + 123);
        EXPECT_GE(press.y, topLeft.y - 6);
        EXPECT_LT(press.y, topLeft.y + 21);
        // The button as the table draws it: 86..232, 8..42 of the game area.
        EXPECT_GE(press.x - GameOnDesktop::kWindowTopLeft.x - f.area.x, 86);
        EXPECT_LE(press.y - GameOnDesktop::kWindowTopLeft.y - f.area.y, 42);
        EXPECT_EQ(game.desktop.Events()[3].point, (Point{0, 0}));
    }
}

// The play button is pressed through the engine's hands, with the checks every card's press gets: no
// press while a button of the user's is down (and autoplay is then told the user pressed) or while a
// window lies over the point, and the pointer is not moved under the user's button.
TEST(GameScreens, Row13PressesThePlayButtonOnlyWhenNothingStandsInTheWay) {
    const Fixture& f = FixtureNamed(kScreenFixtures[13]);
    enum class Hazard { None, SecondaryButtonHeld, WindowOnTop };
    const struct {
        const char* name;
        Hazard hazard;
        std::size_t presses;
        bool userPressed;
    } cases[] = {
        {"nothing in the way", Hazard::None, 1, false},
        {"the user holds the other button", Hazard::SecondaryButtonHeld, 0, true},
        {"a window lies over the button", Hazard::WindowOnTop, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GameOnDesktop game(f);
        ASSERT_TRUE(game.Locate());
        Prepare(game.engine, {true, true, true});
        if (c.hazard == Hazard::SecondaryButtonHeld)
            game.desktop.HoldButton(FakeDesktop::Button::Right, true);
        if (c.hazard == Hazard::WindowOnTop) {
            const Rect area = game.GameArea();
            game.desktop.AddWindow({.title = "note",
                                    .rect = {area.left, area.top, area.left + 260, area.top + 60},
                                    .keepAbove = true});
        }
        game.desktop.ClearEvents();
        EXPECT_TRUE(game.Scan());
        EXPECT_EQ(GameScreenNumber(game.engine.GameScreenInView()), 13);
        EXPECT_EQ(game.Presses().size(), c.presses);
        EXPECT_EQ(game.engine.UserPressed(), c.userPressed);
        if (c.hazard == Hazard::SecondaryButtonHeld) {
            const auto& events = game.desktop.Events();
            EXPECT_TRUE(events.size() <= 1u) << "at most the move there, never back under the user's button";
        }
    }
}

// The practice table's screens shown enlarged (display scale times zoom): each is found, recognised by
// its own row, and answered by one press on the button it draws, the start screen's play button too;
// the card table at a scale answers none.
TEST(GameScreens, EveryScreenShownAtAScaleIsAnsweredOnItsButton) {
    struct Button {
        int x, y, w, h; // as the table draws it, in game-area pixels; w 0: nothing to press
    };
    const Button buttons[14] = {
        {0, 0, 0, 0},       {206, 280, 68, 30}, {196, 290, 84, 26},  {392, 168, 22, 20}, {383, 188, 24, 24},
        {377, 186, 36, 22}, {370, 173, 42, 24}, {150, 264, 80, 28},  {250, 286, 84, 28}, {205, 216, 70, 28},
        {250, 148, 62, 26}, {0, 0, 0, 0},       {170, 264, 160, 30}, {86, 8, 147, 35}};
    std::set<std::pair<double, int>> seen;
    for (const ScaledFixture& f : LoadScaledFixtures()) {
        SCOPED_TRACE(f.file);
        GameOnDesktop game(LoadPicture(f.Path()));
        ASSERT_TRUE(game.Locate());
        EXPECT_NEAR(game.engine.Locator().Location().scale, f.scale, kMeasuredScaleLeeway);
        Prepare(game.engine, {true, true, true});
        game.desktop.ClearEvents();
        game.Scan();
        EXPECT_EQ(GameScreenNumber(game.engine.GameScreenInView()), f.screen);
        const Button& b = buttons[f.screen];
        const auto presses = game.Presses();
        ASSERT_EQ(presses.size(), b.w > 0 ? 1u : 0u);
        if (b.w > 0) {
            // Where the press lands in the game area as the table draws it, to within a game pixel.
            const Rect area = game.GameArea();
            const double x = (presses[0].x - area.left) / f.scale, y = (presses[0].y - area.top) / f.scale;
            EXPECT_GE(x, b.x);
            EXPECT_LT(x, b.x + b.w);
            EXPECT_GE(y, b.y);
            EXPECT_LT(y, b.y + b.h);
        }
        seen.insert({f.scale, f.screen});
    }
    for (const double scale : {1.25, 1.5, 2.0})
        for (int screen = 0; screen <= 13; ++screen)
            EXPECT_TRUE(seen.count({scale, screen})) << "no fixture of screen " << screen << " at " << scale;
    // At the uncommon scales the start screen, found by its play button, and the dealing screen, whose
    // few words tell its scale poorly.
    for (const double scale : {1.1, 1.2, 1.33, 2.5, 3.0})
        for (const int screen : {11, 13})
            EXPECT_TRUE(seen.count({scale, screen})) << "no fixture of screen " << screen << " at " << scale;
}

// The end screen before its Play Again button has appeared: the end is noted, but the row is not
// handled, and the cards are read only if the previous cycle had found the board.
TEST(GameScreens, Row12WithoutItsButtonIsNotHandled) {
    const Fixture& f = FixtureNamed(kScreenFixtures[12]);
    PixelImage picture = EndScreenWithoutItsButton(f);
    GameOnDesktop game(picture);
    ASSERT_TRUE(game.Locate());
    Prepare(game.engine, {true, true, false});
    EXPECT_TRUE(game.Scan());
    EXPECT_EQ(GameScreenNumber(game.engine.GameScreenInView()), 12);
    EXPECT_EQ(game.engine.GetStatusText(), "Monitoring game...");
    EXPECT_FALSE(game.engine.DrawsTable());
    EXPECT_EQ(game.engine.ActionDelayMs(), 500);
    EXPECT_TRUE(game.engine.GameFinished());
    EXPECT_FALSE(game.engine.inside.showScreenPicture);
    EXPECT_TRUE(game.Presses().empty());
    EXPECT_EQ(FormatPosition(CurrentPosition(game.engine)), kPosition) << "not read, not reset";

    game.engine.inside.gameOverHandled = 1;
    game.engine.inside.gameFinished = false;
    game.engine.inside.boardFound = true;
    {
        const auto still = game.engine.HoldStill();
        PixelImage area;
        int bits = 0;
        ASSERT_TRUE(CaptureScreen(game.desktop, game.GameArea(), area, bits));
        EXPECT_FALSE(game.engine.HandleScreens(area));
    }
    EXPECT_FALSE(game.engine.GameFinished()) << "a game already handled as over is not flagged again";
    EXPECT_TRUE(game.engine.BoardFound()) << "left as the earlier cycle set it, so the scan reads on";
}

TEST(GameScreens, RowsOneAndThreeTogetherAnswerRowOne) {
    const Fixture& cleared = FixtureNamed(kScreenFixtures[1]);
    const Fixture& offer = FixtureNamed(kScreenFixtures[3]);
    PixelImage picture = LoadPicture(offer.Path());
    CopyArea(picture, LoadPicture(cleared.Path()), cleared.area, {200, 276, 280, 314});
    GameOnDesktop game(picture);
    ASSERT_TRUE(game.Locate());
    Prepare(game.engine, {});
    EXPECT_TRUE(game.Scan());
    Check(game, {1, true, "Monitoring game...", 1000, 5094, Point{260, 295}, true, false, false});
}

// No screen in view: the table is read; the status says "Playing" only in autoplay before a game end.
TEST(GameScreens, NoRowWithTheGameLocated) {
    const struct {
        Flags flags;
        bool gameFinished;
        const char* status;
    } cases[] = {
        {{true, true, true}, false, "Playing"},
        {{true, true, true}, true, "Monitoring game..."},
        {{true, false, false}, false, "Monitoring game..."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        GameOnDesktop game(FixtureNamed("window/seed-1.png"));
        ASSERT_TRUE(game.Locate());
        Prepare(game.engine, c.flags);
        game.engine.inside.drawBoard = false;
        game.engine.inside.gameFinished = c.gameFinished;
        EXPECT_TRUE(game.Scan());
        EXPECT_EQ(GameScreenNumber(game.engine.GameScreenInView()), 0);
        EXPECT_EQ(game.engine.GetStatusText(), c.status);
        EXPECT_TRUE(game.engine.BoardFound());
        EXPECT_TRUE(game.engine.DrawsTable());
        EXPECT_FALSE(game.engine.inside.showScreenPicture);
        EXPECT_EQ(FormatPosition(CurrentPosition(game.engine)), FixtureNamed("window/seed-1.png").position);
    }
}

// The screens as a part of their own: the end screen waits for its button, the card table is no
// screen, and a game's end counts once however many cycles its screen stays in view.
TEST(GameScreens, AnswersCountEachEndOnce) {
    const Fixture& over = FixtureNamed(kScreenFixtures[12]);
    PixelImage noButton = EndScreenWithoutItsButton(over);
    const struct {
        PixelImage window;
        std::optional<GameScreen> screen;
        bool ready;
    } cases[] = {
        {LoadPicture(over.Path()), GameScreen::GameOver, true},
        {noButton, GameScreen::GameOver, false},
        {LoadPicture(FixtureNamed("window/seed-1.png").Path()), std::nullopt, false},
    };
    for (const auto& c : cases) {
        GameOnDesktop game(c.window);
        ASSERT_TRUE(game.Locate());
        PixelImage area;
        int bits = 0;
        ASSERT_TRUE(CaptureScreen(game.desktop, game.GameArea(), area, bits));
        const std::optional<GameScreenAnswer> answer =
            GameScreenAnswers{}.Look(area, game.engine.Reader(), game.engine.Locator());
        ASSERT_EQ(answer.has_value(), c.screen.has_value());
        if (answer) {
            EXPECT_EQ(answer->screen, *c.screen);
            EXPECT_EQ(answer->ready, c.ready);
        }
    }

    GameScreenAnswers answers;
    for (const bool inView : {true, true, true, false, true, false, false})
        answers.EndScreenInView(inView);
    EXPECT_EQ(answers.GamesEnded(), 2);
}

TEST(GameScreens, GameTitle) {
    FakeDesktop desktop;
    EXPECT_EQ(Engine(desktop).GetGameTitle(), " in Twinfold Solitaire");
}

} // namespace

// With play-again off, the start screen a run of autoplay begins on ends no game: its PLAY is pressed
// and that game is played. Once a table has been read in the run, the start screen means the game is
// over, and nothing is pressed.
TEST(GameScreens, Row13WithPlayAgainOffStartsOnlyTheRunsFirstGame) {
    const Fixture& f = FixtureNamed(kScreenFixtures[13]);
    const struct {
        const char* name;
        bool tableSeen;
        std::size_t presses;
        bool gameFinished;
    } cases[] = {
        {"the run begins on the start screen", false, 1, false},
        {"a table was read in this run", true, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GameOnDesktop game(f);
        ASSERT_TRUE(game.Locate());
        Prepare(game.engine, {false, true, true});
        game.engine.inside.tableSeen = c.tableSeen;
        game.desktop.ClearEvents();
        EXPECT_TRUE(game.Scan());
        EXPECT_EQ(GameScreenNumber(game.engine.GameScreenInView()), 13);
        EXPECT_EQ(game.Presses().size(), c.presses);
        EXPECT_EQ(game.engine.GameFinished(), c.gameFinished);
    }
}
