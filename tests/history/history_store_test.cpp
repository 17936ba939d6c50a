// The history store: the schema, migration from an older version, one transaction per game, a damaged,
// locked or newer file, a kill in the middle of writing, a full disk.
#include "history/history_store.h"
#include "tests/history/history_folder.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <limits>
#include <set>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Returns the file's bytes unchanged, binary mode included, so that a damaged file can be compared
// byte for byte with what was put there. A file that cannot be opened reads as an empty string.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A second connection to the file, as another program would hold it.
class OtherConnection {
public:
    // SQLite creates a missing file here but not its folder, which is why the tests that begin
    // with this connection make the parent folder first.
    explicit OtherConnection(const std::string& path) { sqlite3_open(path.c_str(), &m_db); }
    ~OtherConnection() { sqlite3_close(m_db); }
    OtherConnection(const OtherConnection&) = delete;
    OtherConnection& operator=(const OtherConnection&) = delete;
    // Answers SQLite's own result code. The text may hold several statements; they run in order
    // and stop at the first that fails, so SQLITE_OK means that the whole script ran.
    int Exec(const std::string& sql) { return sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, nullptr); }
    std::string One(const std::string& sql) {
        sqlite3_stmt* stmt = nullptr;
        std::string out;
        if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_text(stmt, 0))
            out = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        // Needed on each path: an unfinished statement would keep sqlite3_close from closing the
        // connection. After a failed prepare the pointer is null, which finalize accepts.
        sqlite3_finalize(stmt);
        return out;
    }

private:
    sqlite3* m_db = nullptr;
};

// A game worked out from n alone, so a test can compute again what it wrote instead of keeping it.
// For n = 3: it starts 180000 ms after the base time, is lost after 23 moves with 6 cards left,
// and used 0 hints. Starts are a minute apart and moves grow by one, so in a list ordered by start
// a missing or misplaced game shows in its moves. Session and free cell are left for the caller to
// set.
GameRecord SomeGame(int n) {
    GameRecord g;
    g.startMs = 1765600000000 + n * 60000;
    g.endMs = g.startMs + 45000;
    g.deal = "A2/3Q/-/-/-/-/-/K .. 58 0";
    g.result = n % 2 ? GameResult::Lost : GameResult::Cleared;
    g.moves = 20 + n;
    g.cardsLeft = n % 2 ? 6 : 0;
    g.hints = n % 3;
    g.level = 2;
    g.version = "0.1.0";
    return g;
}

