/*
 * Checks that Settings and the single-key readers and writers go through Config to an ini file and
 * back without loss. The usual path is to write text to a scratch file, open a Config on it, load,
 * perhaps change and save, then compare the record or the exact bytes of the file. Save writes the
 * whole record, while SaveChanged touches just the lines whose values differ. Both edit the file
 * in place, so comments, spacing, line ends and unknown keys are part of what is compared.
 */
#include "settings/config.h"
#include "settings/settings.h"
#include "support/temp_folder.h"
#include "tests/settings/settings_fixture.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

TEST(Settings, DefaultsWithoutAFile) {
    TempFolder folder;
    Config config(folder.File());
    // Starts from values unlike the defaults, so a field that Load skips keeps its odd value and
    // fails the check.
    Settings s = DistinctSettings();
    s.Load(config);
    ExpectDefaults(s);
    EXPECT_EQ(ReadPlaySpeedMin(config), 1500);
    EXPECT_TRUE(ReadExpanded(config));
    EXPECT_EQ(ReadStopKey(config), "Ctrl+Alt+S");
    // The lists start filled to show that GetSection empties them even when the section is
    // missing, and does not append to what the caller had.
    std::vector<std::string> names{"stale"}, values{"stale"};
    EXPECT_EQ(config.GetSection("ZorvikRooms", names, values), 0);
    EXPECT_TRUE(names.empty() && values.empty());
    EXPECT_TRUE(folder.Names().empty()) << "reading must not create the file";
}

TEST(Settings, DefaultsForMissingKeysAndSections) {
    TempFolder folder;
    WriteFile(folder.File(), "[OPTIONS]\nPlaySpeed=4000\n[WINDOW]\n");
    Config config(folder.File());
    Settings s = DistinctSettings();
    s.Load(config);
    EXPECT_EQ(s.playSpeed, 4000);
    // The one key present has been checked, so its field is put back to the default and the shared
    // helper can check the rest.
    s.playSpeed = 3000;
    ExpectDefaults(s);
    EXPECT_TRUE(ReadExpanded(config));
}

TEST(Settings, SaveCreatesTheFileInSaveOrderAndLoadsBack) {
    TempFolder folder;
    Config config(folder.File());
    const Settings saved = DistinctSettings();
    saved.Save(config);
    // The order is that of the file and not of the fields: 14 comes before 12. Keys with readers
    // of their own, such as PlaySpeedMin and StopKey, are not written by Save.
    EXPECT_EQ(ReadFile(folder.File()), "[OPTIONS]\n"
                                       "nBrainLevel=11\n"
                                       "bTreasureChests=14\n"
                                       "bUsePowerups=12\n"
                                       "UseFreeCell=13\n"
                                       "bSaveGoldCards=15\n"
                                       "AlwaysOnTop=16\n"
                                       "AlwaysHint=17\n"
                                       "MinimizeToTray=18\n"
                                       "AlwaysPlayAgain=19\n"
                                       "PlayTime=-20\n"
                                       "PlaySoundStartup2=21\n"
                                       "SoundFile=/home/player/My Sounds/Soft Chime.wav\n"
                                       "PlaySpeed=2200\n"
                                       "NotifyOnStop=22\n");
    Settings loaded;
    loaded.Load(config);
    EXPECT_EQ(loaded, saved);

    Settings changed = saved;
    // The backslash has to come back as it was saved; the path is not normalized here. 200 is the
    // lowest speed that Load lets through, so it survives the round trip as well.
    changed.soundFile = "sounds\\Velmora 2.wav";
    changed.playSpeed = 200;
    changed.Save(config);
    loaded.Load(config);
    EXPECT_EQ(loaded, changed);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"Twinfold.ini"}) << "no temporary file left behind";
}

TEST(Settings, SaveUpdatesAnExistingFileInPlace) {
    TempFolder folder;
    // The section name is in lower case and one key has spaces around "=". Save has to find both
    // and keep their spelling, not add a second [OPTIONS] or a second PlaySpeed.
    WriteFile(folder.File(), "; written by hand\n"
                             "[options]\n"
                             "PlaySpeed = 5000\n"
                             "nBrainLevel=3\n"
                             "\n"
                             "[WINDOW]\n"
                             "EXPANDED=0\n");
    Config config(folder.File());
    Settings s;
    s.Load(config);
    s.playSpeed = 4500;
    s.Save(config);
    // Keys already present keep their lines. The missing ones follow the section's last key in
    // save order, before the blank line, so they do not slip into [WINDOW].
    EXPECT_EQ(ReadFile(folder.File()), "; written by hand\n"
                                       "[options]\n"
                                       "PlaySpeed = 4500\n"
                                       "nBrainLevel=3\n"
                                       "bTreasureChests=0\n"
                                       "bUsePowerups=1\n"
                                       "UseFreeCell=1\n"
                                       "bSaveGoldCards=0\n"
                                       "AlwaysOnTop=1\n"
                                       "AlwaysHint=1\n"
                                       "MinimizeToTray=0\n"
                                       "AlwaysPlayAgain=1\n"
                                       "PlayTime=0\n"
                                       "PlaySoundStartup2=0\n"
                                       "SoundFile=Velmora.wav\n"
                                       "NotifyOnStop=1\n"
                                       "\n"
                                       "[WINDOW]\n"
                                       "EXPANDED=0\n");
}

