// The game session that both front ends drive: starting and stopping autoplay, the progress tick and
// its stop rules, looks at the game while autoplay is off, single hints, the snapshot and a worker that
// ends on an error, on the in-memory desktop.
#include "engine/bug_report.h"
#include "engine/game_session.h"
#include "history/history_store.h"
#include "support/fake_services.h"
#include "support/session_fixture.h"
#include "support/temp_folder.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// An engine that reads the tables of a script instead of the screen, one entry per step; the last entry
// stays. An entry is a game screen's row with no table, or a table (row 0) on which one move is counted.
class ScriptedEngine : public TestEngine {
public:
    explicit ScriptedEngine(FakeDesktop& desktop)
        : TestEngine(desktop, [this](Engine&, bool) { return Step(); }) {}
    // The worker reads this engine's script: it must end before the script does.
    ~ScriptedEngine() { StopWorker(false); }
    ScriptedEngine(const ScriptedEngine&) = delete;
    ScriptedEngine& operator=(const ScriptedEngine&) = delete;
    struct Entry {
        int row;
        const char* table;
    };
    std::atomic<std::size_t> steps{0};

    void SetScript(std::vector<Entry> script) {
        std::lock_guard lock(m_scriptLock);
        m_script = std::move(script);
        steps = 0;
    }
    std::size_t ScriptLength() {
        std::lock_guard lock(m_scriptLock);
        return m_script.size();
    }

private:
    bool Step() {
        std::lock_guard lock(m_scriptLock);
        const Entry e = m_script[std::min(steps.load(), m_script.size() - 1)];
        inside.screenInView = static_cast<GameScreen>(e.row);
        inside.boardFound = e.table != nullptr;
        if (e.table) {
            SetPosition(e.table);
            ++inside.movesPlayed;
        }
        ++steps;
        return true;
    }

    std::mutex m_scriptLock;
    std::vector<Entry> m_script;
};

using ScriptedSessionTest = SessionOnDesktop<ScriptedEngine>;

// A game cleared, a game lost by the table's rule, and one still in play when the user stops: one row
// each, in one session row that says why it ended.
TEST_F(ScriptedSessionTest, EveryGameOfAutoplayIsRecorded) {
    TempFolder folder;
    HistoryStore store;
    ASSERT_TRUE(store.Open(HistoryStore::PathIn(folder.Path().string())));
    engine.SetScript({
        {0, "A23456789/-/-/-/-/-/-/- .. - 0"},
        {0, "A2/-/-/-/-/-/-/- .. - 0"},
        {0, "-/-/-/-/-/-/-/- .. - 0"},
        {1, nullptr},
        {0, "A23456789/-/-/-/-/-/-/- .x - 0"},
        {0, "A23/-/-/-/-/-/-/- .x - 0"},
        {8, nullptr},
        {0, "A23456789T/-/-/-/-/-/-/- .. - 0"},
    });
    session.RecordTo(store, "1.2.3");
    ASSERT_TRUE(session.FindGame());
    ASSERT_TRUE(StartEvery(session, 10));
    TickUntil(session, [&](const ProgressResult&) { return engine.steps > engine.ScriptLength() + 1; });
    session.Stop();
    ASSERT_GT(engine.steps, engine.ScriptLength() + 1) << "the worker did not get through the script";

    std::string rows;
    for (const GameRecord& g : store.Games())
        rows += std::string(rows.empty() ? "" : "; ") + ResultName(g.result) + " " +
                std::to_string(g.cardsLeft) + " left, " + g.deal + ", " + g.version;
    EXPECT_EQ(rows, "cleared 0 left, A23456789/-/-/-/-/-/-/- .. - 0, 1.2.3; "
                    "lost 3 left, A23456789/-/-/-/-/-/-/- .x - 0, 1.2.3; "
                    "stopped 10 left, A23456789T/-/-/-/-/-/-/- .. - 0, 1.2.3");
    const auto sessions = store.Sessions();
    ASSERT_EQ(sessions.size(), 1u);
    EXPECT_EQ(sessions[0].why, "stopped by the user");
    EXPECT_EQ(session.Snapshot().history, "");
}

