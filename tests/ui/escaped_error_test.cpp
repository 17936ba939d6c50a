#include "ui/escaped_error.h"

#include <gtest/gtest.h>
#include <new>
#include <stdexcept>

namespace {

// A delivery that returns passes its result through; the first error that escapes one ends the loop
// once and is what the program says; later ones, while the loop winds down, change nothing.
TEST(EscapedError, TheFirstErrorEndsTheLoopOnceAndIsSaid) {
    EscapedError escaped;
    int ended = 0;
    const auto end = [&] { ++ended; };
    EXPECT_TRUE(escaped.Guard([] { return true; }, end));
    EXPECT_FALSE(escaped.Guard([] { return false; }, end));
    EXPECT_FALSE(escaped.Escaped());
    EXPECT_EQ(ended, 0);

    EXPECT_FALSE(escaped.Guard([]() -> bool { throw std::runtime_error("the capture broke"); }, end));
    EXPECT_FALSE(escaped.Guard([]() -> bool { throw 42; }, end));
    EXPECT_TRUE(escaped.Escaped());
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(escaped.Sentence(),
              "Twinfold Aide stopped after an error and closed its window: the capture broke");

    EscapedError unknown;
    EXPECT_FALSE(unknown.Guard([]() -> bool { throw 42; }, end));
    EXPECT_NE(unknown.Sentence().find("an unknown error"), std::string::npos);
    EXPECT_FALSE(unknown.OutOfResources());
    EXPECT_FALSE(escaped.OutOfResources());
}

// Memory or a thread refused by the system is the machine's limit, not the program's fault: the window
// ends with the status of the out-of-memory path for it.
TEST(EscapedError, AMissingThreadOrMemoryIsTheMachinesLimit) {
    const auto none = [] {};
    EscapedError thread;
    thread.Guard([]() -> bool { throw ThreadStartError("cannot start the thread that plays: no room"); },
                 none);
    EXPECT_TRUE(thread.OutOfResources());
    EXPECT_EQ(thread.Sentence(),
              "Twinfold Aide stopped after an error and closed its window: cannot start the "
              "thread that plays: no room");
    EscapedError memory;
    memory.Guard([]() -> bool { throw std::bad_alloc(); }, none);
    EXPECT_TRUE(memory.OutOfResources());
}

} // namespace
