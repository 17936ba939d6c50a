// The pointer's place on a desktop whose stream of pictures shows the cursor late: this program's own
// moves are not undone by late pictures, and the user's hand counts once the stream shows it.
#include "platform/wayland/stream_pointer.h"

#include <gtest/gtest.h>
#include <optional>

namespace {

constexpr Point kOurs{400, 300};
constexpr Point kBefore{10, 20};
constexpr Point kUsers{900, 700};
constexpr std::uint64_t kMoveAt = 5000;

TEST(StreamPointer, LatePicturesDoNotUndoOurMoveButTheUsersHandCounts) {
    StreamPointer pointer;
    EXPECT_EQ(pointer.Position(0), (Point{})) << "nothing known yet: where it was last put";
    pointer.Shown(kBefore, 100);
    EXPECT_EQ(pointer.Position(200), kBefore);

    pointer.Moved(kOurs, kMoveAt);
    pointer.Shown(kBefore, kMoveAt - 1);
    EXPECT_EQ(pointer.Position(kMoveAt + 1), kOurs) << "a picture from before the move";
    pointer.Shown(kBefore, kMoveAt + 50);
    EXPECT_EQ(pointer.Position(kMoveAt + 60), kOurs) << "a late picture of the pointer on its way";
    pointer.Shown({kOurs.x + 1, kOurs.y + 1}, kMoveAt + 120); // the stream rounds the pixel's middle up
    EXPECT_EQ(pointer.Position(kMoveAt + 2 * StreamPointer::kShownWithinMs), kOurs);
    pointer.Shown(kUsers, kMoveAt + 300);
    EXPECT_EQ(pointer.Position(kMoveAt + 310), kUsers) << "shown where we put it, then moved by the user";
}

TEST(StreamPointer, AStreamThatNeverShowsOurMoveIsBelievedAfterAWhile) {
    struct Case {
        const char* what;
        std::optional<std::uint64_t> shownAt; // when the stream's place came, read only after the move
        Point expected;
    };
    const Case cases[] = {
        {"the user took the pointer at once", kMoveAt + 40, kUsers},
        {"the stream showed nothing since: the place before the move is out of date", std::nullopt, kOurs},
        {"a place that came before the move, read after it", kMoveAt - 1, kOurs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StreamPointer pointer;
        pointer.Shown(kBefore, kMoveAt - 500);
        pointer.Moved(kOurs, kMoveAt);
        if (c.shownAt)
            pointer.Shown(kUsers, *c.shownAt);
        EXPECT_EQ(pointer.Position(kMoveAt + StreamPointer::kShownWithinMs - 1), kOurs);
        EXPECT_EQ(pointer.Position(kMoveAt + StreamPointer::kShownWithinMs), c.expected);
    }
}

} // namespace