// Each engine has a worker of its own: a second one plays beside the first, and stopping one leaves
// the other playing.
TEST_F(ScriptedSessionTest, TwoEnginesPlayAtOnce) {
    auto secondOwned = std::make_unique<ScriptedEngine>(desktop);
    ScriptedEngine& second = *secondOwned;
    GameSession secondSession(std::move(secondOwned));
    engine.SetScript({{0, "A23456789/-/-/-/-/-/-/- .. - 0"}});
    second.SetScript({{0, "A2/-/-/-/-/-/-/- .. - 0"}});
    ASSERT_TRUE(session.FindGame());
    ASSERT_TRUE(secondSession.FindGame());
    ASSERT_TRUE(StartEvery(session, 10));
    ASSERT_TRUE(StartEvery(secondSession, 10));
    TickUntil(secondSession, [&](const ProgressResult&) { return engine.steps > 3 && second.steps > 3; });
    EXPECT_GT(engine.steps, 3u);
    EXPECT_GT(second.steps, 3u) << "the second engine's worker did not play";
    EXPECT_TRUE(session.Snapshot().workerAlive);
    EXPECT_TRUE(secondSession.Snapshot().workerAlive);

    session.Stop();
    EXPECT_FALSE(engine.IsWorkerRunning());
    const std::size_t before = second.steps;
    TickUntil(secondSession, [&](const ProgressResult&) { return second.steps > before + 2; });
    EXPECT_GT(second.steps, before + 2) << "stopping one engine stopped the other";
    EXPECT_TRUE(secondSession.IsRunning());
    secondSession.Stop();
    EXPECT_FALSE(second.IsWorkerRunning());
}

// A history that cannot be written is said in the trace and the snapshot; autoplay goes on.
TEST_F(ScriptedSessionTest, AHistoryThatCannotBeWrittenIsSaidNotFatal) {
    HistoryStore store; // never opened: as a locked file leaves it
    store.Open("");
    engine.SetScript({{0, "A2/-/-/-/-/-/-/- .. - 0"}});
    session.RecordTo(store, "1.2.3");
    ASSERT_TRUE(session.FindGame());
    ASSERT_TRUE(StartEvery(session, 10));
    TickUntil(session, [&](const ProgressResult&) { return engine.steps > 2; });
    EXPECT_TRUE(session.IsRunning());
    session.Stop();
    EXPECT_NE(session.Snapshot().history.find("XDG_DATA_HOME"), std::string::npos)
        << session.Snapshot().history;
    int said = 0;
    for (const std::string& line : session.Trace().LastLines())
        said += line.find("XDG_DATA_HOME") != std::string::npos;
    EXPECT_EQ(said, 1) << "said once";
}

