// The main window's control loop without the window, on the in-memory desktop and its clock: Start
// and Stop, the progress tick and its stop rules, the clock and the play-time limit, the idle hint
// loop, Show Hint and Play Hint, collapse, the settings, the stop key, and never the game's window.
#include "engine/autoplay_rules.h"
#include "engine/status_text.h"
#include "history/history_store.h"
#include "support/fake_services.h"
#include "tests/ui/controller_fixture.h"
#include "ui/window_layout.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

constexpr std::uint64_t kHourMs = 3600ull * 1000;

// Autoplay on a browser window that shows the game's anchor, with a worker that cycles on demand.
class AutoplayControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine.Locator().Search().OverrideTemplate(GameLocator::kAnchorFirst, &m_anchor);
        window = AddGameWindowWithAnchor(desktop, m_anchor);
        desktop.MovePointer({1500, 900});
        settings.Write("[OPTIONS]\nPlaySpeed=200\n");
    }
    void TearDown() override { controller.reset(); }

    // The window opens and finds the game; Start is enabled on the next idle tick.
    void Open(MainController::Options options = {}) {
        controller = std::make_unique<MainController>(session, settings.config, host, options);
        controller->Open();
        ASSERT_NE(engine.GameWindow(), kNoWindow);
        host.Advance(*controller, MainController::kIdleHintMs);
        ASSERT_TRUE(controller->State().start.enabled);
    }
    void Start() {
        controller->OnStartStop();
        ASSERT_TRUE(controller->Running());
    }
    // One progress tick after `cycles` worker cycles.
    void Tick(int cycles = 1) {
        if (cycles > 0) {
            ASSERT_TRUE(engine.RunCycles(cycles));
        }
        host.Advance(*controller, MainController::kProgressMs);
    }
    const PanelState& State() const { return controller->State(); }
    bool Running() const { return controller->Running(); }

    FakeDesktop desktop;
    PixelImage m_anchor = Pattern(15, 15, 165);
    WindowId window = kNoWindow;
    FakeNotifier notifier; // outlives the session, which a test may hand it to
    std::unique_ptr<GatedEngine> owned = std::make_unique<GatedEngine>(desktop);
    GatedEngine& engine = *owned;
    GameSession session{std::move(owned)};
    TempSettings settings;
    FakeHost host{desktop};
    std::unique_ptr<MainController> controller;
};

TEST_F(AutoplayControllerTest, StartAndStopTheirButtonsTimersAndWorker) {
    Open();
    Start();
    EXPECT_TRUE(engine.IsWorkerRunning());
    EXPECT_EQ(engine.PeriodMs(), 200);
    EXPECT_TRUE(host.Runs(TimerId::Progress) && host.Runs(TimerId::Clock));
    EXPECT_EQ(State().start.caption, "Stop");
    EXPECT_EQ(State().start.faces.normal, picture::kStopFace);
    EXPECT_TRUE(State().start.enabled);
    EXPECT_FALSE(State().showHint.enabled || State().playHint.enabled) << "no hints while autoplay runs";
    EXPECT_EQ(State().panes[1], "00:00:00") << "the clock shows at once";
    EXPECT_FALSE(host.busy);

    controller->OnStartStop();
    EXPECT_FALSE(Running());
    EXPECT_FALSE(engine.IsWorkerRunning());
    EXPECT_EQ(engine.inside.autoPlay, 0);
    EXPECT_FALSE(host.Runs(TimerId::Progress) || host.Runs(TimerId::Clock) || host.Runs(TimerId::Rescan));
    EXPECT_TRUE(host.Runs(TimerId::IdleHint) && host.Runs(TimerId::KeepFront)) << "these always run";
    EXPECT_EQ(State().start.caption, "Start");
    EXPECT_EQ(State().start.faces.normal, picture::kStartFace);
    EXPECT_TRUE(State().showHint.enabled && State().playHint.enabled);
    EXPECT_EQ(NotesWith(session, "autoplay started"), 1);
    EXPECT_EQ(NotesWith(session, "autoplay stopped: stopped by the user"), 1);
}

TEST_F(AutoplayControllerTest, StartIsRefusedWithoutAGameWindowOrWithTheButtonHeld) {
    controller = std::make_unique<MainController>(session, settings.config, host, MainController::Options{});
    desktop.SetMinimised(window, true);
    controller->Open();
    EXPECT_FALSE(State().start.enabled);
    controller->OnStartStop();
    EXPECT_FALSE(Running()) << "no game window";

    desktop.SetMinimised(window, false);
    host.Advance(*controller, 2 * MainController::kIdleHintMs);
    desktop.HoldButton(FakeDesktop::Button::Left, true);
    controller->OnStartStop();
    EXPECT_FALSE(Running()) << "the user holds the button";
    EXPECT_FALSE(engine.IsWorkerRunning());
    desktop.HoldButton(FakeDesktop::Button::Left, false);
    controller->OnStartStop();
    EXPECT_TRUE(Running());
}

TEST_F(AutoplayControllerTest, InputTheDesktopRefusesLeavesAutoplayOffAndSaysWhy) {
    Open();
    const std::string declined =
        "Remote interaction was declined in the desktop's dialog; autoplay needs it to click.";
    desktop.RefuseInput(declined);
    controller->OnStartStop();
    EXPECT_FALSE(Running());
    EXPECT_FALSE(engine.IsWorkerRunning());
    EXPECT_EQ(State().panes[0], declined);
    EXPECT_EQ(State().start.caption, "Start");
    EXPECT_TRUE(State().start.enabled && State().showHint.enabled && State().playHint.enabled);
    EXPECT_FALSE(host.busy);
    EXPECT_FALSE(host.Runs(TimerId::Progress));

    desktop.RefuseInput("");
    Start();
}

