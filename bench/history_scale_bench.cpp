// The history at 100 000 and 1 000 000 games (a generated file in a temporary folder, made once per size):
// `stats`, `stats --since`, `stats --csv`, the summary alone and the check on opening, each beside the
// `sqlite3` shell running the same query on the same file. Wall time per run and the peak memory of the
// process (max_rss_MB). Run: build/bench/history_scale_bench
#include "bench/generated_history.h"
#include "history/history_summary.h"
#include "tests/support/temp_folder.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <fcntl.h>
#include <map>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

constexpr std::int64_t kDay = 24 * 3600000LL;

// The present, as `stats` takes it: its today and this week are the sqlite3 shell's too.
const std::int64_t kNow =
    std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();

struct History {
    TempFolder folder;
    std::string path;
};

const History& HistoryOf(int games) {
    static std::map<int, std::unique_ptr<History>> made;
    auto& h = made[games];
    if (!h) {
        h = std::make_unique<History>();
        h->path = generated_history::Make(h->folder.Path(), games, kNow);
    }
    return *h;
}

// A local date as `stats --since` takes it.
std::string Date(std::int64_t ms) {
    return FormatTime(ms).substr(0, 10);
}

// The figures' queries as `stats` asks them of the database (today, this week, all), for the sqlite3
// shell.
std::string SummaryQuery() {
    std::string sql;
    const std::int64_t starts[] = {LocalMidnight(kNow), LocalWeekStart(kNow), 0};
    for (std::int64_t from : starts)
        sql += "SELECT count(*), total(result = 'cleared'), total(max(end_ms - start_ms, 0)) FROM games"
               " WHERE end_ms BETWEEN 0 AND 253402300799999 AND start_ms >= " +
               std::to_string(from) + " AND start_ms < 253402300800000;";
    return sql;
}

std::string ListQuery(std::int64_t sinceMs) {
    return "SELECT datetime(start_ms / 1000, 'unixepoch', 'localtime'), result, moves, cards_left, level,"
           " end_ms - start_ms, deal FROM games WHERE start_ms >= " +
           std::to_string(sinceMs) + " ORDER BY start_ms;";
}

constexpr const char* kCsvQuery =
    "SELECT datetime(start_ms / 1000, 'unixepoch', 'localtime') AS start, datetime(end_ms / 1000, "
    "'unixepoch',"
    " 'localtime') AS end, result, moves, cards_left, hints, level, version, deal FROM games"
    " ORDER BY start_ms;";

// Runs `args` with its output thrown away and XDG_DATA_HOME at `dataFolder`; its peak memory in MB,
// or a negative number when it did not run to a clean end.
double Run(const std::vector<std::string>& args, const std::string& dataFolder) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> env{"XDG_DATA_HOME=" + dataFolder};
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("XDG_DATA_HOME=", 0) != 0)
            env.emplace_back(*e);
    std::vector<char*> argv, envp;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return usage.ru_maxrss / 1024.0;
}

// Times each run of `args` on the history of state.range(0) games.
void TimeRuns(benchmark::State& state, const std::vector<std::string>& args) {
    const History& h = HistoryOf(static_cast<int>(state.range(0)));
    std::vector<std::string> withPath;
    for (const auto& a : args)
        withPath.push_back(a == "FILE" ? h.path : a);
    double memory = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        memory = Run(withPath, h.folder.Path().string());
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (memory < 0) {
            state.SkipWithError(("cannot run " + args.front()).c_str());
            return;
        }
    }
    state.counters["max_rss_MB"] = memory;
}

const std::string kProgram = TWINFOLD_PROGRAM;

void BM_Stats(benchmark::State& state) {
    TimeRuns(state, {kProgram, "stats"});
}
void BM_SqliteStats(benchmark::State& state) {
    TimeRuns(state, {"sqlite3", "FILE", SummaryQuery() + ListQuery(0)});
}
void BM_StatsSinceAWeek(benchmark::State& state) {
    TimeRuns(state, {kProgram, "stats", "--since", Date(kNow - 7 * kDay)});
}
void BM_SqliteStatsSinceAWeek(benchmark::State& state) {
    TimeRuns(state, {"sqlite3", "FILE", SummaryQuery() + ListQuery(LocalMidnight(kNow - 7 * kDay))});
}
// Since tomorrow: the summary alone, every game added up and none listed.
void BM_StatsSummaryOnly(benchmark::State& state) {
    TimeRuns(state, {kProgram, "stats", "--since", Date(kNow + kDay)});
}
void BM_SqliteSummaryOnly(benchmark::State& state) {
    TimeRuns(state, {"sqlite3", "FILE", SummaryQuery()});
}
void BM_StatsCsv(benchmark::State& state) {
    TimeRuns(state, {kProgram, "stats", "--csv"});
}
void BM_SqliteCsv(benchmark::State& state) {
    TimeRuns(state, {"sqlite3", "-csv", "-header", "FILE", kCsvQuery});
}

// The store's check on opening, as the recorder runs it before each play, beside the whole quick check.
void BM_OpenCheck(benchmark::State& state) {
    const History& h = HistoryOf(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        HistoryStore store;
        if (!store.Open(h.path) || !store.Problem().empty()) {
            state.SkipWithError(store.Problem().c_str());
            return;
        }
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}
void BM_SqliteQuickCheck(benchmark::State& state) {
    TimeRuns(state, {"sqlite3", "FILE", "PRAGMA quick_check;"});
}

constexpr int kRuns = 3;
#define SIZES(bm)                                                                                            \
    BENCHMARK(bm)->Arg(100000)->Arg(1000000)->UseManualTime()->Iterations(kRuns)->Unit(                      \
        benchmark::kMillisecond)
SIZES(BM_Stats);
SIZES(BM_SqliteStats);
SIZES(BM_StatsSinceAWeek);
SIZES(BM_SqliteStatsSinceAWeek);
SIZES(BM_StatsSummaryOnly);
SIZES(BM_SqliteSummaryOnly);
SIZES(BM_StatsCsv);
SIZES(BM_SqliteCsv);
SIZES(BM_OpenCheck);
SIZES(BM_SqliteQuickCheck);

} // namespace

BENCHMARK_MAIN();
