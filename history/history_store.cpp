#include "history/history_store.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <sqlite3.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace {

// The end of the year 9999, UTC: no game the program records ends later.
constexpr std::int64_t kLatestMs = 253402300799999;
// A sum of durations is cut here rather than overflow.
constexpr double kMaxPlayedMs = 9.0e18;

// The schema, one step per version: a file at version n runs the steps after n, each in the
// transaction that also sets the new version, so that a file is always at one version or the next.
constexpr const char* kMigrations[] = {
    // 1: the games.
    "CREATE TABLE games(id INTEGER PRIMARY KEY, start_ms INTEGER NOT NULL, end_ms INTEGER NOT NULL,"
    " deal TEXT NOT NULL, result TEXT NOT NULL, moves INTEGER NOT NULL, cards_left INTEGER NOT NULL);",
    // 2: the sessions of autoplay, and per game the hints shown, the player, the program's version and
    // its session.
    "CREATE TABLE sessions(id INTEGER PRIMARY KEY, start_ms INTEGER NOT NULL, stop_ms INTEGER, why TEXT);"
    "ALTER TABLE games ADD COLUMN hints INTEGER NOT NULL DEFAULT 0;"
    "ALTER TABLE games ADD COLUMN level INTEGER NOT NULL DEFAULT 0;"
    "ALTER TABLE games ADD COLUMN version TEXT NOT NULL DEFAULT '';"
    "ALTER TABLE games ADD COLUMN session_id INTEGER REFERENCES sessions(id);"
    "CREATE INDEX games_by_start ON games(start_ms);",
    // 3: whether the free cells could be used and the strong solver's verdict on the deal; the index
    // made to hold every column that the figures add up, so that they are summed from the index alone
    // without reading a deal; and one of the deals still to be judged, which holds none once all are.
    "ALTER TABLE games ADD COLUMN free_cell INTEGER;"
    "ALTER TABLE games ADD COLUMN verdict TEXT;"
    "DROP INDEX games_by_start;"
    "CREATE INDEX games_by_start ON games(start_ms, end_ms, result, moves, level, free_cell, verdict);"
    "CREATE INDEX games_unjudged ON games(id) WHERE verdict IS NULL;",
};
// Step kMigrations[v] takes a file from version v to v + 1, and Migrate's loop indexes the table
// up to kSchemaVersion, so a new step and a raised version must come together.
static_assert(std::size(kMigrations) == HistoryStore::kSchemaVersion);

// Rows whose times the program never writes (see kLatestMs) are damage, left out of every figure: the
// start by the range each query is given (SaneStarts), so that the index is searched for that range
// alone, and the end by this.
constexpr const char* kSaneEnd = "end_ms BETWEEN 0 AND 253402300799999";

StartRange SaneStarts(StartRange range) {
    return {std::max<std::int64_t>(range.fromMs, 0), std::min(range.toMs, kLatestMs + 1)};
}

// The columns of GameRecord, in the order ReadGame takes them.
// Reads in the order of the start keep to it alone: the index that holds the start orders games that
// began in the same millisecond by its other columns, and a tie broken by id would sort every row again.

constexpr const char* kGameColumns = "start_ms, end_ms, deal, result, moves, cards_left, hints, level,"
                                     " version, IFNULL(session_id, 0), free_cell, verdict";

// The check on opening reads pages for at most this long: a full pass over a file of a million games
// takes seconds, and it runs before every play. A file damaged further in fails when that part is read.
constexpr std::chrono::milliseconds kCheckBudget{150};
// How many of the database's steps pass between two looks at the clock during the check.
constexpr int kCheckStepsPerLook = 1000;

// A waiting writer gives up after this long and the game is reported unwritten.
constexpr int kBusyTimeoutMs = 500;

constexpr struct {
    DealVerdict verdict;
    const char* name;
} kVerdictNames[] = {
    {DealVerdict::Winnable, "winnable"},
    {DealVerdict::NotWinnable, "not winnable"},
    {DealVerdict::Undecided, "undecided"},
};

// These words are stored in the file. Were one changed, rows already written with it would read
// back as Abandoned, and Outcomes compares with 'cleared' in its own SQL.
constexpr struct {
    GameResult result;
    const char* name;
} kResultNames[] = {
    {GameResult::Cleared, "cleared"},     {GameResult::Lost, "lost"},
    {GameResult::Abandoned, "abandoned"}, {GameResult::StoppedByUser, "stopped"},
    {GameResult::EndedByTime, "time"},
};