// The menu offers to forget the share only on a desktop that keeps one; forgetting it reaches the
// desktop and is said.
TEST_F(AutoplayControllerTest, TheSharePermissionIsOfferedWhereKeptAndForgotten) {
    Open();
    EXPECT_FALSE(controller->OffersForgetSharePermission());
    desktop.SetKeepsSharePermission(true);
    EXPECT_TRUE(controller->OffersForgetSharePermission());
    controller->OnForgetSharePermission();
    EXPECT_EQ(desktop.PermissionsForgotten(), 1);
    EXPECT_EQ(State().panes[0],
              "The screen-sharing permission is forgotten: the desktop asks again at the next start.");
}

TEST_F(AutoplayControllerTest, TwoRulesInOneTickStopOnce) {
    Open();
    Start();
    engine.SetOption(&EngineOptions::playAgain, false);
    engine.inside.gameFinished = true;
    desktop.SetMinimised(window, true);
    Tick();
    EXPECT_FALSE(Running());
    EXPECT_EQ(NotesWith(session, "autoplay stopped"), 1);
    EXPECT_EQ(NotesWith(session, "the game ended"), 1) << "the first rule's reason";
    EXPECT_FALSE(engine.GameFinished());

    host.Advance(*controller, 10 * MainController::kIdleHintMs);
    EXPECT_FALSE(Running()) << "autoplay does not start again";
    EXPECT_FALSE(engine.IsWorkerRunning());
    EXPECT_EQ(NotesWith(session, "autoplay started"), 1);
}

TEST_F(AutoplayControllerTest, NoRuleWithoutAWorkerCycleButTheStatusFollows) {
    Open();
    Start();
    desktop.SetMinimised(window, true);
    engine.SetStatus(StatusText::NoMovesLeft);
    const int refreshes = host.refreshes;
    Tick(0);
    Tick(0);
    EXPECT_TRUE(Running()) << "the window-lost rule waits for a cycle";
    EXPECT_EQ(host.refreshes, refreshes) << "no cycle, no refresh";
    EXPECT_EQ(State().panes[0], "No moves left");
    Tick();
    EXPECT_FALSE(Running()) << "the first tick after a cycle stops autoplay";
    EXPECT_EQ(NotesWith(session, "the game window is gone or minimised"), 1);
}

// A game window the user minimised ended autoplay: the status says that, not that it waits for the
// game, until the window is back.
TEST_F(AutoplayControllerTest, AMinimisedGameReadsAsAStopNotAWait) {
    Open();
    Start();
    desktop.SetMinimised(window, true);
    Tick();
    ASSERT_FALSE(Running());
    for (int tick = 0; tick < 3; ++tick) {
        host.Advance(*controller, MainController::kIdleHintMs);
        EXPECT_EQ(State().panes[0], "Monitoring game...") << tick;
    }
    desktop.SetMinimised(window, false);
    host.Advance(*controller, 2 * MainController::kIdleHintMs);
    EXPECT_NE(State().panes[0], "Monitoring game...") << "back in view, the engine's own status";
}

// A screen share that ended under autoplay and is opened again: autoplay stops with the display's
// words, the status says the share is being opened again until it is back, and watching goes on.
TEST_F(AutoplayControllerTest, AShareThatEndedStopsAutoplayAndWatchingWaitsForIt) {
    Open();
    Start();
    desktop.SetDisplayAway(true);
    Tick();
    ASSERT_FALSE(Running());
    EXPECT_EQ(NotesWith(session, "autoplay stopped: the X display closed"), 1);
    for (int tick = 0; tick < 3; ++tick) {
        host.Advance(*controller, MainController::kIdleHintMs);
        EXPECT_EQ(State().panes[0], "The screen share ended; opening it again...") << tick;
    }
    desktop.SetDisplayAway(false);
    host.Advance(*controller, 2 * MainController::kIdleHintMs);
    EXPECT_NE(State().panes[0], "The screen share ended; opening it again...");
    EXPECT_NE(State().panes[0], "Game Not Found");
    EXPECT_TRUE(State().start.enabled) << "the game is found again, and autoplay can start";
    host.Advance(*controller, 2 * MainController::kIdleHintMs);
    EXPECT_EQ(NotesWith(session, "the screen share is open again"), 1) << "the trace tells the return once";
}

TEST_F(AutoplayControllerTest, StopKeepsNoMovesLeftAndShowsMonitoringOtherwise) {
    const std::pair<StatusText, const char*> cases[] = {
        {StatusText::NoMovesLeft, "No moves left"},
        {StatusText::Playing, "Monitoring game..."},
        {StatusText::Waiting, "Monitoring game..."},
    };
    Open();
    for (const auto& [status, shown] : cases) {
        SCOPED_TRACE(shown);
        Start();
        engine.SetStatus(status);
        controller->OnStartStop();
        EXPECT_EQ(State().panes[0], shown);
        EXPECT_EQ(engine.GetStatus(), status) << "the engine's own text is left as it is";
    }
}

struct PlayTimeCase {
    // The PlayTime setting is a choice, not a number of hours: 3 stands for four hours and 1 for
    // one hour. 0, and the values 7 and -1, set no limit.
    int playTime;
    std::uint64_t stopsAtMs; // 0: never
};

