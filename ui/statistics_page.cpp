/*
 * Turns the stored history of games into what the Statistics window shows. Load copies the
 * outcomes, the newest games and the present time into members; Summary and Chart compute from
 * those members without going back to the store, so both speak of the same moment until the next
 * Load. ExportCsv needs no loaded page: it opens a store of its own and reads the games afresh.
 */
#include "ui/statistics_page.h"

#include <cctype>
#include <filesystem>
#include <fstream>

namespace {

// The store's sentences begin in lower case, to follow a program's name; the window shows them alone.
std::string Sentence(std::string text) {
    if (!text.empty())
        text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    return text;
}

// Opens the history to read, or says why it cannot be read.
std::string OpenToRead(HistoryStore& store, const std::string& path) {
    if (path.empty())
        return "No history: neither XDG_DATA_HOME nor HOME is set.";
    if (!std::filesystem::exists(path))
        return "No games recorded yet: there is no history at " + path + ".";
    if (!store.OpenForReading(path))
        return Sentence(store.Problem()) + ".";
    return {};
}

} // namespace

void StatisticsPage::Load(const std::string& path, std::int64_t nowMs) {
    m_now = nowMs;
    // Cleared before the read, so the early return below leaves no rows of an earlier Load beside
    // the new problem.
    m_outcomes.clear();
    m_lastGames.clear();
    HistoryStore store;
    m_problem = OpenToRead(store, path);
    if (!m_problem.empty())
        return;
    m_outcomes = store.Outcomes();
    if (store.Problem().empty())
        m_lastGames = store.LastGames(kTableGames);
    // Covers both reads: a failure in either drops what the other gave, so the page is whole or
    // empty.
    if (!store.Problem().empty()) {
        m_problem = Sentence(store.Problem()) + ".";
        m_outcomes.clear();
        m_lastGames.clear();
    }
}

std::vector<StatisticsPage::SummaryRow> StatisticsPage::Summary() const {
    const PeriodTallies t = TallyPeriods(m_outcomes, m_now);
    const auto row = [](const char* period, const Tally& tally) {
        return SummaryRow{period, tally.games, tally.wins, FormatPercent(tally.WinRate()),
                          FormatDuration(tally.playedMs)};
    };
    return {row("Today", t.today), row("This week", t.week), row("All time", t.all)};
}

std::vector<Bucket> StatisticsPage::Chart(Span span) const {
    // The present hour or day is one of those counted, hence the minus one: 48 hours begin 47
    // hours back, 30 days begin 29 days back.
    const std::int64_t from =
        span == Span::Hour ? m_now - (kChartHours - 1) * 3600000LL : LocalMidnight(m_now, -(kChartDays - 1));
    return Buckets(m_outcomes, span, from, m_now);
}

std::string StatisticsPage::ExportCsv(const std::string& path, const std::string& file) {
    HistoryStore store;
    if (std::string problem = OpenToRead(store, path); !problem.empty())
        return problem;
    const std::vector<GameRecord> games = store.Games();
    if (!store.Problem().empty())
        return Sentence(store.Problem()) + ".";
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    WriteGamesCsv(games, out);
    // The last bytes may still be buffered; flushing first lets the test below see a failure to
    // write them, as on a full disk.
    out.flush();
    if (!out)
        return "The games could not be written to " + file + ".";
    return {};
}
