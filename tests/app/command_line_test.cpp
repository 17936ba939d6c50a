/*
 * Runs the program's command line inside the test process and checks the exit status, the normal
 * output and the error text. Most tests go through one helper that hands RunCommandLine two string
 * streams, so the text of a run can be compared as a whole. Results that are fixed are compared
 * word for word; times and counts that vary are matched by shape, or by the text around them. The
 * choice between window and command is asked of OpensWindow directly, and the test that limits
 * memory runs its command in a child so that the limit stays there.
 */
#include "app/command_line.h"
#include "app/command_table.h"
#include "base/pixel_image.h"
#include "support/child_process.h"
#include "support/temp_folder.h"

#include <cctype>
#include <gtest/gtest.h>
#include <sstream>
#include <string_view>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// What one run left behind: its exit status and the full text of both streams, kept apart so a
// test can tell an answer from an error message.
struct Outcome {
    int status;
    std::string out;
    std::string err;
};

// The arguments start at the command word, with no program name before it. Both streams are fresh
// for each call, so nothing from an earlier run can show up in the result.
Outcome Invoke(std::vector<std::string> args) {
    std::ostringstream out, err;
    const int status = RunCommandLine(args, out, err);
    return {status, out.str(), err.str()};
}

struct CliCase {
    std::vector<std::string> args;
    int status;
    // The complete expected text, final newline included; an empty string means that nothing may
    // be written to that stream.
    const char* out;
    const char* err;
};

