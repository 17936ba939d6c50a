// The Statistics window on Qt's offscreen platform: its numbers, chart, table, copy and export against
// a fixture history, and a history that is missing, damaged or locked shown as a line, not a failure.
#include "history/history_summary.h"
#include "support/temp_folder.h"
#include "tests/history/history_fixture.h"
#include "ui/games_table_model.h"
#include "ui/statistics_window.h"

#include <QApplication>
#include <QClipboard>
#include <QDate>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QTableWidget>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <filesystem>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sstream>

namespace {

using namespace history_fixture;

// GoogleTest builds a fresh fixture for each test, so each one starts from its own folder and its
// own history file. Open can be called several times in a test, also on paths where no history was
// written.
class StatisticsWindowTest : public ::testing::Test {
protected:
    // The store is a local, so it is gone before the test body runs and the window opens the file
    // by its path. A fatal failure here keeps the test body from running against a half-written
    // history.
    void SetUp() override {
        HistoryStore store;
        ASSERT_TRUE(store.Open(path)) << store.Problem();
        ASSERT_TRUE(Write(store));
    }

    // The window once its figures have been added up.
    std::unique_ptr<StatisticsWindow> Open(const std::string& at) {
        // The clock is fixed at kNow, noon on Sunday, December 13, 2026, so "Today", "This week"
        // and the date in a copy's name come out the same on whatever day the tests run.
        auto window = std::make_unique<StatisticsWindow>(at, [] { return kNow; });
        // The figures are not ready when the constructor returns. Reading the labels or the table
        // before this wait could find them still empty.
        window->WaitForFigures();
        // An EXPECT, because GoogleTest's ASSERT macros return without a value and this function
        // returns the window.
        EXPECT_TRUE(window->FiguresShown());
        return window;
    }