// No card removed for two minutes on the desktop's clock is a stall: said on the status line, with
// the position in the trace and in the snapshot the bug report writes; a card removed ends it.
TEST_F(ScriptedSessionTest, ATableThatDoesNotChangeForTwoMinutesIsAStall) {
    engine.SetScript({{0, "88/4/-/-/-/-/-/- .. 6 0"}});
    ASSERT_TRUE(session.FindGame());
    ASSERT_TRUE(StartEvery(session, 10));
    TickUntil(session, [&](const ProgressResult&) { return engine.steps > 1; });
    desktop.Advance(GameSession::kStallMs - 1000);
    session.ProgressTick();
    EXPECT_EQ(session.Snapshot().stall, "") << "not yet two minutes";
    desktop.Advance(1000);
    session.ProgressTick();
    const SessionSnapshot s = session.Snapshot();
    EXPECT_EQ(s.stall, "Stalled: no card removed for 2 minutes");
    EXPECT_EQ(s.statusText, s.stall);
    EXPECT_EQ(session.StatusLine(), s.stall);
    const auto lines = session.Trace().LastLines();
    int said = 0;
    for (const std::string& line : lines)
        said += line.find("Stalled: no card removed for 2 minutes in 88/4/-/-/-/-/-/- .. 6 0") !=
                std::string::npos;
    EXPECT_EQ(said, 1);
    TempFolder state;
    BugReportOptions options;
    options.stateFolder = state.Path().string();
    const BugReportResult report = WriteBugReport(session, options);
    ASSERT_TRUE(report.ok) << report.problem;
    EXPECT_NE(
        ReadFile(report.folder + "/session.txt").find("stall: Stalled: no card removed for 2 minutes\n"),
        std::string::npos);
    EXPECT_NE(ReadFile(report.folder + "/trace.txt").find("Stalled: no card removed for 2 minutes in 88/4/"),
              std::string::npos);

    engine.SetScript({{0, "8/-/-/-/-/-/-/- .. 6 0"}});
    TickUntil(session, [&](const ProgressResult&) { return session.Snapshot().stall.empty(); });
    EXPECT_EQ(session.Snapshot().stall, "") << "a card removed ends the stall";
    session.Stop();
}

// A game cleared and a game lost by the table's rule, then the play time over: the desktop is told
// why, with the games won of those played to their end; the game still open when it stopped is none.
TEST_F(ScriptedSessionTest, AStopByItselfIsNotifiedWithTheGamesWon) {
    session.NotifyStopsWith(notifier);
    engine.SetScript({
        {0, "A23456789/-/-/-/-/-/-/- .. - 0"},
        {0, "-/-/-/-/-/-/-/- .. - 0"},
        {1, nullptr},
        {0, "A23456789/-/-/-/-/-/-/- .x - 0"},
        {8, nullptr},
        {0, "A23456789T/-/-/-/-/-/-/- .. - 0"},
    });
    ASSERT_TRUE(session.FindGame());
    ASSERT_TRUE(StartEvery(session, 10));
    TickUntil(session, [&](const ProgressResult&) { return engine.steps > engine.ScriptLength() + 1; });
    session.Stop(StopReason::TimeLimit);
    ASSERT_EQ(notifier.notices.size(), 1u);
    EXPECT_EQ(notifier.notices[0],
              (StopNotice{"Autoplay stopped", "The play time is over. Won 1 of 2 games."}));

    // A new run counts its own games.
    ASSERT_TRUE(StartEvery(session, 10));
    session.Stop(StopReason::ClicksUnanswered);
    ASSERT_EQ(notifier.notices.size(), 2u);
    EXPECT_EQ(notifier.notices[1].body,
              "The table did not change after 5 clicks in a row. No game was played to its end.");
}

// Only a stop the user did not make is told, in the words of what happened; the setting turns it off,
// and a desktop without a notification service is said once in the trace.
TEST_F(SessionTest, OnlyAStopByItselfIsNotified) {
    session.NotifyStopsWith(notifier);
    ASSERT_TRUE(session.FindGame());
    struct Case {
        StopReason reason;
        const char* why;
        const char* body; // nullptr: no notice
    };
    const Case cases[] = {
        {StopReason::None, "", nullptr}, // Stop, the stop key, Ctrl+C
        {StopReason::None, "interrupted", nullptr},
        {StopReason::HeldButton, "", nullptr},
        {StopReason::UserPressed, "", nullptr},
        {StopReason::MouseMoved, "", nullptr},
        {StopReason::GameEnded, "", "The game ended. No game was played to its end."},
        {StopReason::GameEnded, "3 games ended", "3 games ended. No game was played to its end."},
        {StopReason::WindowLost, "", "The game window is gone or minimised. No game was played to its end."},
        {StopReason::TimeLimit, "", "The play time is over. No game was played to its end."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(StopReasonText(c.reason) + std::string(" ") + c.why);
        notifier.notices.clear();
        ASSERT_TRUE(StartEvery(session, 200));
        session.Stop(c.reason, c.why);
        if (!c.body) {
            EXPECT_TRUE(notifier.notices.empty());
            continue;
        }
        ASSERT_EQ(notifier.notices.size(), 1u);
        EXPECT_EQ(notifier.notices[0].body, c.body);
    }

    Settings quiet = EngineDefaults(200);
    quiet.notifyOnStop = 0;
    session.Apply(quiet);
    notifier.notices.clear();
    ASSERT_TRUE(session.Start());
    session.Stop(StopReason::TimeLimit);
    EXPECT_TRUE(notifier.notices.empty()) << "turned off in the settings";

    notifier.works = false;
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(StartEvery(session, 200));
        session.Stop(StopReason::TimeLimit);
    }
    EXPECT_EQ(notifier.refused, 2);
    int said = 0;
    for (const std::string& line : session.Trace().LastLines())
        said += line.find("No desktop notification could be shown") != std::string::npos;
    EXPECT_EQ(said, 1);
}

