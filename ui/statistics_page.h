#pragma once

#include "history/history_store.h"
#include "history/history_summary.h"

#include <cstdint>
#include <string>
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

    // Reads the history at `path` as of `nowMs`. A history that is missing, locked or damaged leaves
    // the page empty with Problem() saying so; the file is never changed.
    void Load(const std::string& path, std::int64_t nowMs);
    // One sentence when the history could not be read, empty when it was.
    const std::string& Problem() const { return m_problem; }

    std::vector<SummaryRow> Summary() const;
    // The last kChartHours hours or kChartDays days, oldest first, empty ones included.
    std::vector<Bucket> Chart(Span span) const;
    // Every game of the history at `path`, in the columns of `stats --csv`, into `file`, a game at a
    // time. Empty when it was written, else why not.
    static std::string ExportCsv(const std::string& path, const std::string& file);

private:
    std::string m_problem;
    std::int64_t m_now = 0;
    PeriodTallies m_tallies;
    std::vector<GameOutcome> m_outcomes; // the chart's, oldest first
};