    LocalZone utc;
    TempFolder folder;
    // Built from folder, so it must stay declared after it: members are initialised in the order
    // of their declaration.
    std::string path = folder.File("history.sqlite");
};

// Gives one line per row, the row's header, a colon and the cells with a space before each, as in
// "Today: 3 1 33.3 % 8 min 00 s" for games, wins, rate and time. Each cell needs an item, since
// item() returns null for a cell without one.
std::string SummaryText(StatisticsWindow& window) {
    auto* summary = window.findChild<QTableWidget*>("summary");
    std::string text;
    for (int r = 0; r < summary->rowCount(); ++r) {
        text += summary->verticalHeaderItem(r)->text().toStdString() + ":";
        for (int c = 0; c < summary->columnCount(); ++c)
            text += " " + summary->item(r, c)->text().toStdString();
        text += "\n";
    }
    return text;
}

// Games and wins in the chart's bars, and how many points its win-rate line has.
struct ChartSums {
    int games = 0, wins = 0, bars = 0, ratePoints = 0;
};

// Tells the series apart by type, not by their place in the chart: the bars carry games and wins,
// the line the win rate.
ChartSums Sums(StatisticsWindow& window) {
    ChartSums sums;
    QChart* chart = window.findChild<QChartView*>("chart")->chart();
    for (QAbstractSeries* series : chart->series()) {
        if (auto* bars = qobject_cast<QBarSeries*>(series)) {
            // The order of the sets matters: the first holds the games, the second the wins, with
            // one value per day or hour in both.
            QBarSet* games = bars->barSets().at(0);
            QBarSet* wins = bars->barSets().at(1);
            // Bars for days without games count too, so this is the length of the span and not the
            // number of days played.
            sums.bars = games->count();
            for (int i = 0; i < games->count(); ++i) {
                sums.games += static_cast<int>(games->at(i));
                sums.wins += static_cast<int>(wins->at(i));
            }
        } else if (auto* line = qobject_cast<QLineSeries*>(series)) {
            sums.ratePoints = line->count();
        }
    }
    return sums;
}

// Joins the displayed text of one column, top to bottom, with commas. It covers the rows the model
// has read so far, which is the whole list only while the history fits on one page.
std::string Column(QTableView& table, int column) {
    std::string text;
    for (int r = 0; r < table.model()->rowCount(); ++r)
        text += (r ? "," : "") + table.model()->index(r, column).data().toString().toStdString();
    return text;
}

// The times played are 1 minute on Nov 30, 10 on Dec 8, 4 on Dec 12, and 5 and 3 on Dec 13, where
// the last game has none. That makes 8 for today, 8 + 4 + 10 = 22 for the week from Monday, Dec 7,
// and 23 in all.
TEST_F(StatisticsWindowTest, TheSummariesAndTheChartAddUpTheFixture) {
    const auto window = Open(path);
    // The window is not shown here, so isVisible() would be false for any label. isVisibleTo()
    // tells whether the label would appear if the window did.
    EXPECT_FALSE(window->findChild<QLabel*>("problem")->isVisibleTo(window.get()));
    EXPECT_EQ(SummaryText(*window), "Today: 3 1 33.3 % 8 min 00 s\n"
                                    "This week: 5 3 60.0 % 22 min 00 s\n"
                                    "All time: 6 3 50.0 % 23 min 00 s\n");

    const ChartSums days = Sums(*window);
    EXPECT_EQ(days.bars, StatisticsPage::kChartDays);
    EXPECT_EQ(days.games, 6);
    EXPECT_EQ(days.wins, 3);
    EXPECT_EQ(days.ratePoints, 4) << "one point per day with games: Nov 30, Dec 8, 12 and 13";

    // The chart is read straight after this call without another wait, so the new span must be in
    // place when it returns.
    window->ShowSpan(Span::Hour); // Friday noon to Sunday noon: the four games from Saturday night on
    const ChartSums hours = Sums(*window);
    EXPECT_EQ(hours.bars, StatisticsPage::kChartHours);
    EXPECT_EQ(hours.games, 4);
    EXPECT_EQ(hours.wins, 2);
    // Four games but three points: two of the games fall in the same hour and share one.
    EXPECT_EQ(hours.ratePoints, 3);
}

TEST_F(StatisticsWindowTest, TheTableSortsByAnyColumnAndCopiesTheDeal) {
    const auto window = Open(path);
    auto* table = window->findChild<QTableView*>("games");
    ASSERT_EQ(table->model()->rowCount(), 6);
    EXPECT_EQ(Column(*table, 1), "lost,stopped,cleared,cleared,cleared,lost") << "newest first";

    // Each case sorts by one column and then reads the Moves column. The six games have different
    // numbers of moves, so these identify the games whatever the sort column.
    const struct {
        int column;
        Qt::SortOrder order;
        const char* moves; // the Moves column afterwards
    } sorts[] = {
        {2, Qt::AscendingOrder, "7,9,12,35,38,40"},  // as numbers: 9 before 12
        {6, Qt::DescendingOrder, "40,38,35,7,9,12"}, // by time taken: 10, 5, 4, 3, 1 min, then none
        {0, Qt::AscendingOrder, "9,40,35,38,7,12"},
    };
    for (const auto& s : sorts) {
        SCOPED_TRACE(s.column);
        // Goes through the header, as a click on it would, so the link between header and model is
        // tested along with the sorting.
        table->horizontalHeader()->setSortIndicator(s.column, s.order);
        EXPECT_EQ(Column(*table, 2), s.moves);
    }

    // The last sort left the oldest game on top, so row 1 is the second oldest, the 40-move win.
    // CopyDeal takes the current row, which therefore has to be set after the sorting.
    table->setCurrentIndex(table->model()->index(1, 0));
    window->CopyDeal();
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "K/-/-/-/-/-/-/- .. - 0");
}