// Writes one game for each of five results within a session, then compares them field by field
// through a second store. A new field of GameRecord needs its own line in that comparison, or its
// loss in the file goes unnoticed.
TEST_F(HistoryTest, ANewFileHasTheSchemaAndKeepsEveryField) {
    HistoryStore store;
    ASSERT_TRUE(store.Open(path)) << store.Problem();
    EXPECT_EQ(store.Problem(), "");
    EXPECT_EQ(path, folder.Path().string() + "/twinfold-aide/history.sqlite");
    const std::int64_t session = store.BeginSession(1765600000000);
    ASSERT_NE(session, 0);
    const GameResult results[] = {GameResult::Cleared, GameResult::Lost, GameResult::Abandoned,
                                  GameResult::StoppedByUser, GameResult::EndedByTime};
    std::vector<GameRecord> written;
    for (int i = 0; i < 5; ++i) {
        GameRecord g = SomeGame(i);
        g.result = results[i];
        g.sessionId = session;
        // True for games 0, 2 and 4 and false for 1 and 3, so both values must survive, distinct
        // from a value that was not recorded.
        g.freeCell = i % 2 == 0;
        written.push_back(g);
        ASSERT_TRUE(store.AddGame(g)) << store.Problem();
    }
    ASSERT_TRUE(store.EndSession(session, 1765600900000, "the play time is over"));

    // A separate store, opened while the writer is still open: what it lists has to come from the
    // file, not from anything the writer holds in memory.
    HistoryStore reread;
    ASSERT_TRUE(reread.OpenForReading(path)) << reread.Problem();
    const auto games = reread.Games();
    ASSERT_EQ(games.size(), written.size());
    for (std::size_t i = 0; i < games.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(games[i].startMs, written[i].startMs);
        EXPECT_EQ(games[i].endMs, written[i].endMs);
        EXPECT_EQ(games[i].deal, written[i].deal);
        EXPECT_EQ(games[i].result, written[i].result);
        EXPECT_EQ(games[i].moves, written[i].moves);
        EXPECT_EQ(games[i].cardsLeft, written[i].cardsLeft);
        EXPECT_EQ(games[i].hints, written[i].hints);
        EXPECT_EQ(games[i].level, written[i].level);
        EXPECT_EQ(games[i].version, written[i].version);
        EXPECT_EQ(games[i].sessionId, session);
        EXPECT_EQ(games[i].freeCell, written[i].freeCell);
    }
    // The bound is inclusive: game 3 starts exactly at this time, so games 3 and 4 are listed.
    EXPECT_EQ(reread.Games(written[3].startMs).size(), 2u)
        << "since a time: the games that began then or later";
    const auto sessions = reread.Sessions();
    ASSERT_EQ(sessions.size(), 1u);
    EXPECT_EQ(sessions[0].stopMs, 1765600900000);
    EXPECT_EQ(sessions[0].why, "the play time is over");

    // Asked through plain SQLite, so the answers do not depend on the store's own reading. The
    // journal mode can be checked this way because WAL is recorded in the file and holds for later
    // connections.
    OtherConnection other(path);
    EXPECT_EQ(other.One("PRAGMA user_version"), std::to_string(HistoryStore::kSchemaVersion));
    EXPECT_EQ(other.One("PRAGMA journal_mode"), "wal");
}

// The history is the user's alone, as the settings are: the file and its log are made for the user
// only, and one an earlier version left readable to others is closed to them.
TEST_F(HistoryTest, TheFileAndItsLogAreTheUsersAlone) {
    // Any permission bit for group or others counts, not only reading. A file that cannot be
    // examined also answers true, so a missing file fails the check instead of passing it.
    const auto othersCanRead = [](const std::string& file) {
        struct stat s {};
        return ::stat(file.c_str(), &s) != 0 || (s.st_mode & (S_IRWXG | S_IRWXO)) != 0;
    };
    {
        HistoryStore store;
        ASSERT_TRUE(store.Open(path)) << store.Problem();
        // Gives the log something to hold. The log is checked inside this block because SQLite
        // normally removes it when the last connection closes.
        ASSERT_TRUE(store.AddGame(SomeGame(0)));
        EXPECT_FALSE(othersCanRead(path));
        EXPECT_FALSE(othersCanRead(path + "-wal"));
    }
    // Makes the closed file readable by group and others, as an earlier version could have left
    // it; the next Open has to take those bits away.
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    HistoryStore again;
    ASSERT_TRUE(again.Open(path)) << again.Problem();
    EXPECT_FALSE(othersCanRead(path)) << "closed to others when opened again";
    EXPECT_EQ(again.Games().size(), 1u);
}

