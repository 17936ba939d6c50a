#include "app/play_commands.h"

#include "app/arguments.h"
#include "board/autoplay_rules.h"
#include "board/twinfold_board.h"
#include "model/move_text.h"
#include "platform/open_desktop.h"
#include "settings/settings.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <fstream>
#include <iomanip>
#include <memory>
#include <mutex>
#include <ostream>
#include <thread>

namespace {

constexpr int kMinimumPeriodMs = 200;
constexpr int kProgressTickMs = 200;
constexpr int kHintTickMs = 1500;
constexpr int kFindGameTimeoutMs = 60000;

std::atomic<bool> s_interrupted{false};

// Ctrl+C ends the play loop in good order instead of the process, for as long as the object lives.
class InterruptWatch {
public:
    InterruptWatch() {
        s_interrupted = false;
        m_previous = std::signal(SIGINT, [](int) { s_interrupted = true; });
    }
    ~InterruptWatch() { std::signal(SIGINT, m_previous); }
    InterruptWatch(const InterruptWatch&) = delete;
    InterruptWatch& operator=(const InterruptWatch&) = delete;
    bool Interrupted() const { return s_interrupted; }

private:
    void (*m_previous)(int) = SIG_DFL;
};

std::string DescribeAction(CTwinfoldBoard::NextAction action, const MoveData& move,
                           const BoardState& position) {
    switch (action) {
    case CTwinfoldBoard::NextAction::Move:
        return FormatMove(move) + "  (" + DescribeMove(move, position) + ")";
    case CTwinfoldBoard::NextAction::CellPair:
        return FormatMove(Move{0, 1, -1, 0, -1}) + "  (pair the two free-cell cards)";
    case CTwinfoldBoard::NextAction::NoMoves:
        return "No moves left";
    case CTwinfoldBoard::NextAction::None:
        break;
    }
    return "nothing to play";
}

// One line per worker cycle: milliseconds since the start, status, recognised position, moves clicked.
class Trace {
public:
    explicit Trace(const std::string& path) {
        if (!path.empty())
            m_file = std::make_unique<std::ofstream>(path);
    }
    bool Failed() const { return m_file && !*m_file; }

