#include "app/stats_command.h"

#include "app/arguments.h"
#include "history/history_store.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <iomanip>
#include <ostream>
#include <sstream>

namespace {

constexpr std::int64_t kMsPerDay = 24LL * 60 * 60 * 1000;

std::tm LocalTime(std::int64_t ms) {
    const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm local{};
    localtime_r(&seconds, &local);
    return local;
}

// Local midnight of the day of `ms`, `daysBack` days before.
std::int64_t LocalMidnight(std::int64_t ms, int daysBack = 0) {
    std::tm day = LocalTime(ms);
    day.tm_mday -= daysBack;
    day.tm_hour = day.tm_min = day.tm_sec = 0;
    day.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&day)) * 1000;
}

std::string FormatTime(std::int64_t ms) {
    const std::tm local = LocalTime(ms);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

// Hours and minutes, or minutes and seconds under an hour.
std::string FormatDuration(std::int64_t ms) {
    const std::int64_t seconds = std::max<std::int64_t>(ms, 0) / 1000;
    std::ostringstream text;
    if (seconds >= 3600)
        text << seconds / 3600 << " h " << std::setw(2) << std::setfill('0') << seconds / 60 % 60 << " min";
    else
        text << seconds / 60 << " min " << std::setw(2) << std::setfill('0') << seconds % 60 << " s";
    return text.str();
}

// YYYY-MM-DD as local midnight.
std::int64_t ParseDate(const std::string& text) {
    int year = 0, month = 0, day = 0;
    char end = 0;
    auto bad = [&] { return UsageError("--since must be a date as YYYY-MM-DD, not \"" + text + "\""); };
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d%c", &year, &month, &day, &end) != 3 || text.size() != 10)
        throw bad();
    std::tm date{};
    date.tm_year = year - 1900;
    date.tm_mon = month - 1;
    date.tm_mday = day;
    date.tm_isdst = -1;
    const std::time_t at = std::mktime(&date);
    // mktime moves 2026-02-31 into March: only a date that comes back as given is one.
    if (at == -1 || date.tm_year != year - 1900 || date.tm_mon != month - 1 || date.tm_mday != day)
        throw bad();
    return static_cast<std::int64_t>(at) * 1000;
}

std::string Percent(int part, int whole) {
    std::ostringstream text;
    text << std::fixed << std::setprecision(1) << (whole == 0 ? 0.0 : 100.0 * part / whole) << " %";
    return text.str();
}

// Deals hold no comma, but a field is quoted whenever it could hold one.
std::string CsvField(const std::string& text) {
    if (text.find_first_of(",\"\n") == std::string::npos)
        return text;
    std::string quoted = "\"";
    for (char c : text)
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

} // namespace

void PrintStats(const std::vector<GameRecord>& games, std::int64_t nowMs, std::int64_t sinceMs, bool csv,
                std::ostream& out) {
    if (csv) {
        out << "start,end,result,moves,cards_left,hints,level,version,deal\n";
        for (const GameRecord& g : games)
            if (g.startMs >= sinceMs)
                out << FormatTime(g.startMs) << ',' << FormatTime(g.endMs) << ',' << ResultName(g.result)
                    << ',' << g.moves << ',' << g.cardsLeft << ',' << g.hints << ',' << g.level << ','
                    << CsvField(g.version) << ',' << CsvField(g.deal) << '\n';
        return;
    }
    const std::int64_t today = LocalMidnight(nowMs);
    const int weekday = (LocalTime(nowMs).tm_wday + 6) % 7; // Monday 0
    const struct {
        const char* name;
        std::int64_t from;
    } periods[] = {{"today", today}, {"this week", LocalMidnight(nowMs, weekday)}, {"all time", INT64_MIN}};
    out << std::left << std::setw(10) << "" << std::right << std::setw(7) << "games" << std::setw(7) << "wins"
        << std::setw(10) << "win rate" << std::setw(16) << "time played" << '\n';
    for (const auto& p : periods) {
        int played = 0, won = 0;
        std::int64_t time = 0;
        for (const GameRecord& g : games)
            if (g.startMs >= p.from) {
                ++played;
                won += g.result == GameResult::Cleared;
                time += g.endMs - g.startMs;
            }
        out << std::left << std::setw(10) << p.name << std::right << std::setw(7) << played << std::setw(7)
            << won << std::setw(10) << Percent(won, played) << std::setw(16) << FormatDuration(time) << '\n';
    }
    out << '\n';
    int listed = 0;
    for (const GameRecord& g : games)
        if (g.startMs >= sinceMs) {
            out << FormatTime(g.startMs) << "  " << std::left << std::setw(9) << ResultName(g.result)
                << std::right << std::setw(4) << g.moves << " moves " << std::setw(3) << g.cardsLeft
                << " left  level " << g.level << "  " << FormatDuration(g.endMs - g.startMs) << "  " << g.deal
                << '\n';
            ++listed;
        }
    if (listed == 0)
        out << "no games recorded" << (sinceMs > INT64_MIN ? " since then" : "") << '\n';
}

int CommandStats(const std::vector<std::string>& args, std::ostream& out) {
    const Arguments a(args, 1, {"--csv"}, {"--since"});
    a.ExpectWords(0);
    std::int64_t since = INT64_MIN;
    if (const auto date = a.Value("--since"))
        since = ParseDate(*date);
    const std::string path = HistoryStore::PathIn(HistoryStore::DataFolderFromEnvironment());
    HistoryStore store;
    std::vector<GameRecord> games;
    if (store.OpenForReading(path)) {
        games = store.Games();
        if (!store.Problem().empty())
            throw RunError(store.Problem());
    } else if (!path.empty() && std::filesystem::exists(path)) {
        throw RunError(store.Problem());
    }
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    PrintStats(games, now, since, a.Flag("--csv"), out);
    return 0;
}
