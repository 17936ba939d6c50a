#pragma once

#include "history/history_store.h"
#include "history/history_summary.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The figures the Statistics window shows, read from the history of games: the three summaries and the
// chart's hours or days. The sums are the database's and only the chart's days are read game by game, so
// that a long history is added up in the time of one pass over its index, on the window's loading
// thread. No widget here; the window only lays it out.
class StatisticsPage {
public:
    static constexpr int kChartHours = 48; // the hourly chart ends with the present hour
    static constexpr int kChartDays = 30;  // and the daily one with today

    struct SummaryRow {
        std::string period; // "Today", "This week", "All time"
        int games = 0;
        int wins = 0;
        std::string winRate;
        std::string timePlayed;
    };

    // Reads the history at `path` as of `nowMs`, the records of the games of `range`. A history that is
    // missing, locked or damaged leaves the page empty with Problem() saying so; the file is never
    // changed.
    void Load(const std::string& path, std::int64_t nowMs, StartRange range = {});
    // One sentence when the history could not be read, empty when it was.
    const std::string& Problem() const { return m_problem; }

    std::vector<SummaryRow> Summary() const;
    // The last kChartHours hours or kChartDays days, oldest first, empty ones included.
    std::vector<Bucket> Chart(Span span) const;
    // The records as the window lists them: a title and its text per line; a player or a setting
    // without games is left out.
    std::vector<std::pair<std::string, std::string>> RecordLines() const;
    const PlayRecords& Records() const { return m_records; }

    // Empties the history at `path` after copying it whole to a dated file beside it
    // (history.sqlite.backup-YYYY-MM-DD, then -2, -3 on the same day). Empty when it was done, with
    // the copy's path in `keptAs`; else why not, and nothing is emptied.
    static std::string Reset(const std::string& path, std::int64_t nowMs, std::string& keptAs);

    // Every game of the history at `path`, in the columns of `stats --csv`, into `file`, a game at a
    // time. Empty when it was written, else why not.
    static std::string ExportCsv(const std::string& path, const std::string& file);

private:
    std::string m_problem;
    std::int64_t m_now = 0;
    PeriodTallies m_tallies;
    PlayRecords m_records;
    std::vector<GameOutcome> m_outcomes; // the chart's, oldest first
};