// Rows with times the program never writes are damage: left out of every list (and so of every sum of
// durations, which they would overflow) and counted in the problem; the other games are read.
TEST_F(HistoryTest, GamesWithImpossibleTimesAreLeftOutAndCounted) {
    {
        HistoryStore store;
        ASSERT_TRUE(store.Open(path)) << store.Problem();
        ASSERT_TRUE(store.AddGame(SomeGame(0)));
    }
    {
        OtherConnection other(path);
        // Each entry is a start and an end, put into the INSERT below as text. In the first, end
        // minus start is far below the smallest 64-bit number, so even one subtraction would
        // overflow.
        const char* const rows[] = {
            "9223372036854775807, -9223372036854775808", // start at the largest time, end at the smallest
            "-60000, 0",                                 // before 1970
            "1765600000000, -1",                         // an end before 1970
            "1765600000000, 9223372036854775807",        // an end past the year 9999
        };
        for (const char* times : rows)
            ASSERT_EQ(
                other.Exec(std::string("INSERT INTO games(start_ms, end_ms, deal, result, moves, cards_left,"
                                       " hints, level, version) VALUES(") +
                           times + ", 'A/-/-/-/-/-/-/- .. - 0', 'lost', 1, 1, 0, 1, '0.1.0')"),
                SQLITE_OK);
    }
    HistoryStore reread;
    ASSERT_TRUE(reread.OpenForReading(path)) << reread.Problem();
    // The smallest possible bound lets rows from before 1970 through, so the row at -60000 has to
    // be dropped for its impossible time and not merely because it began too early.
    const auto games = reread.Games(std::numeric_limits<std::int64_t>::min());
    ASSERT_EQ(games.size(), 1u);
    EXPECT_EQ(games[0].startMs, SomeGame(0).startMs);
    EXPECT_NE(reread.Problem().find("holds 4 games with impossible times"), std::string::npos)
        << reread.Problem();
    // There is room for ten, so the damaged rows would show here if this list did not leave them
    // out too.
    EXPECT_EQ(reread.LastGames(10).size(), 1u);
}

// The first version has no sessions table and no columns for hints, level, version or session. The
// old row must survive the change and new rows must fit beside it.
TEST_F(HistoryTest, AFileOfTheFirstVersionIsBroughtUpToDateWithItsGames) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    {
        OtherConnection old(path);
        ASSERT_EQ(old.Exec("CREATE TABLE games(id INTEGER PRIMARY KEY, start_ms INTEGER NOT NULL,"
                           " end_ms INTEGER NOT NULL, deal TEXT NOT NULL, result TEXT NOT NULL,"
                           " moves INTEGER NOT NULL, cards_left INTEGER NOT NULL);"
                           "INSERT INTO games(start_ms, end_ms, deal, result, moves, cards_left)"
                           " VALUES(1000, 2000, 'K/-/-/-/-/-/-/- .. - 0', 'cleared', 1, 0);"
                           "PRAGMA user_version=1;"),
                  SQLITE_OK);
    }
    // The reader has to come before the store: Open below brings the file up to date, after which
    // there would be no old version left to refuse.
    HistoryStore reader;
    EXPECT_FALSE(reader.OpenForReading(path)) << "the reader never migrates";
    EXPECT_NE(reader.Problem().find("another version"), std::string::npos) << reader.Problem();

    HistoryStore store;
    ASSERT_TRUE(store.Open(path)) << store.Problem();
    ASSERT_TRUE(store.AddGame(SomeGame(1)));
    // The old game began at 1000 ms, long before SomeGame(1), so it comes first.
    const auto games = store.Games();
    ASSERT_EQ(games.size(), 2u);
    EXPECT_EQ(games[0].deal, "K/-/-/-/-/-/-/- .. - 0");
    EXPECT_EQ(games[0].result, GameResult::Cleared);
    EXPECT_EQ(games[0].level, 0) << "what the old file never said reads as unknown";
    EXPECT_EQ(games[0].version, "");
    // Unknown stays apart from false: the old file did not record whether the free cell was in
    // use.
    EXPECT_EQ(games[0].freeCell, std::nullopt);
    EXPECT_EQ(games[1].moves, SomeGame(1).moves);
    // Succeeds only if the migration also made the sessions table, which the first version lacks.
    EXPECT_TRUE(store.BeginSession(3000) != 0);
}