// Jump passes most of the span without firing timers, then the last three seconds run tick by
// tick. For one hour the clock leaps to 3,597,000 ms; autoplay still runs at 3,599,000 and has
// stopped at 3,600,000.
TEST_F(AutoplayControllerTest, PlayTimeStopsOnTheFirstClockTickPastItsSpan) {
    const PlayTimeCase cases[] = {{3, 4 * kHourMs}, {1, kHourMs}, {0, 0}, {7, 0}, {-1, 0}};
    for (const PlayTimeCase& c : cases) {
        SCOPED_TRACE(c.playTime);
        settings.Write("[OPTIONS]\nPlaySpeed=200\nPlayTime=" + std::to_string(c.playTime) + "\n");
        Open();
        Start();
        // The session and its trace are shared by all the cases, so a stop is told by the count
        // going up by one.
        const int stopsBefore = NotesWith(session, "the play time is over");
        if (c.stopsAtMs == 0) {
            // The last three seconds run normally so that the clock pane is written again: 25
            // hours of play read as 01:00:00.
            host.Jump(25 * kHourMs - 3000);
            host.Advance(*controller, 3000);
            EXPECT_TRUE(Running());
            EXPECT_EQ(State().panes[1], "01:00:00") << "the hours start again after a day";
            controller->OnStartStop();
        } else {
            host.Jump(c.stopsAtMs - 3000);
            host.Advance(*controller, 2000);
            EXPECT_TRUE(Running()) << "one second short";
            host.Advance(*controller, 1000);
            EXPECT_FALSE(Running());
            EXPECT_EQ(NotesWith(session, "the play time is over"), stopsBefore + 1);
        }
        // The next case writes a new PlayTime, which the controller opened for it then takes up.
        controller.reset();
    }
}

// The user's own stops (Stop, the stop key in the window, closing the window) tell the desktop nothing;
// the play time running out while nobody looks does, once.
TEST_F(AutoplayControllerTest, OnlyAStopByItselfIsNotified) {
    session.NotifyStopsWith(notifier);
    settings.Write("[OPTIONS]\nPlaySpeed=200\nPlayTime=1\n");
    Open();
    Start();
    controller->OnStartStop();
    Start();
    controller->OnStopKeyInWindow();
    EXPECT_FALSE(Running());
    Start();
    host.Jump(kHourMs - 3000);
    host.Advance(*controller, 3000);
    EXPECT_FALSE(Running());
    ASSERT_EQ(notifier.notices.size(), 1u);
    EXPECT_EQ(notifier.notices[0].body, "The play time is over. No game was played to its end.");
    Start();
    controller->Close();
    EXPECT_FALSE(Running());
    EXPECT_EQ(notifier.notices.size(), 1u);
}

TEST_F(AutoplayControllerTest, HoldingTheButtonStillForThreeSecondsStops) {
    Open();
    Start();
    desktop.MovePointer({500, 500});
    desktop.HoldButton(FakeDesktop::Button::Left, true);
    // The pointer moves after each tick, so the following tick finds it 16 pixels further on, one
    // more than still counts as holding still. Each move starts the three seconds anew.
    for (int t = 0; t < 5; ++t) // a second of holding, moving more than 15 pixels every 400 ms
        Tick(), desktop.MovePointer({500 + 16 * (t + 1), 500});
    // The first of these ticks sees the last move, to 580, and starts the span there. The fourteen
    // after it add 200 ms each, which makes 2.8 seconds; the sixteenth tick completes three.
    for (int t = 0; t < 15; ++t) // 2.8 seconds of holding still since the last move
        Tick();
    EXPECT_TRUE(Running());

    Tick();
    EXPECT_FALSE(Running()) << "three seconds still";
    EXPECT_EQ(NotesWith(session, "the mouse button was held down"), 1);

    // The button is sampled on every tick, with or without a worker cycle: a hold that begins after
    // the button was seen up is timed from then, even where the last hold ended.
    desktop.HoldButton(FakeDesktop::Button::Left, false);
    // Start is refused while the button is down, so it has to be released first. Autoplay thus
    // begins with the button seen up, and the next hold is timed from here.
    Start();
    desktop.HoldButton(FakeDesktop::Button::Left, true);
    desktop.MovePointer({590, 505}); // within 15 pixels of where the last hold was
    // Fourteen ticks make 2.8 seconds here, one tick fewer than above, because the span already
    // began at Start and not at the first tick.
    for (int t = 0; t < 14; ++t)
        Tick(0);
    EXPECT_TRUE(Running()) << "2.8 seconds";
    Tick(0);
    EXPECT_FALSE(Running()) << "three seconds, and no worker cycle needed";
    EXPECT_EQ(NotesWith(session, "the mouse button was held down"), 2);
}

TEST_F(AutoplayControllerTest, AWorkerThatFailsStopsAutoplayAndSaysWhy) {
    Open();
    Start();
    engine.StopWorker(false); // the worker is gone as if an error had ended it
    Tick(0);
    EXPECT_FALSE(Running());
    EXPECT_NE(State().panes[0].find("autoplay stopped after an error"), std::string::npos)
        << State().panes[0];
    host.Advance(*controller, MainController::kNoticeMs + MainController::kIdleHintMs);
    EXPECT_EQ(State().panes[0].find("error"), std::string::npos) << "the engine's status comes back";
}

TEST_F(AutoplayControllerTest, AHistoryThatCannotBeWrittenIsSaidOnceAndPlayGoesOn) {
    HistoryStore store;
    store.Open(""); // no data folder: nothing can be recorded
    session.RecordTo(store, "test");
    Open();
    EXPECT_NE(State().panes[0].find("no folder for the history"), std::string::npos) << State().panes[0];
    host.Advance(*controller, MainController::kNoticeMs + MainController::kIdleHintMs);
    EXPECT_EQ(State().panes[0].find("history"), std::string::npos)
        << "said once; the engine's status comes back";
    Start();
    Tick();
    EXPECT_TRUE(Running());
    EXPECT_EQ(State().panes[0].find("history"), std::string::npos);
    controller->OnStartStop(); // stopped while the store is still there
    EXPECT_FALSE(Running());
}

