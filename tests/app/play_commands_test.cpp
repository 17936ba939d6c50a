// The command line's play loop on the in-memory desktop: why it finds no game window, a worker that
// fails, a display that closes, and the signals that end it in good order.
#include "app/arguments.h"
#include "app/play_commands.h"
#include "support/session_fixture.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

TEST_F(FailingSessionTest, PlayEndsWithAnErrorWhenTheWorkerFails) {
    std::ostringstream out;
    const std::atomic<bool> interrupted{false};
    try {
        session.Apply(EngineDefaults(200));
        PlayGames(session, PlayOptions{}, out, interrupted);
        FAIL() << "play went on with a dead worker";
    } catch (const RunError& e) {
        EXPECT_EQ(e.ExitStatus(), 1);
        EXPECT_NE(e.What().find("the capture broke"), std::string::npos) << e.What();
    }
    EXPECT_FALSE(session.IsRunning());
}

// With no game window anywhere, `play` and the status line say why; in a Wayland session the browser
// most likely runs natively there, where no window of it can be seen.
TEST(PlayGames, SaysWhyNoGameWindowIsFound) {
    struct Case {
        bool wayland;
        const char* error;
        const char* status;
    };
    const Case cases[] = {
        {false, "no game window found: open Twinfold Solitaire in a browser window on this display",
         "status: Game Not Found"},
        {true,
         "no game window found: the browser runs natively on Wayland, where no program can see its window: "
         "start Chromium with --ozone-platform=x11 or Firefox with MOZ_ENABLE_WAYLAND=0",
         "status: The browser runs natively on Wayland, where no program can see its window: start "
         "Chromium with --ozone-platform=x11 or Firefox with MOZ_ENABLE_WAYLAND=0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wayland ? "Wayland session" : "X11 session");
        FakeDesktop desktop;
        desktop.SetWaylandSession(c.wayland);
        GameSession session(std::make_unique<TestEngine>(desktop));
        std::ostringstream out;
        const std::atomic<bool> interrupted{false};
        try {
            PlayGames(session, PlayOptions{.findGameTimeoutMs = 3000}, out, interrupted);
            ADD_FAILURE() << "no error";
        } catch (const RunError& e) {
            EXPECT_EQ(e.What(), c.error);
        }
        const std::string text = out.str();
        EXPECT_NE(text.find(std::string(c.status) + "\n"), std::string::npos) << text;
        EXPECT_EQ(text.find("status: "), text.rfind("status: ")) << "said once:\n" << text;
    }
}

TEST_F(SessionTest, PlaySaysTheDisplayClosedAndFails) {
    for (const bool whilePlaying : {false, true}) {
        SCOPED_TRACE(whilePlaying ? "while playing" : "while waiting for the game");
        FakeDesktop gone;
        AddGameWindowWithAnchor(gone, m_anchor);
        GameSession goneSession(std::make_unique<TestEngine>(gone));
        if (!whilePlaying)
            gone.CloseDisplay();
        std::thread closer([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            gone.CloseDisplay();
        });
        std::ostringstream out;
        const std::atomic<bool> interrupted{false};
        try {
            goneSession.Apply(EngineDefaults(200));
            PlayGames(goneSession, PlayOptions{}, out, interrupted);
            ADD_FAILURE() << "play ended as if the game had:\n" << out.str();
        } catch (const RunError& e) {
            EXPECT_EQ(e.What(), "the X display closed");
            EXPECT_EQ(e.ExitStatus(), 1);
        }
        closer.join();
        EXPECT_FALSE(goneSession.IsRunning());
    }
}

// A screen share that ends under the program and is opened again: hints go on watching through it and
// say so, autoplay stops with the display's words, and a share that cannot come back ends hints too.
TEST_F(SessionTest, PlayWaitsForADisplayThatComesBackOnlyWhileWatching) {
    const struct {
        const char* what;
        bool hintOnly;
        bool comesBack;
        std::string error; // empty: ends when interrupted
    } cases[] = {
        {"hints watch on", true, true, ""},
        {"hints end once it cannot come back", true, false, "the X display closed"},
        {"autoplay stops", false, true, "the X display closed"},
    };
    // Real time: the worker plays in it.
    constexpr auto kShareStepMs = std::chrono::milliseconds(100);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeDesktop away;
        AddGameWindowWithAnchor(away, m_anchor);
        GameSession awaySession(std::make_unique<TestEngine>(away));
        awaySession.Apply(EngineDefaults(200));
        std::atomic<bool> interrupted{false};
        std::thread share([&] {
            std::this_thread::sleep_for(kShareStepMs);
            away.SetDisplayAway(true);
            std::this_thread::sleep_for(kShareStepMs);
            if (c.comesBack)
                away.SetDisplayAway(false);
            else
                away.CloseDisplay();
            std::this_thread::sleep_for(kShareStepMs);
            interrupted = true;
        });
        std::ostringstream out;
        std::string error;
        try {
            PlayGames(awaySession, PlayOptions{.hintOnly = c.hintOnly}, out, interrupted);
        } catch (const RunError& e) {
            error = e.What();
        }
        share.join();
        const std::string text = out.str();
        EXPECT_EQ(error, c.error) << text;
        EXPECT_FALSE(awaySession.IsRunning());
        if (c.hintOnly) {
            EXPECT_NE(text.find("status: The screen share ended; opening it again...\n"), std::string::npos)
                << text;
            const std::size_t told = text.find("note: the screen share is open again\n");
            EXPECT_EQ(told != std::string::npos, c.comesBack) << text;
            EXPECT_EQ(told, text.rfind("note: the screen share is open again\n")) << "said once:\n" << text;
        }
    }
}