// A file of the second version, as the program wrote it for a long time, keeps every game and gains the
// index that the figures are summed from.
TEST_F(HistoryTest, AFileOfTheSecondVersionKeepsEveryGameAndGainsTheIndex) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    {
        OtherConnection old(path);
        // The old index already bears the name games_by_start but covers only start_ms. The
        // migration has to replace it: creating the index only where the name is missing would
        // leave the narrow one in place.
        ASSERT_EQ(
            old.Exec("CREATE TABLE games(id INTEGER PRIMARY KEY, start_ms INTEGER NOT NULL,"
                     " end_ms INTEGER NOT NULL, deal TEXT NOT NULL, result TEXT NOT NULL,"
                     " moves INTEGER NOT NULL, cards_left INTEGER NOT NULL);"
                     "CREATE TABLE sessions(id INTEGER PRIMARY KEY, start_ms INTEGER NOT NULL,"
                     " stop_ms INTEGER, why TEXT);"
                     "ALTER TABLE games ADD COLUMN hints INTEGER NOT NULL DEFAULT 0;"
                     "ALTER TABLE games ADD COLUMN level INTEGER NOT NULL DEFAULT 0;"
                     "ALTER TABLE games ADD COLUMN version TEXT NOT NULL DEFAULT '';"
                     "ALTER TABLE games ADD COLUMN session_id INTEGER REFERENCES sessions(id);"
                     "CREATE INDEX games_by_start ON games(start_ms);"
                     "INSERT INTO sessions(start_ms) VALUES(900);"
                     "INSERT INTO games(start_ms, end_ms, deal, result, moves, cards_left, hints, level,"
                     " version, session_id) VALUES(1000, 2000, 'K/-/-/-/-/-/-/- .. - 0', 'cleared',"
                     " 1, 0, 3, 2, '0.1.0', 1), (3000, 5000, 'A/-/-/-/-/-/-/- .. - 0', 'lost', 4, 1,"
                     " 0, 1, '0.1.0', 1);"
                     "PRAGMA user_version=2;"),
            SQLITE_OK);
    }
    HistoryStore store;
    ASSERT_TRUE(store.Open(path)) << store.Problem();
    const auto games = store.Games();
    ASSERT_EQ(games.size(), 2u);
    EXPECT_EQ(games[0].hints, 3);
    // The session inserted above without an id got 1, the first id SQLite gives in an empty table,
    // and the game's link to it is kept.
    EXPECT_EQ(games[0].sessionId, 1);
    EXPECT_EQ(games[1].result, GameResult::Lost);
    EXPECT_EQ(games[1].level, 1);
    EXPECT_EQ(games[1].freeCell, std::nullopt);
    EXPECT_EQ(games[1].verdict, std::nullopt);
    EXPECT_EQ(store.Unjudged(10).size(), 2u) << "every old deal waits for its verdict";
    OtherConnection check(path);
    EXPECT_EQ(check.One("PRAGMA user_version"), std::to_string(HistoryStore::kSchemaVersion));
    // Lists the index's columns in their order. With start_ms first the index serves ranges of
    // time, and with the other columns in it a sum over them can be answered without reading the
    // table's rows.
    EXPECT_EQ(check.One("SELECT group_concat(name) FROM pragma_index_info('games_by_start')"),
              "start_ms,end_ms,result,moves,level,free_cell,verdict");
}

// The version number alone must stop the store: the games table here has a single column x, which
// no statement for games would fit.
TEST_F(HistoryTest, AFileOfANewerVersionIsLeftAlone) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    {
        OtherConnection newer(path);
        ASSERT_EQ(newer.Exec("CREATE TABLE games(x);PRAGMA user_version=99;"), SQLITE_OK);
    }
    HistoryStore store;
    EXPECT_FALSE(store.Open(path));
    EXPECT_NE(store.Problem().find("newer version"), std::string::npos) << store.Problem();
    EXPECT_FALSE(store.AddGame(SomeGame(0))) << "nothing is written into it";
    // Looks past the store at the file itself: a refused Open must not have stamped its own
    // version over 99.
    OtherConnection check(path);
    EXPECT_EQ(check.One("PRAGMA user_version"), "99");
}

