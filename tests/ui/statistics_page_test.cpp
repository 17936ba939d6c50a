// What the Statistics window shows, decided without a widget: the sentences for a history that cannot
// be read, and the chart's span ending at the present while the summary counts a long history whole.
#include "support/temp_folder.h"
#include "tests/history/history_fixture.h"
#include "ui/statistics_page.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

using namespace history_fixture;

// Each case goes through both Load and ExportCsv, which must give the same sentence, so the window
// and the export cannot drift apart in wording.
TEST(StatisticsPage, AHistoryThatCannotBeReadIsOneSentence) {
    const LocalZone utc;
    TempFolder folder;
    const std::string damaged = folder.File("damaged.sqlite");
    // 4096 bytes of 'x' lack SQLite's file header, so SQLite itself supplies the "file is not a
    // database" ending.
    WriteFile(damaged, std::string(4096, 'x'));
    const std::string older = folder.File("older.sqlite");
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(older.c_str(), &db), SQLITE_OK);
        // A readable database whose user_version is 1: it opens without trouble and is turned down
        // for its version, not as damaged.
        sqlite3_exec(db, "CREATE TABLE games(id INTEGER PRIMARY KEY); PRAGMA user_version=1;", nullptr,
                     nullptr, nullptr);
        sqlite3_close(db);
    }
    const struct {
        std::string path;
        std::string problem; // the whole sentence, or its start when it ends in "..."
    } cases[] = {
        {folder.File("none.sqlite"),
         "No games recorded yet: there is no history at " + folder.File("none.sqlite") + "."},
        {"", "No history: neither XDG_DATA_HOME nor HOME is set."},
        {older, "The history " + older +
                    " is of another version; the program brings it up to date when it next plays."},
        {damaged, "The history " + damaged + " cannot be read: file is not a database."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        StatisticsPage page;
        page.Load(c.path, kNow);
        EXPECT_EQ(page.Problem(), c.problem);
        // After a failed load the summary still has its rows, and the last one, the total, counts
        // 0 games.
        EXPECT_EQ(page.Summary().back().games, 0);
        EXPECT_EQ(StatisticsPage::ExportCsv(c.path, folder.File("out.csv")), c.problem)
            << "export says the same";
    }
}

TEST(StatisticsPage, TheChartEndsAtThePresentAndTheSummaryCountsEveryGame) {
    const LocalZone utc;
    TempFolder folder;
    const std::string path = folder.File("history.sqlite");
    constexpr int kMoreGames = 1000;
    {
        // The block closes the store before the raw SQL connection below writes to the same file.
        HistoryStore store;
        ASSERT_TRUE(store.Open(path)) << store.Problem();
        ASSERT_TRUE(Write(store));
    }
    {
        // A thousand more games, one a minute before the fixture's, in one transaction.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        // The recursive query counts i from 1 to 1000. Game i starts i minutes before the point 14
        // days ahead of kDec13 and lasts one second, so the earliest starts 16 hours 40 minutes
        // before that point.
        const std::string fill = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                                 std::to_string(kMoreGames) +
                                 ") INSERT INTO games(start_ms, end_ms, deal, result, moves, cards_left)"
                                 " SELECT " +
                                 std::to_string(kDec13 - 14 * kDay) + " - i * 60000, " +
                                 std::to_string(kDec13 - 14 * kDay) +
                                 " - i * 60000 + 1000, 'K/-/-/-/-/-/-/- .. - 0', 'lost', 1, 1 FROM n";
        ASSERT_EQ(sqlite3_exec(db, fill.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    StatisticsPage page;
    page.Load(path, kNow);
    ASSERT_EQ(page.Problem(), "");
    // The fixture wrote 6 games, so the last row must read 1006, however far back the chart
    // reaches.
    EXPECT_EQ(page.Summary().back().games, kMoreGames + 6) << "the summary counts them all";

    const auto hours = page.Chart(Span::Hour);
    // The number of bars is fixed, whatever the length of the history, so a long past cannot push
    // the present off the end.
    ASSERT_EQ(hours.size(), static_cast<std::size_t>(StatisticsPage::kChartHours));
    // A bar is known by the start of its span: kNow falls on a full hour and is therefore the
    // start of the last one, while the last day starts at kDec13.
    EXPECT_EQ(hours.back().startMs, kNow) << "the present hour is the last";
    const auto days = page.Chart(Span::Day);
    ASSERT_EQ(days.size(), static_cast<std::size_t>(StatisticsPage::kChartDays));
    EXPECT_EQ(days.back().startMs, kDec13) << "today is the last";
    // Three of the fixture's games fall on the present day; the thousand added ones lie two weeks
    // back and must not leak into it.
    EXPECT_EQ(days.back().tally.games, 3);
}

} // namespace