// A display that went away (a screen share that ended) takes every window with it: the notice says what
// was lost, not that the game window went.
TEST_F(SessionTest, AClosedDisplayIsNotifiedInItsOwnWords) {
    session.NotifyStopsWith(notifier);
    ASSERT_TRUE(session.FindGame());
    ASSERT_TRUE(StartEvery(session, 200));
    desktop.CloseDisplay();
    const ProgressResult result =
        TickUntil(session, [](const ProgressResult& r) { return r.stop != StopReason::None; });
    EXPECT_EQ(result.stop, StopReason::WindowLost);
    ASSERT_EQ(notifier.notices.size(), 1u);
    EXPECT_EQ(notifier.notices[0].body, "The X display closed. No game was played to its end.");
}

// The screen is kept awake from every start of autoplay to its end, whichever way it ends, and not
// while the session only watches.
TEST_F(SessionTest, TheScreenIsKeptAwakeExactlyWhileAutoplayRuns) {
    session.KeepAwakeWith(inhibitor);
    ASSERT_TRUE(session.FindGame());
    EXPECT_FALSE(inhibitor.holding);
    session.IdleTick();
    EXPECT_FALSE(inhibitor.holding) << "watching needs no hold";

    const std::pair<const char*, std::function<void()>> ends[] = {
        {"the user", [&] { session.Stop(); }},
        {"the play time", [&] { session.Stop(StopReason::TimeLimit); }},
        {"a rule",
         [&] {
             desktop.SetMinimised(window, true);
             TickUntil(session, [](const ProgressResult& r) { return r.stop != StopReason::None; });
             desktop.SetMinimised(window, false);
         }},
        {"an autoplay that ended without the session",
         [&] {
             engine.StopAutoplay();
             session.ProgressTick();
         }},
    };
    for (const auto& [how, end] : ends) {
        SCOPED_TRACE(how);
        const int holds = inhibitor.holds;
        ASSERT_TRUE(StartEvery(session, 200));
        EXPECT_TRUE(inhibitor.holding);
        EXPECT_EQ(inhibitor.holds, holds + 1);
        end();
        EXPECT_FALSE(session.IsRunning());
        EXPECT_FALSE(inhibitor.holding);
        EXPECT_EQ(inhibitor.releases, inhibitor.holds);
    }
}

TEST_F(FailingSessionTest, AWorkerThatFailsLetsTheScreenSleepAndSaysWhy) {
    session.KeepAwakeWith(inhibitor);
    session.NotifyStopsWith(notifier);
    ASSERT_TRUE(session.FindGame());
    ASSERT_TRUE(StartEvery(session, 200));
    EXPECT_TRUE(inhibitor.holding);
    TickUntil(session, [](const ProgressResult& r) { return r.stop != StopReason::None; });
    EXPECT_FALSE(inhibitor.holding);
    ASSERT_EQ(notifier.notices.size(), 1u);
    EXPECT_TRUE(notifier.notices[0].body.starts_with("Autoplay stopped after an error: the capture broke."))
        << notifier.notices[0].body;
}