// The game window is asked to be active only when another window has the focus: a request that meets
// the user's minimise in the window manager's queue would bring the window back.
TEST_F(AutoplayControllerTest, KeepsTheGameInFrontOnlyDuringAutoplayWithTheMouseFree) {
    Open();
    host.Advance(*controller, MainController::kKeepFrontMs); // the browser's zoom chord goes meanwhile
    const WindowId other = desktop.AddWindow(FakeDesktop::WindowSetup{
        .title = "Terminal", .classInstance = "xterm", .className = "XTerm", .rect = {1200, 600, 1500, 900}});
    // Requests are compared with a count taken at this point, since finding the game may already
    // have activated its window.
    const int before = desktop.ActivateCount(window);
    host.Advance(*controller, MainController::kKeepFrontMs);
    EXPECT_EQ(desktop.ActivateCount(window), before) << "not while autoplay is off";
    Start();
    desktop.SetActiveWindow(other);
    // Taken again after Start, so that an activation made by starting is not mistaken for one by
    // the timer.
    const int started = desktop.ActivateCount(window);
    host.Advance(*controller, MainController::kKeepFrontMs);
    EXPECT_EQ(desktop.ActivateCount(window), started + 1);
    EXPECT_EQ(desktop.ActiveWindow(), window);
    host.Advance(*controller, MainController::kKeepFrontMs);
    EXPECT_EQ(desktop.ActivateCount(window), started + 1) << "not while it is active already";
    // The focus moves away again, so the button held down is the one thing left to stop the
    // request.
    desktop.SetActiveWindow(other);
    desktop.HoldButton(FakeDesktop::Button::Left, true);
    host.Advance(*controller, MainController::kKeepFrontMs);
    EXPECT_EQ(desktop.ActivateCount(window), started + 1) << "not while the user holds the button";
    desktop.HoldButton(FakeDesktop::Button::Left, false);
    // The other window still has the focus and the button is up, so what holds the request back is
    // the minimised state.
    desktop.SetMinimised(window, true);
    host.Advance(*controller, MainController::kKeepFrontMs);
    EXPECT_EQ(desktop.ActivateCount(window), started + 1) << "not a window the user has minimised";
    EXPECT_FALSE(desktop.IsWindowShown(window));
}

// The stop key stops autoplay from anywhere, and it is held only while autoplay runs: while the window
// only watches, other programs keep the chord.
TEST_F(AutoplayControllerTest, TheStopKeyStopsAutoplayFromAnywhere) {
    Open();
    const KeyChord chord = *ParseKeyChord("Ctrl+Alt+S");
    EXPECT_FALSE(desktop.GrabbedStopKey().has_value()) << "not held while the window only watches";
    EXPECT_NE(State().start.toolTip.find("Ctrl+Alt+S from anywhere"), std::string::npos)
        << State().start.toolTip;
    desktop.PressChord(chord); // before Start: nothing to stop, and no stop later either
    Start();
    EXPECT_EQ(desktop.GrabbedStopKey(), chord) << "held from the start of autoplay";
    EXPECT_NE(State().start.toolTip.find("Ctrl+Alt+S"), std::string::npos) << State().start.toolTip;
    Tick(0);
    EXPECT_TRUE(Running());

    desktop.PressChord(chord);
    Tick(0);
    EXPECT_FALSE(Running()) << "without waiting for a worker cycle";
    EXPECT_EQ(State().panes[0], "Monitoring game...");
    EXPECT_EQ(NotesWith(session, "the stop key Ctrl+Alt+S was pressed"), 1);
    EXPECT_FALSE(desktop.GrabbedStopKey().has_value()) << "let go when autoplay stops";

    Start();
    EXPECT_EQ(desktop.GrabbedStopKey(), chord) << "held again";
    controller.reset();
    EXPECT_FALSE(desktop.GrabbedStopKey().has_value()) << "let go when the window closes";
}

struct StopKeyCase {
    const char* setting;                     // the StopKey line, or nullptr for none
    // Where the list is not empty, the chosen chord comes first: the tool tip check reads it from
    // the front when no chord could be grabbed.
    std::vector<const char*> takenElsewhere; // chords another program holds
    const char* grabbed;                     // the chord in force, or nullptr
    const char* notice;                      // what the status line says, or nullptr
    bool lasting;                            // the notice stays until read
};

