/*
 * Runs complete command lines inside the test process and compares the exit status, standard
 * output and standard error with fixed text. Invoke does each run on fresh streams and returns an
 * Outcome; the table test feeds it every row of kCases and wants both outputs to match in full.
 * The search budget, the help and the version are checked by parts of their output, because counts
 * and wording there may vary. Status 0 means that the command was carried out, even when the
 * answer is that no move is left, and 2 that the command line was refused.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>
#include <sstream>

namespace {

struct Outcome {
    int status;
    std::string out;
    std::string err;
};

// The arguments start with the command, without the program's name before it. An empty list is
// therefore a program started bare.
Outcome Invoke(std::vector<std::string> args) {
    std::ostringstream out, err;
    const int status = RunCommandLine(args, out, err);
    return {status, out.str(), err.str()};
}

// The texts are whole outputs, final newline included, not beginnings or fragments.
struct CliCase {
    std::vector<std::string> args;
    int status;
    const char* out;
    const char* err;
};

// A refused row expects nothing on standard output and one line on standard error. Characters of a
// position count from 1: "A2/3" has four, so the missing piles are reported at character 5, just
// past its end. Pairs add up to 13, as 5 with 8 or 9 with 4, and a King goes alone; that is why
// two 3s with both cells closed (xx) leave no move.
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
};

TEST(CommandLine, CommandsAndErrors) {
    for (const auto& c : kCases) {
        std::string joined;
        for (const auto& a : c.args)
            joined += a + ' ';
        // The joined arguments name the row in a failure message, as the rows have no titles.
        SCOPED_TRACE(joined);
        const Outcome r = Invoke(c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
    }
}

// No accepted command line runs for minutes: the search stops expanding at its node budget and says so.
TEST(CommandLine, SearchReportsItsNodeBudget) {
    std::string longPiles;
    // Eight piles of 50 cards, sixes and sevens by turns, so that nearly everything pairs (6 + 7 =
    // 13) and the search grows far past 2000 positions before depth 8.
    for (int i = 0; i < 8; ++i)
        longPiles += (i ? "/" : "") + std::string(50, i % 2 ? '7' : '6');
    longPiles += " .. 676767 0";
    const Outcome r = Invoke({"search", longPiles, "--max-depth", "8", "--max-nodes", "2000"});
    EXPECT_EQ(r.status, 0) << r.err;
    const auto report = r.out.rfind("node budget reached: ");
    // This has to stop the test: with npos, the offset taken below would wrap round and read a
    // number from the wrong place.
    ASSERT_NE(report, std::string::npos) << r.out;
    // 21 is the length of "node budget reached: ", so stol starts at the count and stops at the
    // space after it. The count may pass the budget a little, hence no exact match.
    EXPECT_GE(std::stol(r.out.substr(report + 21)), 2000);
    const std::string tail = " positions searched; lines beyond them were scored where they stood\n";
    // Checked first because the subtraction below is unsigned and would wrap on a shorter output.
    ASSERT_GT(r.out.size(), tail.size());
    EXPECT_EQ(r.out.substr(r.out.size() - tail.size()), tail);

    // The counterpart: a small position is searched to the end within the default budget, and then
    // the report must be absent.
    const Outcome unreached = Invoke({"search", "5/8/-/8/-/38/-/- .. - 0", "--max-depth", "8"});
    EXPECT_EQ(unreached.out.find("budget"), std::string::npos) << unreached.out;

    // One below the lowest value allowed, one above the highest, and a word that is no number.
    for (const char* bad : {"0", "1000001", "many"}) {
        const Outcome refused = Invoke({"search", longPiles, "--max-depth", "8", "--max-nodes", bad});
        EXPECT_EQ(refused.status, 2);
        EXPECT_EQ(refused.err,
                  std::string("twinfold-aide: --max-nodes must be a whole number from 1 to 1000000, "
                              "not \"") +
                      bad + "\"\n");
    }
}

TEST(CommandLine, HelpAndVersion) {
    const Outcome help = Invoke({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("Usage: twinfold-aide"), std::string::npos);
    const Outcome none = Invoke({});
    EXPECT_EQ(none.status, 2) << "no command is a usage error";
    const Outcome version = Invoke({"--version"});
    EXPECT_EQ(version.status, 0);
    // rfind from position 0 can match only at the very start, so this asks for the prefix and
    // leaves the version number open.
    EXPECT_EQ(version.out.rfind("twinfold-aide ", 0), 0u);
}

} // namespace