// The fixture's six games in order: lost, won three times, stopped, lost; all by the strong player, from
// before the free cells were recorded.
TEST_F(StatisticsWindowTest, TheRecordsFollowTheDaysChosen) {
    const auto window = Open(path);
    auto* records = window->findChild<QLabel*>("records");
    auto* table = window->findChild<QTableView*>("games");
    // The stopped game does not count as a loss: if it did, it and the final loss would make a
    // streak of 2. The best win looks at the three wins only (40, 35 and 38 moves), not at the 7
    // moves of the stopped game or the 9 of a lost one.
    EXPECT_EQ(records->text().toStdString(), "Streaks: longest 3 wins, longest 1 loss, now 1 loss\n"
                                             "Best win: 35 moves fewest, 4 min 00 s fastest\n"
                                             "Deals: won 0 of 0 winnable deals, 6 not judged yet\n"
                                             "Strong player: won 3 of 6 (50.0 %)");

    // Both ends belong to the range, so the same date twice means that one day: a win in 38 moves,
    // a stopped game and a loss.
    window->ShowDays(QDate(2026, 12, 13), QDate(2026, 12, 13));
    // Choosing days has the figures added up again, so each change of range needs its own wait
    // before the labels are read.
    window->WaitForFigures();
    EXPECT_EQ(records->text().toStdString(), "Streaks: longest 1 win, longest 1 loss, now 1 loss\n"
                                             "Best win: 38 moves fewest, 5 min 00 s fastest\n"
                                             "Deals: won 0 of 0 winnable deals, 3 not judged yet\n"
                                             "Strong player: won 1 of 3 (33.3 %)");
    EXPECT_EQ(Column(*table, 1), "lost,stopped,cleared") << "the table lists those days' games";
    // The first 28 characters are exactly the "Today" line without its line break.
    EXPECT_EQ(SummaryText(*window).substr(0, 28), "Today: 3 1 33.3 % 8 min 00 s")
        << "the summary keeps its days";

    // The later date comes first on purpose. The range still holds the loss of Nov 30 and the win
    // of Dec 8, and the streak now ends on the win.
    window->ShowDays(QDate(2026, 12, 8), QDate(2026, 11, 1)); // either way round: a loss, then a win
    window->WaitForFigures();
    EXPECT_EQ(records->text().toStdString(), "Streaks: longest 1 win, longest 1 loss, now 1 win\n"
                                             "Best win: 40 moves fewest, 10 min 00 s fastest\n"
                                             "Deals: won 0 of 0 winnable deals, 2 not judged yet\n"
                                             "Strong player: won 1 of 2 (50.0 %)");
    window->ShowAllDays();
    window->WaitForFigures();
    EXPECT_EQ(table->model()->rowCount(), 6);
}

// A reset starts the figures from nothing and keeps the old history whole in a dated copy, a second one
// on the same day beside the first.
TEST_F(StatisticsWindowTest, AResetKeepsTheOldHistoryAsADatedCopy) {
    const auto window = Open(path);
    ASSERT_TRUE(window->ResetHistory());
    // The first 40 characters are the whole "Today" line and the week's number of games. With no
    // games the rate reads 0.0 %, so nothing is divided by zero.
    EXPECT_EQ(SummaryText(*window).substr(0, 40), "Today: 0 0 0.0 % 0 min 00 s\nThis week: 0");
    EXPECT_EQ(window->findChild<QTableView*>("games")->model()->rowCount(), 0);
    // The date comes from the window's clock, kNow, not from the system's.
    const std::string copy = path + ".backup-2026-12-13";
    EXPECT_NE(window->findChild<QLabel*>("status")->text().indexOf(QString::fromStdString(copy)), -1);
    HistoryStore kept;
    ASSERT_TRUE(kept.OpenForReading(copy)) << kept.Problem();
    EXPECT_EQ(kept.Games().size(), Games().size());

    // The history is already empty, yet a second reset must succeed. The first copy has the day's
    // name, so this one gets "-2" and leaves the first untouched.
    ASSERT_TRUE(window->ResetHistory());
    EXPECT_TRUE(std::filesystem::exists(copy + "-2"));
    const auto nowhere = Open(folder.File("none.sqlite"));
    EXPECT_FALSE(nowhere->ResetHistory());
    EXPECT_NE(nowhere->findChild<QLabel*>("status")->text().indexOf("No games recorded yet"), -1);
    EXPECT_FALSE(std::filesystem::exists(folder.File("none.sqlite"))) << "no history is made to reset it";
}