TEST_F(AutoplayControllerTest, ATakenStopKeyFallsBackAndWhatHappenedIsSaid) {
    const StopKeyCase cases[] = {
        {nullptr, {}, "Ctrl+Alt+S", nullptr, false},
        {"StopKey=Super+F9", {}, "Super+F9", nullptr, false},
        {"StopKey=", {}, nullptr, nullptr, false},
        {nullptr,
         {"Ctrl+Alt+S"},
         "Ctrl+Alt+Shift+S",
         "Ctrl+Alt+S is taken by another program: the stop key is Ctrl+Alt+Shift+S",
         false},
        {nullptr,
         {"Ctrl+Alt+S", "Ctrl+Alt+Shift+S"},
         "Super+Escape",
         "Ctrl+Alt+S is taken by another program: the stop key is Super+Escape",
         false},
        {"StopKey=Super+F9",
         {"Super+F9", "Ctrl+Alt+Shift+S", "Super+Escape"},
         "Pause",
         "Super+F9 is taken by another program: the stop key is Pause",
         false},
        {nullptr,
         {"Ctrl+Alt+S", "Ctrl+Alt+Shift+S", "Super+Escape", "Pause"},
         nullptr,
         "No stop key: Ctrl+Alt+S is taken by another program; Ctrl+Alt+Shift+S is taken by another "
         "program; Super+Escape is taken by another program; Pause is taken by another program",
         true},
        {"StopKey=S", {}, nullptr, "StopKey=S is not a key chord such as Ctrl+Alt+S: no stop key", false},
    };
    for (const StopKeyCase& c : cases) {
        SCOPED_TRACE(c.setting ? c.setting : "(default)");
        FakeDesktop other;
        GameSession otherSession(std::make_unique<TestEngine>(other));
        for (const char* taken : c.takenElsewhere)
            other.TakeChordElsewhere(*ParseKeyChord(taken));
        settings.Write(std::string("[OPTIONS]\n") + (c.setting ? c.setting : "") + "\n");
        FakeHost otherHost(other);
        MainController mc(otherSession, settings.config, otherHost, {});
        mc.Open();
        EXPECT_EQ(mc.StopKey() ? mc.StopKey()->Text() : "", c.grabbed ? c.grabbed : "");
        EXPECT_FALSE(other.GrabbedStopKey().has_value()) << "tried at once, held only during autoplay";
        if (c.notice) {
            EXPECT_EQ(mc.State().panes[0], c.notice);
            EXPECT_EQ(NotesWith(otherSession, c.notice), 1) << "in the trace too";
            mc.ApplySettings(false);
            otherHost.Advance(mc, MainController::kNoticeMs + MainController::kIdleHintMs);
            if (c.lasting) {
                EXPECT_EQ(mc.State().panes[0], c.notice) << "stays until read";
                mc.NoticeRead();
            }
            EXPECT_EQ(mc.State().panes[0], "Game Not Found") << "said once, then the status again";
        } else {
            EXPECT_EQ(mc.State().panes[0], "Game Not Found");
        }
        // A chord that could not be grabbed still stops autoplay while the window has the focus.
        const std::string way = c.grabbed ? std::string(c.grabbed) + " from anywhere"
                                : c.takenElsewhere.empty()
                                    ? ""
                                    : std::string(c.takenElsewhere.front()) + " in this window";
        const std::string& toolTip = mc.State().start.toolTip;
        if (way.empty())
            EXPECT_EQ(toolTip.substr(0, toolTip.find('\n')).find('+'), std::string::npos)
                << "no chord before the button's own key: " << toolTip;
        else
            EXPECT_NE(toolTip.find(way), std::string::npos) << toolTip;
    }
}

// Where the desktop binds the stop key itself, the trigger it confirmed (the user's choice in its
// dialog) is the one the window names: in the button's tooltip, once on the status line, and in the
// note of the stop.
TEST_F(AutoplayControllerTest, TheDesktopsConfirmedTriggerIsTheOneNamed) {
    desktop.ConfirmTriggerAs("Meta+F9");
    Open();
    const std::string said = "The stop key is Meta+F9, a global shortcut of the desktop";
    EXPECT_EQ(State().panes[0], said);
    EXPECT_NE(State().start.toolTip.find("Meta+F9 from anywhere"), std::string::npos)
        << State().start.toolTip;
    Start();
    EXPECT_NE(State().start.toolTip.find("Meta+F9 from anywhere"), std::string::npos)
        << State().start.toolTip;
    desktop.PressChord(*ParseKeyChord("Ctrl+Alt+S"));
    Tick(0);
    EXPECT_FALSE(Running());
    EXPECT_EQ(NotesWith(session, "the stop key Meta+F9 was pressed"), 1);
    Start();
    EXPECT_EQ(NotesWith(session, said), 1) << "said once, not at every start";
}

// A chord that such a desktop does not bind is not made up for with stand-ins: it picks the trigger
// itself, and each stand-in would only be refused or asked about again.
TEST_F(AutoplayControllerTest, ADesktopThatBindsTheKeyItselfGetsNoStandIns) {
    desktop.ConfirmTriggerAs("Ctrl+Alt+S");
    desktop.TakeChordElsewhere(*ParseKeyChord("Ctrl+Alt+S"));
    Open();
    EXPECT_FALSE(controller->StopKey().has_value()) << "no stand-in";
    const std::string said = "No stop key: Ctrl+Alt+S was not bound as a global shortcut of the desktop";
    EXPECT_EQ(State().panes[0], said);
    EXPECT_NE(State().start.toolTip.find("Ctrl+Alt+S in this window"), std::string::npos)
        << State().start.toolTip;
}

// A fallback stop key stops autoplay as the chosen one would.
TEST_F(AutoplayControllerTest, TheFallbackStopKeyStopsAutoplay) {
    desktop.TakeChordElsewhere(*ParseKeyChord("Ctrl+Alt+S"));
    Open();
    const KeyChord fallback = *ParseKeyChord("Ctrl+Alt+Shift+S");
    Start();
    ASSERT_EQ(desktop.GrabbedStopKey(), fallback);
    desktop.PressChord(fallback);
    Tick(0);
    EXPECT_FALSE(Running());
    EXPECT_EQ(NotesWith(session, "the stop key Ctrl+Alt+Shift+S was pressed"), 1);
}