// One file is no database at all; the other starts like one, so the damage shows only beyond its
// first 16 bytes. Both must lead to the same end: the old bytes kept under another name and a
// working new file at the path.
TEST_F(HistoryTest, ADamagedFileIsSetAsideAndANewOneBegun) {
    const struct {
        const char* name;
        // A std::string because the second case holds a zero byte: its length is given as 16, the
        // 15 letters of the header and the zero, where a plain C string would end before the zero.
        std::string content;
    } cases[] = {
        {"not a database", "these are notes, not a database\n"},
        {"a database header over garbage", std::string("SQLite format 3\0", 16) + std::string(8192, '\x5a')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the case before left, both its new database and the file set aside, so that
        // each case starts from its own content alone.
        std::filesystem::remove_all(std::filesystem::path(path).parent_path());
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        // The stream is a temporary, closed at the end of this statement, so the content is in the
        // file before the store opens it.
        std::ofstream(path, std::ios::binary) << c.content;
        HistoryStore store;
        ASSERT_TRUE(store.Open(path)) << store.Problem();
        EXPECT_NE(store.Problem().find("damaged"), std::string::npos) << store.Problem();
        ASSERT_FALSE(store.SetAside().empty());
        EXPECT_EQ(ReadAll(store.SetAside()), c.content) << "the damaged file is kept as it was";
        EXPECT_TRUE(store.AddGame(SomeGame(0))) << store.Problem();
        EXPECT_EQ(store.Games().size(), 1u);
    }
}

// A game refused for a lock is kept by the store and written with the next game that gets through;
// the caller does not add it again.
TEST_F(HistoryTest, ALockedFileIsReportedAndNothingIsLost) {
    HistoryStore store;
    ASSERT_TRUE(store.Open(path)) << store.Problem();
    ASSERT_TRUE(store.AddGame(SomeGame(0)));
    {
        OtherConnection other(path);
        // In WAL mode this keeps out other writers but not readers. The store is already open, so
        // only its writing is refused.
        ASSERT_EQ(other.Exec("BEGIN EXCLUSIVE"), SQLITE_OK);
        EXPECT_FALSE(store.AddGame(SomeGame(1))) << "another writer holds the file";
        EXPECT_NE(store.Problem().find("could not be recorded"), std::string::npos) << store.Problem();

        // Either outcome is accepted: opening may succeed if it has nothing to write, and if it
        // fails, the problem must name the lock.
        HistoryStore second;
        EXPECT_TRUE(second.Open(path) || second.Problem().find("locked") != std::string::npos)
            << second.Problem();
        ASSERT_EQ(other.Exec("COMMIT"), SQLITE_OK);
    }
    EXPECT_TRUE(store.AddGame(SomeGame(2))) << "writing goes on once the file is free";
    // Game 1 waited in the store while the file was held; adding game 2 has emptied that queue.
    EXPECT_EQ(store.Unwritten(), 0u);
    const auto games = store.Games();
    ASSERT_EQ(games.size(), 3u) << "the game refused goes in, whole, with the next";
    EXPECT_EQ(games[1].moves, SomeGame(1).moves);
    EXPECT_EQ(games[1].deal, SomeGame(1).deal);
    EXPECT_EQ(games[2].moves, SomeGame(2).moves);
}

// Here the lock is met while opening, so there is no usable store at all: it reports the reason
// and refuses sessions and games.
TEST_F(HistoryTest, AFileLockedWhileOpeningIsReportedNotFatal) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    OtherConnection other(path);
    // This file was made by plain SQLite and is not in WAL mode, so the exclusive transaction
    // shuts out readers as well, and the store cannot even look at the version.
    ASSERT_EQ(other.Exec("CREATE TABLE held(x);BEGIN EXCLUSIVE;INSERT INTO held VALUES(1);"), SQLITE_OK);
    HistoryStore store;
    EXPECT_FALSE(store.Open(path));
    EXPECT_NE(store.Problem().find("locked by another program"), std::string::npos) << store.Problem();
    EXPECT_FALSE(store.IsOpen());
    // 0 is the answer for no session; the ids of real sessions differ from it.
    EXPECT_EQ(store.BeginSession(1), 0);
    EXPECT_FALSE(store.AddGame(SomeGame(0)));
    other.Exec("COMMIT");
}