const char* OrderTerm(GameOrder order) {
    switch (order) {
    case GameOrder::Start:
        return "start_ms";
    case GameOrder::Result:
        return "result";
    case GameOrder::Moves:
        return "moves";
    case GameOrder::CardsLeft:
        return "cards_left";
    case GameOrder::Hints:
        return "hints";
    case GameOrder::Level:
        return "level";
    case GameOrder::Duration:
        return "max(end_ms - start_ms, 0)";
    case GameOrder::Deal:
        return "deal";
    }
    return "start_ms";
}

bool IsDamage(int code) {
    // An extended code keeps its primary code in the low byte: SQLITE_CORRUPT_INDEX is 779, and
    // 779 & 0xFF is 11, SQLITE_CORRUPT.
    const int primary = code & 0xFF;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

bool IsLock(int code) {
    // Reduced in the same way: SQLITE_BUSY_RECOVERY is 261, which gives 5, SQLITE_BUSY.
    const int primary = code & 0xFF;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

} // namespace

const char* ResultName(GameResult result) {
    for (const auto& r : kResultNames)
        if (r.result == result)
            return r.name;
    return "";
}

std::optional<GameResult> ResultFromName(std::string_view name) {
    for (const auto& r : kResultNames)
        if (name == r.name)
            return r.result;
    return std::nullopt;
}

void Tally::Add(const GameOutcome& game) {
    ++games;
    wins += game.won;
    // A clock set back during a game must not take time away from the others.
    playedMs += std::max<std::int64_t>(game.endMs - game.startMs, 0);
}

double Tally::WinRate() const {
    return games == 0 ? 0.0 : 100.0 * wins / games;
}

// One prepared statement, finalised on every path.
class HistoryStore::Statement {
public:
    // When preparing fails m_stmt stays null, and callers find out through Ok().
    Statement(sqlite3* db, const char* sql) {
        m_prepared = sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) == SQLITE_OK;
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    // A copy would finalise the same statement twice.
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool Ok() const { return m_prepared; }
    // Ready to run again with new values.
    void Reset() {
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    }
    void Bind(int at, std::int64_t value) { sqlite3_bind_int64(m_stmt, at, value); }
    void Bind(int at, const std::string& text) {
        sqlite3_bind_text(m_stmt, at, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }
    // SQLITE_ROW, SQLITE_DONE or an error code.
    int Step() { return m_rc = sqlite3_step(m_stmt); }
    int Code() const { return m_rc; }
    std::int64_t Int(int column) const { return sqlite3_column_int64(m_stmt, column); }
    double Real(int column) const { return sqlite3_column_double(m_stmt, column); }
    bool IsNull(int column) const { return sqlite3_column_type(m_stmt, column) == SQLITE_NULL; }
    // Valid until the next step: for a word looked up, not kept.
    std::string_view View(int column) const {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
        return text ? std::string_view(text, static_cast<std::size_t>(sqlite3_column_bytes(m_stmt, column)))
                    : std::string_view();
    }
    // Into `out`, whose room is kept.
    void Text(int column, std::string& out) const {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
        out.assign(text ? text : "",
                   text ? static_cast<std::size_t>(sqlite3_column_bytes(m_stmt, column)) : 0);
    }
    std::string Text(int column) const {
        // Its whole length: a NUL inside does not cut it.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
        return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(m_stmt, column))) : "";
    }

private:
    sqlite3_stmt* m_stmt = nullptr;
    bool m_prepared = false;
    int m_rc = SQLITE_OK; // of the last step
};

const char* VerdictName(DealVerdict verdict) {
    for (const auto& v : kVerdictNames)
        if (v.verdict == verdict)
            return v.name;
    return "";
}

std::optional<DealVerdict> VerdictFromName(std::string_view name) {
    for (const auto& v : kVerdictNames)
        if (name == v.name)
            return v.verdict;
    return std::nullopt;
}

HistoryStore::HistoryStore() = default;

HistoryStore::~HistoryStore() {
    // Games still waiting in m_unwritten go with the object; no last write is tried.
    Close();
}

std::string HistoryStore::PathIn(const std::string& dataFolder) {
    if (dataFolder.empty())
        return {};
    return (std::filesystem::path(dataFolder) / "twinfold-aide" / "history.sqlite").string();
}