// Where the user's button cannot be read, the window neither offers holding it as a way to stop nor
// leaves the user to find that out; where the stop key cannot be grabbed, it is offered in the window;
// where neither can stop autoplay from outside the window and the pointer can be read, moving the mouse
// does.
TEST_F(AutoplayControllerTest, WithoutTheUsersButtonHoldingIsNotOffered) {
    struct Case {
        bool readable;
        bool grabs;
        bool pointer;
        const char* setting;
        const char* toolTip;
    };
    const Case cases[] = {
        {true, true, true, "StopKey=",
         "Play the game by itself until stopped (with Stop, or holding the mouse button still for 3 "
         "seconds)\nShortcut: Ctrl+S"},
        {false, true, false, "StopKey=", "Play the game by itself until stopped with Stop\nShortcut: Ctrl+S"},
        {false, true, true, "StopKey=",
         "Play the game by itself until stopped (with Stop, or moving the mouse)\nShortcut: Ctrl+S"},
        {false, true, true, "StopKey=\nStopOnMouseMove=0",
         "Play the game by itself until stopped with Stop\nShortcut: Ctrl+S"},
        {true, true, true, "StopKey=\nStopOnMouseMove=1",
         "Play the game by itself until stopped (with Stop, holding the mouse button still for 3 seconds, or "
         "moving the mouse)\nShortcut: Ctrl+S"},
        {false, true, true, "StopKey=Super+F9",
         "Play the game by itself until stopped (with Stop, or Super+F9 from anywhere)\nShortcut: Ctrl+S"},
        {false, false, false, "StopKey=Super+F9",
         "Play the game by itself until stopped (with Stop, or Super+F9 in this window)\nShortcut: Ctrl+S"},
        {false, false, true, "StopKey=Super+F9",
         "Play the game by itself until stopped (with Stop, Super+F9 in this window, or moving the "
         "mouse)\nShortcut: Ctrl+S"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.readable ? "readable, " : "unreadable, ") +
                     (c.grabs ? "grabs, " : "no grabs, ") + (c.pointer ? "pointer, " : "no pointer, ") +
                     c.setting);
        FakeDesktop other;
        other.SetUserButtonsReadable(c.readable);
        other.SetKeyGrabsSupported(c.grabs);
        other.SetUserPointerReadable(c.pointer);
        GameSession otherSession(std::make_unique<TestEngine>(other));
        settings.Write(std::string("[OPTIONS]\n") + c.setting + "\n");
        FakeHost otherHost(other);
        MainController mc(otherSession, settings.config, otherHost, {});
        mc.Open();
        EXPECT_EQ(mc.State().start.toolTip, c.toolTip);
        const bool moveStops = std::string(c.toolTip).find("moving the mouse") != std::string::npos;
        EXPECT_EQ(mc.State().panes[0], c.readable ? "Game Not Found"
                                       : moveStops
                                           ? "Holding the mouse button cannot stop autoplay on this desktop: "
                                             "use Stop or move the mouse"
                                           : "Holding the mouse button cannot stop autoplay on this desktop: "
                                             "use Stop");
    }
}

// Where a move of the mouse stops autoplay, the user reaching for Stop has stopped it on the way: the
// press on the button, which says Start by then, must not start it again.
TEST_F(AutoplayControllerTest, AMoveOfTheMouseStopsAutoplayAndThePressThatFollowsIsNoStart) {
    settings.Write("[OPTIONS]\nPlaySpeed=200\nStopOnMouseMove=1\n");
    Open();
    Start();
    const Point home{1500, 900};
    ASSERT_TRUE(EngineProbe(engine).hands.ClickGamePoint(window, {10, 10}, home, 0, 0, 0));
    Tick(0);
    EXPECT_TRUE(Running()) << "the pointer rests where our click left it";
    desktop.MovePointer({1400, 850}); // the user's hand, on its way to Stop
    Tick(0);
    ASSERT_FALSE(Running());
    EXPECT_EQ(State().panes[0], "Autoplay stopped: the mouse was moved");
    controller->OnStartStop();
    EXPECT_FALSE(Running()) << "the press meant Stop";
    host.Advance(*controller, MainController::kStartAfterMoveStopMs);
    controller->OnStartStop();
    EXPECT_TRUE(Running()) << "a later press starts autoplay again";
    desktop.MovePointer({200, 200});
    Tick(0);
    EXPECT_TRUE(Running()) << "no click has left the pointer anywhere since the start";
}

// Each button's tooltip ends with the key that does what the button does, whatever the button's look.
TEST_F(AutoplayControllerTest, EveryTooltipEndsWithItsButtonsKey) {
    const auto expectKeys = [&](const char* look) {
        SCOPED_TRACE(look);
        const std::pair<const ButtonState*, const char*> buttons[] = {
            {&State().showHint, "Ctrl+H"},
            {&State().playHint, "Ctrl+P"},
            {&State().start, "Ctrl+S"},
            {&State().collapse, "Ctrl+B"},
        };
        for (const auto& [button, key] : buttons) {
            const std::string& tip = button->toolTip;
            EXPECT_EQ(tip.substr(tip.rfind('\n') + 1), std::string("Shortcut: ") + key) << tip;
        }
    };
    Open();
    expectKeys("stopped");
    Start();
    expectKeys("running");
    controller->OnStartStop();
    controller->OnCollapse();
    expectKeys("collapsed");
}

TEST_F(AutoplayControllerTest, AutoStartPressesStartOnceTheGameIsLocated) {
    controller = std::make_unique<MainController>(session, settings.config, host,
                                                  MainController::Options{.autoStart = true});
    controller->Open();
    EXPECT_FALSE(Running()) << "the game is not located yet";
    // The held button delays the automatic start but does not use it up: the first idle tick after
    // the release starts autoplay.
    desktop.HoldButton(FakeDesktop::Button::Left, true);
    host.Advance(*controller, 3 * MainController::kIdleHintMs);
    EXPECT_FALSE(Running()) << "not while the user holds the button";
    desktop.HoldButton(FakeDesktop::Button::Left, false);
    host.Advance(*controller, MainController::kIdleHintMs);
    EXPECT_TRUE(Running());
    // Once the user has stopped it, further idle ticks with the game still in view must not start
    // it again.
    controller->OnStartStop();
    host.Advance(*controller, 3 * MainController::kIdleHintMs);
    EXPECT_FALSE(Running()) << "once only";
}

// --- the settings ---

