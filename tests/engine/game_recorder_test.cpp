// The recorder that turns what autoplay sees into the history's rows: one per game, with how it ended.
#include "engine/game_recorder.h"
#include "history/history_store.h"
#include "tests/history/history_folder.h"

#include <cstdint>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// One cycle of autoplay as the recorder is shown it. The move count runs on through a session and
// does not restart with a new game, so a game's own moves are the difference between its end and
// its start.
struct Seen {
    int row;           // game screen in view, 0 for the table
    const char* table; // the table read (nullptr: none read)
    int cards;
    int moves;
};

// The deal in an expected row is the first table read in that game, and the cards left are those
// read last, except that a cleared game has 0.
struct RecorderCase {
    const char* name;
    std::vector<Seen> cycles;
    GameResult atStop;    // what a game still open at the end becomes
    const char* expected; // per game: "result cards-left moves deal", ';'-separated
};

// In the round-time case the second B, still 12 cards, opens no game, but N with 40 does; it
// starts at a count of 9 and ends there, hence 0 moves. In the new-deal case 10 to 12 cards is
// still game A, while 12 to 52 is a new one, which closes A as abandoned with 12 left after 8
// moves. N then runs from 8 to 9, so 1 move.
const RecorderCase kRecorderCases[] = {
    {"cleared: the table read empty",
     {{0, "A", 30, 0}, {0, "B", 20, 5}, {0, "C", 0, 16}, {1, nullptr, 0, 16}},
     GameResult::StoppedByUser,
     "cleared 0 16 A"},
    {"cleared: the cleared screen before an empty table was read",
     {{0, "A", 30, 0}, {0, "B", 2, 15}, {1, nullptr, 0, 16}},
     GameResult::StoppedByUser,
     "cleared 0 16 A"},
    {"lost by the table's rule",
     {{0, "A", 30, 2}, {0, "B", 8, 12}, {8, nullptr, 0, 12}},
     GameResult::StoppedByUser,
     "lost 8 10 A"},
    {"the round time ran out; the old table read again is no new game",
     {{0, "A", 30, 0}, {0, "B", 12, 9}, {2, nullptr, 0, 9}, {0, "B", 12, 9}, {0, "N", 40, 9}},
     GameResult::StoppedByUser,
     "time 12 9 A;stopped 40 0 N"},
    {"game over: lost or cleared by the cards read last",
     {{0, "A", 30, 0}, {0, "B", 4, 7}, {12, nullptr, 0, 7}, {12, nullptr, 0, 7}},
     GameResult::StoppedByUser,
     "lost 4 7 A"},
    {"a new deal without an ending seen; a misread card or two is the same game",
     {{0, "A", 30, 0}, {0, "B", 10, 8}, {0, "B'", 12, 8}, {0, "N", 52, 8}, {0, "M", 50, 9}},
     GameResult::Abandoned,
     "abandoned 12 8 A;abandoned 50 1 N"},
    {"the start screen abandons the game",
     {{0, "A", 30, 0}, {13, nullptr, 0, 0}},
     GameResult::StoppedByUser,
     "abandoned 30 0 A"},
    {"nothing read, nothing recorded",
     {{8, nullptr, 0, 0}, {1, nullptr, 0, 0}},
     GameResult::StoppedByUser,
     ""},
};

TEST_F(HistoryTest, TheRecorderWritesOneRowPerGame) {
    for (const auto& c : kRecorderCases) {
        SCOPED_TRACE(c.name);
        // The cases share one path from the fixture, so the folder is removed before each;
        // otherwise the rows of earlier cases would be counted with this one's. The store of the
        // previous round is already destroyed by then.
        std::filesystem::remove_all(std::filesystem::path(path).parent_path());
        HistoryStore store;
        ASSERT_TRUE(store.Open(path));
        GameRecorder recorder(store, "9.9.9");
        std::int64_t now = 1000;
        recorder.SessionStarted(now);
        for (const Seen& s : c.cycles) {
            GameObservation o;
            o.screen = static_cast<GameScreen>(s.row);
            o.boardFound = s.table != nullptr;
            o.position = s.table ? s.table : "";
            o.cards = s.cards;
            o.movesPlayed = s.moves;
            o.hintsShown = 0;
            o.level = 2;
            o.freeCell = false;
            recorder.Observe(o, now += 1000);
        }
        // The stop comes a second after the last observation, so even a game first seen in the
        // last cycle ends later than it starts. The result passed here reaches only a game still
        // open; one already ended keeps its own.
        recorder.SessionStopped(now += 1000, "stopped by the user", c.atStop);
        std::string rows;
        for (const GameRecord& g : store.Games()) {
            rows += (rows.empty() ? "" : ";") + std::string(ResultName(g.result)) + " " +
                    std::to_string(g.cardsLeft) + " " + std::to_string(g.moves) + " " + g.deal;
            EXPECT_EQ(g.version, "9.9.9");
            EXPECT_EQ(g.level, 2);
            EXPECT_EQ(g.freeCell, false) << "the player's setting, not the default";
            EXPECT_LT(g.startMs, g.endMs);
            EXPECT_NE(g.sessionId, 0);
        }
        EXPECT_EQ(rows, c.expected);
        // However many games were written, they belong to one session, which keeps the reason and
        // the time given at the stop.
        const auto sessions = store.Sessions();
        ASSERT_EQ(sessions.size(), 1u);
        EXPECT_EQ(sessions[0].why, "stopped by the user");
        EXPECT_EQ(sessions[0].stopMs, now);
    }
}

} // namespace

