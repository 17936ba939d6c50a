#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

// How a recorded game ended.
enum class GameResult {
    Cleared,       // the table was cleared
    Lost,          // the table's own rule ended it: nothing left to remove
    Abandoned,     // the game window went away, or a new deal came without an ending seen
    StoppedByUser, // autoplay was stopped during the game
    EndedByTime,   // the game's round time ran out
};

// The word stored for a result, and back; nothing for an unknown word.
const char* ResultName(GameResult result);
std::optional<GameResult> ResultFromName(std::string_view name);

// What the strong solver found of a recorded deal, as stored with its game.
enum class DealVerdict {
    Winnable,    // a line clears the table
    NotWinnable, // no line does
    Undecided,   // the solver's budget ran out first, or the deal could not be read
};
const char* VerdictName(DealVerdict verdict);
std::optional<DealVerdict> VerdictFromName(std::string_view name);

// A recorded deal that has no verdict yet.
struct UnjudgedDeal {
    std::int64_t id = 0;
    std::string deal;
    std::optional<bool> freeCell;
};

// One game, as written and read back. Times are milliseconds since the Unix epoch.
struct GameRecord {
    std::int64_t startMs = 0;
    std::int64_t endMs = 0;
    std::string deal; // the position as first read, in the position notation
    GameResult result = GameResult::Abandoned;
    int moves = 0;
    int cardsLeft = 0;
    int hints = 0;
    int level = 0;                      // the player: 1 normal, 2 strong
    std::optional<bool> freeCell;       // whether the player could use the free cells; nothing: not recorded
    std::optional<DealVerdict> verdict; // nothing: not judged yet
    std::string version;
    std::int64_t sessionId = 0; // 0: none
};

// What the summaries need of a game: when it began and ended, whether the table was cleared, and for the
// records how it ended, in how many moves and by which player.
struct GameOutcome {
    std::int64_t startMs = 0;
    std::int64_t endMs = 0;
    bool won = false;
    GameResult result = GameResult::Abandoned;
    int moves = 0;
    int level = 0;
    std::optional<bool> freeCell = std::nullopt;
    std::optional<DealVerdict> verdict = std::nullopt;
};

// Games, wins and the time they took.
struct Tally {
    int games = 0;
    int wins = 0;
    std::int64_t playedMs = 0;

    void Add(const GameOutcome& game);
    // Per cent, 0 when no game was played.
    double WinRate() const;
};

// The games that started from `fromMs` up to, not including, `toMs` (the largest value: no end).
struct StartRange {
    std::int64_t fromMs = std::numeric_limits<std::int64_t>::min();
    std::int64_t toMs = std::numeric_limits<std::int64_t>::max();
};

// What the games table can be ordered by: one per column it shows.
enum class GameOrder { Start, Result, Moves, CardsLeft, Hints, Level, Duration, Deal };

// One run of autoplay: when it began and ended, and why it ended (empty while it runs).
struct SessionRecord {
    std::int64_t id = 0;
    std::int64_t startMs = 0;
    std::int64_t stopMs = 0;
    std::string why;
};

// The record of every game played, in an SQLite database.
//
// The schema carries its version (PRAGMA user_version) and is brought up to date by the migrations in
// order when the file is opened. The journal is a write-ahead log and each game or session change is
// one transaction, so a crash or a full disk loses at most what was being written, never the file.
// A file that is not a database, or is damaged, is renamed aside and a new one begun; a file another
// program holds locked is left alone and nothing is recorded. Either way Problem() says what happened
// and the program goes on: recording is never a reason to fail.
class HistoryStore {
public:
    static constexpr int kSchemaVersion = 3;
    static constexpr std::size_t kMaxUnwritten = 1000; // refused games kept for the next write

    HistoryStore();
    ~HistoryStore();
    HistoryStore(const HistoryStore&) = delete;
    HistoryStore& operator=(const HistoryStore&) = delete;

    // The database's place in a data folder ($XDG_DATA_HOME, or ~/.local/share): <folder>/twinfold-aide/
    // history.sqlite. Empty when `dataFolder` is empty.
    static std::string PathIn(const std::string& dataFolder);
    // The user's data folder from the environment: $XDG_DATA_HOME, else $HOME/.local/share, else empty.
    static std::string DataFolderFromEnvironment();

