#include "platform/retry_schedule.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

constexpr std::uint64_t kLost = 5000;
constexpr std::uint64_t kEvery = 2000;
constexpr std::uint64_t kWithin = 60000;

// The attempts a schedule makes when each fails after taking `takesMs`.
std::vector<std::uint64_t> Attempts(std::uint64_t takesMs) {
    RetrySchedule schedule(kLost, kEvery, kWithin);
    std::vector<std::uint64_t> at;
    while (const auto next = schedule.NextMs()) {
        at.push_back(*next);
        if (at.size() > 100)
            break; // a schedule that never ends fails below
        schedule.Failed(*next + takesMs);
    }
    return at;
}

TEST(RetrySchedule, TriesAtOnceThenAWhileAfterEachFailureUntilTheTimeIsUp) {
    const struct {
        std::uint64_t takesMs;
        std::size_t attempts;
        std::uint64_t lastAt;
    } cases[] = {
        {0, 31, kLost + kWithin},     // quick refusals: every 2 s, the last right at the limit
        {500, 25, kLost + 24 * 2500}, // each attempt's own time adds to the wait
        {kWithin, 1, kLost},          // an attempt that takes the whole time is the only one
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.takesMs);
        const std::vector<std::uint64_t> at = Attempts(c.takesMs);
        ASSERT_FALSE(at.empty());
        EXPECT_EQ(at.front(), kLost);
        EXPECT_EQ(at.size(), c.attempts);
        EXPECT_EQ(at.back(), c.lastAt);
    }
}

} // namespace