// Each row is one command line with its whole answer: status 0 comes with an empty error text,
// status 2 with an empty output. A position is eight piles split by '/', two free cells, the stock
// and the meter. '-' stands for an empty pile or stock, '.' for an empty cell and 'x' for a cell
// that is not there. The last card of a pile or stock is the one in play, so the stock 4Q offers
// its Queen, and 5 pairs with 8 as 9 does with 4.
const CliCase kCases[] = {
    {{"deal", "1"}, 0, "Q6JJ56/Q374T/T29Q4/J8925/27K58/94K2J/QK935/AT3687 .. 46K3A8TAA7 0\n", ""},
    {{"deal", "1", "--cells", "1"},
     0,
     "Q6JJ56/Q374T/T29Q4/J8925/27K58/94K2J/QK935/AT3687 .x 46K3A8TAA7 0\n",
     ""},
    {{"moves", "5/8/-/8/-/38/-/- .. - 0"}, 0, "0 0 0 1 0\n0 0 0 1 2\n", ""},
    {{"moves", "5/8/-/8/-/38/-/- .. - 0", "--no-guard"}, 0, "0 0 0 1 0\n0 0 0 1 1\n0 0 0 1 2\n", ""},
    {{"moves", "K/-/-/-/-/-/-/- .. - 2", "--any-king"}, 0, "0 0 0 0 0\n", ""},
    {{"moves", "-/-/-/-/-/-/-/34 .. - 0", "--parking"}, 0, "0 1 3 0 -1\n", ""},
    {{"search", "-/-/-/-/-/-/-/Q .. 5A8 0", "--max-depth", "3", "--parking"},
     0,
     "1\n1 -1 -1 0 -1\n1 -1 -1 1 3\n1 -1 -1 0 -1\n",
     ""},
    {{"search", "5/8/-/8/-/38/-/- .. - 0", "--max-depth", "0", "--root"}, 0, "3\n0 0 0 1 0\n", ""},
    {{"search", "5/-/-/-/-/-/-/5 .. - 0", "--max-depth", "2"}, 0, "0\n", ""},
    {{"moves", "A2/3"},
     2,
     "",
     "twinfold-aide: cannot read position \"A2/3\" at character 5: expected 8 piles separated by '/'\n"},
    {{"search", "-/-/-/-/-/-/-/- .. - 0"}, 2, "", "twinfold-aide: search needs --max-depth N\n"},
    {{"search", "-/-/-/-/-/-/-/- .. - 0", "--max-depth", "x"},
     2,
     "",
     "twinfold-aide: --max-depth must be a whole number from 0 to 8, not \"x\"\n"},
    {{"search", "-/-/-/-/-/-/-/- .. - 0", "--max-depth"},
     2,
     "",
     "twinfold-aide: option --max-depth needs a value\n"},
    {{"moves", "-/-/-/-/-/-/-/- .. - 0", "--fast"}, 2, "", "twinfold-aide: unknown option --fast\n"},
    {{"moves"}, 2, "", "twinfold-aide: missing POSITION\n"},
    {{"deal", "1", "2"}, 2, "", "twinfold-aide: unexpected argument \"2\"\n"},
    {{"deal", "-3"}, 2, "", "twinfold-aide: SEED must be a whole number from 0 to 4294967295, not \"-3\"\n"},
    {{"deal", "1", "--cells", "3"},
     2,
     "",
     "twinfold-aide: --cells must be a whole number from 0 to 2, not \"3\"\n"},
    {{"frobnicate"}, 2, "", "twinfold-aide: unknown command \"frobnicate\" (see --help)\n"},
    {{"hint", "5/8/-/8/-/38/-/- .. - 0"},
     0,
     "0 0 0 1 0  (pair the 5 on the left pile of row 1 with the 8 on the right pile of row 1 (a facing "
     "pair))\n",
     ""},
    // A King at meter 0 goes before anything else.
    {{"hint", "K/-/-/-/-/-/-/5 .. 8 0"}, 0, "0 0 0 0 0  (remove the King on the left pile of row 1)\n", ""},
    {{"hint", "-/-/-/-/-/-/-/- .. 4Q 1"},
     0,
     "1 -1 -1 0 -1  (park the stock's Queen in the right free cell)\n",
     ""},
    {{"hint", "J2K/-/-/-/-/-/-/5 .. - 3"}, 0, "0 0 0 0 0  (remove the King on the left pile of row 1)\n", ""},
    {{"hint", "3/-/-/-/-/-/-/3 94 - 1"}, 0, "0 1 -1 0 -1  (pair the two free-cell cards)\n", ""},
    {{"hint", "3/-/-/-/-/-/-/3 xx - 1"}, 0, "No moves left\n", ""},
    {{"hint", "-/-/-/-/-/-/-/- .. - 0"}, 0, "nothing to play\n", ""},
    {{"play", "--games", "x"},
     2,
     "",
     "twinfold-aide: --games must be a whole number from 0 to 1000000, not \"x\"\n"},
    // Level 1 never moves a cell card; level 2 knows the way out.
    {{"hint", "-/-/-/-/-/-/-/- Jx 825 0"}, 0, "No moves left\n", ""},
    {{"hint", "-/-/-/-/-/-/-/- Jx 825 0", "--brain", "2"},
     0,
     "0 0 -1 0 0  (move the Jack in the right free cell onto the left pile of row 1)\n",
     ""},
    {{"hint", "-/-/-/-/-/-/-/- K. - 2", "--brain", "2"},
     0,
     "0 0 -1 0 0  (move the King in the right free cell onto the left pile of row 1)\n",
     ""},
    // A lost position: level 2 takes level 1's choice.
    {{"hint", "3/-/-/-/-/-/-/3 94 - 1", "--brain", "2"},
     0,
     "0 1 -1 0 -1  (pair the two free-cell cards)\n",
     ""},
    {{"hint", "-/-/-/-/-/-/-/- .. - 0", "--brain", "3"},
     2,
     "",
     "twinfold-aide: --brain must be a whole number from 1 to 2, not \"3\"\n"},
    {{"play", "--brain", "0"},
     2,
     "",
     "twinfold-aide: --brain must be a whole number from 1 to 2, not \"0\"\n"},
    {{"play", "--desktop", "mir"},
     2,
     "",
     "twinfold-aide: --desktop must be x11, wayland, portal or auto, not \"mir\"\n"},
    {{"play", "--desktop"}, 2, "", "twinfold-aide: option --desktop needs a value\n"},
    {{"winrate"}, 2, "", "twinfold-aide: winrate needs --seeds A-B\n"},
    {{"winrate", "--seeds", "9-3"},
     2,
     "",
     "twinfold-aide: --seeds must be A-B with whole numbers A <= B, not \"9-3\"\n"},
    {{"winrate", "--seeds", "7"},
     2,
     "",
     "twinfold-aide: --seeds must be A-B with whole numbers A <= B, not \"7\"\n"},
    {{"winrate", "--seeds", "1-x"},
     2,
     "",
     "twinfold-aide: --seeds must be A-B with whole numbers A <= B, not \"1-x\"\n"},
    {{"winrate", "--seeds", "0-4294967295"},
     2,
     "",
     "twinfold-aide: --seeds spans more than 100000 deals: \"0-4294967295\"\n"},
    {{"winrate", "--seeds", "1-2", "--cells", "3"},
     2,
     "",
     "twinfold-aide: --cells must be a whole number from 0 to 2, not \"3\"\n"},
    {{"winrate", "--seeds", "1-2", "--limit", "0"},
     2,
     "",
     "twinfold-aide: --limit must be a whole number from 1 to 3600000, not \"0\"\n"},
    {{"winrate", "--seeds", "1-2", "extra"}, 2, "", "twinfold-aide: unexpected argument \"extra\"\n"},
};

