/*
 * Turns one command line into output and an exit status. The first word picks a function from a
 * map; that function reads its own options, writes results to `out` and throws a CommandError when
 * it cannot go on, which RunCommandLine turns into a line on `err` and a status. The window's
 * options are no commands here, so OpensWindow has to be asked first: "--start" given to
 * RunCommandLine ends as an unknown command.
 */
#include "app/command_line.h"

#include "app/arguments.h"
#include "app/command_table.h"
#include "app/play_commands.h"
#include "app/screenshot_game.h"
#include "app/stats_command.h"
#include "app/winrate_command.h"
#include "engine/game_screens.h"
#include "engine/worker.h"
#include "model/deal.h"
#include "model/move_text.h"
#include "model/position_text.h"
#include "solver/twinfold_solver.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <functional>
#include <map>
#include <new>
#include <optional>
#include <ostream>
#include <sstream>

namespace {

constexpr const char* kProgram = "twinfold-aide";

// Positions one `search` may expand, by default and at most: about 15 s on an artificial position of
// long piles that would otherwise run for hours, while no dealt game needs as many at the deepest
// accepted depth.
constexpr long kSearchNodeBudget = 1'000'000;

int CommandMoves(const std::vector<std::string>& args, std::ostream& out) {
    const Arguments a(args, 1, {"--parking", "--any-king", "--no-guard"}, {});
    const Position position = ReadPosition(a.Word(0, "POSITION"));
    a.ExpectWords(1);
    const TwinfoldSolver solver;
    const SearchOptions options{position.cellAvailable, a.Flag("--parking"), a.Flag("--any-king")};
    for (const Move& m : solver.EnumerateMoves(position.state, nullptr, options, !a.Flag("--no-guard")))
        out << FormatMove(m) << '\n';
    return 0;
}

int CommandSearch(const std::vector<std::string>& args, std::ostream& out) {
    const Arguments a(args, 1, {"--parking", "--any-king", "--root"}, {"--max-depth", "--max-nodes"});
    const Position position = ReadPosition(a.Word(0, "POSITION"));
    a.ExpectWords(1);
    const auto depth = a.Value("--max-depth");
    if (!depth)
        throw UsageError("search needs --max-depth N");
    const int maxDepth = static_cast<int>(ParseInteger(*depth, "--max-depth", 0, 8));
    // The default is turned into text and parsed like a given value, so one range check covers
    // both. As the default is also the upper limit, --max-nodes can only lower the budget: 1000001
    // is refused.
    const long budget = ParseInteger(a.Value("--max-nodes").value_or(std::to_string(kSearchNodeBudget)),
                                     "--max-nodes", 1, kSearchNodeBudget);
    const TwinfoldSolver solver;
    std::vector<MoveData> line;
    const SearchOptions options{position.cellAvailable, a.Flag("--parking"), a.Flag("--any-king"), budget};
    SearchStats stats;
    const int result = a.Flag("--root")
                           ? solver.RootSearch(position.state, line, 0, maxDepth, options, &stats)
                           : solver.Search(position.state, line, 0, maxDepth, options, &stats);
    out << result << '\n';
    for (const MoveData& m : line)
        out << FormatMove(m) << '\n';
    // A search cut short still counts as success: this note comes after the result and the line,
    // and the status stays 0.
    if (stats.budgetReached)
        out << "node budget reached: " << stats.nodes
            << " positions searched; lines beyond them were scored where they stood\n";
    return 0;
}

int CommandDeal(const std::vector<std::string>& args, std::ostream& out) {
    const Arguments a(args, 1, {}, {"--cells"});
    // 4294967295 is 2^32 - 1, so a seed that passes the check fits std::uint32_t and the cast
    // changes nothing. The bound needs a long of 64 bits.
    const auto seed = static_cast<std::uint32_t>(ParseInteger(a.Word(0, "SEED"), "SEED", 0, 4294967295L));
    a.ExpectWords(1);
    const int cells = static_cast<int>(ParseInteger(a.Value("--cells").value_or("2"), "--cells", 0, 2));
    out << FormatPosition(Deal(seed, cells)) << '\n';
    return 0;
}

// Splits at the first comma: "120,45" gives {120, 45}, while in "1,2,3" the Y text is "2,3", no
// whole number, and is refused. The " X" or " Y" added to `what` lets the message tell which half
// is wrong.
Point ParsePoint(const std::string& text, const std::string& what) {
    const auto comma = text.find(',');
    if (comma == std::string::npos)
        throw UsageError(what + " must be X,Y, not \"" + text + "\"");
    const Point p{static_cast<int>(ParseInteger(text.substr(0, comma), what + " X", 0, 65535)),
                  static_cast<int>(ParseInteger(text.substr(comma + 1), what + " Y", 0, 65535))};
    if (p == Point{0, 0})
        throw UsageError(what + " 0,0 is the locator's \"not found\"; give the emblem's centre");
    return p;
}

// The picture is shown as the only window of an in-memory desktop, so that the program's own locator
// finds the game in it and the scan captures it exactly as it would capture the screen.
int CommandRecognise(const std::vector<std::string>& args, std::ostream& out) {
    const Arguments a(args, 1, {}, {"--origin", "--scale"});
    const std::string file = a.Word(0, "IMAGE.png");
    a.ExpectWords(1);
    const auto originText = a.Value("--origin");
    const std::optional<Point> origin =
        originText ? std::optional<Point>(ParsePoint(*originText, "--origin")) : std::nullopt;
    const auto scaleText = a.Value("--scale");
    if (scaleText && !origin)
        throw UsageError("--scale is given with --origin only: without it the scale is found");
    // Per cent to factor: 150 gives 1.5. Without --scale the factor is 1.
    const double scale = scaleText ? ParseInteger(*scaleText, "--scale", 100, 300) / 100.0 : 1;

    // A directory or a pipe is refused before it is opened: reading a pipe could wait for ever.
    std::error_code ec;
    // The overload with an error_code reports a failure through `ec` instead of throwing
    // filesystem_error, which RunCommandLine does not catch. It follows symbolic links, so a link
    // to a regular file is accepted.
    const auto type = std::filesystem::status(file, ec).type();
    if (type == std::filesystem::file_type::not_found)
        throw RunError("cannot read " + file + ": no such file");
    if (type == std::filesystem::file_type::none)
        throw RunError("cannot read " + file + ": " + ec.message());
    if (type != std::filesystem::file_type::regular)
        throw RunError("cannot read " + file + ": not a regular file");
    PixelImage image;
    std::string problem;
    switch (image.ReadPng(file, &problem)) {
    case PixelImage::PngRead::Read:
        break;
    case PixelImage::PngRead::NotPng:
    case PixelImage::PngRead::Damaged:
        throw RunError("cannot read " + file + ": " + problem);
    case PixelImage::PngRead::TooLarge:
        throw RunError("cannot read " + file + ": the picture is too large (at most " +
                       std::to_string(PixelImage::kMaxPngSide) + " pixels a side and " +
                       std::to_string(PixelImage::kMaxPngPixels / (1024 * 1024)) + " megapixels)");
    }
    // Can be checked only now that the picture's size is known. Coordinates count from 0, so in a
    // picture 800 wide x may be 0 to 799. This ends with status 2, an unreadable file with 1.
    if (origin && (origin->x >= image.Width() || origin->y >= image.Height()))
        throw UsageError("--origin " + *originText + " lies outside the " + std::to_string(image.Width()) +
                         " x " + std::to_string(image.Height()) + " picture");

    ScreenshotGame game(image, file);
    if (!game.Locate(origin, scale))
        throw RunError("no game found in " + file +
                       ": none of the game's anchor pictures appears in it (if the game is there, give "
                       "its origin with --origin X,Y)");
    GameSession& session = game.Session();
    const Point at = session.Origin();
    game.Scan();
    const SessionSnapshot s = session.Snapshot();

    const GameView located = session.View();
    const Rect area = located.area;
    out << "game: origin (" << at.x << ", " << at.y << "), game area from (" << area.left << ", " << area.top
        << ")";
    if (located.scale != 1)
        out << " shown at " << located.scale * 100 << " %";
    out << (origin ? " as given" : "") << '\n';
    out << "game screen: " << GameScreenName(s.screen) << '\n';
    // A located game whose board was not read is still a result: it is said, and the status stays
    // 0.
    if (s.boardFound)
        out << "position: " << FormatPosition(s.position.state, s.position.cellAvailable) << '\n';
    else
        out << "position: not read\n";
    out << "status: " << session.EngineStatus() << '\n';
    return 0;
}

} // namespace

