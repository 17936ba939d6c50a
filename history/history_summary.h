#pragma once

#include "history/history_store.h"

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the recorded games add up to, as both `stats` and the Statistics window show it. Days, weeks and
// hours follow the local calendar (the TZ of the process); a game belongs to the period in which it
// started, so a game across midnight counts for the day it began.

// Today, this week (from Monday) and all the games, as of `nowMs`.
struct PeriodTallies {
    Tally today;
    Tally week;
    Tally all;
};

// What the summaries read of a recorded game.
GameOutcome OutcomeOf(const GameRecord& game);

// `games` in any order.
PeriodTallies TallyPeriods(const std::vector<GameOutcome>& games, std::int64_t nowMs);
// The same, added up by the database; the store's Problem() says when it could not be read.
PeriodTallies TallyPeriods(HistoryStore& store, std::int64_t nowMs);

// Local midnight of the day of `ms`, moved by `days` days (negative: back).
std::int64_t LocalMidnight(std::int64_t ms, int days = 0);
// Local midnight of the Monday of the week of `ms`.
std::int64_t LocalWeekStart(std::int64_t ms);

// The records of a run of games, as card games' own statistics show them. A cleared table is a win; a
// game lost by the table's rule or by the round's time is a loss; a game stopped or abandoned was not
// played out and neither counts in a streak nor breaks one.
struct PlayRecords {
    int longestWinning = 0;
    int longestLosing = 0;
    int current = 0;                // the streak the last counted game is part of: wins above 0, losses below
    std::optional<int> fewestMoves; // of a cleared game
    std::optional<std::int64_t> fastestWinMs; // of a cleared game
    Tally all;
    Tally normal;     // the player of level 1
    Tally strong;     // of level 2
    Tally freeCell;   // with the free cells in use
    Tally noFreeCell; // without them; games of a history from before they were recorded are in neither
    // The strong solver's verdicts on the deals: how many could be cleared, how many of those were, and
    // the rest.
    int winnable = 0;
    int wonWinnable = 0;
    int notWinnable = 0;
    int undecided = 0;
    int unjudged = 0; // not judged yet

    // `game` the one after those added so far.
    void Add(const GameOutcome& game);
};

// The records of the games of `range`, in one pass over the store's index; its Problem() says when it
// could not be read.
PlayRecords RecordsOf(HistoryStore& store, StartRange range);

// "won 3 of 4 winnable deals, 1 not winnable, 2 not decided, 5 not judged yet", the counts of none left
// out.
std::string FormatVerdicts(const PlayRecords& records);

// "3 wins", "1 loss", "none".
std::string FormatStreak(int streak);

enum class Span { Hour, Day };

// One hour or day of the chart: its start and what was played in it.
struct Bucket {
    std::int64_t startMs = 0;
    Tally tally;
};

// The hours or days from the one holding `fromMs` to the one holding `toMs`, each with the games that
// started in it (empty ones included, so the chart's axis has no holes). `games` oldest first.
std::vector<Bucket> Buckets(const std::vector<GameOutcome>& games, Span span, std::int64_t fromMs,
                            std::int64_t toMs);

// The text forms both front ends share.
std::string FormatTime(std::int64_t ms);     // local "YYYY-MM-DD HH:MM:SS"
std::string FormatDuration(std::int64_t ms); // "1 h 05 min", or "4 min 09 s" under an hour
std::string FormatPercent(double percent);   // "66.7 %"

// A text of the history (a deal, a version) as a line shows it: a history file may hold anything, so
// control characters and bytes that are no UTF-8 are written as \xNN (a terminal would act on them),
// and past kShownCharacters characters the rest is only counted, so that a huge field costs no more
// to show than a short one.
inline constexpr std::size_t kShownCharacters = 160;
std::string ShownText(std::string_view text);
// The games as comma-separated values with a header line, oldest first as given.
void WriteGamesCsv(const std::vector<GameRecord>& games, std::ostream& out);
// The same a line at a time, for a history read as it is written out.
void WriteCsvHeader(std::ostream& out);
void WriteCsvLine(const GameRecord& game, std::ostream& out);