TEST(StopNoticeWords, OneSentenceForWhyAndOneForTheGames) {
    struct Case {
        const char* why;
        int won, played;
        const char* body;
    };
    const Case cases[] = {
        {"the play time is over", 0, 0, "The play time is over. No game was played to its end."},
        {"the game ended", 1, 1, "The game ended. Won 1 of 1 game."},
        {"the screen-cast stream ended", 0, 3, "The screen-cast stream ended. Won 0 of 3 games."},
        {"autoplay stopped after an error: bad.", 2, 5,
         "Autoplay stopped after an error: bad. Won 2 of 5 games."},
        {"", 0, 0, "It stopped by itself. No game was played to its end."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MakeStopNotice(c.why, c.won, c.played), (StopNotice{"Autoplay stopped", c.body})) << c.why;
}

TEST(SessionEnd, ASessionThatEndsDuringAutoplayLetsTheScreenSleep) {
    FakeDesktop desktop;
    FakeInhibitor inhibitor;
    PixelImage anchor = Pattern(15, 15, 165);
    AddGameWindowWithAnchor(desktop, anchor);
    {
        auto engine = std::make_unique<TestEngine>(desktop);
        engine->Locator().Search().OverrideTemplate(GameLocator::kAnchorFirst, &anchor);
        GameSession session(std::move(engine));
        session.KeepAwakeWith(inhibitor);
        ASSERT_TRUE(session.FindGame());
        ASSERT_TRUE(StartEvery(session, 200));
        EXPECT_TRUE(inhibitor.holding);
    }
    EXPECT_FALSE(inhibitor.holding);
}

TEST_F(SessionTest, StartNeedsAGameWindowAndAFreeMouse) {
    EXPECT_FALSE(StartEvery(session, 200)) << "no game window is known yet";
    EXPECT_FALSE(session.IsRunning());
    ASSERT_TRUE(session.FindGame());

    desktop.HoldButton(FakeDesktop::Button::Left, true);
    EXPECT_FALSE(StartEvery(session, 200)) << "the user holds the button";
    EXPECT_EQ(engine.inside.autoPlay, 0);
    desktop.HoldButton(FakeDesktop::Button::Left, false);

    ASSERT_TRUE(StartEvery(session, 200));
    EXPECT_TRUE(session.IsRunning());
    EXPECT_EQ(engine.inside.autoPlay, 1);
    EXPECT_EQ(engine.PeriodMs(), 200);
    EXPECT_TRUE(engine.IsWorkerRunning());

    session.Stop();
    EXPECT_FALSE(session.IsRunning());
    EXPECT_EQ(engine.inside.autoPlay, 0);
    EXPECT_FALSE(engine.IsWorkerRunning());
}

TEST_F(SessionTest, ARuleThatFiresStopsAutoplayOnce) {
    ASSERT_TRUE(session.FindGame());
    ASSERT_TRUE(StartEvery(session, 200));
    engine.inside.gameFinished = true; // a game that ended as the window went
    desktop.SetMinimised(window, true);
    const ProgressResult result = TickUntil(session, [](const ProgressResult& r) { return r.cycles > 0; });
    EXPECT_GT(result.cycles, 0);
    EXPECT_EQ(result.stop, StopReason::WindowLost);
    EXPECT_FALSE(session.IsRunning());
    EXPECT_FALSE(engine.IsWorkerRunning()) << "the session stopped the worker itself";
    EXPECT_FALSE(engine.GameFinished()) << "the rule that fired has seen the game's end";
    EXPECT_EQ(session.ProgressTick().stop, StopReason::None) << "a stopped session applies no rule";
}

TEST_F(FailingSessionTest, AWorkerThatFailsIsReportedAndStopped) {
    ASSERT_TRUE(session.FindGame());
    ASSERT_TRUE(StartEvery(session, 200));
    const ProgressResult result =
        TickUntil(session, [](const ProgressResult& r) { return r.stop != StopReason::None; });
    EXPECT_EQ(result.stop, StopReason::WorkerFailed);
    EXPECT_FALSE(session.IsRunning());

    const SessionSnapshot s = session.Snapshot();
    EXPECT_FALSE(s.autoplay);
    EXPECT_FALSE(s.workerAlive);
    EXPECT_NE(s.problem.find("the capture broke"), std::string::npos) << s.problem;
    const auto lines = session.Trace().LastLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find("the capture broke"), std::string::npos) << lines.back();

    // A fresh start begins without the old problem.
    ASSERT_TRUE(StartEvery(session, 200));
    EXPECT_EQ(session.Snapshot().problem, "");
}