// The game answers every click of the program's: the table changes, as it does after a move. Three
// tables in turn, so that a move of two clicks does not come back to the table it was clicked on.
void AnswerEveryClick(GameOnDesktop& game) {
    static const PixelImage tables[] = {LoadPicture(FixtureNamed("window/seed-1.png").Path()),
                                        LoadPicture(FixtureNamed("window/seed-2024.png").Path()),
                                        LoadPicture(FixtureNamed("window/seed-31337.png").Path())};
    game.desktop.AnswerClicks([&game, shown = std::size_t{0}]() mutable {
        shown = (shown + 1) % std::size(tables);
        game.desktop.Draw(game.window, tables[shown], {0, 0});
    });
}

// Clicks that change nothing on the table (the game, or the desktop's input, takes none) stop play
// after a few, in one line and with exit status 1, with no click after the last and no button left
// down; a table that answers each click plays on.
TEST(PlayGames, ClicksThatChangeNothingEndPlayInOneLine) {
    for (const bool answers : {false, true}) {
        SCOPED_TRACE(answers ? "the table answers" : "the table swallows every click");
        GameOnDesktop game(FixtureNamed("window/seed-1.png"));
        if (answers)
            AnswerEveryClick(game);
        GameSession session(game.TakeEngine());
        // Ctrl+C once well more moves were clicked than the guard lets go unanswered, or play ended.
        std::atomic<bool> interrupted{false};
        std::atomic<bool> ended{false};
        std::thread interrupter([&] {
            constexpr int kEnoughMoves = 3 * (kUnansweredClicksToStop + 1);
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (!ended && game.engine.MovesPlayed() < kEnoughMoves &&
                   std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            interrupted = true;
        });
        std::ostringstream out;
        std::string error;
        try {
            session.Apply(EngineDefaults(200));
            PlayGames(session, PlayOptions{}, out, interrupted);
        } catch (const RunError& e) {
            EXPECT_EQ(e.ExitStatus(), 1);
            error = e.What();
        }
        ended = true;
        interrupter.join();
        EXPECT_FALSE(session.IsRunning());
        EXPECT_FALSE(game.desktop.IsButtonDown(MouseButton::Primary));
        if (answers) {
            EXPECT_EQ(error, "");
            EXPECT_NE(out.str().find("stopped: interrupted"), std::string::npos) << out.str();
            EXPECT_GE(game.engine.MovesPlayed(), 3 * (kUnansweredClicksToStop + 1));
        } else {
            EXPECT_EQ(error, "the table did not change after 5 clicks in a row") << out.str();
            EXPECT_EQ(game.engine.MovesPlayed(), kUnansweredClicksToStop + 1) << "no click after the last";
        }
    }
}

TEST(PlayGames, EverySignalThatEndsAProgramEndsPlayInsteadOfTheProcess) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        const InterruptWatch watch;
        EXPECT_FALSE(watch.Interrupted());
        std::raise(signal); // without the watch, this would end the test program
        EXPECT_TRUE(watch.Interrupted());
    }
}

TEST(PlayGames, ASignalDuringPlayStopsItWithNoButtonHeld) {
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(signal);
        GameOnDesktop game(FixtureNamed("window/seed-1.png"));
        AnswerEveryClick(game);
        GameSession session(game.TakeEngine());
        const InterruptWatch watch;
        std::thread signaller([signal] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            std::raise(signal);
        });
        std::ostringstream out;
        session.Apply(EngineDefaults(200));
        const int status = PlayGames(session, PlayOptions{}, out, watch.Interrupted());
        signaller.join();
        EXPECT_EQ(status, 0);
        EXPECT_NE(out.str().find("stopped: interrupted"), std::string::npos) << out.str();
        EXPECT_FALSE(game.engine.IsWorkerRunning());
        EXPECT_FALSE(game.desktop.IsButtonDown(MouseButton::Primary));
        const std::vector<std::string> log = game.desktop.ButtonLog();
        EXPECT_EQ(std::count(log.begin(), log.end(), "L+"), std::count(log.begin(), log.end(), "L-"));
    }
}

TEST(PlayGames, SaysOnceThatItWaitsForAGameWindow) {
    FakeDesktop desktop;
    GameSession session(std::make_unique<TestEngine>(desktop));
    std::ostringstream out;
    const std::atomic<bool> interrupted{false};
    EXPECT_THROW(PlayGames(session, PlayOptions{.findGameTimeoutMs = 5000}, out, interrupted), RunError);
    const std::string text = out.str();
    const std::string waiting = "waiting up to 5 s for a game window";
    EXPECT_NE(text.find(waiting), std::string::npos) << text;
    EXPECT_EQ(text.find(waiting), text.rfind(waiting)) << "said once:\n" << text;
    const auto lines = session.Trace().LastLines();
    EXPECT_GE(lines.size(), 9u) << "every look at the desktop is traced";
    EXPECT_NE(lines.front().find("Game Not Found"), std::string::npos) << lines.front();
}

} // namespace