    void Line(CTwinfoldBoard& board, std::uint64_t elapsedMs) {
        if (!m_file)
            return;
        std::array<int, 2> cells{};
        const BoardState position = board.GetCurrent(&cells);
        std::string moves;
        for (const Move& m : board.TakeExecutedMoves())
            moves += (moves.empty() ? "" : "; ") + FormatMove(m);
        std::lock_guard lock(m_mutex);
        *m_file << elapsedMs << " | " << board.GetStatusText() << " | "
                << (board.m_boardFound ? FormatPosition(position, {cells[0] != 0, cells[1] != 0}) : "-")
                << " | " << (moves.empty() ? "-" : moves) << std::endl;
    }

private:
    std::unique_ptr<std::ofstream> m_file;
    std::mutex m_mutex;
};

// Prints the status text whenever it changes.
class StatusPrinter {
public:
    explicit StatusPrinter(std::ostream& out) : m_out(out) {}
    void Update(const Board& board) {
        const std::string text = board.GetStatusText();
        if (text != m_last)
            m_out << "status: " << text << std::endl;
        m_last = text;
    }

private:
    std::ostream& m_out;
    std::string m_last;
};

void Sleep(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

} // namespace

int CommandHint(const std::vector<std::string>& args, std::ostream& out) {
    const Arguments a(args, 1, {"--no-free-cell"}, {"--brain"});
    const Position position = ReadPosition(a.Word(0, "POSITION"));
    a.ExpectWords(1);
    CTwinfoldBoard board;
    board.m_useFreeCell = a.Flag("--no-free-cell") ? 0 : 1;
    board.m_brainLevel = static_cast<int>(ParseInteger(a.Value("--brain").value_or("1"), "--brain", 1, 2));
    {
        std::lock_guard lock(board.m_lock);
        board.m_current = position.state;
        board.SetCellsAvailable(position.cellAvailable);
    }
    MoveData move;
    const auto action = board.PlanNextMove(move);
    out << DescribeAction(action, move, position.state) << '\n';
    return 0;
}

int CommandPlay(const std::vector<std::string>& args, std::ostream& out) {
    const Arguments a(args, 1, {"--hint"}, {"--games", "--speed", "--trace", "--brain"});
    a.ExpectWords(0);
    const int games = static_cast<int>(ParseInteger(a.Value("--games").value_or("0"), "--games", 0, 1000000));
    const bool hintOnly = a.Flag("--hint");

    Settings settings;
    settings.Load();
    int period = settings.PlaySpeed;
    if (const auto speed = a.Value("--speed"))
        period = static_cast<int>(ParseInteger(*speed, "--speed", 0, 3600000));
    period = std::max(period, kMinimumPeriodMs);
    int brainLevel = settings.nBrainLevel == 2 ? 2 : 1;
    if (const auto brain = a.Value("--brain"))
        brainLevel = static_cast<int>(ParseInteger(*brain, "--brain", 1, 2));

    Trace trace(a.Value("--trace").value_or(""));
    if (trace.Failed())
        throw UsageError("cannot write the trace file \"" + *a.Value("--trace") + "\"");

    DesktopConnection connection = OpenDesktop();
    if (!connection.desktop)
        throw RunError(connection.problem);
    ScopedDesktop scope(*connection.desktop);
    const InterruptWatch interrupt;

    CTwinfoldBoard board;
    board.m_useFreeCell = settings.UseFreeCell != 0 ? 1 : 0;
    board.m_playAgain = settings.AlwaysPlayAgain != 0 ? 1 : 0;
    board.m_brainLevel = brainLevel;
    StatusPrinter status(out);
    const auto start = std::chrono::steady_clock::now();
    auto elapsed = [&] {
        return static_cast<std::uint64_t>(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
                .count());
    };

    // Wait for the game window to show up.
    while (!board.CheckGameWindow() && !interrupt.Interrupted() && elapsed() < kFindGameTimeoutMs) {
        status.Update(board);
        Sleep(500);
    }
    status.Update(board);
    if (board.m_gameWnd == kNoWindow) {
        if (interrupt.Interrupted())
            return 0;
        throw RunError("no game window found: open Twinfold Solitaire in a browser window on this display");
    }

    StopReason reason = StopReason::None;
    std::string ending;
    if (hintOnly) {
        std::string lastHint;
        while (!interrupt.Interrupted() && (games == 0 || board.m_gamesEnded < games)) {
            if (board.CheckGameWindow()) {
                board.m_playHint = false;
                board.m_showHint = true;
                if (board.PlayStep(true)) {
                    MoveData move;
                    const auto action = board.PlanNextMove(move);
                    const std::string hint = DescribeAction(action, move, board.GetCurrent());
                    if (action != CTwinfoldBoard::NextAction::None && hint != lastHint)
                        out << "hint: " << hint << std::endl;
                    lastHint = hint;
                }
                trace.Line(board, elapsed());
            }
            status.Update(board);
            if ((reason = AutoplayRules::ProgressTick(board, 1)) != StopReason::None &&
                reason != StopReason::GameEnded)
                break;
            reason = StopReason::None;
            Sleep(kHintTickMs);
        }
    } else {
        board.m_period = period;
        board.m_gameOverHandled = 0;
        board.m_autoPlay = 1;
        board.SetCycleObserver([&] { trace.Line(board, elapsed()); });
        board.StartWorker();
        while (!interrupt.Interrupted()) {
            Sleep(kProgressTickMs);
            reason = AutoplayRules::ProgressTick(board, board.m_cycleCount.exchange(0));
            status.Update(board);
            if (reason != StopReason::None)
                break;
            if (games > 0 && board.m_gamesEnded >= games) {
                ending = std::to_string(games) + " games ended";
                break;
            }
        }
        board.StopWorker(true);
        board.m_autoPlay = 0;
    }
    if (ending.empty())
        ending = interrupt.Interrupted()      ? "interrupted"
                 : reason != StopReason::None ? StopReasonText(reason)
                                              : "done";
    out << "stopped: " << ending << "; games ended: " << board.m_gamesEnded << std::endl;
    return 0;
}
