// What the recorded games add up to: the store's reads for the summaries and the table, the tallies of
// today, this week and all time, and the hours and days of the chart, on a small fixture history.
#include "history/history_store.h"
#include "history/history_summary.h"
#include "support/temp_folder.h"
#include "tests/history/history_fixture.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sstream>

namespace {

using namespace history_fixture;

class HistorySummaryTest : public ::testing::Test {
protected:
    LocalZone utc;
    TempFolder folder;
    HistoryStore store;

    void SetUp() override { ASSERT_TRUE(store.Open(folder.File("history.sqlite"))) << store.Problem(); }
};

std::string Text(const Tally& t) {
    return std::to_string(t.games) + " games " + std::to_string(t.wins) + " wins " +
           FormatPercent(t.WinRate()) + " " + FormatDuration(t.playedMs);
}

TEST_F(HistorySummaryTest, TheStoreReadsOutcomesOldestFirstAndTheLastGamesNewestFirst) {
    EXPECT_TRUE(store.Outcomes().empty());
    EXPECT_TRUE(store.LastGames(10).empty());
    ASSERT_TRUE(Write(store));

    const auto outcomes = store.Outcomes();
    ASSERT_EQ(outcomes.size(), Games().size());
    for (std::size_t i = 0; i < outcomes.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(outcomes[i].startMs, Games()[i].startMs);
        EXPECT_EQ(outcomes[i].endMs, Games()[i].endMs);
        EXPECT_EQ(outcomes[i].won, Games()[i].result == GameResult::Cleared);
    }
    const auto last = store.LastGames(2);
    ASSERT_EQ(last.size(), 2u);
    EXPECT_EQ(last[0].deal, "7/7/-/-/-/-/-/- .. - 0");
    EXPECT_EQ(last[1].deal, "5/8/-/-/-/-/-/- .. - 0");
    EXPECT_EQ(last[1].result, GameResult::StoppedByUser);
    EXPECT_EQ(store.LastGames(100).size(), Games().size());
    EXPECT_EQ(store.Problem(), "");
}

TEST_F(HistorySummaryTest, TodayThisWeekAndAllTime) {
    ASSERT_TRUE(Write(store));
    const auto outcomes = store.Outcomes();
    const struct {
        const char* when;
        std::int64_t now;
        const char* today;
        const char* week;
        const char* all;
    } cases[] = {
        // The game across midnight counts for Saturday; the one that ended before it began adds no time;
        // the game of the session still running is not there yet.
        {"Sunday noon", kNow, "3 games 1 wins 33.3 % 8 min 00 s", "5 games 3 wins 60.0 % 22 min 00 s",
         "6 games 3 wins 50.0 % 23 min 00 s"},
        // Monday: a new week, holding nothing yet.
        {"Monday after", kDec13 + kDay + kHour, "0 games 0 wins 0.0 % 0 min 00 s",
         "0 games 0 wins 0.0 % 0 min 00 s", "6 games 3 wins 50.0 % 23 min 00 s"},
    };
    for (const auto& c : cases) {
        // Added up in memory and by the database, the same.
        for (const bool byDatabase : {false, true}) {
            SCOPED_TRACE(std::string(c.when) + (byDatabase ? ", by the database" : ""));
            const PeriodTallies t = byDatabase ? TallyPeriods(store, c.now) : TallyPeriods(outcomes, c.now);
            EXPECT_EQ(Text(t.today), c.today);
            EXPECT_EQ(Text(t.week), c.week);
            EXPECT_EQ(Text(t.all), c.all);
        }
    }
    EXPECT_EQ(store.Problem(), "");
    const PeriodTallies none = TallyPeriods({}, kNow);
    EXPECT_EQ(Text(none.all), "0 games 0 wins 0.0 % 0 min 00 s") << "an empty store";
    HistoryStore empty;
    ASSERT_TRUE(empty.Open(folder.File("empty.sqlite")));
    EXPECT_EQ(Text(TallyPeriods(empty, kNow).all), "0 games 0 wins 0.0 % 0 min 00 s");
}

// The database's sums leave out what the program's reads leave out: rows with times it never writes,
// whose durations would overflow any sum.
TEST_F(HistorySummaryTest, TheDatabaseSumsLeaveOutImpossibleTimes) {
    ASSERT_TRUE(Write(store));
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(folder.File("history.sqlite").c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db,
                               "INSERT INTO games(start_ms, end_ms, deal, result, moves, cards_left) VALUES"
                               " (0, 9223372036854775807, '-', 'cleared', 1, 0),"
                               " (-1, 5, '-', 'cleared', 1, 0), (9223372036854775807, 0, '-', 'lost', 1, 0)",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    EXPECT_EQ(Text(TallyPeriods(store, kNow).all), "6 games 3 wins 50.0 % 23 min 00 s");
    std::vector<std::int64_t> starts;
    EXPECT_TRUE(store.ForEachGame({kDec13, kDec13 + 11 * kHour},
                                  [&](const GameRecord& g) { starts.push_back(g.startMs); }));
    EXPECT_EQ(starts, (std::vector<std::int64_t>{kDec13 + 10 * kHour, kDec13 + 10 * kHour + 30 * kMinute}))
        << "from the start of the range up to its end, which is left out";
}

std::string Text(const std::vector<Bucket>& buckets) {
    std::ostringstream text;
    for (const Bucket& b : buckets)
        text << FormatTime(b.startMs) << " " << b.tally.games << "/" << b.tally.wins << "; ";
    return text.str();
}

TEST_F(HistorySummaryTest, HoursAndDaysOfTheChartIncludingEmptyOnes) {
    ASSERT_TRUE(Write(store));
    const auto outcomes = store.Outcomes();
    const struct {
        Span span;
        std::int64_t from, to;
        const char* expected; // start games/wins per bucket
    } cases[] = {
        {Span::Day, kDec13 - 2 * kDay + kHour, kNow,
         "2026-12-11 00:00:00 0/0; 2026-12-12 00:00:00 1/1; 2026-12-13 00:00:00 3/1; "},
        {Span::Hour, kDec13 + 9 * kHour + 30 * kMinute, kDec13 + 11 * kHour + 10 * kMinute,
         "2026-12-13 09:00:00 0/0; 2026-12-13 10:00:00 2/1; 2026-12-13 11:00:00 1/0; "},
        // The game that began at 23:58 belongs to the hour it began in, not the next.
        {Span::Hour, kDec13 - kHour, kDec13, "2026-12-12 23:00:00 1/1; 2026-12-13 00:00:00 0/0; "},
        {Span::Day, kNow, kNow - kDay, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(Text(Buckets(outcomes, c.span, c.from, c.to)), c.expected);
    }
    EXPECT_EQ(Text(Buckets({}, Span::Day, kNow, kNow)), "2026-12-13 00:00:00 0/0; ") << "an empty store";
}

TEST_F(HistorySummaryTest, DaysFollowTheLocalClockAcrossASummerTimeChange) {
    // Berlin moved its clocks from 02:00 to 03:00 on 2026-03-29: that day has 23 hours.
    const LocalZone berlin("Europe/Berlin");
    constexpr std::int64_t kMarch28Utc = 1774656000000; // 2026-03-28 00:00 UTC, 01:00 in Berlin
    const std::vector<GameOutcome> games = {
        {kMarch28Utc + 23 * kHour + 30 * kMinute, kMarch28Utc + 24 * kHour, true},  // 29th 00:30 local
        {kMarch28Utc + 45 * kHour + 30 * kMinute, kMarch28Utc + 46 * kHour, false}, // 29th 23:30 local
    };
    EXPECT_EQ(Text(Buckets(games, Span::Day, kMarch28Utc, kMarch28Utc + 2 * kDay)),
              "2026-03-28 00:00:00 0/0; 2026-03-29 00:00:00 2/1; 2026-03-30 00:00:00 0/0; ");
    EXPECT_EQ(LocalWeekStart(kMarch28Utc + 34 * kHour), kMarch28Utc - 5 * kDay - kHour) << "Monday 23rd";
    EXPECT_EQ(LocalMidnight(kMarch28Utc + 34 * kHour, 1), kMarch28Utc + 2 * kDay - 2 * kHour)
        << "Monday 30th";
}

TEST(HistoryCsv, TheHeaderThenOneLinePerGameWithFieldsQuotedWhenNeeded) {
    const LocalZone utc;
    GameRecord g = Game(kDec13, 2, GameResult::EndedByTime, 3, 4, "A/-/-/-/-/-/-/- .. - 0");
    g.version = "1.0, \"beta\"";
    std::ostringstream out;
    WriteGamesCsv({g}, out);
    EXPECT_EQ(out.str(), "start,end,result,moves,cards_left,hints,level,version,deal\n"
                         "2026-12-13 00:00:00,2026-12-13 00:02:00,time,3,4,1,2,\"1.0, \"\"beta\"\"\","
                         "A/-/-/-/-/-/-/- .. - 0\n");
}

// A history file may hold anything: no text field reaches a spreadsheet as a formula (a leading
// apostrophe keeps it text), and a carriage return is quoted like a line feed, so that it cannot start a
// row of its own.
TEST(HistoryCsv, NoFieldIsAFormulaAndNoBreakStartsARow) {
    const LocalZone utc;
    const struct {
        const char* version;
        const char* written;
    } cases[] = {
        {"1.0", "1.0"},
        {"=cmd|' /C calc'!A0", "'=cmd|' /C calc'!A0"},
        {"+1+1", "'+1+1"},
        {"-2+3", "'-2+3"},
        {"@SUM(A1)", "'@SUM(A1)"},
        {"\t=1", "'\t=1"},
        {"\r=1", "\"'\r=1\""},
        {"carriage\r=cmd", "\"carriage\r=cmd\""},
        {"a, \"b\"", "\"a, \"\"b\"\"\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        GameRecord g = Game(kDec13, 2, GameResult::EndedByTime, 3, 4, "A/-/-/-/-/-/-/- .. - 0");
        g.version = c.version;
        std::ostringstream out;
        WriteGamesCsv({g}, out);
        const std::string text = out.str();
        const std::string expected = std::string(",") + c.written + ",A/-/-/-/-/-/-/- .. - 0\n";
        ASSERT_GE(text.size(), expected.size());
        EXPECT_EQ(text.substr(text.size() - expected.size()), expected);
    }
}

// What a history holds reaches a terminal or a table only as text: control characters (C0, DEL, C1)
// and bytes that are no UTF-8 as \xNN, a NUL too; letters of any script as they are; past the shown
// length the rest only counted.
TEST(ShownText, ControlsAndStrayBytesAreWrittenOutAndHugeFieldsCut) {
    const struct {
        std::string text;
        std::string shown;
    } cases[] = {
        {"A2/3Q/-/-/-/-/-/K .. 58 0", "A2/3Q/-/-/-/-/-/K .. 58 0"},
        {"\x1b[2J\x1b]0;title\x07", "\\x1b[2J\\x1b]0;title\\x07"},
        {std::string("a\0b", 3), "a\\x00b"},
        {"tab\there\r\n", "tab\\x09here\\x0d\\x0a"},
        {"\x7f\xc2\x9b", "\\x7f\\xc2\\x9b"},
        {"caf\xc3\xa9 \xe2\x82\xac", "caf\xc3\xa9 \xe2\x82\xac"},
        {"\xff\xc3(\xe2\x82", "\\xff\\xc3(\\xe2\\x82"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShownText(c.text), c.shown) << c.text;
    const std::string huge(50'000'000, 'K');
    const std::string shown = ShownText(huge);
    EXPECT_EQ(shown, std::string(kShownCharacters, 'K') + "... (50000000 bytes)");
}

} // namespace

namespace {

using history_fixture::Game;

// Nine games an hour apart, worked out by hand: L W W (s) W T L (a) W, s and a neither winning nor
// losing. Players and free cells vary; the last three before the final win come from before the free
// cells were recorded.
std::vector<GameRecord> RecordGames() {
    const struct {
        GameResult result;
        int minutes, moves, level;
        std::optional<bool> freeCell;
    } rows[] = {
        {GameResult::Lost, 1, 9, 1, true},          {GameResult::Cleared, 10, 40, 2, true},
        {GameResult::Cleared, 4, 35, 2, false},     {GameResult::StoppedByUser, 2, 7, 2, false},
        {GameResult::Cleared, 5, 38, 1, true},      {GameResult::EndedByTime, 3, 20, 2, std::nullopt},
        {GameResult::Lost, 2, 12, 2, std::nullopt}, {GameResult::Abandoned, 1, 3, 1, std::nullopt},
        {GameResult::Cleared, 3, 50, 2, true},
    };
    std::vector<GameRecord> games;
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        GameRecord g = Game(kDec13 + static_cast<std::int64_t>(i) * kHour, rows[i].minutes, rows[i].result,
                            rows[i].moves, 0, "K/-/-/-/-/-/-/- .. - 0");
        g.level = rows[i].level;
        g.freeCell = rows[i].freeCell;
        games.push_back(g);
    }
    return games;
}

std::string Text(const PlayRecords& r) {
    return "winning " + std::to_string(r.longestWinning) + ", losing " + std::to_string(r.longestLosing) +
           ", now " + FormatStreak(r.current) + "; fewest " +
           (r.fewestMoves ? std::to_string(*r.fewestMoves) : "-") + ", fastest " +
           (r.fastestWinMs ? FormatDuration(*r.fastestWinMs) : "-") + "; all " + std::to_string(r.all.games) +
           "/" + std::to_string(r.all.wins) + ", normal " + std::to_string(r.normal.games) + "/" +
           std::to_string(r.normal.wins) + ", strong " + std::to_string(r.strong.games) + "/" +
           std::to_string(r.strong.wins) + ", cells " + std::to_string(r.freeCell.games) + "/" +
           std::to_string(r.freeCell.wins) + ", no cells " + std::to_string(r.noFreeCell.games) + "/" +
           std::to_string(r.noFreeCell.wins);
}

TEST_F(HistorySummaryTest, StreaksBestsAndEachPlayersRecord) {
    for (const GameRecord& g : RecordGames())
        ASSERT_TRUE(store.AddGame(g));
    const struct {
        const char* name;
        StartRange range;
        const char* expected;
    } cases[] = {
        {"every game",
         {},
         "winning 3, losing 2, now 1 win; fewest 35, fastest 3 min 00 s; all 9/4, normal 3/1, strong 6/3, "
         "cells 4/3, no cells 2/1"},
        {"from the fifth game",
         {kDec13 + 4 * kHour},
         "winning 1, losing 2, now 1 win; fewest 38, fastest 3 min 00 s; all 5/2, normal 2/1, strong 3/1, "
         "cells 2/2, no cells 0/0"},
        {"the first seven, ending on two losses",
         {kDec13, kDec13 + 7 * kHour},
         "winning 3, losing 2, now 2 losses; fewest 35, fastest 4 min 00 s; all 7/3, normal 2/1, "
         "strong 5/2, cells 3/2, no cells 2/1"},
        {"the stopped game alone",
         {kDec13 + 3 * kHour, kDec13 + 4 * kHour},
         "winning 0, losing 0, now none; fewest -, fastest -; all 1/0, normal 0/0, strong 1/0, cells 0/0, "
         "no cells 1/0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Text(RecordsOf(store, c.range)), c.expected);
    }
    EXPECT_EQ(store.Problem(), "");
}

// A reset keeps the whole history in a copy and empties the file, except a session still running.
TEST_F(HistorySummaryTest, EmptyingKeepsACopyOfEveryGame) {
    ASSERT_TRUE(Write(store)); // leaves a session running
    ASSERT_TRUE(store.EndSession(store.BeginSession(kDec13), kDec13 + kHour, "stopped by the user"));
    const std::string copy = folder.File("kept.sqlite");
    ASSERT_TRUE(store.EmptyKeepingCopy(copy)) << store.Problem();
    EXPECT_TRUE(store.Games().empty());
    EXPECT_EQ(store.Sessions().size(), 1u) << "the running session keeps its row";
    EXPECT_TRUE(store.AddGame(Games().front())) << "the emptied file records on";

    HistoryStore kept;
    ASSERT_TRUE(kept.OpenForReading(copy)) << kept.Problem();
    EXPECT_EQ(kept.Games().size(), Games().size());
    EXPECT_EQ(kept.Sessions().size(), 2u);

    EXPECT_FALSE(store.EmptyKeepingCopy(copy)) << "a copy is never written over";
    EXPECT_NE(store.Problem().find("cannot be copied"), std::string::npos) << store.Problem();
    EXPECT_EQ(store.Games().size(), 1u) << "nothing emptied when the copy fails";
}

} // namespace