TEST_F(AutoplayControllerTest, SettingsReachTheBoardAndTheWindow) {
    settings.Write("[OPTIONS]\nPlaySpeed=150\nAlwaysPlayAgain=0\nUseFreeCell=0\nAlwaysHint=0\nAlwaysOnTop="
                   "1\nnBrainLevel=2\n");
    Open();
    EXPECT_FALSE(engine.Options().playAgain);
    EXPECT_FALSE(engine.Options().useFreeCell);
    EXPECT_EQ(engine.Options().brainLevel, 2);
    EXPECT_FALSE(session.Snapshot().showHint);
    EXPECT_TRUE(host.topmost);
    EXPECT_EQ(controller->GetSettings().playSpeed, 200) << "raised to the floor";
    EXPECT_EQ(host.applied, std::vector<bool>{true});
    Start();
    EXPECT_EQ(engine.PeriodMs(), 200);
    controller->OnStartStop();

    Settings changed = controller->GetSettings();
    changed.alwaysPlayAgain = 1;
    changed.useFreeCell = 1;
    changed.alwaysHint = 1;
    changed.alwaysOnTop = 0;
    changed.brainLevel = 7; // not a level: the first
    controller->SetSettings(changed);
    controller->ApplySettings(false);
    EXPECT_TRUE(engine.Options().playAgain);
    EXPECT_TRUE(engine.Options().useFreeCell);
    EXPECT_EQ(engine.Options().brainLevel, 1);
    EXPECT_TRUE(session.Snapshot().showHint);
    EXPECT_FALSE(host.topmost);
    EXPECT_EQ(host.applied, (std::vector<bool>{true, false}));
    EXPECT_EQ(host.lastApplied, changed);
}

TEST_F(AutoplayControllerTest, CollapseWritesItsStateAndTheWindowOpensAsLeft) {
    settings.Write("[OPTIONS]\nPlaySpeed=200\n[WINDOW]\nEXPANDED=0\n");
    Open();
    EXPECT_FALSE(State().expanded);
    // The button names what a press would do, not the state the window is in.
    EXPECT_EQ(State().collapse.caption, "Expand");
    EXPECT_EQ(State().collapse.faces.normal, picture::kExpandFace);
    EXPECT_NE(settings.Read().find("EXPANDED=0"), std::string::npos) << "written again as 0";
    EXPECT_FALSE(State().showHint.enabled);
    // Playing a hint needs no view of the board, so this button stays enabled while the window is
    // collapsed.
    EXPECT_TRUE(State().playHint.enabled);

    controller->OnCollapse();
    EXPECT_TRUE(State().expanded);
    EXPECT_EQ(State().collapse.caption, "Collapse");
    EXPECT_EQ(State().collapse.faces.normal, picture::kCollapseFace);
    // Read back from the file straight after the press, so the state is saved at once and not when
    // the window closes.
    EXPECT_NE(settings.Read().find("EXPANDED=1"), std::string::npos);
    EXPECT_TRUE(State().showHint.enabled);
}

TEST_F(AutoplayControllerTest, ShowHintStaysDisabledWhileCollapsedEvenAfterStop) {
    Open();
    controller->OnCollapse();
    EXPECT_FALSE(State().showHint.enabled) << "a hint cannot be seen in the collapsed window";
    Start();
    controller->OnStartStop();
    EXPECT_TRUE(State().showHint.enabled) << "Stop enables both hint buttons";
    host.Advance(*controller, MainController::kIdleHintMs);
    EXPECT_FALSE(State().showHint.enabled) << "and the next idle tick takes Show Hint back";
    EXPECT_TRUE(State().playHint.enabled);
}

// --- the idle loop and the hint commands on a screenshot of the practice table ---

class HintControllerTest : public ::testing::Test {
protected:
    void SetUp() override { game.desktop.MovePointer({1800, 1000}); }
    void Open(const std::string& options = "") {
        settings.Write("[OPTIONS]\n" + options);
        controller =
            std::make_unique<MainController>(session, settings.config, host, MainController::Options{});
        controller->Open();
    }
    // Idle ticks until the game is located and read (the locator searches one part of the window
    // per look).
    void Locate() {
        for (int look = 0; look < 8 && !View().boardFound; ++look)
            host.Advance(*controller, MainController::kIdleHintMs);
        ASSERT_TRUE(View().boardFound);
    }
    const PanelState& State() const { return controller->State(); }
    bool Running() const { return controller->Running(); }
    SessionSnapshot View() const { return controller->ViewSnapshot(); }
    static bool Marked(const SessionSnapshot& s) { return s.showHint && s.hint.has_value(); }

    GameOnDesktop game{FixtureNamed("window/seed-1.png")};
    GameSession session{game.TakeEngine()};
    TempSettings settings;
    FakeHost host{game.desktop};
    std::unique_ptr<MainController> controller;
};

TEST_F(HintControllerTest, TheIdleLoopKeepsTheHintCurrent) {
    Open();
    // The leading blank belongs to the status text and has to match.
    EXPECT_EQ(State().panes[0], " Waiting") << "found the window, not yet the game in it";
    Locate();
    const SessionSnapshot s = View();
    EXPECT_TRUE(s.drawBoard);
    EXPECT_TRUE(Marked(s)) << "AlwaysHint shows the move the step would play";
    EXPECT_TRUE(game.Presses().empty()) << "a look never clicks";
    EXPECT_TRUE(host.Runs(TimerId::HintExpiry));
    // The expiry timer runs in this mode too, yet the hint has to be there after ten more idle
    // ticks.
    host.Advance(*controller, 10 * MainController::kIdleHintMs);
    EXPECT_TRUE(Marked(View())) << "AlwaysHint keeps it";
}

TEST_F(HintControllerTest, WithoutAlwaysHintAShownHintExpires) {
    Open("AlwaysHint=0\n");
    Locate();
    EXPECT_FALSE(Marked(View())) << "the idle loop shows no hint by itself";
    controller->OnShowHint();
    EXPECT_TRUE(Marked(View()));
    // 1.9 seconds and then 0.2 more enclose the two seconds of the hint's life: it is there at
    // 1900 ms and gone by 2100.
    host.Advance(*controller, 1900);
    EXPECT_TRUE(Marked(View()));
    host.Advance(*controller, 200);
    EXPECT_FALSE(Marked(View())) << "gone 2 s later";
}