    // Opens (creating the folder and the file when needed) and migrates. False when nothing can be
    // recorded; Problem() says why. A damaged file set aside still gives true, with Problem() set.
    bool Open(const std::string& path);
    // Opens an existing file for reading only: no folder or file is created and nothing is migrated
    // or set aside. False when there is no readable history there.
    bool OpenForReading(const std::string& path);
    bool IsOpen() const { return m_db != nullptr; }
    // The last thing that went wrong, in one sentence; empty when nothing did.
    const std::string& Problem() const { return m_problem; }
    // Where a damaged file was put aside, when it was.
    const std::string& SetAside() const { return m_setAside; }

    // A new session row; 0 when it could not be written.
    std::int64_t BeginSession(std::int64_t startMs);
    bool EndSession(std::int64_t id, std::int64_t stopMs, const std::string& why);
    // One game, in one transaction. False when it could not be written (Problem() says why); such a
    // game is kept and goes in with the next one that can be written, so a disk that was full for a
    // while, or another program's lock, costs no game as long as the program runs.
    bool AddGame(const GameRecord& game);
    // Games refused so far and kept for the next write.
    std::size_t Unwritten() const { return m_unwritten.size(); }
    // Takes the game added last out of the history again (out of the file, or out of the games kept
    // for the next write), for a game that goes on after all. False when there is none to take back.
    bool WithdrawLastGame();

    // The games that started at or after `sinceMs`, oldest first.
    std::vector<GameRecord> Games(std::int64_t sinceMs = 0);
    // The games of `range`, oldest first, one at a time: however long the history, only one game is held.
    // False when the history could not be read to the end (Problem() says why).
    bool ForEachGame(StartRange range, const std::function<void(const GameRecord&)>& visit);
    std::vector<SessionRecord> Sessions();
    // The outcome of every game that started at or after `sinceMs`, oldest first: the little that the
    // chart reads, from the index alone.
    std::vector<GameOutcome> Outcomes(std::int64_t sinceMs = std::numeric_limits<std::int64_t>::min());
    // The outcomes of `range`, oldest first, one at a time, from the index alone.
    bool ForEachOutcome(StartRange range, const std::function<void(const GameOutcome&)>& visit);
    // Copies the whole history into a new file at `copyPath`, then empties it of its games and of every
    // session that has ended (one still running keeps its row). False, with Problem() saying why and
    // nothing emptied, when the copy cannot be made.
    bool EmptyKeepingCopy(const std::string& copyPath);
    // Up to `count` deals without a verdict, the newest first.
    std::vector<UnjudgedDeal> Unjudged(int count);
    bool SetVerdict(std::int64_t gameId, DealVerdict verdict);
    const std::string& Path() const { return m_path; }
    // The `count` games that started last, newest first.
    std::vector<GameRecord> LastGames(int count);
    // One tally per start in `fromMs`, each of the games from it up to `toMs`, added up by the database
    // from the index alone.
    std::vector<Tally> TallyFrom(const std::vector<std::int64_t>& fromMs,
                                 std::int64_t toMs = std::numeric_limits<std::int64_t>::max());
    // The games of `range` in `order` (ties newest first), `count` of them after the first `skip`.
    std::vector<GameRecord> GamesInOrder(GameOrder order, bool descending, std::int64_t skip, int count,
                                         StartRange range = {});

private:
    class Statement;

    bool OpenAndSetup();
    bool WriteUnwritten(std::string& why);
    bool ReadGames(Statement& select, const std::function<void(const GameRecord&)>& visit);
    std::optional<std::string> Pragma(const char* sql);
    bool Setup();
    bool CheckWithinBudget();
    bool Migrate();
    bool Exec(const char* sql);
    void SetProblem(const std::string& what);
    void Close();

    sqlite3* m_db = nullptr;
    std::string m_path;
    std::string m_problem;
    std::string m_setAside;
    bool m_damaged = false;              // the last Setup found the file damaged
    std::vector<GameRecord> m_unwritten; // oldest first
    std::int64_t m_lastWritten = 0;      // the row of the game added last, when it went in
};
