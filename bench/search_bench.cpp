// Time per call of the search at each depth limit, over positions from dealt games (the deal and the
// positions reached by playing its own lines). Prints the median and the worst call per depth.
#include "model/deal.h"
#include "solver/twinfold_solver.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

// Holds its own copies of the position, solver and options, so a timed call needs nothing from the
// game it came from.
struct Sample {
    Position position;
    TwinfoldSolver solver;
    SearchOptions options;
};

// Each position is stored before it is searched, so a deal gives 1 to 12 samples and the 40 seeds
// give 40 to 480.
std::vector<Sample> Positions() {
    std::vector<Sample> out;
    for (std::uint32_t seed = 1; seed <= 40; ++seed) {
        Position p = Deal(seed, 2);
        TwinfoldSolver solver;
        const SearchOptions options{{true, true}, true, false};
        for (int step = 0; step < 12; ++step) {
            out.push_back({p, solver, options});
            std::vector<MoveData> line;
            // The second search, with the last option on, runs only when the first returns 0. The
            // deal ends when both do; otherwise the front move leads to the next position.
            if (solver.Search(p.state, line, 0, 3, options) == 0 &&
                solver.Search(p.state, line, 0, 3, {{true, true}, true, true}) == 0)
                break;
            p.state.ApplyMove(line.front());
        }
    }
    return out;
}

double MicrosecondsPerCall(const Sample& s, int maxDepth) {
    using Clock = std::chrono::steady_clock;
    // Other work on the machine can only lengthen a run, so the smallest time is kept; the huge
    // start value loses to the first run.
    double best = 1e300;
    for (int run = 0; run < 5; ++run) {
        const auto start = Clock::now();
        std::vector<MoveData> line;
        s.solver.Search(s.position.state, line, 0, maxDepth, s.options);
        const std::chrono::duration<double, std::micro> took = Clock::now() - start;
        best = std::min(best, took.count());
    }
    return best;
}

} // namespace

int main() {
    const auto samples = Positions();
    std::printf("Search over %zu positions from 40 dealt games (best of 5 runs per position)\n",
                samples.size());
    std::printf("%-10s %14s %14s %14s\n", "max depth", "median (us)", "p90 (us)", "worst (us)");
    for (int depth = 3; depth >= 0; --depth) {
        std::vector<double> times;
        for (const auto& s : samples)
            times.push_back(MicrosecondsPerCall(s, depth));
        std::sort(times.begin(), times.end());
        // With 480 samples the sorted entries printed are 240, 432 and 479.
        std::printf("%-10d %14.1f %14.1f %14.1f\n", depth, times[times.size() / 2],
                    times[times.size() * 9 / 10], times.back());
    }
    return 0;
}