// Play Hint plays one move, then looks again and marks the next, with AlwaysHint on or off; without it
// that hint goes after a while, as one from Show Hint does.
TEST_F(HintControllerTest, PlayHintClicksThenMarksTheNextMove) {
    const std::pair<const char*, bool> cases[] = {{"AlwaysHint=1\n", true}, {"AlwaysHint=0\n", false}};
    for (const auto& [setting, stays] : cases) {
        SCOPED_TRACE(setting);
        Open(setting);
        Locate();
        controller->OnShowHint();
        ASSERT_TRUE(Marked(View()));
        game.desktop.ClearEvents();
        controller->OnPlayHint();
        EXPECT_FALSE(game.Presses().empty()) << "the move is clicked";
        EXPECT_FALSE(Marked(View())) << "the markers of the move just played are gone";
        EXPECT_TRUE(host.Runs(TimerId::Rescan));
        host.Advance(*controller, game.engine.ActionDelayMs() + 100);
        EXPECT_FALSE(host.Runs(TimerId::Rescan)) << "one look once the move has settled";
        EXPECT_TRUE(Marked(View())) << "the next move is marked";
        host.Advance(*controller, 2100);
        EXPECT_EQ(Marked(View()), stays);
        controller.reset();
    }
}

TEST_F(HintControllerTest, ANewGameWindowIsFoundWithinOneIdleTick) {
    game.desktop.SetMinimised(game.window, true);
    Open();
    EXPECT_EQ(State().panes[0], "Game Not Found");
    host.Advance(*controller, MainController::kIdleHintMs);
    EXPECT_FALSE(State().start.enabled);

    game.desktop.SetMinimised(game.window, false);
    host.Advance(*controller, MainController::kIdleHintMs);
    EXPECT_NE(game.engine.GameWindow(), kNoWindow) << "found on the first tick after it opened";
    EXPECT_NE(State().panes[0], "Game Not Found");
    EXPECT_FALSE(State().start.enabled) << "the buttons follow on the next tick";
    host.Advance(*controller, MainController::kIdleHintMs);
    EXPECT_TRUE(State().start.enabled);
    EXPECT_TRUE(State().showHint.enabled && State().playHint.enabled);
}

TEST_F(HintControllerTest, OurOwnWindowIsNeverTheGameAndDoesNotCoverIt) {
    // Our window as it opens: at the right edge of the screen, above everything, and larger than any
    // window the game could be looked for in.
    const window_layout::Size ours{1000, 1000};
    const Point at = window_layout::RightEdgePlace({0, 0, 1920, 1080}, ours);
    const WindowId own =
        game.desktop.AddWindow({.title = "Twinfold Aide 2.3 - Zorvik Version",
                                .classInstance = "twinfold-aide",
                                .className = "twinfold-aide",
                                .rect = {at.x, at.y, at.x + ours.width, at.y + ours.height}});
    game.desktop.RegisterOwnWindow(own);
    Open();
    Locate();
    EXPECT_EQ(game.engine.GameWindow(), game.window);
    EXPECT_NE(State().panes[0], " Waiting") << "the game is not covered by our window";
}

TEST(ClockText, HoursMinutesSecondsWrappingAfterADay) {
    const std::pair<std::uint64_t, const char*> cases[] = {
        {0, "00:00:00"},
        {999, "00:00:00"},
        {61'000, "00:01:01"},
        {23 * kHourMs + 59 * 60'000 + 59'000, "23:59:59"},
        {24 * kHourMs, "00:00:00"},
        {25 * kHourMs, "01:00:00"},
    };
    // Parts of a second are dropped, so 999 ms still reads as zero. 61,000 ms is one minute and
    // one second, and 25 hours leave one hour after a full day is taken off.
    for (const auto& [ms, text] : cases)
        EXPECT_EQ(MainController::ClockText(ms), text) << ms;
}

// While a menu, a dialog or a window of the program's own is open, autoplay holds its next move and says
// so, and the game is not brought to the front over it; it goes on when the menu closes. A hold of the
// button in the program's own window is the user working with it, no hold against autoplay.
TEST_F(AutoplayControllerTest, AMenuOfOurOwnHoldsAutoplayUntilItCloses) {
    Open();
    Start();
    Tick(1);
    const int activations = desktop.ActivateCount(window);
    host.ownWindowOpen = true;
    Tick(0);
    Tick(1);
    EXPECT_EQ(session.Snapshot().status, StatusText::PausedForOwnWindow);
    host.Advance(*controller, MainController::kKeepFrontMs);
    EXPECT_EQ(desktop.ActivateCount(window), activations) << "the game is not brought over the menu";
    EXPECT_TRUE(Running());

    host.ownWindowOpen = false;
    Tick(0);
    Tick(1);
    EXPECT_NE(session.Snapshot().status, StatusText::PausedForOwnWindow) << "going on once it closed";
    EXPECT_TRUE(Running());

    const WindowId ours = desktop.AddWindow(
        FakeDesktop::WindowSetup{.title = "Twinfold Aide", .rect = {1400, 800, 1625, 1014}});
    session.RegisterOwnWindow(ours);
    desktop.MovePointer({1500, 900});
    desktop.HoldButton(FakeDesktop::Button::Left, true);
    for (int i = 0; i < 25; ++i)
        Tick(0);
    EXPECT_TRUE(Running()) << "a hold in our own window";
    desktop.HoldButton(FakeDesktop::Button::Left, false);
}

} // namespace