// As the toolkit does when the X server dies: exit() from the window's thread, the worker running. The
// exit guard that the program's start keeps stops the worker before anything else ends; a handler
// that runs after it finds the worker gone (and would end the process with 5 otherwise).
TEST_F(SessionTest, AProcessThatExitsDuringAutoplayStopsTheWorkerFirst) {
    EXPECT_EXIT(
        {
            static const Engine* watched = nullptr;
            std::atexit([] {
                if (watched && watched->IsWorkerRunning())
                    std::_Exit(5);
            });
            static WorkerExitGuard workers;
            std::atexit([] { workers.EndAll(); });
            auto guardedOwned = std::make_unique<Engine>(desktop, EngineParts{.exitGuard = &workers});
            Engine& guarded = *guardedOwned;
            guarded.Locator().Search().OverrideTemplate(GameLocator::kAnchorFirst, &m_anchor);
            GameSession guardedSession(std::move(guardedOwned));
            if (!guardedSession.FindGame() || !StartEvery(guardedSession, 200))
                std::_Exit(4);
            watched = &guarded;
            std::exit(3);
        },
        ::testing::ExitedWithCode(3), "");
}

// With the engine's own pacing, which waits on the worker's stop request: after autoplay has been
// stopped once, Play Hint still clicks both cards of its move, each with its pauses.
TEST(GameSessionClicks, PlayHintAfterAutoplayClicksTheWholeMove) {
    GameOnDesktop game(FixtureNamed("window/seed-1.png"));
    GameSession session(game.desktop);
    ASSERT_TRUE(session.FindGame());
    ASSERT_TRUE(session.Locate() || session.Locate() || session.Locate() || session.Locate());
    session.Apply(EngineDefaults(200));
    ASSERT_TRUE(session.Start());
    session.Stop();
    game.desktop.ClearEvents();
    ASSERT_TRUE(session.PlayHint());
    EXPECT_EQ(game.Presses().size(), 2u) << "the source card and the target card";
}

// A desktop that asks the user before the program may click (a portal's remote control) is asked when
// the program is about to click, and only then; a refusal keeps the mouse untouched and says why.
TEST(GameSessionClicks, InputIsAskedForOnlyBeforeClicksAndARefusalIsSaid) {
    GameOnDesktop game(FixtureNamed("window/seed-1.png"));
    GameSession session(game.TakeEngine());
    ASSERT_TRUE(game.Locate());
    game.desktop.Advance(1000);
    EXPECT_EQ(session.IdleTick(), IdleResult::Changed);
    ASSERT_TRUE(session.ShowHint());
    EXPECT_EQ(game.desktop.InputRequests(), 0) << "watching and hints need no input";

    const std::string declined =
        "Remote interaction was declined in the desktop's dialog; autoplay needs it to click.";
    game.desktop.RefuseInput(declined);
    game.desktop.ClearEvents();
    EXPECT_FALSE(session.Start());
    EXPECT_FALSE(session.IsRunning());
    EXPECT_EQ(session.InputProblem(), declined);
    EXPECT_FALSE(session.PlayHint());
    EXPECT_EQ(session.InputProblem(), declined);
    EXPECT_TRUE(game.desktop.Events().empty()) << "nothing was clicked";
    const auto lines = session.Trace().LastLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find(declined), std::string::npos) << lines.back();
    EXPECT_EQ(game.desktop.InputRequests(), 2);

    game.desktop.RefuseInput("");
    ASSERT_TRUE(session.Start());
    EXPECT_EQ(session.InputProblem(), "");
    EXPECT_EQ(game.desktop.InputRequests(), 3);
    session.Stop();
}

