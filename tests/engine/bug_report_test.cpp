// The bug report's diagnostics folder, written from a practice-table screenshot on the in-memory desktop.
#include "app/command_line.h"
#include "engine/bug_report.h"
#include "engine/game_session.h"
#include "support/fixtures.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/resource.h>

namespace fs = std::filesystem;

namespace {

// Opened in binary so that comparisons are byte for byte. A file that cannot be opened reads as an
// empty string, so a missing report file shows up as a failed comparison and not as an exception.
std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(BugReport, SavesThePicturesAndWhatWasReadOfThem) {
    const Fixture& fixture = FixtureNamed("window/seed-1.png");
    GameOnDesktop game(fixture);
    GameSession session{game.TakeEngine()};
    ASSERT_TRUE(game.Locate());
    game.desktop.Advance(1000);
    // The report is compared with the fixture's position below, so the test goes on only once this
    // tick has reported a change.
    ASSERT_EQ(session.IdleTick(), IdleResult::Changed);

    TempFolder state;
    const fs::path settings = state.Path() / "Twinfold.ini";
    std::ofstream(settings) << "[OPTIONS]\nPlaySpeed=2500\n";
    // tm_year counts from 1900 and tm_mon from 0, so 126 and 0 mean January 2026. mktime takes the
    // fields as local time, and the folder name expected below has the same 03-04-05, so the
    // folder is named in local time too.
    std::tm when{};
    when.tm_year = 126;
    when.tm_mon = 0;
    when.tm_mday = 2;
    when.tm_hour = 3;
    when.tm_min = 4;
    when.tm_sec = 5;
    BugReportOptions options;
    options.stateFolder = state.Path().string();
    options.settingsFile = settings.string();
    options.version = "9.8.7";
    options.recognise = RecogniseText;
    options.now = std::mktime(&when);
    const BugReportResult report = WriteBugReport(session, options);
    ASSERT_TRUE(report.ok) << report.problem;
    const fs::path folder = report.folder;
    EXPECT_EQ(folder, state.Path() / "twinfold-aide" / "reports" / "2026-01-02_03-04-05");

    EXPECT_EQ(Read(folder / "position.txt"), fixture.position + "\n");
    // The saved window reads back as the same position, by the command a user would run on it.
    std::ostringstream out, err;
    ASSERT_EQ(RunCommandLine({"recognise", (folder / "game-window.png").string()}, out, err), 0) << err.str();
    EXPECT_NE(out.str().find("position: " + fixture.position + "\n"), std::string::npos) << out.str();
    // The recogniser handed over in the options must give, byte for byte, what the command line
    // prints for the saved picture.
    EXPECT_EQ(Read(folder / "recognise.txt"), out.str());

    // The game area is a picture of its own, 500 by 490, beside the whole window at the
    // screenshot's full size. Only sizes are compared here, as recognising the saved window above
    // has already tested its content.
    PixelImage area;
    ASSERT_TRUE(area.LoadPng((folder / "game-area.png").string()));
    EXPECT_EQ(area.Width(), 500);
    EXPECT_EQ(area.Height(), 490);
    const PixelImage shot = LoadPicture(fixture.Path());
    PixelImage window;
    ASSERT_TRUE(window.LoadPng((folder / "game-window.png").string()));
    EXPECT_EQ(window.Width(), shot.Width());
    EXPECT_EQ(window.Height(), shot.Height());

    const std::string sessionText = Read(folder / "session.txt");
    // The snapshot is taken after the report was written, so this also holds the report to leaving
    // the status as it was.
    EXPECT_NE(sessionText.find("status: " + session.Snapshot().statusText + "\n"), std::string::npos)
        << sessionText;
    EXPECT_NE(sessionText.find("game screen: none\n"), std::string::npos) << sessionText;
    const std::string trace = Read(folder / "trace.txt");
    EXPECT_NE(trace.find(fixture.position), std::string::npos) << trace;
    EXPECT_EQ(Read(folder / "Twinfold.ini"), "[OPTIONS]\nPlaySpeed=2500\n");
    const std::string system = Read(folder / "system.txt");
    EXPECT_NE(system.find("version: 9.8.7\n"), std::string::npos) << system;
    const Point screen = game.desktop.ScreenSize();
    EXPECT_NE(system.find("screen: " + std::to_string(screen.x) + " x " + std::to_string(screen.y)),
              std::string::npos)
        << system;
    EXPECT_NE(system.find("title \"Twinfold Solitaire - Chromium\""), std::string::npos) << system;

    // A second report in the same second gets a folder of its own.
    const BugReportResult again = WriteBugReport(session, options);
    // options.now is unchanged, so the first report's folder name is already taken and the second
    // one gets the suffix -2.
    ASSERT_TRUE(again.ok);
    EXPECT_EQ(fs::path(again.folder).filename(), "2026-01-02_03-04-05-2");
}

// Nothing is located or read here, yet the report must still succeed: the text files say what is
// lacking, and the window's picture is left out altogether.
TEST(BugReport, WithoutAGameWindowTheReportSaysSo) {
    FakeDesktop desktop;
    GameSession session(std::make_unique<TestEngine>(desktop));
    TempFolder state;
    BugReportOptions options;
    options.stateFolder = state.Path().string();
    const BugReportResult report = WriteBugReport(session, options);
    ASSERT_TRUE(report.ok) << report.problem;
    EXPECT_EQ(Read(fs::path(report.folder) / "position.txt"), "not read\n");
    EXPECT_FALSE(fs::exists(fs::path(report.folder) / "game-window.png"));
    EXPECT_NE(Read(fs::path(report.folder) / "session.txt").find("game window: no game window known"),
              std::string::npos);
}

// The order of choice is an explicit folder, then XDG_STATE_HOME, then .local/state under HOME.
// The inner block ends the first XDG_STATE_HOME before the relative one is set.
TEST(BugReport, TheStateFolderFollowsXdg) {
    EXPECT_EQ(BugReportsFolder("/somewhere"), "/somewhere/twinfold-aide/reports");
    const ScopedEnv home("HOME", "/home/player");
    {
        const ScopedEnv xdg("XDG_STATE_HOME", "/xdg/state");
        EXPECT_EQ(BugReportsFolder(), "/xdg/state/twinfold-aide/reports");
    }
    // The XDG rules accept absolute paths only, so a relative value counts as if it were not set.
    const ScopedEnv relative("XDG_STATE_HOME", "relative/ignored");
    EXPECT_EQ(BugReportsFolder(), "/home/player/.local/state/twinfold-aide/reports");
}

TEST(BugReport, AFolderThatCannotBeMadeIsOneSentence) {
    FakeDesktop desktop;
    GameSession session(std::make_unique<TestEngine>(desktop));
    TempFolder state;
    // The state folder's path names a regular file, so no folder can be made beneath it. The
    // temporary stream closes at the end of this statement, which leaves the file in place before
    // the report starts.
    std::ofstream(state.Path() / "file") << "in the way";
    BugReportOptions options;
    options.stateFolder = (state.Path() / "file").string();
    const BugReportResult report = WriteBugReport(session, options);
    EXPECT_FALSE(report.ok);
    EXPECT_EQ(report.problem.find("cannot write a bug report: the folder "), 0u) << report.problem;
}

// A state folder so deep that the report's folder can be made but no file in it can be named.
fs::path TooDeepForFiles(const fs::path& base) {
    // Linux counts the terminating null in this limit, so the longest usable path has 4095
    // characters.
    constexpr std::size_t kPathMax = 4096;
    // 42 characters. The time stamp has a fixed width, so the date chosen by the caller does not
    // change the sum.
    const std::size_t reportFolder = std::string("/twinfold-aide/reports/2026-01-02_03-04-05").size();
    fs::path deep = base;
    // Each round adds 151 characters, a separator and 150 letters. The margin of 200 leaves room
    // for a last component of 43 to 193 letters, never empty and below the usual 255 for one name.
    // A base of 20 characters grows to 3946 in 26 rounds, then gets 101 letters: 3946 + 1 + 101 =
    // 4048, and with the report's 42 it is 4090. "/position.txt" would make that 4103.
    while (deep.string().size() + reportFolder + 200 < kPathMax)
        deep /= std::string(150, 'd');
    // The report's folder ends a few characters short of the limit: "/position.txt" goes past it.
    deep /= std::string(kPathMax - 6 - deep.string().size() - reportFolder - 1, 'e');
    std::error_code error;
    fs::create_directories(deep, error);
    return deep;
}

TEST(BugReport, AReportThatCannotBeWrittenWholeIsRemovedAndSaysWhy) {
    struct Case {
        const char* name;
        std::function<fs::path(const fs::path&)> prepare; // in the child: returns the state folder
        const char* reason;
    };
    const Case cases[] = {
        {"a full disk",
         [](const fs::path& state) {
             // Files may grow to 2000 bytes: the pictures fail part way, as on a disk that fills up.
             std::signal(SIGXFSZ, SIG_IGN);
             // With SIGXFSZ ignored, a write past the limit fails with an error the report can
             // name, where the signal would by default end the process. The limit holds for the
             // whole process and its hard value is lowered too, so this must run in the child.
             rlimit limit{};
             limit.rlim_cur = limit.rlim_max = 2000;
             setrlimit(RLIMIT_FSIZE, &limit);
             return state;
         },
         "(File too large)"},
        {"a path too long", [](const fs::path& state) { return TooDeepForFiles(state); },
         "(File name too long)"},
    };
    const Fixture& fixture = FixtureNamed("window/seed-1.png");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameOnDesktop game(fixture);
        GameSession session(game.TakeEngine());
        ASSERT_TRUE(game.Locate());
        TempFolder state;
        // The statement runs in a child process, and its checks reach the parent only as the exit
        // code: 0 needs a failed report, the expected reason and nothing left behind. is_empty
        // throws on a missing folder, so the reports folder itself has to exist, with the
        // unfinished report gone from it.
        EXPECT_EXIT(
            {
                BugReportOptions options;
                options.stateFolder = c.prepare(state.Path()).string();
                options.now = 1767322800;
                const BugReportResult report = WriteBugReport(session, options);
                const fs::path reports = BugReportsFolder(options.stateFolder);
                const bool said = report.problem.starts_with("cannot write a bug report: writing ") &&
                                  report.problem.find(c.reason) != std::string::npos;
                std::exit(!report.ok && said && fs::is_empty(reports) ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "");
    }
}

} // namespace
