#include "app/play_commands.h"

#include "app/arguments.h"
#include "app/command_line.h"
#include "app/single_copy.h"
#include "engine/game_session.h"
#include "engine/hint_words.h"
#include "engine/status_text.h"
#include "engine/verdict_judge.h"
#include "history/history_store.h"
#include "platform/bus_idle_inhibitor.h"
#include "platform/open_desktop.h"
#include "settings/settings.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <optional>
#include <ostream>

namespace {

// A floor under both the stored speed and --speed: `--speed 50` plays at 200.
constexpr int kMinimumPeriodMs = 200;
constexpr int kProgressTickMs = 200;
constexpr int kHintTickMs = 1500;
constexpr int kFindGamePollMs = 500;

// File-wide because a signal handler receives only the signal number and so has no other way to
// reach the loop.
std::atomic<bool> s_interrupted{false};

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};
// InterruptWatch keeps one earlier handler per entry in an array whose size is fixed in the
// header. Without this check, a signal added to the list alone would make the constructor write
// past that array.
static_assert(std::size(kEndingSignals) == 3);

// Prints the status text whenever it changes, and once which monitor the game shows on where the
// desktop's windows are monitors (again only when the game moves to another).
class StatusPrinter {
public:
    explicit StatusPrinter(std::ostream& out) : m_out(out) {}
    void Update(const GameSession& session) {
        const std::string text = session.EngineStatus();
        if (text != m_last)
            m_out << "status: " << text << std::endl;
        m_last = text;
        const std::string monitor = session.MonitorWords();
        if (!monitor.empty() && monitor != m_lastMonitor)
            m_out << "note: " << monitor << std::endl;
        m_lastMonitor = monitor;
        const int returns = session.DisplayReturns();
        if (returns != m_returns)
            m_out << "note: the screen share is open again" << std::endl;
        m_returns = returns;
    }

private:
    std::ostream& m_out;
    std::string m_last;
    std::string m_lastMonitor;
    int m_returns = 0;
};

// Sleeps `ms` in short slices, so that Ctrl+C ends the loop within one slice rather than one tick.
void SleepUnlessInterrupted(GameSession& session, int ms, const std::atomic<bool>& interrupted) {
    constexpr int kSliceMs = 20;
    for (int left = ms; left > 0 && !interrupted; left -= kSliceMs)
        session.SleepMs(std::min(left, kSliceMs));
}

} // namespace

InterruptWatch::InterruptWatch() {
    // Cleared before the handlers go in: clearing afterwards could erase a signal that had just
    // come.
    s_interrupted = false;
    for (std::size_t i = 0; i < std::size(kEndingSignals); ++i)
        m_previous[i] = std::signal(kEndingSignals[i], [](int) { s_interrupted = true; });
}

InterruptWatch::~InterruptWatch() {
    for (std::size_t i = 0; i < std::size(kEndingSignals); ++i)
        std::signal(kEndingSignals[i], m_previous[i]);
}

const std::atomic<bool>& InterruptWatch::Interrupted() const {
    return s_interrupted;
}

int CommandHint(const std::vector<std::string>& args, std::ostream& out) {
    const Arguments a(args, 1, {"--no-free-cell"}, {"--brain"});
    const Position position = ReadPosition(a.Word(0, "POSITION"));
    a.ExpectWords(1);
    Settings settings;
    settings.useFreeCell = a.Flag("--no-free-cell") ? 0 : 1;
    settings.brainLevel = static_cast<int>(ParseInteger(a.Value("--brain").value_or("1"), "--brain", 1, 2));
    EmptyDesktop none; // planning reads no screen
    GameSession session(none);
    session.Apply(settings);
    MoveData move;
    const auto action = session.PlanFor(position, move);
    out << HintWords(action, move, position.state) << '\n';
    return 0;
}

