/*
 * Prints the recorded games as a summary, records and one line per game, or as CSV. CommandStats
 * reads the options, turns dates into local midnights in milliseconds and streams the games from
 * the history store, while PrintStats gives the same output for games already in memory. Both use
 * the same print helpers, and in both the summary covers the whole history while the records and
 * lines keep to the asked range.
 */
#include "app/stats_command.h"

#include "app/arguments.h"
#include "history/history_store.h"
#include "history/history_summary.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <iomanip>
#include <ostream>
#include <sstream>

namespace {

// YYYY-MM-DD as local midnight; `option` names it in the error.
std::int64_t ParseDate(const std::string& option, const std::string& text) {
    int year = 0, month = 0, day = 0;
    // Takes a character left over after the day, so that "2026-02-03x" gives four conversions
    // instead of three and is refused. The length check turns away "2026-2-3", which scans as
    // three numbers but has only 8 characters.
    char end = 0;
    auto bad = [&] { return UsageError(option + " must be a date as YYYY-MM-DD, not \"" + text + "\""); };
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d%c", &year, &month, &day, &end) != 3 || text.size() != 10)
        throw bad();
    std::tm date{};
    date.tm_year = year - 1900;
    date.tm_mon = month - 1;
    date.tm_mday = day;
    // A negative value makes mktime work out whether daylight saving time holds on that date.
    date.tm_isdst = -1;
    const std::time_t at = std::mktime(&date);
    // mktime moves 2026-02-31 into March: only a date that comes back as given is one.
    if (at == -1 || date.tm_year != year - 1900 || date.tm_mon != month - 1 || date.tm_mday != day)
        throw bad();
    // mktime counts seconds, the records milliseconds.
    return static_cast<std::int64_t>(at) * 1000;
}

} // namespace

namespace {

void PrintSummary(const PeriodTallies& tallies, std::ostream& out) {
    const struct {
        const char* name;
        const Tally& tally;
    } periods[] = {{"today", tallies.today}, {"this week", tallies.week}, {"all time", tallies.all}};
    // The widths 10, 7, 7, 10 and 16 must match those of the rows below. setw holds for one item
    // only, while left and right stay until changed.
    out << std::left << std::setw(10) << "" << std::right << std::setw(7) << "games" << std::setw(7) << "wins"
        << std::setw(10) << "win rate" << std::setw(16) << "time played" << '\n';
    for (const auto& p : periods)
        out << std::left << std::setw(10) << p.name << std::right << std::setw(7) << p.tally.games
            << std::setw(7) << p.tally.wins << std::setw(10) << FormatPercent(p.tally.WinRate())
            << std::setw(16) << FormatDuration(p.tally.playedMs) << '\n';
    out << '\n';
}

// One line of a player's or a setting's games, none when there were none.
void PrintWinRate(const char* name, const Tally& t, std::ostream& out) {
    if (t.games > 0)
        out << std::left << std::setw(12) << name << "won " << t.wins << " of " << t.games << " ("
            << FormatPercent(t.WinRate()) << ")\n";
}

// Left alignment is set once on the first line and relied on by the lines after it, so the last
// line puts the stream back to right. Dropping that would shift the numbers of whatever is printed
// next.
void PrintRecords(const PlayRecords& r, std::ostream& out) {
    out << std::left << std::setw(12) << "streaks"
        << "longest " << FormatStreak(r.longestWinning) << ", longest " << FormatStreak(-r.longestLosing)
        << ", now " << FormatStreak(r.current) << '\n';
    out << std::setw(12) << "best win";
    if (r.fewestMoves && r.fastestWinMs)
        out << *r.fewestMoves << " moves fewest, " << FormatDuration(*r.fastestWinMs) << " fastest\n";
    else
        out << "none yet\n";
    if (r.all.games > 0)
        out << std::setw(12) << "deals" << FormatVerdicts(r) << '\n';
    PrintWinRate("normal", r.normal, out);
    PrintWinRate("strong", r.strong, out);
    PrintWinRate("free cells", r.freeCell, out);
    PrintWinRate("no cells", r.noFreeCell, out);
    out << std::right << '\n';
}

// Only the result name is left-aligned; the numbers after it need the switch back to right.
void PrintGameLine(const GameRecord& g, std::ostream& out) {
    out << FormatTime(g.startMs) << "  " << std::left << std::setw(9) << ResultName(g.result) << std::right
        << std::setw(4) << g.moves << " moves " << std::setw(3) << g.cardsLeft << " left  level " << g.level
        << "  " << FormatDuration(g.endMs - g.startMs) << "  " << ShownText(g.deal) << '\n';
}

// A bound still at the end of the 64-bit range counts as not given. The case with both bounds has
// to be tested first, or it would read as "since then".
void PrintNoGames(StartRange range, std::ostream& out) {
    const bool since = range.fromMs > INT64_MIN, until = range.toMs < INT64_MAX;
    out << "no games recorded"
        << (since && until ? " in those days"
            : since        ? " since then"
            : until        ? " until then"
                           : "")
        << '\n';
}

} // namespace

