// `stats`: the summary by period and the lines of the recorded games, as text and as CSV, read from a
// fixture history in a data folder of the test's own.
#include "app/command_line.h"
#include "app/stats_command.h"
#include "history/history_store.h"
#include "support/temp_folder.h"
#include "tests/history/history_fixture.h"

#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>
#include <optional>
#include <sstream>

namespace {

// Local time is UTC here, so that days and weeks fall where the fixture says.
class StatsTest : public ::testing::Test {
protected:
    // Both variables must be in place before a test body formats a time or looks for the history,
    // and gtest runs this before each test. The values found here are put back by TearDown, so
    // tests that run later in the same process see the environment they would have had.
    void SetUp() override {
        // Copied into a string at once: the pointer from getenv may be overwritten or left
        // dangling by the setenv that follows.
        if (const char* tz = std::getenv("TZ"))
            m_oldTz = tz;
        setenv("TZ", "UTC", 1);
        // The C library keeps its own idea of the zone, and tzset makes it read the changed TZ.
        // Without it, a zone already loaded could stay in use and shift the expected days.
        tzset();
        if (const char* data = std::getenv("XDG_DATA_HOME"))
            m_oldData = data;
        setenv("XDG_DATA_HOME", folder.Path().c_str(), 1);
    }
    void TearDown() override {
        // A variable that was unset before is removed again and not left as an empty string, since
        // an empty TZ is not the same as none.
        m_oldTz ? setenv("TZ", m_oldTz->c_str(), 1) : unsetenv("TZ");
        tzset();
        m_oldData ? setenv("XDG_DATA_HOME", m_oldData->c_str(), 1) : unsetenv("XDG_DATA_HOME");
    }

