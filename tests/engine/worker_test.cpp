// The worker: its pacing, its one thread, its stop within a pause, the error that ends it, and the
// exit guard; and how the engine drives it.
#include "engine/worker.h"
#include "support/child_process.h"
#include "support/engine_fixture.h"

#include <chrono>
#include <fstream>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <pthread.h>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

TEST(Worker, WaitBeforeTheNextCycle) {
    EXPECT_EQ(Worker::NextCycleWait(1500, 300), 400);
    EXPECT_EQ(Worker::NextCycleWait(1500, 2000), 66) << "an overrun cycle still waits a little";
    EXPECT_EQ(Worker::NextCycleWait(1500, 1500), 66);
    EXPECT_EQ(Worker::NextCycleWait(3000, 0), 1000);
}

// Waits in real time, up to two seconds, until `done` holds; `done` is asked once more at the end.
template <class Condition>
bool Eventually(Condition done) {
    for (int i = 0; i < 400 && !done(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return done();
}

TEST(Worker, AnErrorInACycleEndsItAndIsKeptUntilTheNextStart) {
    FakeDesktop desktop;
    Worker worker(desktop, nullptr, nullptr);
    int begun = 0;
    ASSERT_TRUE(worker.Start({.begin = [&] { ++begun; },
                              .period = [] { return 30; },
                              .cycle = []() -> bool { throw std::runtime_error("the desktop went away"); }}));
    ASSERT_TRUE(Eventually([&] { return !worker.Alive(); }));
    EXPECT_EQ(begun, 1);
    EXPECT_TRUE(worker.Exists()) << "an ended thread stays until it is stopped";
    EXPECT_EQ(worker.Error(), "the desktop went away");
    EXPECT_FALSE(worker.Start({.cycle = [] { return true; }})) << "no second thread meanwhile";
    EXPECT_EQ(worker.TakeCycles(), 0) << "a cycle that failed is not counted";

    worker.Stop();
    EXPECT_FALSE(worker.Exists());
    ASSERT_TRUE(worker.Start({.period = [] { return 30; }, .cycle = [] { return true; }}));
    EXPECT_EQ(worker.Error(), "") << "a new start forgets the old error";
    int cycles = 0;
    EXPECT_TRUE(Eventually([&] { return (cycles += worker.TakeCycles()) > 0; }));
    worker.Stop();
}

TEST(Worker, ACycleThatSeesTheStopEndsTheThreadUncounted) {
    FakeDesktop desktop;
    Worker worker(desktop, nullptr, nullptr);
    std::atomic<int> cycles{0};
    std::atomic<int> done{0};
    ASSERT_TRUE(worker.Start({.period = [] { return 30; },
                              .cycle =
                                  [&] {
                                      ++cycles;
                                      return cycles < 3;
                                  },
                              .cycleDone = [&] { ++done; }}));
    ASSERT_TRUE(Eventually([&] { return !worker.Alive(); }));
    EXPECT_EQ(cycles, 3);
    EXPECT_EQ(done, 2);
    EXPECT_EQ(worker.TakeCycles(), 2);
    EXPECT_EQ(worker.Error(), "") << "no error: the cycle saw a stop";
    worker.Stop();
}

// Play Hint clicks outside autoplay through the same pauses: a stop of the last autoplay must not cut
// them short, or only the first card of the move would be clicked.
TEST(Worker, PausesAfterAStopAreWholeAgain) {
    FakeDesktop desktop;
    Worker worker(desktop, nullptr, nullptr);
    ASSERT_TRUE(worker.Start({.period = [] { return 30; }, .cycle = [] { return true; }}));
    worker.Stop();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(worker.Pause(30)) << "no stop is requested any more";
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(25));
}

// As the program ends with exit() while the worker runs: the guard stops every listed thread, and the
// worker finds its thread gone afterwards.
TEST(Worker, TheExitGuardStopsARunningThread) {
    FakeDesktop desktop;
    WorkerExitGuard guard;
    Worker worker(desktop, nullptr, &guard);
    ASSERT_TRUE(worker.Start({.period = [] { return 30; }, .cycle = [] { return true; }}));
    int cycles = 0;
    ASSERT_TRUE(Eventually([&] { return (cycles += worker.TakeCycles()) > 0; }));
    guard.EndAll();
    EXPECT_FALSE(worker.Exists());
    worker.Stop(); // nothing left to stop
    ASSERT_TRUE(worker.Start({.period = [] { return 30; }, .cycle = [] { return true; }}))
        << "and it can start again";
    worker.Stop();
}

// An engine whose step only counts and asks for a long pause afterwards.
class CountingEngine : public Engine {
public:
    explicit CountingEngine(FakeDesktop& desktop)
        : Engine(desktop, {nullptr, [this](Engine&, bool) {
                               ++steps;
                               inside.actionDelay = pauseAfterStep;
                               return true;
                           }}) {}
    // The worker counts in this engine: it must end before the counters do.
    ~CountingEngine() { StopWorker(false); }
    CountingEngine(const CountingEngine&) = delete;
    CountingEngine& operator=(const CountingEngine&) = delete;

    std::atomic<int> steps{0};
    int pauseAfterStep = 0;
    EngineProbe inside{*this};
};

TEST(Worker, StartsOnceAndStopsWithinAPause) {
    FakeDesktop desktop;
    CountingEngine engine{desktop};
    engine.pauseAfterStep = 7000;
    engine.inside.period = 200;
    engine.StartWorker();
    engine.StartWorker();
    EXPECT_TRUE(engine.IsWorkerRunning());
    for (int i = 0; i < 200 && engine.steps == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(engine.steps, 1) << "one worker, now in its long pause";

    const auto start = std::chrono::steady_clock::now();
    engine.StopWorker(false);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(took, std::chrono::milliseconds(200));
    EXPECT_FALSE(engine.IsWorkerRunning());
    EXPECT_EQ(engine.steps, 1);
}

TEST(Worker, StopWithoutAWorkerStillResetsTheCounters) {
    FakeDesktop desktop;
    CountingEngine engine{desktop};
    engine.inside.gameOverHandled = 1;
    engine.inside.missCount = 2;
    engine.StopWorker(true);
    EXPECT_EQ(engine.inside.gameOverHandled, 0);
    EXPECT_EQ(engine.inside.missCount, 0);
    engine.inside.gameOverHandled = 1;
    engine.StopWorker(false);
    EXPECT_EQ(engine.inside.gameOverHandled, 1);
}

TEST(Worker, CyclesAreCountedAndTheWorkerCanRestart) {
    FakeDesktop desktop;
    CountingEngine engine{desktop};
    engine.inside.period = 30;
    engine.StartWorker();
    for (int i = 0; i < 400 && engine.inside.cycleCount < 3; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    engine.StopWorker(true);
    EXPECT_GE(engine.steps, 3);
    EXPECT_EQ(engine.inside.cycleCount, 0) << "reset by ResetCounters";
    engine.StartWorker();
    EXPECT_TRUE(engine.IsWorkerRunning());
    engine.StopWorker(false);
}

// More thread stacks than the C library keeps for reuse (40 MiB of them).
constexpr std::size_t kMostCachedStacks = 64;

// Runs `body` in a child process whose address space can grow by less than one thread's stack, so that
// the system refuses every new thread; answers what `body` answered, or why the child did not.
std::string WithoutRoomForAThread(const std::function<std::string()>& body) {
    return AnswerFromChild([&] {
        pthread_attr_t defaults;
        std::size_t stack = 0;
        if (pthread_getattr_default_np(&defaults) == 0)
            pthread_attr_getstacksize(&defaults, &stack);
        std::size_t pages = 0;
        std::ifstream("/proc/self/statm") >> pages;
        rlimit limit{};
        ::getrlimit(RLIMIT_AS, &limit);
        limit.rlim_cur = pages * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)) + stack / 2;
        ::setrlimit(RLIMIT_AS, &limit);
        // Stacks of threads ended before the fork are kept for reuse, and need no more room: they are
        // taken up first, by threads that wait until the body is done.
        std::promise<void> bodyDone;
        const std::shared_future<void> done = bodyDone.get_future().share();
        std::vector<std::thread> takers;
        for (bool room = true; room && takers.size() < kMostCachedStacks;) {
            try {
                takers.emplace_back([done] { done.wait(); });
            } catch (const std::system_error&) {
                room = false;
            }
        }
        const std::string answer = body();
        bodyDone.set_value();
        for (std::thread& t : takers)
            t.join();
        return answer;
    });
}

// Lifts the child's limit again, so that the next thread may start.
void RoomForThreads() {
    rlimit limit{};
    ::getrlimit(RLIMIT_AS, &limit);
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_AS, &limit);
}