void PrintStats(const std::vector<GameRecord>& games, std::int64_t nowMs, std::int64_t sinceMs, bool csv,
                std::ostream& out) {
    if (csv) {
        WriteCsvHeader(out);
        for (const GameRecord& g : games)
            if (g.startMs >= sinceMs)
                WriteCsvLine(g, out);
        return;
    }
    // Each game's outcome goes into the list, even one before sinceMs, because today, this week
    // and all time are counted over the whole history. Only the records are limited here.
    std::vector<GameOutcome> outcomes;
    outcomes.reserve(games.size());
    PlayRecords records;
    for (const GameRecord& g : games) {
        outcomes.push_back(OutcomeOf(g));
        if (g.startMs >= sinceMs)
            records.Add(outcomes.back());
    }
    PrintSummary(TallyPeriods(outcomes, nowMs), out);
    PrintRecords(records, out);
    int listed = 0;
    for (const GameRecord& g : games)
        if (g.startMs >= sinceMs) {
            PrintGameLine(g, out);
            ++listed;
        }
    if (listed == 0)
        PrintNoGames({sinceMs}, out);
}

int CommandStats(const std::vector<std::string>& args, std::ostream& out) {
    const Arguments a(args, 1, {"--csv"}, {"--since", "--until"});
    a.ExpectWords(0);
    StartRange range;
    if (const auto date = a.Value("--since"))
        range.fromMs = ParseDate("--since", *date);
    if (const auto date = a.Value("--until"))
        range.toMs = LocalMidnight(ParseDate("--until", *date), 1); // to the end of that day
    const bool csv = a.Flag("--csv");
    const std::string path = HistoryStore::PathIn(HistoryStore::DataFolderFromEnvironment());
    HistoryStore store;
    // A history file that exists but can't be opened is an error. An empty path or a missing file
    // counts as an empty history: zeros in the tables, or just the header with --csv.
    if (!store.OpenForReading(path)) {
        if (!path.empty() && std::filesystem::exists(path))
            throw RunError(store.Problem());
        PrintStats({}, 0, range.fromMs, csv, out);
        return 0;
    }
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    // The sums come from the database and the games are written as they are read, so that a long
    // history costs its time in the terminal, not in memory.
    if (csv) {
        WriteCsvHeader(out);
        store.ForEachGame(range, [&](const GameRecord& g) { WriteCsvLine(g, out); });
    } else {
        // The problem is checked before anything is printed, so a failed read of the sums doesn't
        // show up as a table of wrong numbers.
        const PeriodTallies tallies = TallyPeriods(store, now);
        if (!store.Problem().empty())
            throw RunError(store.Problem());
        PrintSummary(tallies, out);
        PrintRecords(RecordsOf(store, range), out);
        // Counted in the callback, as the games are not kept. The "no games" line needs both a
        // zero count and no problem, since a failed read may also list nothing.
        std::int64_t listed = 0;
        store.ForEachGame(range, [&](const GameRecord& g) {
            PrintGameLine(g, out);
            ++listed;
        });
        if (listed == 0 && store.Problem().empty())
            PrintNoGames(range, out);
    }
    // Reached by both branches, so a read that fails midway still ends in an error, after the
    // games already written.
    if (!store.Problem().empty())
        throw RunError(store.Problem());
    return 0;
}