// An empty data folder gives no path to open, and the problem names the variable that the user can
// set. Opening for reading must also fail on a missing file instead of making an empty one.
TEST_F(HistoryTest, NoDataFolderIsSaid) {
    HistoryStore store;
    EXPECT_FALSE(store.Open(HistoryStore::PathIn("")));
    EXPECT_NE(store.Problem().find("XDG_DATA_HOME"), std::string::npos) << store.Problem();
    EXPECT_FALSE(store.OpenForReading(folder.File("none.sqlite")));
}

// A writer killed with SIGKILL between and during its transactions leaves a file that opens, passes
// its check, and holds every game the writer saw committed, each whole.
TEST_F(HistoryTest, AKillInTheMiddleOfWritingLeavesEveryFinishedGame) {
    {
        // Makes the file and its schema beforehand and closes it again: an SQLite connection must
        // not be carried across a fork, so parent and child each open their own.
        HistoryStore create;
        ASSERT_TRUE(create.Open(path));
    }
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(pipeEnds[0]);
        HistoryStore store;
        // The child leaves through _exit, here and below, so that it neither returns into the test
        // runner nor runs the exit handlers it shares with the parent. The codes 3 and 4 tell a
        // failed Open from a failed write to the pipe.
        if (!store.Open(path))
            _exit(3);
        // Runs until killed. The byte is sent only after AddGame has returned true, so the parent
        // cannot count a game that was not yet committed.
        for (int i = 0;; ++i)
            if (store.AddGame(SomeGame(i)) && write(pipeEnds[1], "g", 1) != 1)
                _exit(4);
    }
    // Without this the parent would itself hold the pipe open, and the read below would wait
    // forever if the child ended early.
    close(pipeEnds[1]);
    constexpr int kCommitted = 200;
    char byte = 0;
    int seen = 0;
    while (seen < kCommitted && read(pipeEnds[0], &byte, 1) == 1)
        ++seen;
    // The child is still writing, so the signal may land anywhere in a transaction.
    kill(child, SIGKILL);
    int status = 0;
    // Waits until the child is gone, and its locks with it, before the file is opened again. The
    // checks come after this, so a failing one leaves no writer running.
    waitpid(child, &status, 0);
    close(pipeEnds[0]);
    ASSERT_EQ(seen, kCommitted) << "the writer stopped early";
    // Ended by the signal, not by one of its own exits.
    ASSERT_TRUE(WIFSIGNALED(status));

    HistoryStore store;
    ASSERT_TRUE(store.Open(path)) << store.Problem();
    EXPECT_EQ(store.Problem(), "") << "the file is not damaged";
    const auto games = store.Games();
    // At least 200, not exactly: the child may have committed more games between its 200th byte
    // and the kill.
    ASSERT_GE(games.size(), static_cast<std::size_t>(kCommitted));
    for (std::size_t i = 0; i < games.size(); ++i) {
        // Position i must hold the game made from i, so a gap, a doubled game or a half-written
        // one shows here.
        EXPECT_EQ(games[i].moves, SomeGame(static_cast<int>(i)).moves);
        EXPECT_EQ(games[i].deal, SomeGame(0).deal);
    }
}

