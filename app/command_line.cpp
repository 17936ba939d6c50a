#include "app/command_line.h"

#include "app/arguments.h"
#include "app/play_commands.h"
#include "board/deal.h"
#include "board/position_text.h"
#include "solver/twinfold_solver.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <map>
#include <optional>
#include <ostream>

namespace {

constexpr const char* kProgram = "twinfold-aide";

constexpr const char* kUsage = R"(Usage: twinfold-aide COMMAND [ARGUMENTS]

Commands:
  moves POSITION [--parking] [--any-king] [--no-guard]
        List the candidate moves of a position, one "fromStock fromSide fromRow toSide toRow" a line.
  search POSITION --max-depth N [--parking] [--any-king] [--root]
        Search a position; prints the result, then the chosen line, one move a line.
  deal SEED [--cells N]
        Print the position dealt for SEED, with N (0..2, default 2) available free cells.
  hint POSITION [--no-free-cell]
        Print the move the program would play next in a position, as five integers and in words.
  play [--games N] [--speed MS] [--hint] [--trace FILE]
        Find the game in a browser window on the X display and play it with the mouse (or, with
        --hint, print each hint) until N games have ended (0: no limit), the game window is gone
        or minimised, the primary mouse button is held still for three seconds, or Ctrl+C.
        --speed sets the cycle period (default: PlaySpeed of Twinfold.ini, at least 200 ms);
        --trace writes one line per cycle: time, status, recognised position, moves clicked.

Options:
  --help       Show this help.
  --version    Show the version.

A POSITION is one line: "P0/P1/P2/P3/P4/P5/P6/P7 C0C1 STOCK METER", for example
  "A23456/789TJ/QK234/56789/TJQKA/23456/789TJ/QKA234 .x 56789TJQKA 0"
Piles in the order row 0 left, row 0 right, ... row 3 right, each from the card farthest from the
middle to the top ('-' when empty); ranks A23456789TJQK, '*' after a selected card; C0 is the right
free cell and C1 the left one (a rank, '.' empty, 'x' absent); STOCK left to right, top last; METER 0..3.
)";

void PrintMove(std::ostream& out, const Move& m) {
    out << m.fromStock << ' ' << m.fromSide << ' ' << m.fromRow << ' ' << m.toSide << ' ' << m.toRow << '\n';
}

TwinfoldSolver SolverFor(const Position& position) {
    TwinfoldSolver solver;
    solver.m_cellAvailable = {position.cellAvailable[0] ? 1 : 0, position.cellAvailable[1] ? 1 : 0};
    return solver;
}

int CommandMoves(const std::vector<std::string>& args, std::ostream& out) {
    const Arguments a(args, 1, {"--parking", "--any-king", "--no-guard"}, {});
    const Position position = ReadPosition(a.Word(0, "POSITION"));
    a.ExpectWords(1);
    const TwinfoldSolver solver = SolverFor(position);
    for (const Move& m : solver.EnumerateMoves(position.state, nullptr, a.Flag("--parking"),
                                               a.Flag("--any-king"), !a.Flag("--no-guard")))
        PrintMove(out, m);
    return 0;
}

int CommandSearch(const std::vector<std::string>& args, std::ostream& out) {
    const Arguments a(args, 1, {"--parking", "--any-king", "--root"}, {"--max-depth"});
    const Position position = ReadPosition(a.Word(0, "POSITION"));
    a.ExpectWords(1);
    const auto depth = a.Value("--max-depth");
    if (!depth)
        throw UsageError("search needs --max-depth N");
    const int maxDepth = static_cast<int>(ParseInteger(*depth, "--max-depth", 0, 8));
    const TwinfoldSolver solver = SolverFor(position);
    std::vector<MoveData> line;
    const bool parking = a.Flag("--parking"), anyKing = a.Flag("--any-king");
    const int result = a.Flag("--root")
                           ? solver.RootSearch(position.state, line, 0, maxDepth, parking, anyKing)
                           : solver.Search(position.state, line, 0, maxDepth, parking, anyKing);
    out << result << '\n';
    for (const MoveData& m : line)
        PrintMove(out, m);
    return 0;
}

int CommandDeal(const std::vector<std::string>& args, std::ostream& out) {
    const Arguments a(args, 1, {}, {"--cells"});
    const auto seed = static_cast<std::uint32_t>(ParseInteger(a.Word(0, "SEED"), "SEED", 0, 4294967295L));
    a.ExpectWords(1);
    const int cells = static_cast<int>(ParseInteger(a.Value("--cells").value_or("2"), "--cells", 0, 2));
    out << FormatPosition(Deal(seed, cells)) << '\n';
    return 0;
}

} // namespace

int RunCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    using Command = std::function<int(const std::vector<std::string>&, std::ostream&)>;
    const std::map<std::string, Command> commands{
        {"moves", CommandMoves},
        {"search", CommandSearch},
        {"deal", CommandDeal},
        {"hint", [](const std::vector<std::string>& a, std::ostream& o) { return CommandHint(a, o); }},
        {"play",
         [&err](const std::vector<std::string>& a, std::ostream& o) { return CommandPlay(a, o, err); }},
    };
    try {
        if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
            out << kUsage;
            return args.empty() ? 2 : 0;
        }
        if (args[0] == "--version") {
            out << kProgram << ' ' << TWINFOLD_VERSION << '\n';
            return 0;
        }
        const auto it = commands.find(args[0]);
        if (it == commands.end())
            throw UsageError("unknown command \"" + args[0] + "\" (see --help)");
        return it->second(args, out);
    } catch (const UsageError& e) {
        err << kProgram << ": " << e.What() << '\n';
        return 2;
    }
}