int PlayGames(GameSession& session, const PlayOptions& options, std::ostream& out,
              const std::atomic<bool>& interrupted) {
    StatusPrinter status(out);

    // Wait for the game window to show up.
    bool saidWaiting = false;
    while (!session.FindGame() && !interrupted && !session.DisplayClosed() &&
           session.ElapsedMs() < static_cast<std::uint64_t>(options.findGameTimeoutMs)) {
        session.TraceCycle();
        status.Update(session);
        if (!saidWaiting)
            out << "waiting up to " << options.findGameTimeoutMs / 1000
                << " s for a game window: open Twinfold Solitaire in a browser window on this display"
                << std::endl;
        saidWaiting = true;
        SleepUnlessInterrupted(session, kFindGamePollMs, interrupted);
    }
    status.Update(session);
    if (session.DisplayClosed())
        throw RunError(session.ClosedDisplayWords());
    if (!session.Snapshot().located) {
        if (interrupted)
            return 0;
        std::string why = "open Twinfold Solitaire in a browser window on this display";
        if (session.OnWayland()) {
            why = StatusString(StatusText::BrowserOnWayland);
            why[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(why[0])));
        }
        throw RunError("no game window found: " + why);
    }

    StopReason reason = StopReason::None;
    std::string ending;
    if (options.hintOnly) {
        std::string lastHint;
        while (!interrupted && (options.games == 0 || session.Snapshot().gamesEnded < options.games)) {
            const IdleResult idle = session.IdleTick();
            // The status first: a share opened again is said before the hint it brings.
            status.Update(session);
            if (idle != IdleResult::NoGame) {
                const std::string hint = HintWords(session.Snapshot());
                if (!hint.empty() && hint != lastHint)
                    out << "hint: " << hint << std::endl;
                if (!hint.empty())
                    lastHint = hint;
            }
            reason = session.HintStopRules();
            // The monitor is away while its share is opened again: the watching goes on, and the hint
            // is said again once it is back.
            if (reason == StopReason::WindowLost && session.DisplayAway()) {
                reason = StopReason::None;
                lastHint.clear();
            }
            if (reason != StopReason::None)
                break;
            SleepUnlessInterrupted(session, kHintTickMs, interrupted);
        }
    } else {
        while (!session.Start()) {
            if (!session.InputProblem().empty())
                throw RunError(session.InputProblem());
            // The user holds the mouse button: autoplay waits until it is let go.
            if (interrupted)
                return 0;
            SleepUnlessInterrupted(session, kProgressTickMs, interrupted);
        }
        while (!interrupted) {
            SleepUnlessInterrupted(session, kProgressTickMs, interrupted);
            reason = session.ProgressTick().stop;
            status.Update(session);
            if (reason != StopReason::None)
                break;
            if (options.games > 0 && session.Snapshot().gamesEnded >= options.games) {
                ending = std::to_string(options.games) + " games ended";
                reason = StopReason::GameEnded; // as asked, and no user there to stop it
                break;
            }
        }
        session.Stop(reason, !ending.empty() ? ending : interrupted ? "interrupted" : std::string());
    }
    // Every window seems gone when the display itself went away: that is no end of the game. Autoplay
    // stops even where the display comes back: its clicks would need the user's permission again.
    if (session.DisplayClosed() || session.DisplayAway())
        throw RunError(session.ClosedDisplayWords());
    if (reason == StopReason::WorkerFailed)
        throw RunError(session.Problem());
    if (reason == StopReason::ClicksUnanswered)
        throw RunError(StopReasonText(reason));
    if (ending.empty())
        ending = interrupted ? "interrupted" : reason != StopReason::None ? StopReasonText(reason) : "done";
    out << "stopped: " << ending << "; games ended: " << session.Snapshot().gamesEnded << std::endl;
    return 0;
}