// Only the first argument counts: "--trace log" opens the window, "play --trace log" runs a
// command. The names come from the table, so an option added there is recognised here too.
bool OpensWindow(const std::vector<std::string>& args) {
    if (args.empty())
        return true;
    for (const OptionSpec& option : WindowOptions())
        if (args[0] == option.name)
            return true;
    return false;
}

int RunCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    using Command = std::function<int(const std::vector<std::string>&, std::ostream&)>;
    // The names must match those in Commands(), which feeds the help and the completion but not
    // this map: a new command needs an entry in both.
    const std::map<std::string, Command> commands{
        {"moves", CommandMoves},     {"search", CommandSearch}, {"deal", CommandDeal},
        {"hint", CommandHint},       {"play", CommandPlay},     {"recognise", CommandRecognise},
        {"winrate", CommandWinrate}, {"stats", CommandStats},
    };
    try {
        // The emptiness test has to come first, as the others read args[0]. No arguments print the
        // same help but give status 2, so a script can tell that nothing was run.
        if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
            out << UsageText();
            return args.empty() ? 2 : 0;
        }
        if (args[0] == "--version") {
            out << kProgram << ' ' << ProgramVersion() << '\n';
            return 0;
        }
        const auto it = commands.find(args[0]);
        if (it == commands.end())
            throw UsageError("unknown command \"" + args[0] + "\" (see --help)");
        return it->second(args, out);
    } catch (const CommandError& e) {
        // Serves UsageError and RunError alike; the status, 2 or 1, travels in the object.
        // Exceptions of types other than the three caught here go on to the caller.
        err << kProgram << ": " << e.What() << '\n';
        return e.ExitStatus();
    } catch (const std::bad_alloc&) {
        err << kProgram << ": " << kOutOfMemory << '\n';
        return kOutOfMemoryStatus;
    } catch (const ThreadStartError& e) {
        // As little memory as that, or the system's limit on threads: the same outcome.
        err << kProgram << ": " << e.what() << '\n';
        return kOutOfMemoryStatus;
    }
}

std::string ProgramVersion() {
    return TWINFOLD_VERSION;
}

// One stream serves as both `out` and `err`, so an error line lands in the returned text. The exit
// status is dropped: a caller can tell failure only from the text.
std::string RecogniseText(const std::string& picturePath) {
    std::ostringstream out;
    RunCommandLine({"recognise", picturePath}, out, out);
    return out.str();
}