TEST(Settings, SaveChangedRewritesOnlyTheChangedLines) {
    TempFolder folder;
    // Carriage returns at the line ends have to be kept, and the added line below has to get one
    // too.
    const std::string before = "; written by hand\r\n"
                               "[options]\r\n"
                               "PlaySpeed = 5000\r\n"
                               "Unknown=kept\r\n"
                               "\r\n"
                               "[WINDOW]\r\n"
                               "EXPANDED=0\r\n";
    WriteFile(folder.File(), before);
    Config config(folder.File());
    Settings s;
    s.Load(config);
    s.SaveChanged(config);
    EXPECT_EQ(ReadFile(folder.File()), before); // nothing differs: not even the defaults are added

    // One changed key has a line and one has none: PlaySpeed is rewritten where it stands, and
    // SoundFile is added at the end of its section, after the unknown key.
    s.playSpeed = 4500;
    s.soundFile = "sounds/ding dong.wav";
    s.SaveChanged(config);
    EXPECT_EQ(ReadFile(folder.File()), "; written by hand\r\n"
                                       "[options]\r\n"
                                       "PlaySpeed = 4500\r\n"
                                       "Unknown=kept\r\n"
                                       "SoundFile=sounds/ding dong.wav\r\n"
                                       "\r\n"
                                       "[WINDOW]\r\n"
                                       "EXPANDED=0\r\n");
    // Loading again shows that the carriage return does not become part of a value such as
    // "sounds/ding dong.wav".
    Settings back;
    back.Load(config);
    EXPECT_EQ(back, s);
}

TEST(Settings, PlaySpeedAndItsStepAreHeldToASaneRange) {
    // The same text is given to both keys, because they treat bad input differently.
    struct Case {
        const char* value;
        int playSpeed;
        int playSpeedMin;
    };
    // Both values are held to 200 through 600000, and a number too large for an int ends at the
    // upper limit without wrapping round. They part below 1: PlaySpeed is raised to 200, while
    // PlaySpeedMin falls back to its default of 1500. Text that is no number goes the same two
    // ways, so "x" gives 200 and not the default speed of 3000.
    const Case cases[] = {
        {"3000", 3000, 3000},
        {"2147483647", 600000, 600000}, // one move, then days per cycle
        {"99999999999", 600000, 600000},
        {"-5", 200, 1500},
        {"0", 200, 1500},
        {"150", 200, 200},
        {"x", 200, 1500},
    };
    TempFolder folder;
    Config config(folder.File());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // The Config was opened before this file existed, so its reads have to follow what is on
        // disk now and not an earlier case.
        WriteFile(folder.File(),
                  std::string("[OPTIONS]\nPlaySpeed=") + c.value + "\nPlaySpeedMin=" + c.value + "\n");
        Settings s;
        s.Load(config);
        EXPECT_EQ(s.playSpeed, c.playSpeed);
        EXPECT_EQ(ReadPlaySpeedMin(config), c.playSpeedMin);
    }
}

TEST(Settings, WindowAndSliderKeys) {
    TempFolder folder;
    WriteFile(folder.File(), "[Options]\nPlaySpeedMin=250\nStopKey=\n[window]\nexpanded=0\n");
    Config config(folder.File());
    EXPECT_EQ(ReadPlaySpeedMin(config), 250);
    // Differs from a missing key, which gives "Ctrl+Alt+S".
    EXPECT_EQ(ReadStopKey(config), "") << "an empty value turns the stop key off";
    EXPECT_FALSE(ReadExpanded(config));
    WriteExpanded(config, true);
    EXPECT_TRUE(ReadExpanded(config));
    WriteExpanded(config, false);
    // After writing true and then false the file is back to its first bytes, so the key was
    // changed in place under its lower-case name.
    EXPECT_EQ(ReadFile(folder.File()), "[Options]\nPlaySpeedMin=250\nStopKey=\n[window]\nexpanded=0\n");
}

TEST(Settings, StopOnMouseMoveIsAutomaticUnlessSaidPlainly) {
    struct Case {
        const char* file;
        MouseMoveStop expected;
    };
    const Case cases[] = {
        {"", MouseMoveStop::Automatic},
        {"[OPTIONS]\nStopOnMouseMove=1\n", MouseMoveStop::Always},
        {"[OPTIONS]\nStopOnMouseMove=0\n", MouseMoveStop::Never},
        {"[OPTIONS]\nStopOnMouseMove=auto\n", MouseMoveStop::Automatic},
        {"[OPTIONS]\nStopOnMouseMove=yes please\n", MouseMoveStop::Automatic}, // not a plain answer
        {"[OPTIONS]\nStopOnMouseMove=\n", MouseMoveStop::Automatic},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        WriteFile(folder.File(), c.file);
        // Takes a new Config for each case. A missing key, an empty value and unknown text all end
        // as Automatic; just 1 and 0 decide.
        EXPECT_EQ(ReadStopOnMouseMove(Config(folder.File())), c.expected);
    }
}
