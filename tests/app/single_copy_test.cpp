#include "app/single_copy.h"
#include "support/temp_folder.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace {

TEST(SingleCopy, OneDisplayHasOneKeyHoweverItIsWritten) {
    const std::pair<const char*, const char*> cases[] = {
        {":1", "-1"},     {":1.0", "-1"},
        {"unix:1", "-1"}, {"host:12.1", "host-12"},
        {"", "default"},  {"/tmp/launch/org.x:0", "_tmp_launch_org.x-0"},
    };
    for (const auto& [display, key] : cases)
        EXPECT_EQ(SingleCopy::DisplayKey(display), key) << display;
}

// The lock is the user's, per display: a second copy of either kind is refused while the first holds
// it and learns which kind that is; another display is free; the lock goes with its holder.
TEST(SingleCopy, ASecondCopyOnTheSameDisplayIsRefused) {
    const TempFolder folder;
    ::setenv("XDG_RUNTIME_DIR", folder.Path().c_str(), 1);
    std::string problem;
    SingleCopy::Kind holder = SingleCopy::Kind::Play;
    {
        auto window = SingleCopy::Take(":5", SingleCopy::Kind::Window, holder, problem);
        ASSERT_NE(window, nullptr) << problem;
        for (const SingleCopy::Kind second : {SingleCopy::Kind::Window, SingleCopy::Kind::Play}) {
            holder = SingleCopy::Kind::Play;
            EXPECT_EQ(SingleCopy::Take(":5.0", second, holder, problem), nullptr);
            EXPECT_EQ(problem, "");
            EXPECT_EQ(holder, SingleCopy::Kind::Window);
        }
        EXPECT_NE(SingleCopy::Take(":6", SingleCopy::Kind::Play, holder, problem), nullptr)
            << "another display";
    }
    auto play = SingleCopy::Take(":5", SingleCopy::Kind::Play, holder, problem);
    ASSERT_NE(play, nullptr) << "free again once the window's copy ended";
    holder = SingleCopy::Kind::Window;
    EXPECT_EQ(SingleCopy::Take(":5", SingleCopy::Kind::Window, holder, problem), nullptr);
    EXPECT_EQ(holder, SingleCopy::Kind::Play);
    play.reset();
    ::unsetenv("XDG_RUNTIME_DIR");
}

} // namespace