std::string HistoryStore::DataFolderFromEnvironment() {
    const char* data = std::getenv("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is passed over as if it were unset, so the history's place does not
    // depend on the working directory.
    if (data && *data == '/')
        return data;
    const char* home = std::getenv("HOME");
    if (home && *home)
        return (std::filesystem::path(home) / ".local" / "share").string();
    return {};
}

void HistoryStore::SetProblem(const std::string& what) {
    // Replaces the sentence before it. A later success does not clear it; only Open and
    // OpenForReading do.
    m_problem = what;
}

void HistoryStore::Close() {
    if (m_db)
        sqlite3_close_v2(m_db);
    m_db = nullptr;
    m_lastWritten = 0;
}

bool HistoryStore::Exec(const char* sql) {
    char* error = nullptr;
    // Execution stops at the first statement that fails, so a script that began a transaction can
    // leave it open; Migrate rolls back for that reason.
    const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, &error);
    if (rc != SQLITE_OK)
        SetProblem("the history " + m_path + " cannot be written: " + (error ? error : sqlite3_errstr(rc)));
    // The message is allocated by SQLite and must be freed by it, after SetProblem has copied it.
    // Null is accepted.
    sqlite3_free(error);
    return rc == SQLITE_OK;
}

bool HistoryStore::Open(const std::string& path) {
    // The object can be opened again on another path. m_unwritten is kept, so games refused before
    // go into the newly opened file with the next AddGame.
    Close();
    m_path = path;
    m_problem.clear();
    m_setAside.clear();
    if (path.empty()) {
        SetProblem("no folder for the history: neither XDG_DATA_HOME nor HOME is set");
        return false;
    }
    std::error_code ec;
    // The error is not looked at here: without its folder the file cannot be opened, and
    // OpenAndSetup reports that.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    m_damaged = false;
    if (OpenAndSetup())
        return true;
    // A locked file, one from a newer version or one that cannot be written stays where it is;
    // only damage moves it.
    if (!m_damaged)
        return false;
    // Damaged: keep the file for whoever wants to look at it, and begin a new one.
    const std::string aside = path + ".damaged-" + std::to_string(std::time(nullptr));
    // The connection is already closed here, because OpenAndSetup closes it on every failure.
    std::filesystem::rename(path, aside, ec);
    if (ec) {
        SetProblem("the history " + path + " is damaged and cannot be moved aside: " + ec.message());
        return false;
    }
    m_setAside = aside;
    // A log left from the old file must not be found beside the new database of the same name. It
    // does not matter if neither file exists.
    for (const char* suffix : {"-wal", "-shm"})
        std::filesystem::remove(path + suffix, ec);
    if (!OpenAndSetup())
        return false;
    // Set last and together with a true result, so a caller has to look at Problem() even after
    // success.
    SetProblem("the history " + path + " was damaged; it is kept as " + aside + " and a new one is begun");
    return true;
}