// A thread the system refuses is an error of its own, with nothing left behind: no record that a stop
// would wait for, in the worker or the exit guard, and no autoplay that runs without a worker. Once
// there is room again, the worker starts as usual.
TEST(Worker, AThreadTheSystemRefusesIsSaidAndLeavesNothingBehind) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers cannot run under a limit on the address space";
#else
    const std::string answer = WithoutRoomForAThread([] {
        std::string seen;
        FakeDesktop desktop;
        WorkerExitGuard guard;
        Worker worker(desktop, nullptr, &guard);
        CountingEngine engine{desktop};
        const auto refused = [&](const std::function<void()>& start) {
            try {
                start();
                seen += "started; ";
            } catch (const ThreadStartError& e) {
                seen += std::string(e.what()).rfind("cannot start the thread that plays: ", 0) == 0
                            ? "refused; "
                            : std::string("refused as ") + e.what() + "; ";
            } catch (const std::exception& e) {
                seen += std::string("failed with ") + e.what() + "; ";
            }
        };
        refused([&] { worker.Start({.period = [] { return 30; }, .cycle = [] { return true; }}); });
        refused([&] { engine.StartAutoplay(200); });
        seen += worker.Exists() ? "a thread is listed; " : "";
        seen += engine.AutoplayOn() || engine.IsWorkerRunning() ? "autoplay is on; " : "";
        worker.Stop();
        guard.EndAll();
        RoomForThreads();
        refused([&] { worker.Start({.period = [] { return 30; }, .cycle = [] { return true; }}); });
        seen += worker.Exists() ? "" : "no thread after all; ";
        worker.Stop();
        return seen;
    });
    EXPECT_EQ(answer, "refused; refused; started; ");
#endif
}

} // namespace
