/*
 * Plays a range of seeded deals without a screen and reports how many were won and how long the
 * decisions took. CommandWinrate parses the options, then for each seed deals, plays the game out,
 * optionally asks the solver for a verdict, and prints a line above the progress bar. Counts and
 * decision times gather over the loop and feed the closing summary.
 */
#include "app/winrate_command.h"

#include "app/arguments.h"
#include "engine/play_out.h"
#include "model/deal.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iomanip>
#include <iostream>
#include <optional>
#include <ostream>
#include <sstream>
#include <unistd.h>

namespace {

// The largest 32-bit unsigned value, so the casts in ParseSeeds lose nothing.
constexpr long kMaxSeed = 4294967295L;
// Every decision's time is kept for the median: a hundred thousand deals keep a few million.
constexpr std::uint64_t kMaxDeals = 100000;
constexpr int kProgressWidth = 40;
// The verdict's solver: 2^18 entries (6 MB) hold the biggest searches of dealt games; a larger table
// only reaches memory more slowly.
constexpr int kVerdictTableBits = 18;

// Both ends belong to the range.
struct SeedRange {
    std::uint32_t first = 0;
    std::uint32_t last = 0;
};

SeedRange ParseSeeds(const std::string& text) {
    const auto dash = text.find('-');
    const std::string what = "--seeds";
    auto bad = [&] {
        return UsageError(what + " must be A-B with whole numbers A <= B, not \"" + text + "\"");
    };
    if (dash == std::string::npos || dash == 0)
        throw bad();
    SeedRange range;
    try {
        range.first = static_cast<std::uint32_t>(ParseInteger(text.substr(0, dash), what, 0, kMaxSeed));
        range.last = static_cast<std::uint32_t>(ParseInteger(text.substr(dash + 1), what, 0, kMaxSeed));
    } catch (const UsageError&) {
        // Replaces the error about one half with one that quotes the whole text.
        throw bad();
    }
    if (range.first > range.last)
        throw bad();
    // The order check above must come first, or this unsigned subtraction could wrap. The
    // difference is one less than the number of deals: 1-100000 gives 99999 and passes, 0-100000
    // gives 100000 and is refused.
    if (range.last - range.first >= kMaxDeals)
        throw UsageError(what + " spans more than " + std::to_string(kMaxDeals) + " deals: \"" + text + "\"");
    return range;
}

// Shorter times get more decimals: 0.4567 becomes "0.457 ms", 4.567 "4.57 ms" and 45.67 "45.7 ms".
std::string Milliseconds(double ms) {
    std::ostringstream text;
    text << std::fixed << std::setprecision(ms < 1 ? 3 : ms < 10 ? 2 : 1) << ms << " ms";
    return text.str();
}

// A whole of zero gives "0.0 %" instead of a division by zero, as when no deal was found winnable.
std::string Percent(std::uint64_t part, std::uint64_t whole) {
    std::ostringstream text;
    text << std::fixed << std::setprecision(1) << (whole == 0 ? 0.0 : 100.0 * part / whole) << " %";
    return text.str();
}

// A bar below the deal lines, redrawn in place; only on a terminal.
class ProgressBar {
public:
    ProgressBar(std::ostream& out, bool enabled, std::uint64_t total)
        : m_out(out), m_on(enabled), m_total(total) {}
    // Returns to the start of the line and erases it. This works because Show ends without a
    // newline and leaves the cursor on the bar's line.
    void Clear() {
        if (m_on)
            m_out << "\r\033[K";
    }
    void Show(std::uint64_t done) {
        if (!m_on)
            return;
        // With 25 of 100 done, 40 * 25 / 100 fills 10 places. The total must not be zero and done
        // must not exceed it, or the count of dots would go negative.
        const auto filled = static_cast<int>(kProgressWidth * done / m_total);
        m_out << '[' << std::string(filled, '#') << std::string(kProgressWidth - filled, '.') << "] " << done
              << '/' << m_total << std::flush;
    }

private:
    std::ostream& m_out;
    bool m_on;
    std::uint64_t m_total;
};

} // namespace