// Looks at a screenshot of the practice table while autoplay is off.
class IdleLookTest : public ::testing::Test {
protected:
    const Fixture& fixture = FixtureNamed("window/seed-1.png");
    GameOnDesktop game{fixture};
    GameSession session{game.TakeEngine()};

    void SettleFor(std::uint64_t ms) { game.desktop.Advance(ms); }
};

TEST_F(IdleLookTest, ReadsTheGameAndShowsWhatHintWouldPlay) {
    ASSERT_TRUE(game.Locate());
    SettleFor(1000);
    EXPECT_EQ(session.IdleTick(), IdleResult::Changed);

    const SessionSnapshot s = session.Snapshot();
    ASSERT_TRUE(s.boardFound);
    EXPECT_EQ(FormatPosition(s.position), fixture.position);
    EXPECT_TRUE(s.located);
    EXPECT_EQ(s.screen, GameScreen::None);
    ASSERT_TRUE(s.hint.has_value());

    Engine planner(game.desktop);
    planner.SetPosition(s.position);
    MoveData planned;
    ASSERT_EQ(planner.PlanNextMove(planned), NextAction::Move);
    EXPECT_EQ(*s.hint, static_cast<const Move&>(planned));
    EXPECT_TRUE(game.desktop.Events().empty()) << "a look at the game never touches the mouse";

    SettleFor(1500);
    EXPECT_EQ(session.IdleTick(), IdleResult::Unchanged);
}

TEST_F(IdleLookTest, ShowHintPlansAfreshWhereALookFollowsTheStandingPlan) {
    ASSERT_TRUE(game.Locate());
    SettleFor(1000);
    ASSERT_EQ(session.IdleTick(), IdleResult::Changed);
    const Move fresh = *session.Snapshot().hint;

    // A plan made for this position earlier, whose first move is another legal one.
    std::array<int, 2> cells{};
    const BoardState current = game.engine.GetCurrent(&cells);
    const TwinfoldSolver solver;
    const SearchOptions options{{cells[0] != 0, cells[1] != 0}, false, false};
    std::optional<Move> other;
    for (const Move& m : solver.EnumerateMoves(current, nullptr, options, true))
        if (!(m == fresh) && m.toRow >= 0)
            other = m;
    ASSERT_TRUE(other.has_value());
    MoveData standing;
    static_cast<Move&>(standing) = *other;
    standing.before = current;
    standing.after = current;
    standing.after.ApplyMove(standing);
    game.engine.inside.plannedMoves = {standing};

    SettleFor(1500);
    session.IdleTick();
    EXPECT_EQ(*session.Snapshot().hint, *other) << "a look goes on with the plan";
    ASSERT_TRUE(session.ShowHint());
    EXPECT_EQ(*session.Snapshot().hint, fresh) << "Show Hint shows what hint would print";
}

TEST_F(IdleLookTest, WaitsForTheGameToSettleAfterAnAction) {
    ASSERT_TRUE(game.Locate());
    SettleFor(1000);
    ASSERT_TRUE(session.PlayHint());
    EXPECT_FALSE(game.Presses().empty()) << "Play Hint clicks";
    EXPECT_EQ(game.engine.inside.clicksAllowed, false) << "clicks are no longer allowed outside autoplay";
    EXPECT_EQ(session.IdleTick(), IdleResult::Settling);
    SettleFor(901);
    EXPECT_NE(session.IdleTick(), IdleResult::Settling);
}