// A long history is listed whole, a page at a time as the view asks for more, in the order of the column
// chosen across every page.
TEST_F(StatisticsWindowTest, TheTableReadsEveryGameAPageAtATime) {
    // With the fixture's six games this makes two full pages and 56 rows more, so reading must go
    // on past a second page and end on one that is not full.
    constexpr int kMoreGames = 2 * GamesTableModel::kPageRows + 50;
    {
        // The rows are inserted by one SQL statement. For i = 1 the game starts a minute before
        // the point 20 days ahead of Dec 13 and has 100 moves; the highest i gives the oldest game
        // and the most moves.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        // Older than the fixture's games, one a minute, with 100 to 549 moves, the oldest the most.
        const std::string fill = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                                 std::to_string(kMoreGames) +
                                 ") INSERT INTO games(start_ms, end_ms, deal, result, moves, cards_left)"
                                 " SELECT " +
                                 std::to_string(kDec13 - 20 * kDay) + " - i * 60000, " +
                                 std::to_string(kDec13 - 20 * kDay) +
                                 " - i * 60000 + 1000, 'K/-/-/-/-/-/-/- .. - 0', 'lost', 99 + i, 1 FROM n";
        ASSERT_EQ(sqlite3_exec(db, fill.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        // Closed inside the block, so that no second connection is open when the window reads the
        // file.
        sqlite3_close(db);
    }
    const auto window = Open(path);
    auto* model = window->findChild<QTableView*>("games")->model();
    // Does what a view does when scrolled to the end: asks for pages until the model has no more.
    // The empty index stands for the table's root.
    const auto readAll = [&] {
        while (model->canFetchMore({}))
            model->fetchMore({});
    };
    const auto moves = [&](int row) { return model->index(row, GamesTableModel::Moves).data().toInt(); };
    EXPECT_EQ(model->rowCount(), GamesTableModel::kPageRows) << "only the first page is read on opening";
    EXPECT_EQ(moves(0), 12) << "the newest game first";
    readAll();
    ASSERT_EQ(model->rowCount(), kMoreGames + 6);
    EXPECT_EQ(moves(kMoreGames + 5), 99 + kMoreGames) << "the oldest game last";

    const struct {
        Qt::SortOrder order;
        int first, last;
    } sorts[] = {{Qt::DescendingOrder, 99 + kMoreGames, 7}, {Qt::AscendingOrder, 7, 99 + kMoreGames}};
    for (const auto& s : sorts) {
        SCOPED_TRACE(s.order);
        // Sorting must order the whole history and not just the rows already read: 7 moves belongs
        // to a fixture game, the highest number to the oldest inserted one. The model then starts
        // over with one page.
        model->sort(GamesTableModel::Moves, s.order);
        EXPECT_EQ(model->rowCount(), GamesTableModel::kPageRows);
        readAll();
        ASSERT_EQ(model->rowCount(), kMoreGames + 6);
        EXPECT_EQ(moves(0), s.first);
        EXPECT_EQ(moves(kMoreGames + 5), s.last);
        // Counts the neighbouring rows in the wrong order, so a broken sort gives one failure
        // instead of hundreds. Equal numbers would pass, as the comparison is strict.
        int outOfOrder = 0;
        for (int r = 1; r < model->rowCount(); ++r)
            outOfOrder += s.order == Qt::AscendingOrder ? moves(r) < moves(r - 1) : moves(r) > moves(r - 1);
        EXPECT_EQ(outOfOrder, 0) << "pages follow one another in the order";
    }
}

// A hostile history's deal shows as text and short: its control characters written out, at most the shown
// length of it, so that the table costs what the number of games makes it cost, not a field's size.
TEST_F(StatisticsWindowTest, AHugeOrHostileDealShowsShortAndAsText) {
    {
        HistoryStore store;
        ASSERT_TRUE(store.Open(path)) << store.Problem();
        GameRecord g = Games().front();
        // An hour before kNow makes this the newest game, which puts it in row 0, where the test
        // looks for it.
        g.startMs = kNow - kHour;
        g.endMs = g.startMs + kMinute;
        g.deal = "\x1b]0;owned\x07" + std::string(5'000'000, 'K');
        ASSERT_TRUE(store.AddGame(g));
    }
    const auto window = Open(path);
    auto* table = window->findChild<QTableView*>("games");
    ASSERT_EQ(table->model()->rowCount(), 7);
    const std::string shown = table->model()->index(0, 7).data().toString().toStdString();
    // Written out, each of the two control characters takes 4 characters instead of 1, so 6 more
    // in all, which the allowance of 32 covers. The message is cut to 80 so that a failure does
    // not print millions of characters.
    EXPECT_LE(shown.size(), kShownCharacters + 32) << shown.substr(0, 80);
    EXPECT_EQ(shown.find('\x1b'), std::string::npos);
    // rfind from position 0 can match only at the very start, so this checks how the text begins.
    EXPECT_EQ(shown.rfind("\\x1b]0;owned\\x07KKK", 0), 0u) << shown.substr(0, 80);
}

TEST_F(StatisticsWindowTest, ExportWritesEveryGameInTheColumnsOfTheCommandLine) {
    const auto window = Open(path);
    const std::string file = folder.File("games.csv");
    ASSERT_TRUE(window->ExportTo(QString::fromStdString(file)));
    std::ostringstream expected;
    // The expected text comes from the same CSV writer given the fixture's games, so columns,
    // order and line ends must agree byte for byte.
    WriteGamesCsv(Games(), expected);
    EXPECT_EQ(ReadFile(file), expected.str());
    // The folder does not exist, and the export must report that instead of creating it.
    EXPECT_FALSE(window->ExportTo(QString::fromStdString(folder.File("no/such/folder/games.csv"))));
    EXPECT_NE(window->findChild<QLabel*>("status")->text().indexOf("could not be written"), -1);
}

TEST_F(StatisticsWindowTest, AHistoryThatCannotBeReadIsALine) {
    const std::string damaged = folder.File("damaged.sqlite");
    // A file of nothing but "x" lacks the header that each SQLite database starts with.
    WriteFile(damaged, std::string(4096, 'x'));
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &holder), SQLITE_OK);
    // The open exclusive transaction keeps the window's connection out for as long as the loop
    // runs. The delete is never committed, and the rollback at the end undoes it.
    ASSERT_EQ(sqlite3_exec(holder, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; DELETE FROM games;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    const struct {
        std::string path;
        const char* says;
    } cases[] = {
        {folder.File("none.sqlite"), "No games recorded yet"},
        {damaged, "cannot be read"},
        {path, "locked"},
        {"", "No history"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Open also expects the figures to be shown, so each of these histories must still finish
        // loading, with zeros, and not leave the window waiting.
        const auto window = Open(c.path);
        auto* problem = window->findChild<QLabel*>("problem");
        EXPECT_TRUE(problem->isVisibleTo(window.get()));
        EXPECT_NE(problem->text().indexOf(c.says), -1) << problem->text().toStdString();
        EXPECT_EQ(SummaryText(*window).substr(0, 40), "Today: 0 0 0.0 % 0 min 00 s\nThis week: 0");
        EXPECT_EQ(window->findChild<QTableView*>("games")->model()->rowCount(), 0);
        EXPECT_EQ(Sums(*window).games, 0);
    }
    sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
    EXPECT_EQ(ReadFile(damaged), std::string(4096, 'x')) << "the window never changes the file";
}

} // namespace
