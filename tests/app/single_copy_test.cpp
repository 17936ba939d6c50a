#include "app/single_copy.h"
#include "support/temp_folder.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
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

// In /tmp another user of the machine may have made the lock's folder first, opened it to all, or
// planted a link or a lock of their own in it. None of it is trusted: no file of ours is written through
// it, and nothing keeps the program from running (the lock is simply not taken, and that is said).
TEST(SingleCopy, AFolderLinkOrLockPlantedByAnotherUserIsNotTrusted) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root, to plant files of another user";
    constexpr uid_t kOtherUser = 65534; // nobody
    enum class Plant { OthersFolder, OpenFolder, LinkToOurFile, OthersHeldLock };
    const struct {
        const char* name;
        Plant plant;
        const char* says;
    } cases[] = {
        {"a folder another user made, open to all", Plant::OthersFolder, "is not this user's alone"},
        {"a folder of ours open to others", Plant::OpenFolder, "is not this user's alone"},
        {"a link in our folder to a file of ours", Plant::LinkToOurFile, "cannot open"},
        {"a lock another user owns and holds", Plant::OthersHeldLock, "is not this user's own file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TempFolder home;
        const std::string precious = (home.Path() / "precious.txt").string();
        std::ofstream(precious) << "keep me";
        const std::string folder = (home.Path() / "runtime").string();
        ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
        const std::string lock = folder + "/twinfold-aide-" + SingleCopy::DisplayKey(":5") + ".lock";
        int held = -1;
        switch (c.plant) {
        case Plant::OthersFolder:
            ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
            ASSERT_EQ(::chown(folder.c_str(), kOtherUser, kOtherUser), 0);
            ASSERT_EQ(::symlink(precious.c_str(), lock.c_str()), 0);
            break;
        case Plant::OpenFolder:
            ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
            break;
        case Plant::LinkToOurFile:
            ASSERT_EQ(::symlink(precious.c_str(), lock.c_str()), 0);
            break;
        case Plant::OthersHeldLock:
            held = ::open(lock.c_str(), O_RDWR | O_CREAT, 0666);
            ASSERT_GE(held, 0);
            ASSERT_EQ(::fchown(held, kOtherUser, kOtherUser), 0);
            ASSERT_EQ(::flock(held, LOCK_EX), 0);
            break;
        }
        ::setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
        std::string problem;
        SingleCopy::Kind holder = SingleCopy::Kind::Window;
        EXPECT_EQ(SingleCopy::Take(":5", SingleCopy::Kind::Play, holder, problem), nullptr);
        EXPECT_NE(problem.find(c.says), std::string::npos) << problem;
        std::ifstream kept(precious);
        std::string text;
        std::getline(kept, text);
        EXPECT_EQ(text, "keep me") << "no file of ours written through what was planted";
        if (held >= 0)
            ::close(held);
        ::unsetenv("XDG_RUNTIME_DIR");
    }
}

// A runtime folder that cannot hold the lock at all is said as what it is: a file, a path that cannot be
// made, a folder the user may not write in (to root every folder is writable).
TEST(SingleCopy, ARuntimeFolderThatCannotHoldTheLockIsSaidAsWhatItIs) {
    const TempFolder home;
    const std::string file = (home.Path() / "a-file").string();
    std::ofstream(file) << "";
    const std::string readOnly = (home.Path() / "read-only").string();
    ASSERT_EQ(::mkdir(readOnly.c_str(), 0500), 0);
    const struct {
        std::string runtime;
        std::string says; // empty: the lock is taken
    } cases[] = {
        {file, file + " is a file, not a folder for the lock"},
        {file + "/runtime", "cannot make the folder " + file + "/runtime: Not a directory"},
        {readOnly,
         ::geteuid() == 0 ? "" : "cannot write the lock in the folder " + readOnly + ": Permission denied"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.runtime);
        ::setenv("XDG_RUNTIME_DIR", c.runtime.c_str(), 1);
        std::string problem;
        SingleCopy::Kind holder = SingleCopy::Kind::Window;
        const auto copy = SingleCopy::Take(":5", SingleCopy::Kind::Play, holder, problem);
        EXPECT_EQ(problem, c.says);
        EXPECT_EQ(copy != nullptr, c.says.empty());
    }
    ::unsetenv("XDG_RUNTIME_DIR");
}

} // namespace
