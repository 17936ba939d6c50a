/*
 * Turns recorded games into the figures and texts that are shown or exported. Calendar edges come
 * from one route: a time is split into local fields, the fields are shifted and zeroed, and mktime
 * turns them back into milliseconds. Tallies and records either walk outcomes handed in or let the
 * store add up or visit them. The functions keep no state between calls, though PlayRecords
 * gathers its own and needs games oldest first, as does Buckets. Text from a history is escaped on
 * its way out, one way for CSV and another for a display line.
 */
#include "history/history_summary.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <iomanip>
#include <limits>
#include <ostream>
#include <sstream>
#include <string_view>
#include <utility>

namespace {

std::tm LocalTime(std::int64_t ms) {
    const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm local{};
    localtime_r(&seconds, &local);
    return local;
}

// mktime brings fields that are out of range back into the calendar, which lets callers add to an
// hour or a day without carrying: hour 24 becomes hour 0 of the next day, day 0 the last of the
// month before.
std::int64_t FromLocal(std::tm local) {
    local.tm_isdst = -1; // whichever is in force then: a day across a clock change is 23 or 25 hours
    return static_cast<std::int64_t>(std::mktime(&local)) * 1000;
}

// The start of the hour of `ms`, moved by `hours`.
std::int64_t LocalHour(std::int64_t ms, int hours = 0) {
    std::tm hour = LocalTime(ms);
    hour.tm_hour += hours;
    hour.tm_min = hour.tm_sec = 0;
    return FromLocal(hour);
}

// A spreadsheet takes a field that begins with one of these for a formula; a leading apostrophe keeps it
// text. A history file may hold anything, so every text field is seen to.
constexpr std::string_view kFormulaStarts = "=+-@\t\r";

// Deals hold no comma, but a field is quoted whenever it could hold one, or a line break of any kind.
std::string CsvField(const std::string& text) {
    // The apostrophe goes in before quoting so that it lands inside the quotes: =a,"b" comes out
    // as "'=a,""b""".
    const std::string field =
        !text.empty() && kFormulaStarts.find(text.front()) != std::string_view::npos ? "'" + text : text;
    if (field.find_first_of(",\"\n\r") == std::string::npos)
        return field;
    std::string quoted = "\"";
    for (char c : field)
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

} // namespace

std::int64_t LocalMidnight(std::int64_t ms, int days) {
    std::tm day = LocalTime(ms);
    // Moves by calendar days, not by 24-hour steps, so the result is still a midnight when the
    // clock changes in between.
    day.tm_mday += days;
    day.tm_hour = day.tm_min = day.tm_sec = 0;
    return FromLocal(day);
}

std::int64_t LocalWeekStart(std::int64_t ms) {
    // tm_wday counts from Sunday as 0; adding 6 modulo 7 counts from Monday instead: Monday 0,
    // Wednesday 2, Sunday 6.
    const int sinceMonday = (LocalTime(ms).tm_wday + 6) % 7;
    return LocalMidnight(ms, -sinceMonday);
}

PeriodTallies TallyPeriods(const std::vector<GameOutcome>& games, std::int64_t nowMs) {
    const std::int64_t today = LocalMidnight(nowMs);
    const std::int64_t week = LocalWeekStart(nowMs);
    PeriodTallies t;
    // Today lies within the week, so one game can count in all three tallies. There is no upper
    // limit: a start later than `nowMs` still counts as today.
    for (const GameOutcome& g : games) {
        t.all.Add(g);
        if (g.startMs >= week)
            t.week.Add(g);
        if (g.startMs >= today)
            t.today.Add(g);
    }
    return t;
}

GameOutcome OutcomeOf(const GameRecord& g) {
    // Filled by position, so this list must follow the order of GameOutcome's members.
    return {g.startMs,  g.endMs,  g.result == GameResult::Cleared, g.result, g.moves, g.level,
            g.freeCell, g.verdict};
}

PeriodTallies TallyPeriods(HistoryStore& store, std::int64_t nowMs) {
    // The starts are given in the order today, week, all; the indices below rely on getting one
    // tally back per start in that order. The smallest value leaves no game out.
    const std::vector<Tally> t = store.TallyFrom(
        {LocalMidnight(nowMs), LocalWeekStart(nowMs), std::numeric_limits<std::int64_t>::min()});
    return {t[0], t[1], t[2]};
}

// Must be called in playing order, as the streak carries over from one call to the next. Win, win,
// stopped, win, loss takes `current` through 1, 2, 2, 3, -1 and leaves longest runs of 3 and 1.
void PlayRecords::Add(const GameOutcome& game) {
    all.Add(game);
    // Any other level counts in `all` alone.
    if (game.level == 1)
        normal.Add(game);
    else if (game.level == 2)
        strong.Add(game);
    if (game.freeCell)
        (*game.freeCell ? freeCell : noFreeCell).Add(game);
    // A missing verdict is treated as undecided to share that case, where the optional itself
    // tells the two counters apart.
    switch (game.verdict.value_or(DealVerdict::Undecided)) {
    case DealVerdict::Winnable:
        ++winnable;
        wonWinnable += game.won;
        break;
    case DealVerdict::NotWinnable:
        ++notWinnable;
        break;
    case DealVerdict::Undecided:
        ++(game.verdict ? undecided : unjudged);
        break;
    }
    const bool lost = game.result == GameResult::Lost || game.result == GameResult::EndedByTime;
    if (game.won) {
        current = current > 0 ? current + 1 : 1;
        longestWinning = std::max(longestWinning, current);
        fewestMoves = std::min(fewestMoves.value_or(game.moves), game.moves);
        // A clock set back during a game can put its end before its start; without the floor at 0
        // a negative time would become the fastest win.
        const std::int64_t took = std::max<std::int64_t>(game.endMs - game.startMs, 0);
        fastestWinMs = std::min(fastestWinMs.value_or(took), took);
    } else if (lost) {
        current = current < 0 ? current - 1 : -1;
        longestLosing = std::max(longestLosing, -current);
    }
}

PlayRecords RecordsOf(HistoryStore& store, StartRange range) {
    PlayRecords records;
    // A read that broke off has already added some games; empty records are returned rather than a
    // partial count.
    if (!store.ForEachOutcome(range, [&](const GameOutcome& g) { records.Add(g); }))
        return {};
    return records;
}

std::string FormatVerdicts(const PlayRecords& r) {
    std::string text =
        "won " + std::to_string(r.wonWinnable) + " of " + std::to_string(r.winnable) + " winnable deals";
    const std::pair<int, const char*> rest[] = {
        {r.notWinnable, " not winnable"}, {r.undecided, " not decided"}, {r.unjudged, " not judged yet"}};
    for (const auto& [count, what] : rest)
        if (count > 0)
            text += ", " + std::to_string(count) + what;
    return text;
}

std::string FormatStreak(int streak) {
    if (streak == 0)
        return "none";
    const int length = std::abs(streak);
    return std::to_string(length) +
           (streak > 0 ? (length == 1 ? " win" : " wins") : (length == 1 ? " loss" : " losses"));
}

std::vector<Bucket> Buckets(const std::vector<GameOutcome>& games, Span span, std::int64_t fromMs,
                            std::int64_t toMs) {
    const auto start = [span](std::int64_t ms, int step) {
        return span == Span::Hour ? LocalHour(ms, step) : LocalMidnight(ms, step);
    };
    std::vector<Bucket> buckets;
    // Without this the loop below could add nothing, and buckets.front() would read an empty
    // vector.
    if (toMs < fromMs)
        return buckets;
    // Hours from 10:20 to 12:05 give buckets at 10:00, 11:00 and 12:00; a `toMs` of exactly 12:00
    // still gets the last one.
    for (std::int64_t at = start(fromMs, 0); at <= toMs; at = start(at, 1))
        buckets.push_back({at, {}});
    // Both in order: one walk through the games.
    auto game = std::lower_bound(games.begin(), games.end(), buckets.front().startMs,
                                 [](const GameOutcome& g, std::int64_t ms) { return g.startMs < ms; });
    for (std::size_t b = 0; b < buckets.size() && game != games.end(); ++b) {
        // The last bucket has no successor to end it, so its end is worked out. It runs its full
        // length, and games after `toMs` but before that end are counted too.
        const std::int64_t end =
            b + 1 < buckets.size() ? buckets[b + 1].startMs : start(buckets[b].startMs, 1);
        for (; game != games.end() && game->startMs < end; ++game)
            buckets[b].tally.Add(*game);
    }
    return buckets;
}

std::string FormatTime(std::int64_t ms) {
    const std::tm local = LocalTime(ms);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

std::string FormatDuration(std::int64_t ms) {
    // Fractions of a second are dropped and a negative duration shows as zero. 3,900,000 ms is
    // 3900 s, shown as "1 h 05 min"; hours don't roll over into days, so 90,000 s is "25 h 00
    // min".
    const std::int64_t seconds = std::max<std::int64_t>(ms, 0) / 1000;
    std::ostringstream text;
    if (seconds >= 3600)
        text << seconds / 3600 << " h " << std::setw(2) << std::setfill('0') << seconds / 60 % 60 << " min";
    else
        text << seconds / 60 << " min " << std::setw(2) << std::setfill('0') << seconds % 60 << " s";
    return text.str();
}

std::string FormatPercent(double percent) {
    std::ostringstream text;
    // With std::fixed the precision means decimals; without it, it would mean significant digits,
    // and 66.67 would print as 7e+01.
    text << std::fixed << std::setprecision(1) << percent << " %";
    return text.str();
}

void WriteCsvHeader(std::ostream& out) {
    out << "start,end,result,moves,cards_left,hints,level,version,deal\n";
}

void WriteCsvLine(const GameRecord& g, std::ostream& out) {
    // The order must match the header line. The two free-text fields go through CsvField.
    out << FormatTime(g.startMs) << ',' << FormatTime(g.endMs) << ',' << ResultName(g.result) << ','
        << g.moves << ',' << g.cardsLeft << ',' << g.hints << ',' << g.level << ',' << CsvField(g.version)
        << ',' << CsvField(g.deal) << '\n';
}

void WriteGamesCsv(const std::vector<GameRecord>& games, std::ostream& out) {
    WriteCsvHeader(out);
    for (const GameRecord& g : games)
        WriteCsvLine(g, out);
}

namespace {

// The length of the UTF-8 sequence that begins at `text[i]`, or 0 when none does.
std::size_t SequenceLength(std::string_view text, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    // 80 to BF can only continue a sequence, C0 and C1 would begin overlong forms, and F5 upwards
    // would pass U+10FFFF, so none of them counts as a lead.
    const std::size_t length = lead < 0x80                    ? 1
                               : lead >= 0xC2 && lead <= 0xDF ? 2
                               : lead >= 0xE0 && lead <= 0xEF ? 3
                               : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                              : 0;
    // A sequence cut off by the end of the text is refused here, which also keeps the loop below
    // within bounds.
    if (length == 0 || i + length > text.size())
        return 0;
    for (std::size_t k = i + 1; k < i + length; ++k)
        if ((byte(k) & 0xC0) != 0x80)
            return 0;
    return length;
}

} // namespace

std::string ShownText(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string shown;
    std::size_t characters = 0;
    std::size_t i = 0;
    for (; i < text.size() && characters < kShownCharacters; ++characters) {
        const std::size_t length = SequenceLength(text, i);
        const auto lead = static_cast<unsigned char>(text[i]);
        // C0 and DEL, and the C1 controls (U+0080 to U+009F, two bytes from C2 80 to C2 9F).
        const bool control =
            length == 1 ? lead < 0x20 || lead == 0x7F
                        : length == 2 && lead == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0;
        if (length == 0 || control) {
            // A bad byte is escaped alone, so decoding picks up again at the very next byte; a
            // control is escaped whole, U+0085 as \xc2\x85.
            const std::size_t bytes = length == 0 ? 1 : length;
            for (std::size_t k = i; k < i + bytes; ++k) {
                const auto b = static_cast<unsigned char>(text[k]);
                shown += {'\\', 'x', kHex[b >> 4], kHex[b & 0xF]};
            }
            i += bytes;
            // The loop still counts this as one character, so escapes use up the limit as well.
            continue;
        }
        shown.append(text.substr(i, length));
        i += length;
    }
    // Bytes remain, so the limit cut the text short; the number given is the size of the whole
    // text, not of the part left out.
    if (i < text.size())
        shown += "... (" + std::to_string(text.size()) + " bytes)";
    return shown;
}