TEST(IdleLook, WithoutAGameWindowReportsNoGame) {
    FakeDesktop desktop;
    GameSession session(std::make_unique<TestEngine>(desktop));
    EXPECT_EQ(session.IdleTick(), IdleResult::NoGame);
    EXPECT_EQ(session.Snapshot().statusText, "Game Not Found");
    EXPECT_FALSE(session.Snapshot().located);
}

} // namespace

namespace {

// The window opens its trace file after its start-up has spoken (the stop key it got): those lines
// come first in the file.
TEST(SessionTraceFile, LinesFromBeforeTheFileOpenedGoFirst) {
    SessionTrace trace;
    trace.Note(5, "Game Not Found", "Ctrl+Alt+S is taken by another program: the stop key is Pause");
    const TempFolder folder;
    const std::string path = folder.File("trace.txt");
    ASSERT_TRUE(trace.OpenFile(path));
    trace.Note(9, "Playing", "autoplay started");
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_EQ(text.str(),
              "5 | Game Not Found | - | Ctrl+Alt+S is taken by another program: the stop key is Pause\n"
              "9 | Playing | - | autoplay started\n");
}

// A trace file that would hold the program (a pipe nobody reads) or cannot be one (a folder) is refused
// at once; one whose writes fail (a full disk) says so, once, and is not written again.
TEST(SessionTraceFile, APipeOrAFolderIsRefusedAndAFailedWriteIsSaid) {
    const TempFolder folder;
    const std::string pipe = folder.File("pipe");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    SessionTrace trace;
    EXPECT_FALSE(trace.OpenFile(pipe)) << "no reader: refused, not waited for";
    EXPECT_FALSE(trace.OpenFile(folder.Path().string()));

    SessionTrace full;
    ASSERT_TRUE(full.OpenFile("/dev/full"));
    EXPECT_EQ(full.WriteProblem(), "");
    full.Note(1, "Playing", "autoplay started");
    const std::string problem = full.WriteProblem();
    EXPECT_NE(problem.find("the trace file /dev/full could not be written: "), std::string::npos) << problem;
    full.Note(2, "Playing", "a move");
    EXPECT_EQ(full.WriteProblem(), problem) << "said once";
    EXPECT_EQ(full.LastLines().size(), 2u) << "the lines are kept all the same";
}

} // namespace

// While the user only watches, the reset-zoom chord never pulls the browser over the user's work: ten
// minutes of idle looks, another window focused and the game no longer shown, send no key and bring no
// window to the front.
TEST_F(SessionTest, IdleLooksSendNoZoomChordAndActivateNoWindowBehindTheUsersBack) {
    const WindowId editor = desktop.AddWindow(FakeDesktop::WindowSetup{.title = "notes.txt - Editor",
                                                                       .classInstance = "gedit",
                                                                       .className = "Gedit",
                                                                       .rect = {1200, 50, 1800, 600}});
    desktop.SetActiveWindow(editor);
    session.Apply(EngineDefaults(200));
    constexpr std::uint64_t kLookMs = 1500, kTenMinutesMs = 600000;
    std::uint64_t t = 0;
    for (; t < 10 * kLookMs; t += kLookMs) {
        desktop.Advance(kLookMs);
        session.IdleTick();
    }
    ASSERT_TRUE(session.GameLocated()) << "the game was found while shown";
    desktop.Draw(window, PixelImage(40, 40, 0x00FFFFFF), {280, 130}); // the user switched tabs
    for (; t < kTenMinutesMs; t += kLookMs) {
        desktop.Advance(kLookMs);
        session.IdleTick();
    }
    for (const auto& e : desktop.Events())
        EXPECT_TRUE(e.kind != FakeDesktop::Event::Kind::KeyDown && e.kind != FakeDesktop::Event::Kind::KeyUp);
    EXPECT_EQ(desktop.ActivateCount(window), 0);
    EXPECT_EQ(desktop.ActivateCount(editor), 0);
    EXPECT_EQ(desktop.ActiveWindow(), editor);
}