int CommandWinrate(const std::vector<std::string>& args, std::ostream& out) {
    const Arguments a(args, 1, {}, {"--seeds", "--cells", "--brain", "--limit"});
    a.ExpectWords(0);
    const auto seedsText = a.Value("--seeds");
    if (!seedsText)
        throw UsageError("winrate needs --seeds A-B");
    const SeedRange seeds = ParseSeeds(*seedsText);
    const int cells = static_cast<int>(ParseInteger(a.Value("--cells").value_or("2"), "--cells", 0, 2));
    const int level = static_cast<int>(ParseInteger(a.Value("--brain").value_or("1"), "--brain", 1, 2));
    std::optional<int> limitMs;
    if (const auto limit = a.Value("--limit"))
        limitMs = static_cast<int>(ParseInteger(*limit, "--limit", 1, 3600000));

    const std::uint64_t total = std::uint64_t{seeds.last} - seeds.first + 1;
    // The bar needs the output to be std::cout itself and standard output to be a terminal, so its
    // control codes stay out of files and pipes.
    ProgressBar progress(out, &out == &std::cout && isatty(STDOUT_FILENO) == 1, total);
    Brain brain;
    std::optional<StrongSolver> judge;
    // Made once for the whole run, and only with --limit, so that a run without verdicts doesn't
    // pay for the table.
    if (limitMs)
        judge.emplace(kVerdictTableBits);

    std::uint64_t won = 0, winnable = 0, wonWinnable = 0, notWinnable = 0, unknown = 0;
    std::vector<double> decisions;
    // The counter is 64 bits wide because a 32-bit one would wrap to 0 after seed 4294967295 and
    // the loop would never end.
    for (std::uint64_t seed = seeds.first; seed <= seeds.last; ++seed) {
        const Position deal = Deal(static_cast<std::uint32_t>(seed), cells);
        const PlayOutResult game = PlayOut(brain, deal, level, true);
        const double longest =
            game.decisionMs.empty() ? 0.0 : *std::max_element(game.decisionMs.begin(), game.decisionMs.end());
        decisions.insert(decisions.end(), game.decisionMs.begin(), game.decisionMs.end());
        won += game.won;

        std::ostringstream line;
        line << seed << (game.won ? " won " : " lost ") << game.moves.size() << " moves, longest decision "
             << Milliseconds(longest);
        if (judge) {
            const auto began = std::chrono::steady_clock::now();
            const SolveResult verdict = judge->Solve(deal.state, deal.cellAvailable, true, {0, *limitMs});
            const std::string took = Milliseconds(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count());
            // A win counts towards wonWinnable only if the solver proved the deal winnable. With
            // 10 deals, 6 winnable of which 5 were won, 3 not winnable and 1 unknown but won, the
            // summary says 6 of 10 and 5 of 6.
            switch (verdict.verdict) {
            case Verdict::Won:
                ++winnable;
                wonWinnable += game.won;
                line << ", winnable (solved in " << took << ")";
                break;
            case Verdict::Lost:
                ++notWinnable;
                line << ", not winnable (solved in " << took << ")";
                break;
            case Verdict::Unknown:
                ++unknown;
                line << ", unknown (gave up after " << took << ")";
                break;
            }
        }
        // The bar goes before the deal's line is written and comes back below it, otherwise the
        // two would share a line.
        progress.Clear();
        out << line.str() << '\n';
        progress.Show(seed - seeds.first + 1);
    }
    progress.Clear();

    out << "won " << won << " of " << total << " (" << Percent(won, total) << ")\n";
    if (judge)
        out << "won " << wonWinnable << " of " << winnable << " winnable (" << Percent(wonWinnable, winnable)
            << "); " << notWinnable << " not winnable, " << unknown << " unknown\n";
    // The lookup below needs ascending order. It cuts the index down to a whole number: of 200
    // times, the median is at index 99, the 99th percentile at 197 and the worst at 199. An empty
    // list is caught first, since its size minus one would wrap.
    std::sort(decisions.begin(), decisions.end());
    auto at = [&](double fraction) {
        return decisions.empty() ? 0.0
                                 : decisions[static_cast<std::size_t>(fraction * (decisions.size() - 1))];
    };
    out << "decision time: median " << Milliseconds(at(0.5)) << ", 99th percentile " << Milliseconds(at(0.99))
        << ", worst " << Milliseconds(at(1.0)) << " over " << decisions.size() << " decisions\n";
    return 0;
}
