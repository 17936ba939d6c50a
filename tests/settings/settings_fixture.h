#pragma once

#include "settings/settings.h"

#include <functional>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

// What the tests of the settings files share: a record unlike the defaults, the defaults themselves, and
// a user whom the files' permission bits bind.

// Every field differs from its default and from every other field, so a swapped key shows.
inline Settings DistinctSettings() {
    Settings s;
    s.brainLevel = 11;
    s.usePowerups = 12;
    s.useFreeCell = 13;
    s.treasureChests = 14;
    s.saveGoldCards = 15;
    s.alwaysOnTop = 16;
    s.alwaysHint = 17;
    s.minimizeToTray = 18;
    s.alwaysPlayAgain = 19;
    s.playTime = -20;
    s.playSoundStartup2 = 21;
    s.soundFile = "/home/player/My Sounds/Soft Chime.wav";
    s.playSpeed = 2200;
    s.notifyOnStop = 22;
    return s;
}

// A record that holds the defaults, field by field.
inline void ExpectDefaults(const Settings& s) {
    EXPECT_EQ(s.brainLevel, 2);
    EXPECT_EQ(s.usePowerups, 1);
    EXPECT_EQ(s.useFreeCell, 1);
    EXPECT_EQ(s.treasureChests, 0);
    EXPECT_EQ(s.saveGoldCards, 0);
    EXPECT_EQ(s.alwaysOnTop, 1);
    EXPECT_EQ(s.alwaysHint, 1);
    EXPECT_EQ(s.minimizeToTray, 0);
    EXPECT_EQ(s.alwaysPlayAgain, 1);
    EXPECT_EQ(s.playTime, 0);
    EXPECT_EQ(s.playSoundStartup2, 0);
    EXPECT_EQ(s.soundFile, "Velmora.wav");
    EXPECT_EQ(s.playSpeed, 3000);
    EXPECT_EQ(s.notifyOnStop, 1);
}

// What AsUnprivilegedUser returns when it could not become another user.
inline constexpr int kCouldNotDropPrivileges = 99;

// Runs `body` as a user whom permission bits bind: this process itself, or, when the tests run as
// root (who reads and writes regardless), a child process that has become the unprivileged "nobody".
// Returns the body's result.
inline int AsUnprivilegedUser(const std::function<int()>& body) {
    if (::geteuid() != 0)
        return body();
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(kCouldNotDropPrivileges);
        ::_exit(body());
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child)
        return kCouldNotDropPrivileges;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