    // gtest builds a new fixture object for each test, so each starts with a folder of its own and
    // no history left by another.
    TempFolder folder;

private:
    // Empty means that the variable was not set at all, which TearDown has to tell apart from one
    // set to an empty string.
    std::optional<std::string> m_oldTz, m_oldData;
};

using history_fixture::kDec13;
using history_fixture::kHour;
using history_fixture::kMinute;
using history_fixture::kNow;

// A game of the fixture's shape, all on the same one-card deal.
GameRecord Game(std::int64_t start, std::int64_t minutes, GameResult result, int moves, int left) {
    return history_fixture::Game(start, minutes, result, moves, left, "A/-/-/-/-/-/-/- .. - 0");
}

// In order of start, which the streaks depend on: lost, won, won, stopped. The offsets count from
// midnight of 13 December, so the second game starts 5 days earlier plus 9 hours, at 09:00 on 8
// December.
const std::vector<GameRecord> kGames = {
    Game(kDec13 - 13 * 24 * kHour, 1, GameResult::Lost, 9, 12),                // 2026-11-30, an earlier week
    Game(kDec13 - 5 * 24 * kHour + 9 * kHour, 10, GameResult::Cleared, 40, 0), // Tuesday of this week
    Game(kDec13 + 10 * kHour, 5, GameResult::Cleared, 38, 0),
    Game(kDec13 + 11 * kHour, 3, GameResult::StoppedByUser, 7, 30),
};

TEST_F(StatsTest, SummaryByPeriodThenTheGames) {
    std::ostringstream out;
    // INT64_MIN lies before any start time, so all four games are listed, and false gives the text
    // layout, not CSV.
    PrintStats(kGames, kNow, INT64_MIN, false, out);
    // The periods nest. Today has 5 + 3 = 8 minutes and 1 win in 2 games; Tuesday's 10 minutes
    // make it 18 for the week, with 2 wins in 3; the loss of 30 November adds the last minute. The
    // stopped game counts as played and in the time, but not as a win.
    EXPECT_EQ(
        out.str(),
        "            games   wins  win rate     time played\n"
        "today           2      1    50.0 %      8 min 00 s\n"
        "this week       3      2    66.7 %     18 min 00 s\n"
        "all time        4      2    50.0 %     19 min 00 s\n"
        "\n"
        // Lost, won, won, stopped: the stopped game neither wins nor breaks the streak.
        "streaks     longest 2 wins, longest 1 loss, now 2 wins\n"
        "best win    38 moves fewest, 5 min 00 s fastest\n"
        "deals       won 0 of 0 winnable deals, 4 not judged yet\n"
        "strong      won 2 of 4 (50.0 %)\n"
        "\n"
        "2026-11-30 00:00:00  lost        9 moves  12 left  level 2  1 min 00 s  A/-/-/-/-/-/-/- .. - 0\n"
        "2026-12-08 09:00:00  cleared    40 moves   0 left  level 2  10 min 00 s  A/-/-/-/-/-/-/- .. - 0\n"
        "2026-12-13 10:00:00  cleared    38 moves   0 left  level 2  5 min 00 s  A/-/-/-/-/-/-/- .. - 0\n"
        "2026-12-13 11:00:00  stopped     7 moves  30 left  level 2  3 min 00 s  A/-/-/-/-/-/-/- .. - 0\n");
}

// A deal of a hostile history reaches the terminal written out: no escape sequence clears the screen or
// sets the title, and no NUL cuts it.
TEST_F(StatsTest, AHostileDealReachesTheTerminalAsText) {
    GameRecord g = Game(kDec13 + 10 * kHour, 5, GameResult::Cleared, 38, 0);
    // The literal is split because a hex escape takes in every hex digit after it: written in one
    // piece, \x07A would be the single character 0x7A, and both the bell and the A would be lost.
    constexpr char kHostile[] = "\x1b[2J\x1b]0;owned\x07"
                                "A\0B";
    // The length is given because a string made from the bare pointer would end at the NUL inside;
    // the 1 taken off is the NUL that closes the literal.
    g.deal = std::string(kHostile, sizeof kHostile - 1);
    std::ostringstream out;
    PrintStats({g}, kNow, INT64_MIN, false, out);
    const std::string text = out.str();
    EXPECT_EQ(text.find('\x1b'), std::string::npos) << text;
    EXPECT_EQ(text.find('\0'), std::string::npos);
    // The whole deal has to come out, each control byte as \x and two digits, with the B after the
    // NUL still there and the line ended right behind it.
    EXPECT_NE(text.find("\\x1b[2J\\x1b]0;owned\\x07A\\x00B\n"), std::string::npos) << text;
}

TEST_F(StatsTest, FromTheCommandLine) {
    {
        // The block ends the store's life before the commands below open the same history
        // themselves. It is written where XDG_DATA_HOME points, so they find it without being told
        // a path.
        HistoryStore store;
        ASSERT_TRUE(store.Open(HistoryStore::PathIn(folder.Path().string())));
        for (const GameRecord& g : kGames)
            ASSERT_TRUE(store.AddGame(g));
    }
    // Both dates count as whole days: --since and --until on 2026-12-08 still give the game at
    // 09:00 that day. A date must also exist, so 2026-02-31 is refused and not carried over into
    // March.
    const struct {
        std::vector<std::string> args;
        int status;
        std::string out; // the start of standard output
        std::string err;
    } cases[] = {
        {{"stats", "--since", "2026-12-13", "--csv"},
         0,
         "start,end,result,moves,cards_left,hints,level,version,deal\n"
         "2026-12-13 10:00:00,2026-12-13 10:05:00,cleared,38,0,1,2,0.1.0,A/-/-/-/-/-/-/- .. - 0\n"
         "2026-12-13 11:00:00,2026-12-13 11:03:00,stopped,7,30,1,2,0.1.0,A/-/-/-/-/-/-/- .. - 0\n",
         ""},
        {{"stats", "--since", "2026-12-08", "--until", "2026-12-08", "--csv"},
         0,
         "start,end,result,moves,cards_left,hints,level,version,deal\n"
         "2026-12-08 09:00:00,2026-12-08 09:10:00,cleared,40,0,1,2,0.1.0,A/-/-/-/-/-/-/- .. - 0\n",
         ""},
        {{"stats", "--until", "2026-12-08", "--csv"},
         0,
         "start,end,result,moves,cards_left,hints,level,version,deal\n"
         "2026-11-30 00:00:00,2026-11-30 00:01:00,lost,9,12,1,2,0.1.0,A/-/-/-/-/-/-/- .. - 0\n"
         "2026-12-08 09:00:00,2026-12-08 09:10:00,cleared,40,0,1,2,0.1.0,A/-/-/-/-/-/-/- .. - 0\n",
         ""},
        {{"stats", "--since", "2030-01-01"}, 0, "            games", ""},
        {{"stats", "--until", "12/08/2026"},
         2,
         "",
         "twinfold-aide: --until must be a date as YYYY-MM-DD, not \"12/08/2026\"\n"},
        {{"stats", "--since", "2026-02-31"},
         2,
         "",
         "twinfold-aide: --since must be a date as YYYY-MM-DD, not \"2026-02-31\"\n"},
        {{"stats", "--since", "yesterday"},
         2,
         "",
         "twinfold-aide: --since must be a date as YYYY-MM-DD, not \"yesterday\"\n"},
        {{"stats", "extra"}, 2, "", "twinfold-aide: unexpected argument \"extra\"\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.back());
        std::ostringstream out, err;
        EXPECT_EQ(RunCommandLine(c.args, out, err), c.status);
        // Only the start is compared, since the row for 2030 gives just the first heading of the
        // summary.
        EXPECT_EQ(out.str().substr(0, c.out.size()), c.out);
        // The CSV rows hold the complete output, so here a game too many at the end fails as well.
        if (c.args.back() == "--csv") {
            EXPECT_EQ(out.str(), c.out);
        }
        EXPECT_EQ(err.str(), c.err);
    }
    std::ostringstream out, err;
    RunCommandLine({"stats", "--since", "2030-01-01"}, out, err);
    EXPECT_NE(out.str().find("no games recorded since then"), std::string::npos) << out.str();
    // The records are those of the days asked for: the week before, a loss alone.
    std::ostringstream before, beforeErr;
    // 7 December is the last day before Tuesday's win, so the loss of 30 November is all that
    // remains and the win rate is 0 of 1.
    RunCommandLine({"stats", "--until", "2026-12-07"}, before, beforeErr);
    EXPECT_NE(before.str().find("streaks     longest none, longest 1 loss, now 1 loss\n"
                                "best win    none yet\n"
                                "deals       won 0 of 0 winnable deals, 1 not judged yet\n"
                                "strong      won 0 of 1 (0.0 %)\n"),
              std::string::npos)
        << before.str();
}

// A missing history is an ordinary state, with status 0 and nothing on standard error. The newline
// in the expected text matters: it tells this message from the longer "no games recorded since
// then".
TEST_F(StatsTest, NoHistoryOrADamagedOne) {
    std::ostringstream out, err;
    EXPECT_EQ(RunCommandLine({"stats"}, out, err), 0);
    EXPECT_NE(out.str().find("no games recorded\n"), std::string::npos) << out.str();
    EXPECT_EQ(err.str(), "");

    const std::string path = HistoryStore::PathIn(folder.Path().string());
    WriteFile(path, "not a database at all, but long enough to look like one's header....\n");
    std::ostringstream out2, err2;
    // Status 1 sets a history that cannot be read apart from a wrong command line, which gives 2.
    // Standard output stays empty, so no summary of zeros can pass for a real one.
    EXPECT_EQ(RunCommandLine({"stats"}, out2, err2), 1);
    EXPECT_EQ(out2.str(), "");
    EXPECT_NE(err2.str().find("cannot be read"), std::string::npos) << err2.str();
    EXPECT_EQ(ReadFile(path).substr(0, 10), "not a data") << "the reader leaves the file as it is";
}

} // namespace
