#pragma once

#include <ctime>
#include <functional>
#include <string>

class GameSession;

// The diagnostics folder of "Submit a bug report": everything needed to see why the program misread or
// misplayed a game, written on this machine and sent nowhere.
//
//   <state>/twinfold-aide/reports/<YYYY-MM-DD_HH-MM-SS>/
//     game-area.png     the game area as the program captures it (when the game is located)
//     game-window.png   the whole game window
//     position.txt      the position recognised last, in the position notation, or "not read"
//     recognise.txt     what `twinfold-aide recognise` makes of game-window.png
//     session.txt       status, game screen, games ended, autoplay, worker, its error, a stall,
//                       the history's problem
//     trace.txt         the session's last trace lines, oldest first
//     Twinfold.ini      a copy of the settings file
//     system.txt        version, screen size and depth, window manager, the game window's class and title
struct BugReportOptions {
    std::string stateFolder;  // empty: $XDG_STATE_HOME, else ~/.local/state
    std::string settingsFile; // the settings file to copy; empty: none
    std::string version;
    // What the recognise command prints for a saved picture; the command line provides it.
    std::function<std::string(const std::string& picturePath)> recognise;
    std::time_t now = 0; // names the folder; 0: the current time
};

struct BugReportResult {
    bool ok = false;
    std::string folder;  // where the report is
    std::string problem; // one sentence when the report could not be written whole (nothing stays of it)
};

// The user's state folder for this program's reports: $XDG_STATE_HOME/twinfold-aide/reports, or
// ~/.local/state/twinfold-aide/reports; empty when neither can be made out.
std::string BugReportsFolder(const std::string& stateFolder = {});

// Writes one report. The pictures are taken now from the session's desktop; a part that cannot be had (no
// game window, a capture that fails) is left out and said in session.txt. Every file written is checked: when
// one cannot be written (a full disk, a path too long), the folder is removed and the problem names it.
BugReportResult WriteBugReport(GameSession& session, const BugReportOptions& options);