namespace {

// Two runs on one recorder with a pause between them, to tell when the second run goes on with the
// game that the first left open.
struct ResumeCase {
    const char* name;
    std::vector<Seen> before;  // the first run of autoplay, stopped by the user
    std::int64_t stoppedForMs; // until the next Start
    std::vector<Seen> after;   // the second run, stopped by the user too
    const char* expected;      // as in kRecorderCases, with each game's start ("@s" seconds in)
};

// The clock starts at 1000 and the first table is seen at 2000, hence "@1". In the first case the
// count restarts with the second run, so the joined game has 5 + 7 = 12 moves. In the second the
// pause equals the limit exactly and is already too long: the stop at 4000, the pause of 180000
// and one more second give 185000, which is "@184".
const ResumeCase kResumeCases[] = {
    {"a short stop on the same deal: one game, from its first start, its moves counted on",
     {{0, "A", 30, 0}, {0, "B", 20, 5}},
     60000,
     {{0, "B", 20, 0}, {0, "C", 4, 6}, {1, nullptr, 0, 7}},
     "cleared 0 12 A @1"},
    {"a stop longer than a round: the first game stays stopped",
     {{0, "A", 30, 0}, {0, "B", 20, 5}},
     GameRecorder::kResumeWithinMs,
     {{0, "B", 20, 0}, {1, nullptr, 0, 7}},
     "stopped 20 5 A @1;cleared 0 7 B @184"},
    {"a new deal after a short stop",
     {{0, "A", 30, 0}, {0, "B", 20, 5}},
     1000,
     {{0, "N", 52, 0}, {8, nullptr, 0, 3}},
     "stopped 20 5 A @1;lost 52 3 N @5"},
    {"a game screen first after a short stop ends the question",
     {{0, "A", 30, 0}, {0, "B", 20, 5}},
     1000,
     {{13, nullptr, 0, 0}, {0, "B", 20, 0}},
     "stopped 20 5 A @1;stopped 20 0 B @6"},
    {"nothing read at first: the next table decides",
     {{0, "A", 30, 0}},
     1000,
     {{0, nullptr, 0, 0}, {0, "A", 30, 0}, {0, "B", 22, 3}},
     "stopped 22 3 A @1"},
};

TEST_F(HistoryTest, AShortStopOnTheSameDealIsOneGame) {
    for (const auto& c : kResumeCases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(std::filesystem::path(path).parent_path());
        HistoryStore store;
        ASSERT_TRUE(store.Open(path));
        GameRecorder recorder(store, "9.9.9");
        std::int64_t now = 1000;
        // The recorder and the clock are captured by reference, so the second run continues with
        // what the first one left in both.
        const auto play = [&](const std::vector<Seen>& cycles) {
            recorder.SessionStarted(now);
            for (const Seen& s : cycles) {
                GameObservation o;
                o.screen = static_cast<GameScreen>(s.row);
                o.boardFound = s.table != nullptr;
                o.position = s.table ? s.table : "";
                o.cards = s.cards;
                o.movesPlayed = s.moves;
                recorder.Observe(o, now += 1000);
            }
            recorder.SessionStopped(now += 1000, "stopped by the user", GameResult::StoppedByUser);
        };
        play(c.before);
        // The clock stands at the moment of the stop, so this is the whole time between that stop
        // and the next start.
        now += c.stoppedForMs;
        play(c.after);
        std::string rows;
        // The clock's starting value is taken off before dividing, so "@s" counts seconds from the
        // first start of autoplay.
        for (const GameRecord& g : store.Games())
            rows += (rows.empty() ? "" : ";") + std::string(ResultName(g.result)) + " " +
                    std::to_string(g.cardsLeft) + " " + std::to_string(g.moves) + " " + g.deal + " @" +
                    std::to_string((g.startMs - 1000) / 1000);
        EXPECT_EQ(rows, c.expected);
    }
}

} // namespace