TEST(CommandLine, CommandsAndErrors) {
    for (const auto& c : kCases) {
        std::string joined;
        for (const auto& a : c.args)
            joined += a + ' ';
        // All rows share the same three checks, so the joined arguments are what tells a failing
        // row from the others.
        SCOPED_TRACE(joined);
        const Outcome r = Invoke(c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
    }
}

// Whether `line` has `shape`: "{n}" stands for a whole number, "{t}" for a time (digits and points),
// everything else for itself.
bool HasShape(std::string_view line, std::string_view shape) {
    // `kind` is the letter inside the braces, so a point is accepted for 't' only. The cast is
    // needed because isdigit is undefined for negative char values.
    const auto fits = [](char kind, char ch) {
        return std::isdigit(static_cast<unsigned char>(ch)) != 0 || (kind == 't' && ch == '.');
    };
    std::size_t at = 0;
    for (std::size_t i = 0; i < shape.size();) {
        // Near the end of the shape substr returns fewer than three characters, which equal
        // neither placeholder, so the last characters are compared as plain text.
        if (shape.substr(i, 3) == "{n}" || shape.substr(i, 3) == "{t}") {
            const std::size_t from = at;
            // Takes as many characters as fit and never gives any back: for "12.5 ms" against "{t}
            // ms", `at` moves from 0 to 4 and the rest must equal " ms". A shape must therefore
            // not put a digit right after a placeholder, nor a point right after "{t}".
            while (at < line.size() && fits(shape[i + 1], line[at]))
                ++at;
            // A placeholder needs at least one character, so a missing number is a mismatch.
            if (at == from)
                return false;
            i += 3;
        } else {
            if (at >= line.size() || line[at] != shape[i])
                return false;
            ++at;
            ++i;
        }
    }
    // Text left over after the shape has ended is a mismatch too; without this a line with extra
    // words would pass.
    return at == line.size();
}

// Times differ from run to run, so each line is matched by its shape; which deals are won is fixed.
TEST(CommandLine, WinrateLinesAndSummary) {
    // Each row needs at least five arguments, because the trace below reads args[2] and args[4].
    // The rows with --limit also expect the verdict on whether a deal could be won.
    const struct {
        std::vector<std::string> args;
        std::vector<std::string> lines; // shapes, one per line of output
    } cases[] = {
        // Seed 5 with two cells: level 1 loses a deal that can be won; level 2 wins it.
        {{"winrate", "--seeds", "4-5", "--brain", "1", "--limit", "2000"},
         {"4 won {n} moves, longest decision {t} ms, winnable (solved in {t} ms)",
          "5 lost {n} moves, longest decision {t} ms, winnable (solved in {t} ms)", "won 1 of 2 (50.0 %)",
          "won 1 of 2 winnable (50.0 %); 0 not winnable, 0 unknown",
          "decision time: median {t} ms, 99th percentile {t} ms, worst {t} ms over {n} decisions"}},
        {{"winrate", "--seeds", "4-5", "--brain", "2"},
         {"4 won {n} moves, longest decision {t} ms", "5 won {n} moves, longest decision {t} ms",
          "won 2 of 2 (100.0 %)",
          "decision time: median {t} ms, 99th percentile {t} ms, worst {t} ms over {n} decisions"}},
        // Seed 9 with no cell cannot be won at all.
        {{"winrate", "--seeds", "9-9", "--cells", "0", "--brain", "2", "--limit", "2000"},
         {"9 lost {n} moves, longest decision {t} ms, not winnable (solved in {t} ms)", "won 0 of 1 (0.0 %)",
          "won 0 of 0 winnable (0.0 %); 1 not winnable, 0 unknown",
          "decision time: median {t} ms, 99th percentile {t} ms, worst {t} ms over {n} decisions"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[2] + " " + c.args[4]);
        const Outcome r = Invoke(c.args);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        std::istringstream out(r.out);
        std::string line;
        std::size_t n = 0;
        while (std::getline(out, line)) {
            // Stops the test before `n` can index past the expected shapes when the command prints
            // more lines than it should.
            ASSERT_LT(n, c.lines.size()) << "unexpected line: " << line;
            EXPECT_TRUE(HasShape(line, c.lines[n])) << line << "\n  is not shaped like\n" << c.lines[n];
            ++n;
        }
        // The loop alone would accept output that ends early; this catches missing lines.
        EXPECT_EQ(n, c.lines.size());
    }
}

TEST(CommandLine, NoCommandOrAWindowOptionOpensTheWindow) {
    // The bool tells whether the window opens. A window option does so only when no command word
    // comes before it: --start gives true, hint --start gives false. --help and --version count as
    // commands here.
    const std::pair<std::vector<std::string>, bool> cases[] = {
        {{}, true},
        {{"--start"}, true},
        {{"--trace", "t.txt", "--start"}, true},
        {{"play"}, false},
        {{"--help"}, false},
        {{"--version"}, false},
        {{"start"}, false},
        {{"hint", "--start"}, false},
        {{"--no-history"}, true},
        {{"--no-history", "--start"}, true},
        {{"stats", "--no-history"}, false},
        {{"--desktop", "wayland"}, true},
        {{"play", "--desktop", "wayland"}, false},
    };
    for (const auto& [args, window] : cases)
        EXPECT_EQ(OpensWindow(args), window) << (args.empty() ? "(none)" : args[0]);
}

// No accepted command line runs for minutes: the search stops expanding at its node budget and says so.
TEST(CommandLine, SearchReportsItsNodeBudget) {
    std::string longPiles;
    // Builds eight piles of 50 cards, all sixes in even piles and all sevens in odd ones, with '/'
    // before every pile but the first. Sixes and sevens pair, so there are far more lines of play
    // than 2000 nodes can cover.
    for (int i = 0; i < 8; ++i)
        longPiles += (i ? "/" : "") + std::string(50, i % 2 ? '7' : '6');
    longPiles += " .. 676767 0";
    const Outcome r = Invoke({"search", longPiles, "--max-depth", "8", "--max-nodes", "2000"});
    // Reaching the budget is not a failure: the answer found so far is still given with status 0.
    EXPECT_EQ(r.status, 0) << r.err;
    const auto report = r.out.rfind("node budget reached: ");
    ASSERT_NE(report, std::string::npos) << r.out;
    // 21 is the length of "node budget reached: ", so the text starts at the number and stol stops
    // at the space after it. The count may pass the budget, hence at least 2000 and not exactly
    // that.
    EXPECT_GE(std::stol(r.out.substr(report + 21)), 2000);
    const std::string tail = " positions searched; lines beyond them were scored where they stood\n";
    // Must hold before the subtraction below, which would wrap round for an output shorter than
    // the tail.
    ASSERT_GT(r.out.size(), tail.size());
    EXPECT_EQ(r.out.substr(r.out.size() - tail.size()), tail);

    // A small position is searched to its end within the default budget, so the report must not
    // appear.
    const Outcome unreached = Invoke({"search", "5/8/-/8/-/38/-/- .. - 0", "--max-depth", "8"});
    EXPECT_EQ(unreached.out.find("budget"), std::string::npos) << unreached.out;

    // One value just below the range, one just above it and one that is no number; all three must
    // be named in the message as they were typed.
    for (const char* bad : {"0", "1000001", "many"}) {
        const Outcome refused = Invoke({"search", longPiles, "--max-depth", "8", "--max-nodes", bad});
        EXPECT_EQ(refused.status, 2);
        EXPECT_EQ(refused.err,
                  std::string("twinfold-aide: --max-nodes must be a whole number from 1 to 1000000, "
                              "not \"") +
                      bad + "\"\n");
    }
}

// --help and the completion are written from the table of commands: each command it lists is one the
// program runs, and takes each option the table gives it, with a value exactly when the table says so
// (a flag taken for a valued option would swallow the word after it, and the other way round).
TEST(CommandLine, TheTableOfCommandsIsWhatTheProgramTakes) {
    const std::string stray = "--not-an-option";
    const std::string refused = "twinfold-aide: unknown option " + stray + "\n";
    for (const CommandSpec& command : Commands()) {
        const std::string name(command.name);
        SCOPED_TRACE(name);
        // An unknown command would be refused with a different message, so this one also proves
        // that the program knows the name.
        EXPECT_EQ(Invoke({name, stray}).err, refused);
        for (const OptionSpec& option : command.options) {
            SCOPED_TRACE(std::string(option.name));
            std::vector<std::string> args{name, std::string(option.name)};
            // The value need not be one the option accepts, since the stray option after it is the
            // error expected: unknown options have to be reported before values are checked.
            if (!option.value.empty())
                args.push_back("1");
            args.push_back(stray);
            const Outcome r = Invoke(args);
            EXPECT_EQ(r.status, 2);
            EXPECT_EQ(r.err, refused);
        }
    }
}

TEST(CommandLine, HelpAndVersion) {
    const Outcome help = Invoke({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("Usage: twinfold-aide"), std::string::npos);
    // OpensWindow says yes to an empty command line, but RunCommandLine itself, given no command,
    // treats it as an error.
    const Outcome none = Invoke({});
    EXPECT_EQ(none.status, 2) << "no command is a usage error";
    const Outcome version = Invoke({"--version"});
    EXPECT_EQ(version.status, 0);
    // rfind with position 0 looks only at the start, so the version line must begin with the
    // program's name.
    EXPECT_EQ(version.out.rfind("twinfold-aide ", 0), 0u);
}

// A command that runs out of memory (here under a limit on the process, reading a picture of the largest
// size a PNG may have) says so in one line and exits with status 2, instead of ending on an uncaught
// exception.
TEST(CommandLine, RunningOutOfMemoryIsOneLineAndStatusTwo) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer cannot run under a limit on the address space";
#else
    const TempFolder folder;
    const std::string big = folder.File("big.png");
    {
        // At four bytes a pixel this picture takes 256 MiB, well over the 160 MiB allowed below.
        // The inner scope frees it before the child is started, so only the command's own reading
        // needs that much.
        const PixelImage picture(8192, 8192, 0);
        ASSERT_TRUE(picture.SavePng(big));
    }
    const std::string answer = AnswerFromChild([&] {
        // The limit is set in the child, after the picture was written, and covers its whole
        // address space. Set in the test process itself it would stay in force for every later
        // test.
        constexpr rlim_t kLimit = 160 * 1024 * 1024;
        const rlimit limit{kLimit, kLimit};
        ::setrlimit(RLIMIT_AS, &limit);
        std::ostringstream out, err;
        const int status = RunCommandLine({"recognise", big}, out, err);
        return std::to_string(status) + " " + err.str();
    });
    // The status and the error text arrive as one string, so a second line of error text or
    // another status fails the same comparison.
    EXPECT_EQ(answer, "2 twinfold-aide: not enough memory for this command\n");
#endif
}

} // namespace
