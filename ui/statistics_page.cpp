/*
 * Load reads the history once into tallies, records and outcomes, and Summary, Chart and
 * RecordLines format those members without touching the store again, so Load has to come first.
 * Reset and ExportCsv open the store themselves and leave the loaded figures as they are; after a
 * Reset the page shows the old ones until the next Load. Failures come back as sentences, and an
 * empty string means success.
 */
#include "ui/statistics_page.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

namespace {

// The store's sentences begin in lower case, to follow a program's name; the window shows them alone.
std::string Sentence(std::string text) {
    // The cast matters because toupper is undefined for negative values, which a plain char can
    // hold.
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

// The start lies one unit less than the chart's length back, because the current hour or day takes
// a place too: a chart of 24 hours would start 23 hours before now. Days start at a local
// midnight, not at a multiple of 24 hours before now.
std::int64_t ChartStart(Span span, std::int64_t nowMs) {
    return span == Span::Hour ? nowMs - (StatisticsPage::kChartHours - 1) * 3600000LL
                              : LocalMidnight(nowMs, -(StatisticsPage::kChartDays - 1));
}

} // namespace

void StatisticsPage::Load(const std::string& path, std::int64_t nowMs, StartRange range) {
    m_now = nowMs;
    m_tallies = {};
    m_records = {};
    m_outcomes.clear();
    HistoryStore store;
    m_problem = OpenToRead(store, path);
    if (!m_problem.empty())
        return;
    m_tallies = TallyPeriods(store, nowMs);
    // The earlier of the two starts is used, so that one list of outcomes serves both charts. Each
    // query runs only if the store has reported no problem so far.
    if (store.Problem().empty())
        m_outcomes = store.Outcomes(std::min(ChartStart(Span::Hour, nowMs), ChartStart(Span::Day, nowMs)));
    if (store.Problem().empty())
        m_records = RecordsOf(store, range);
    // A failure in any query discards what the earlier ones read, so that partial figures never
    // stand beside a problem.
    if (!store.Problem().empty()) {
        m_problem = Sentence(store.Problem()) + ".";
        m_tallies = {};
        m_records = {};
        m_outcomes.clear();
    }
}

std::vector<StatisticsPage::SummaryRow> StatisticsPage::Summary() const {
    const PeriodTallies& t = m_tallies;
    const auto row = [](const char* period, const Tally& tally) {
        return SummaryRow{period, tally.games, tally.wins, FormatPercent(tally.WinRate()),
                          FormatDuration(tally.playedMs)};
    };
    return {row("Today", t.today), row("This week", t.week), row("All time", t.all)};
}

// The end is the time given to Load, not the present, so the range matches the outcomes that were
// read.
std::vector<Bucket> StatisticsPage::Chart(Span span) const {
    return Buckets(m_outcomes, span, ChartStart(span, m_now), m_now);
}

std::vector<std::pair<std::string, std::string>> StatisticsPage::RecordLines() const {
    const PlayRecords& r = m_records;
    // FormatStreak takes a signed length with losing runs negative, hence the minus before
    // longestLosing. The best win needs both of its values, otherwise the line says there is none.
    std::vector<std::pair<std::string, std::string>> lines = {
        {"Streaks", "longest " + FormatStreak(r.longestWinning) + ", longest " +
                        FormatStreak(-r.longestLosing) + ", now " + FormatStreak(r.current)},
        {"Best win", r.fewestMoves && r.fastestWinMs ? std::to_string(*r.fewestMoves) + " moves fewest, " +
                                                           FormatDuration(*r.fastestWinMs) + " fastest"
                                                     : "none yet"},
    };
    if (r.all.games > 0)
        lines.emplace_back("Deals", FormatVerdicts(r));
    const std::pair<const char*, const Tally*> rates[] = {{"Normal player", &r.normal},
                                                          {"Strong player", &r.strong},
                                                          {"Free cells", &r.freeCell},
                                                          {"No free cells", &r.noFreeCell}};
    for (const auto& [title, tally] : rates)
        if (tally->games > 0)
            lines.emplace_back(title, "won " + std::to_string(tally->wins) + " of " +
                                          std::to_string(tally->games) + " (" +
                                          FormatPercent(tally->WinRate()) + ")");
    return lines;
}

std::string StatisticsPage::Reset(const std::string& path, std::int64_t nowMs, std::string& keptAs) {
    keptAs.clear();
    if (path.empty())
        return "No history: neither XDG_DATA_HOME nor HOME is set.";
    if (!std::filesystem::exists(path))
        return "No games recorded yet: there is no history at " + path + ".";
    const std::string dated = path + ".backup-" + FormatTime(nowMs).substr(0, 10);
    std::string copy = dated;
    // A copy never takes the name of an existing file: if the dated name and the one ending in -2
    // both exist, the copy gets -3.
    for (int n = 2; std::filesystem::exists(copy); ++n)
        copy = dated + "-" + std::to_string(n);
    HistoryStore store;
    if (!store.Open(path) || !store.SetAside().empty())
        return Sentence(store.Problem()) + ".";
    if (!store.EmptyKeepingCopy(copy))
        return Sentence(store.Problem()) + ".";
    // Set only after the store has been emptied, so a caller that finds it empty knows that no
    // copy was reported.
    keptAs = copy;
    return {};
}

std::string StatisticsPage::ExportCsv(const std::string& path, const std::string& file) {
    HistoryStore store;
    // The history is opened before the output file, because opening that one truncates it; an
    // unreadable history leaves an existing export untouched.
    if (std::string problem = OpenToRead(store, path); !problem.empty())
        return problem;
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out)
        return "The games could not be written to " + file + ".";
    WriteCsvHeader(out);
    const bool read = store.ForEachGame({}, [&](const GameRecord& g) { WriteCsvLine(g, out); });
    // Flushed before the stream is tested, so that a write error still held back by the buffer,
    // such as a full disk, is reported too.
    out.flush();
    if (!read || !store.Problem().empty())
        return Sentence(store.Problem()) + ".";
    if (!out)
        return "The games could not be written to " + file + ".";
    return {};
}
