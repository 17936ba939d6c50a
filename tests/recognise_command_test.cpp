// The recognise command on screenshots of the practice table.
#include "app/command_line.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>
#include <sstream>

namespace {

struct CommandRun {
    int status;
    std::string out;
    std::string err;
};

CommandRun Recognise(std::vector<std::string> args) {
    args.insert(args.begin(), "recognise");
    std::ostringstream out, err;
    const int status = RunCommandLine(args, out, err);
    return {status, out.str(), err.str()};
}

TEST(RecogniseCommand, ReadsABrowserWindowScreenshot) {
    const Fixture& f = FixtureNamed("window/raised-left.png");
    const CommandRun r = Recognise({f.Path()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "game: origin (339, 141), game area from (250, 122)\n"
                     "screen: none\n"
                     "position: " +
                         f.position +
                         "\n"
                         "status: Monitoring game...\n");
}

TEST(RecogniseCommand, ReadsTheBareGameArea) {
    const Fixture& f = FixtureNamed("area-seed-2024.png");
    const CommandRun r = Recognise({f.Path()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("game: origin (89, 19), game area from (0, 0)\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("position: " + f.position + "\n"), std::string::npos) << r.out;
}

TEST(RecogniseCommand, NamesTheScreenRowInsteadOfAPosition) {
    const CommandRun r = Recognise({FixtureNamed("window/screen-12-game-over.png").Path()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find(
                  "screen: row 12, game over (PLAY AGAIN)\nposition: not read\nstatus: Monitoring game...\n"),
              std::string::npos)
        << r.out;
}

TEST(RecogniseCommand, TakesAGivenOrigin) {
    const Fixture& f = FixtureNamed("window/meter-2.png");
    const CommandRun given = Recognise({f.Path(), "--origin", "339,141"});
    EXPECT_EQ(given.status, 0) << given.err;
    EXPECT_NE(given.out.find("game: origin (339, 141), game area from (250, 122) as given\n"),
              std::string::npos);
    EXPECT_NE(given.out.find("position: " + f.position + "\n"), std::string::npos) << given.out;
    // One pixel off, nothing lies where the cards are looked for.
    const CommandRun off = Recognise({f.Path(), "--origin", "340,141"});
    EXPECT_EQ(off.status, 0);
    EXPECT_EQ(off.out.find("position: " + f.position), std::string::npos) << off.out;
}

TEST(RecogniseCommand, BadInputGivesAClearMessage) {
    const std::string dir = std::string(TWINFOLD_SOURCE_DIR) + "/tests/fixtures/";
    const struct {
        std::vector<std::string> args;
        int status;
        const char* message;
    } cases[] = {
        {{dir + "missing.png"}, 1, "no such file"},
        {{dir + "fixtures.txt"}, 1, "not a PNG picture"},
        {{std::string(TWINFOLD_SOURCE_DIR) + "/resources/bitmaps/5093.png"}, 1, "no game found"},
        {{dir + "ranks/A-plain.png", "--origin", "0,0"}, 2, "--origin 0,0"},
        {{dir + "ranks/A-plain.png", "--origin", "12"}, 2, "--origin must be X,Y"},
        {{}, 2, "missing IMAGE.png"},
    };
    for (const auto& c : cases) {
        const CommandRun r = Recognise(c.args);
        EXPECT_EQ(r.status, c.status) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

} // namespace
