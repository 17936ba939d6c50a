#include "settings/settings.h"
#include "support/temp_folder.h"
#include "ui/sound_player.h"

#include <QTest>
#include <gtest/gtest.h>
#include <string>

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

TEST(StartupSound, FailuresAreSilent) {
    SoundPlayer player;
    EXPECT_FALSE(player.Play("/no/such/file.wav"));
    TempFolder folder;
    WriteFile(folder.File("broken.wav"), "RIFF not really a wave file");
    EXPECT_TRUE(player.Play(folder.File("broken.wav")));
    // Our own sound, whether or not this machine has an audio device.
    EXPECT_TRUE(player.Play(std::string(TWINFOLD_SOURCE_DIR) + "/resources/sounds/Velmora.wav"));
    QTest::qWait(300);
}

} // namespace