namespace {

std::unique_ptr<SingleCopy> TakeOnlyCopy(std::ostream& out) {
    const char* display = std::getenv("DISPLAY");
    SingleCopy::Kind holder = SingleCopy::Kind::Window;
    std::string problem;
    auto copy = SingleCopy::Take(display ? display : "", SingleCopy::Kind::Play, holder, problem);
    if (!copy && problem.empty())
        throw RunError(holder == SingleCopy::Kind::Window
                           ? "the Twinfold Aide window runs on this display; two copies would fight over "
                             "the mouse: close it first, or use its Start button"
                           : "another twinfold-aide play runs on this display; two copies would fight over "
                             "the mouse");
    // A lock that cannot be made, or is not trusted, does not keep the program from playing; it is said.
    if (!copy)
        out << "twinfold-aide: " << problem << "; playing without the one-copy lock" << std::endl;
    return copy;
}

} // namespace

int CommandPlay(const std::vector<std::string>& args, std::ostream& out) {
    const Arguments a(args, 1, {"--hint", "--no-history"},
                      {"--games", "--speed", "--trace", "--brain", "--desktop"});
    a.ExpectWords(0);
    PlayOptions options;
    options.games = static_cast<int>(ParseInteger(a.Value("--games").value_or("0"), "--games", 0, 1000000));
    options.hintOnly = a.Flag("--hint");

    const Config config;
    Settings settings;
    settings.Load(config);
    int period = settings.playSpeed;
    if (const auto speed = a.Value("--speed"))
        period = static_cast<int>(ParseInteger(*speed, "--speed", 0, 3600000));
    period = std::max(period, kMinimumPeriodMs);
    int brainLevel = settings.brainLevel == 2 ? 2 : 1;
    if (const auto brain = a.Value("--brain"))
        brainLevel = static_cast<int>(ParseInteger(*brain, "--brain", 1, 2));

    DesktopConnection connection = OpenDesktop(ReadDesktopKind(a.Value("--desktop")));
    if (!connection.desktop)
        throw RunError(connection.problem);
    if (!connection.note.empty())
        out << "note: " << connection.note << std::endl;
    // Only the copy that clicks needs to be the only one; hints alone disturb nobody.
    std::unique_ptr<SingleCopy> onlyCopy;
    if (!options.hintOnly)
        onlyCopy = TakeOnlyCopy(out);
    const InterruptWatch interrupt;
    HistoryStore history;              // outlives the session, which records into it
    std::optional<VerdictJudge> judge; // judges the recorded deals while the games are played
    // Both outlive the session, which keeps the screen awake while it plays and says when it stops.
    const std::unique_ptr<BusIdleInhibitor> awake = BusIdleInhibitor::Open(IsWaylandSession());
    DesktopNotifier notifier;
    GameSession session(*connection.desktop);
    session.KeepAwakeWith(*awake);
    session.NotifyStopsWith(notifier);
    settings.brainLevel = brainLevel;
    settings.playSpeed = period;
    settings.alwaysHint = 0; // nobody looks at the markers here
    session.Apply(settings, ReadStallRescue(config));
    session.SetMouseMoveStop(ReadStopOnMouseMove(config));
    if (!connection.desktop->CanReadUserButtons())
        out << "note: this desktop does not show the mouse buttons to other programs, so holding the "
               "button does not stop play; press Ctrl+C to stop"
            << (!options.hintOnly && session.WatchesPointer(false) ? ", or move the mouse" : "") << std::endl;
    if (const auto trace = a.Value("--trace"); trace && !session.Trace().OpenFile(*trace))
        throw UsageError("cannot write the trace file \"" + *trace + "\"");
    if (!a.Flag("--no-history") && ReadHistory(config)) {
        // A history that cannot be written is said and play goes on without it.
        history.Open(HistoryStore::PathIn(HistoryStore::DataFolderFromEnvironment()));
        if (!history.Problem().empty())
            out << "history: " << history.Problem() << std::endl;
        session.RecordTo(history, ProgramVersion());
        if (history.IsOpen())
            judge.emplace(history.Path());
    }
    const int status = PlayGames(session, options, out, interrupt.Interrupted());
    // Said once, at the end: a trace that stopped being written is no reason to stop playing.
    if (const std::string problem = session.Trace().WriteProblem(); !problem.empty())
        out << "trace: " << problem << std::endl;
    return status;
}