bool HistoryStore::OpenAndSetup() {
    // The games are the user's own business, as the settings are: the file is made for the user alone
    // before the database opens it (its log and index files take its mode), and a file an earlier
    // version left readable to others is closed to them.
    const int fd = ::open(m_path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd >= 0) {
        struct stat made {};
        if (::fstat(fd, &made) == 0 && S_ISREG(made.st_mode) && made.st_uid == ::geteuid() &&
            (made.st_mode & (S_IRWXG | S_IRWXO)) != 0)
            ::fchmod(fd, S_IRUSR | S_IWUSR);
        ::close(fd);
    }
    if (sqlite3_open_v2(m_path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        SetProblem("the history " + m_path + " cannot be opened: " + sqlite3_errmsg(m_db));
        Close();
        return false;
    }
    sqlite3_busy_timeout(m_db, kBusyTimeoutMs);
    if (Setup())
        return true;
    Close();
    return false;
}

// The value of a one-row PRAGMA, or nothing when it cannot be read. The statement is finished before
// it returns: one left running would keep later transactions from committing.
std::optional<std::string> HistoryStore::Pragma(const char* sql) {
    Statement pragma(m_db, sql);
    if (!pragma.Ok() || pragma.Step() != SQLITE_ROW)
        return std::nullopt;
    return pragma.Text(0);
}

bool HistoryStore::Setup() {
    // The first statement is the first to read the file: a file that is no database fails here.
    if (!Pragma("PRAGMA journal_mode=WAL")) {
        const int code = sqlite3_extended_errcode(m_db);
        m_damaged = IsDamage(code);
        SetProblem(IsLock(code) ? "the history " + m_path +
                                      " is locked by another program: games are not "
                                      "recorded this time"
                                : "the history " + m_path + " cannot be read: " + sqlite3_errmsg(m_db));
        return false;
    }
    if (!Exec("PRAGMA synchronous=NORMAL"))
        return false;
    if (!CheckWithinBudget()) {
        m_damaged = true;
        SetProblem("the history " + m_path + " is damaged");
        return false;
    }
    return Migrate();
}

// A quick check (every page's structure, no index compared with its table) for as long as the budget
// allows. A check cut short found nothing wrong in what it read and counts as passed.
bool HistoryStore::CheckWithinBudget() {
    using Clock = std::chrono::steady_clock;
    struct Watch {
        Clock::time_point deadline;
        bool cut = false;
    } watch{Clock::now() + kCheckBudget};
    sqlite3_progress_handler(
        m_db, kCheckStepsPerLook,
        [](void* context) {
            auto* w = static_cast<Watch*>(context);
            w->cut = Clock::now() >= w->deadline;
            return w->cut ? 1 : 0;
        },
        &watch);
    const auto verdict = Pragma("PRAGMA quick_check");
    sqlite3_progress_handler(m_db, 0, nullptr, nullptr);
    return verdict == "ok" || (!verdict && watch.cut);
}

// A new file has user_version 0 and runs both steps, a file at 1 runs only kMigrations[1], and a
// file at 2 runs none.
bool HistoryStore::Migrate() {
    const auto version = Pragma("PRAGMA user_version");
    if (!version) {
        SetProblem("the history " + m_path + " cannot be read: " + sqlite3_errmsg(m_db));
        return false;
    }
    const int at = std::atoi(version->c_str());
    // m_damaged stays false here, so Open leaves the newer file in its place.
    if (at > kSchemaVersion) {
        SetProblem("the history " + m_path +
                   " was written by a newer version of the program: games are not "
                   "recorded this time");
        return false;
    }
    for (int v = at; v < kSchemaVersion; ++v) {
        const std::string step = std::string("BEGIN IMMEDIATE;") + kMigrations[v] +
                                 "PRAGMA user_version=" + std::to_string(v + 1) + ";COMMIT;";
        if (!Exec(step.c_str())) {
            // Undoes a step that failed halfway. If BEGIN itself failed there is nothing to undo,
            // and the error from this call is ignored; Exec has already stored the sentence to
            // show.
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
            return false;
        }
    }
    return true;
}

bool HistoryStore::OpenForReading(const std::string& path) {
    Close();
    m_path = path;
    m_problem.clear();
    if (path.empty() || !std::filesystem::exists(path)) {
        SetProblem("no history at " + (path.empty() ? std::string("(no data folder)") : path));
        return false;
    }
    // Read-write without creating: a reader of a WAL file needs its shared memory, and a left-over log
    // is folded in. Nothing is migrated, so a file of another version is read as it is.
    if (sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        SetProblem("the history " + path + " cannot be opened: " + sqlite3_errmsg(m_db));
        Close();
        return false;
    }
    sqlite3_busy_timeout(m_db, kBusyTimeoutMs);
    const auto version = Pragma("PRAGMA user_version");
    // The version must match exactly, since the queries name columns that a file at version 1 does
    // not have.
    if (!version || std::atoi(version->c_str()) != kSchemaVersion) {
        SetProblem(version ? "the history " + path +
                                 " is of another version; the program brings it up to date "
                                 "when it next plays"
                           : "the history " + path + " cannot be read: " + sqlite3_errmsg(m_db));
        Close();
        return false;
    }
    return true;
}

std::int64_t HistoryStore::BeginSession(std::int64_t startMs) {
    // Automatic ids start at 1, so 0 can stand for "no session" here, in EndSession and in the
    // NULLIF of WriteUnwritten.
    if (!m_db)
        return 0;
    Statement insert(m_db, "INSERT INTO sessions(start_ms) VALUES(?)");
    insert.Bind(1, startMs);
    if (!insert.Ok() || insert.Step() != SQLITE_DONE) {
        SetProblem("the history " + m_path + " cannot be written: " + sqlite3_errmsg(m_db));
        return 0;
    }
    return sqlite3_last_insert_rowid(m_db);
}

bool HistoryStore::EndSession(std::int64_t id, std::int64_t stopMs, const std::string& why) {
    if (!m_db || id == 0)
        return false;
    Statement update(m_db, "UPDATE sessions SET stop_ms=?, why=? WHERE id=?");
    update.Bind(1, stopMs);
    update.Bind(2, why);
    update.Bind(3, id);
    // An update that matches no row also ends in SQLITE_DONE, so true does not prove that the
    // session existed.
    if (!update.Ok() || update.Step() != SQLITE_DONE) {
        SetProblem("the history " + m_path + " cannot be written: " + sqlite3_errmsg(m_db));
        return false;
    }
    return true;
}

bool HistoryStore::AddGame(const GameRecord& game) {
    if (!m_db)
        return false;
    // Memory is bounded: past this the oldest refused game makes room.
    if (m_unwritten.size() == kMaxUnwritten)
        m_unwritten.erase(m_unwritten.begin());
    m_unwritten.push_back(game);
    m_lastWritten = 0;
    std::string why;
    if (!WriteUnwritten(why)) {
        SetProblem("a game could not be recorded in " + m_path + ": " + why);
        // Nothing of a refused transaction stays; the next write starts clean.
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    }
    m_unwritten.clear();
    m_lastWritten = sqlite3_last_insert_rowid(m_db);
    return true;
}

bool HistoryStore::WithdrawLastGame() {
    if (!m_unwritten.empty()) {
        m_unwritten.pop_back();
        return true;
    }
    if (!m_db || m_lastWritten == 0)
        return false;
    Statement remove(m_db, "DELETE FROM games WHERE id = ?");
    remove.Bind(1, m_lastWritten);
    if (!remove.Ok() || remove.Step() != SQLITE_DONE) {
        SetProblem("the history " + m_path + " cannot be written: " + sqlite3_errmsg(m_db));
        return false;
    }
    m_lastWritten = 0;
    return true;
}

// The games waiting, in one transaction: all of them are in the file, or none.
bool HistoryStore::WriteUnwritten(std::string& why) {
    // The reason is read where the failure happens: once the statement is finalised, the connection's
    // message says "not an error".
    const auto fail = [&] {
        why = sqlite3_errmsg(m_db);
        return false;
    };
    if (sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        return fail();
    Statement insert(m_db,
                     "INSERT INTO games(start_ms, end_ms, deal, result, moves, cards_left, hints, level,"
                     " version, session_id, free_cell) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, NULLIF(?, 0), ?)");
    if (!insert.Ok())
        return fail();
    for (const GameRecord& game : m_unwritten) {
        insert.Reset();
        insert.Bind(1, game.startMs);
        insert.Bind(2, game.endMs);
        insert.Bind(3, game.deal);
        insert.Bind(4, std::string(ResultName(game.result)));
        insert.Bind(5, game.moves);
        insert.Bind(6, game.cardsLeft);
        insert.Bind(7, game.hints);
        insert.Bind(8, game.level);
        insert.Bind(9, game.version);
        insert.Bind(10, game.sessionId);
        if (game.freeCell)
            insert.Bind(11, std::int64_t{*game.freeCell});
        if (insert.Step() != SQLITE_DONE)
            return fail();
    }
    return sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK || fail();
}

std::vector<GameRecord> HistoryStore::Games(std::int64_t sinceMs) {
    std::vector<GameRecord> games;
    ForEachGame({sinceMs}, [&](const GameRecord& g) { games.push_back(g); });
    return games;
}

bool HistoryStore::ForEachGame(StartRange range, const std::function<void(const GameRecord&)>& visit) {
    if (!m_db)
        return false;
    Statement select(m_db, (std::string("SELECT ") + kGameColumns +
                            " FROM games WHERE start_ms >= ?1 AND (start_ms < ?2 OR ?2 = " +
                            std::to_string(std::numeric_limits<std::int64_t>::max()) + ") ORDER BY start_ms")
                               .c_str());
    select.Bind(1, range.fromMs);
    select.Bind(2, range.toMs);
    return ReadGames(select, visit);
}

std::vector<GameRecord> HistoryStore::LastGames(int count) {
    return GamesInOrder(GameOrder::Start, true, 0, count);
}

std::vector<GameRecord> HistoryStore::GamesInOrder(GameOrder order, bool descending, std::int64_t skip,
                                                   int count, StartRange range) {
    std::vector<GameRecord> games;
    if (!m_db)
        return games;
    const std::string direction = descending ? " DESC" : "";
    // The start's own order ties by id alone, so that the index gives it without sorting.
    const std::string ties = order == GameOrder::Start ? ", id" + direction : ", start_ms DESC, id DESC";
    Statement select(m_db, (std::string("SELECT ") + kGameColumns + " FROM games WHERE " + kSaneEnd +
                            " AND start_ms >= ? AND start_ms < ? ORDER BY " + OrderTerm(order) + direction +
                            ties + " LIMIT ? OFFSET ?")
                               .c_str());
    select.Bind(1, SaneStarts(range).fromMs);
    select.Bind(2, SaneStarts(range).toMs);
    select.Bind(3, std::int64_t{count});
    select.Bind(4, std::max<std::int64_t>(skip, 0));
    ReadGames(select, [&](const GameRecord& g) { games.push_back(g); });
    return games;
}

// The rows `select` gives, its columns those of kGameColumns.
bool HistoryStore::ReadGames(Statement& select, const std::function<void(const GameRecord&)>& visit) {
    int impossible = 0;
    GameRecord g; // one record for every row: its strings keep their room from row to row
    while (select.Ok() && select.Step() == SQLITE_ROW) {
        g.startMs = select.Int(0);
        g.endMs = select.Int(1);
        // Times the program never writes (before 1970, past the year 9999) would overflow every sum of
        // durations: such a row is damage, left out and counted. An end before the start is a clock
        // set back during the game, and stays.
        if (g.startMs < 0 || g.startMs > kLatestMs || g.endMs < 0 || g.endMs > kLatestMs) {
            ++impossible;
            continue;
        }
        select.Text(2, g.deal);
        g.result = ResultFromName(select.View(3)).value_or(GameResult::Abandoned);
        g.moves = static_cast<int>(select.Int(4));
        g.cardsLeft = static_cast<int>(select.Int(5));
        g.hints = static_cast<int>(select.Int(6));
        g.level = static_cast<int>(select.Int(7));
        select.Text(8, g.version);
        g.sessionId = select.Int(9);
        g.freeCell = select.IsNull(10) ? std::nullopt : std::optional<bool>(select.Int(10) != 0);
        g.verdict = VerdictFromName(select.View(11));
        visit(g);
    }
    if (select.Code() != SQLITE_DONE) {
        SetProblem("the history " + m_path + " cannot be read: " + sqlite3_errmsg(m_db));
        return false;
    }
    if (impossible > 0)
        SetProblem("the history " + m_path + " holds " + std::to_string(impossible) +
                   (impossible == 1 ? " game" : " games") + " with impossible times, left out as damaged");
    return true;
}

std::vector<GameOutcome> HistoryStore::Outcomes(std::int64_t sinceMs) {
    std::vector<GameOutcome> outcomes;
    ForEachOutcome({sinceMs}, [&](const GameOutcome& g) { outcomes.push_back(g); });
    return outcomes;
}

bool HistoryStore::ForEachOutcome(StartRange range, const std::function<void(const GameOutcome&)>& visit) {
    if (!m_db)
        return false;
    Statement select(m_db, (std::string("SELECT start_ms, end_ms, result, moves, level, free_cell, verdict"
                                        " FROM games WHERE ") +
                            kSaneEnd + " AND start_ms >= ? AND start_ms < ? ORDER BY start_ms")
                               .c_str());
    select.Bind(1, SaneStarts(range).fromMs);
    select.Bind(2, SaneStarts(range).toMs);
    GameOutcome g;
    while (select.Ok() && select.Step() == SQLITE_ROW) {
        g.startMs = select.Int(0);
        g.endMs = select.Int(1);
        g.result = ResultFromName(select.View(2)).value_or(GameResult::Abandoned);
        g.won = g.result == GameResult::Cleared;
        g.moves = static_cast<int>(select.Int(3));
        g.level = static_cast<int>(select.Int(4));
        g.freeCell = select.IsNull(5) ? std::nullopt : std::optional<bool>(select.Int(5) != 0);
        g.verdict = VerdictFromName(select.View(6));
        visit(g);
    }
    if (select.Code() != SQLITE_DONE) {
        SetProblem("the history " + m_path + " cannot be read: " + sqlite3_errmsg(m_db));
        return false;
    }
    return true;
}

bool HistoryStore::EmptyKeepingCopy(const std::string& copyPath) {
    if (!m_db)
        return false;
    Statement copy(m_db, "VACUUM INTO ?");
    copy.Bind(1, copyPath);
    if (!copy.Ok() || copy.Step() != SQLITE_DONE) {
        SetProblem("the history " + m_path + " cannot be copied to " + copyPath + ": " +
                   sqlite3_errmsg(m_db));
        return false;
    }
    if (!Exec("BEGIN IMMEDIATE;DELETE FROM games;DELETE FROM sessions WHERE stop_ms IS NOT NULL;COMMIT;")) {
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    }
    return true;
}

std::vector<UnjudgedDeal> HistoryStore::Unjudged(int count) {
    std::vector<UnjudgedDeal> deals;
    if (!m_db)
        return deals;
    Statement select(m_db,
                     "SELECT id, deal, free_cell FROM games WHERE verdict IS NULL ORDER BY id DESC LIMIT ?");
    select.Bind(1, std::int64_t{count});
    while (select.Ok() && select.Step() == SQLITE_ROW)
        deals.push_back({select.Int(0), select.Text(1),
                         select.IsNull(2) ? std::nullopt : std::optional<bool>(select.Int(2) != 0)});
    if (select.Code() != SQLITE_DONE)
        SetProblem("the history " + m_path + " cannot be read: " + sqlite3_errmsg(m_db));
    return deals;
}

bool HistoryStore::SetVerdict(std::int64_t gameId, DealVerdict verdict) {
    if (!m_db)
        return false;
    Statement update(m_db, "UPDATE games SET verdict = ? WHERE id = ?");
    update.Bind(1, std::string(VerdictName(verdict)));
    update.Bind(2, gameId);
    if (!update.Ok() || update.Step() != SQLITE_DONE) {
        SetProblem("the history " + m_path + " cannot be written: " + sqlite3_errmsg(m_db));
        return false;
    }
    return true;
}

std::vector<Tally> HistoryStore::TallyFrom(const std::vector<std::int64_t>& fromMs, std::int64_t toMs) {
    std::vector<Tally> tallies(fromMs.size());
    if (!m_db)
        return tallies;
    // One plain sum per start, each over its own range of the index: the short periods cost only their
    // games, and the whole history one pass with nothing to decide per row. total() sums in floating
    // point, so that a sum of durations cannot overflow whatever the rows hold.
    Statement select(m_db, (std::string("SELECT count(*), total(result = 'cleared'),"
                                        " total(max(end_ms - start_ms, 0)) FROM games WHERE ") +
                            kSaneEnd + " AND start_ms >= ? AND start_ms < ?")
                               .c_str());
    for (std::size_t i = 0; i < fromMs.size(); ++i) {
        select.Reset();
        const StartRange sane = SaneStarts({fromMs[i], toMs});
        select.Bind(1, sane.fromMs);
        select.Bind(2, sane.toMs);
        if (!select.Ok() || select.Step() != SQLITE_ROW) {
            SetProblem("the history " + m_path + " cannot be read: " + sqlite3_errmsg(m_db));
            return std::vector<Tally>(fromMs.size());
        }
        tallies[i].games = static_cast<int>(select.Int(0));
        tallies[i].wins = static_cast<int>(select.Real(1));
        tallies[i].playedMs = static_cast<std::int64_t>(std::min(select.Real(2), kMaxPlayedMs));
    }
    return tallies;
}

std::vector<SessionRecord> HistoryStore::Sessions() {
    std::vector<SessionRecord> sessions;
    if (!m_db)
        return sessions;
    // A session whose end was not recorded has NULL in both columns and is returned with stopMs 0
    // and an empty why.
    Statement select(m_db,
                     "SELECT id, start_ms, IFNULL(stop_ms, 0), IFNULL(why, '') FROM sessions ORDER BY id");
    while (select.Ok() && select.Step() == SQLITE_ROW)
        sessions.push_back({select.Int(0), select.Int(1), select.Int(2), select.Text(3)});
    return sessions;
}
