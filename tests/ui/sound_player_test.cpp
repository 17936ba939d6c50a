#include "settings/settings.h"
#include "support/temp_folder.h"
#include "ui/sound_player.h"

#include <QTest>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace {

struct StartupCase {
    const char* name;
    int playSound;
    const char* file;
    const char* expected; // empty: no sound
};

const StartupCase kStartupCases[] = {
    {"off", 0, "Velmora.wav", ""},
    {"on, beside the program", 1, "Velmora.wav", "/opt/twinfold/Velmora.wav"},
    {"on, in a sub-folder written the Windows way", 1, "sounds\\a.wav", "/opt/twinfold/sounds/a.wav"},
    {"on, an absolute path", 1, "/usr/share/sounds/b.wav", "/usr/share/sounds/b.wav"},
    {"on, but no file named", 1, "", ""},
};

TEST(StartupSound, PlaysTheSoundFileOnlyWhenAskedFor) {
    for (const auto& c : kStartupCases) {
        SCOPED_TRACE(c.name);
        Settings s;
        s.playSoundStartup2 = c.playSound;
        s.soundFile = c.file;
        EXPECT_EQ(StartupSoundPath(s, "/opt/twinfold").value_or(""), c.expected);
    }
}

// A stand-in for each player: it writes its name and arguments to the log and exits with 0, or with 1
// as a player does that cannot reach its sound server.
struct FakePlayers {
    TempFolder folder;
    std::string log = folder.File("played.log");

    void Add(const std::string& name, bool works = true) {
        const std::string path = folder.File(name);
        WriteFile(path, "#!/bin/sh\necho \"$(basename \"$0\") $*\" >>'" + log + "'\nexit " + (works ? "0" : "1") + "\n");
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    }
    std::string Played() const { return std::filesystem::exists(log) ? ReadFile(log) : std::string(); }
};

struct PlayerCase {
    const char* name;
    std::vector<std::pair<const char*, bool>> installed; // name, whether it works
    const char* played;                                 // the log, "%" the file's absolute path
};

TEST(SoundPlayer, PlaysThroughTheFirstPlayerThatWorks) {
    const std::vector<PlayerCase> cases = {
        {"PipeWire's first", {{"pw-play", true}, {"paplay", true}, {"aplay", true}}, "pw-play %\n"},
        {"PulseAudio's without PipeWire's", {{"paplay", true}, {"aplay", true}}, "paplay %\n"},
        {"ALSA's alone, quietly", {{"aplay", true}}, "aplay --quiet %\n"},
        {"a failing player hands over to the next",
         {{"pw-play", false}, {"paplay", false}, {"aplay", true}},
         "pw-play %\npaplay %\naplay --quiet %\n"},
        {"all failing: each tried once", {{"pw-play", false}, {"aplay", false}}, "pw-play %\naplay --quiet %\n"},
    };
    for (const PlayerCase& c : cases) {
        SCOPED_TRACE(c.name);
        FakePlayers players;
        for (const auto& [name, works] : c.installed)
            players.Add(name, works);
        TempFolder sounds;
        // A name that starts with a dash reaches the player as a path, not as an option.
        WriteFile(sounds.File("-chime.wav"), "RIFF");
        const std::string file = sounds.File("-chime.wav");
        std::string expected = c.played;
        for (std::size_t at; (at = expected.find('%')) != std::string::npos;)
            expected.replace(at, 1, file);

        SoundPlayer player(nullptr, {players.folder.Path().string()});
        const std::string cwd = std::filesystem::current_path().string();
        std::filesystem::current_path(sounds.Path());
        const bool started = player.Play("-chime.wav");
        std::filesystem::current_path(cwd);
        EXPECT_TRUE(started);
        EXPECT_TRUE(QTest::qWaitFor([&] { return players.Played() == expected; }, 5000)) << players.Played();
        QTest::qWait(50);
        EXPECT_EQ(players.Played(), expected);
    }
}

TEST(SoundPlayer, WithoutAFileOrAPlayerTheSoundIsOff) {
    FakePlayers none;
    TempFolder sounds;
    WriteFile(sounds.File("chime.wav"), "RIFF");
    SoundPlayer withoutPlayers(nullptr, {none.folder.Path().string()});
    EXPECT_FALSE(withoutPlayers.Play(sounds.File("chime.wav")));

    FakePlayers players;
    players.Add("aplay");
    SoundPlayer player(nullptr, {players.folder.Path().string()});
    EXPECT_FALSE(player.Play("/no/such/file.wav"));
    EXPECT_FALSE(player.Play(sounds.Path().string())); // a folder
    QTest::qWait(100);
    EXPECT_EQ(players.Played(), "");
}

TEST(SoundPlayer, ANewSoundStopsTheOneStillPlaying) {
    FakePlayers players;
    // A player that takes its time: stopped, it ends with a signal, which must not hand the old sound
    // over to the next player.
    const std::string slow = players.folder.File("pw-play");
    WriteFile(slow, "#!/bin/sh\necho \"pw-play $*\" >>'" + players.log + "'\nexec sleep 30\n");
    std::filesystem::permissions(slow, std::filesystem::perms::owner_all);
    players.Add("aplay");
    TempFolder sounds;
    WriteFile(sounds.File("a.wav"), "RIFF");
    WriteFile(sounds.File("b.wav"), "RIFF");
    SoundPlayer player(nullptr, {players.folder.Path().string()});
    ASSERT_TRUE(player.Play(sounds.File("a.wav")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !players.Played().empty(); }, 5000));
    ASSERT_TRUE(player.Play(sounds.File("b.wav")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return players.Played().find("b.wav") != std::string::npos; }, 5000));
    QTest::qWait(100);
    EXPECT_EQ(players.Played(), "pw-play " + sounds.File("a.wav") + "\npw-play " + sounds.File("b.wav") + "\n");
}

TEST(SoundPlayer, OurOwnSoundOnThisMachine) {
    // Whatever this machine's players make of it, with or without an audio device: it ends by itself.
    SoundPlayer player;
    player.Play(std::string(TWINFOLD_SOURCE_DIR) + "/resources/sounds/Velmora.wav");
    EXPECT_TRUE(QTest::qWaitFor([&] { return player.WaitForEnd(0); }, 10000));
}

} // namespace