// A disk that fills up: the writer's files may not grow (RLIMIT_FSIZE in a child process, as a full
// file system would refuse them). Every game written before stays whole, the refused ones are kept
// and go in once there is room, the problem reads the same each time (so it is said once), and the
// file passes its check.
TEST_F(HistoryTest, AFullDiskLosesNoFinishedGameAndDamagesNothing) {
    {
        HistoryStore create;
        ASSERT_TRUE(create.Open(path));
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(create.AddGame(SomeGame(i)));
    }
    constexpr int kWhileFull = 40;
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(pipeEnds[0]);
        // The answer: games refused, distinct problems said, games kept, whether the rest went in.
        std::string answer;
        // The default action of this signal would end the child at the first write past the limit;
        // ignored, the write fails with an error that SQLite can report.
        signal(SIGXFSZ, SIG_IGN); // a write past the limit fails instead of ending the process
        // Opened before the limit is set, so that only the recording of games meets the full disk.
        HistoryStore store;
        if (!store.Open(path))
            _exit(3);
        // The log is where a commit writes: it may not grow past what it holds now.
        std::error_code ec;
        // Read after opening, when the log is as the store left it. If there is no log, ec is set
        // and the limit becomes 0, since the size returned with an error is not a real one.
        const std::uintmax_t logSize = std::filesystem::file_size(path + "-wal", ec);
        rlimit old{};
        getrlimit(RLIMIT_FSIZE, &old);
        rlimit full = old;
        // Only the soft limit is lowered; the hard one stays, so the child may raise it again
        // below.
        full.rlim_cur = ec ? 0 : logSize;
        setrlimit(RLIMIT_FSIZE, &full);
        int refused = 0;
        // A set, so forty refusals with the same words count as one problem; a text that changed
        // with each game would raise the count.
        std::set<std::string> problems;
        for (int i = 3; i < 3 + kWhileFull; ++i)
            if (!store.AddGame(SomeGame(i))) {
                ++refused;
                problems.insert(store.Problem());
            }
        // With games 3 to 42 all refused this reads "40 1 40": refused, distinct problems, still
        // kept by the store.
        answer += std::to_string(refused) + " " + std::to_string(problems.size()) + " " +
                  std::to_string(store.Unwritten());
        setrlimit(RLIMIT_FSIZE, &old); // room again
        // Game 43 is the first with room again, and the forty waiting games have to go in with it.
        answer += store.AddGame(SomeGame(3 + kWhileFull)) ? " written " : " refused ";
        answer += problems.empty() ? "" : *problems.begin();
        _exit(write(pipeEnds[1], answer.data(), answer.size()) == static_cast<ssize_t>(answer.size()) ? 0
                                                                                                      : 4);
    }
    close(pipeEnds[1]);
    std::string answer;
    char buffer[512];
    // Reads until the pipe ends, which happens when the child exits, since the parent has closed
    // its own writing end.
    for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        answer.append(buffer, static_cast<std::size_t>(n));
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << answer;
    // Compares the part before " written" with "40 1 40". If the last game was refused, that word
    // is not found, the whole answer is compared, and the check fails.
    EXPECT_EQ(answer.substr(0, answer.find(" written")),
              std::to_string(kWhileFull) + " 1 " + std::to_string(kWhileFull))
        << "every game refused, one problem, all kept: " << answer;
    EXPECT_NE(answer.find(" written a game could not be recorded in " + path), std::string::npos) << answer;
    // "not an error" is SQLite's message for a call that succeeded. It would appear if the reason
    // were fetched only after a later successful call, such as a rollback, had replaced it.
    EXPECT_EQ(answer.find("not an error"), std::string::npos) << "the real reason: " << answer;

    OtherConnection check(path);
    // Plain SQLite examines the whole file and answers the single row "ok" if it finds nothing
    // wrong.
    EXPECT_EQ(check.One("PRAGMA integrity_check"), "ok");
    HistoryStore store;
    ASSERT_TRUE(store.Open(path)) << store.Problem();
    const auto games = store.Games();
    // 3 games before the limit, 40 refused under it and 1 after it make 44.
    ASSERT_EQ(games.size(), static_cast<std::size_t>(3 + kWhileFull + 1)) << "no game lost";
    for (std::size_t i = 0; i < games.size(); ++i) {
        SCOPED_TRACE(i);
        // The games that waited must also be whole and in their places: position 3 holds the first
        // refused game, with 23 moves, and position 43 the last, with 63.
        EXPECT_EQ(games[i].moves, SomeGame(static_cast<int>(i)).moves);
        EXPECT_EQ(games[i].deal, SomeGame(0).deal);
    }
}

} // namespace
